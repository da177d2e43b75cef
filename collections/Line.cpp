/*
 * Registers the segment component and reflects its two end points by name.
 */
#include "collections/Line.h"

namespace Utilities {

ENGINE_REGISTER_COMPONENT(Line);
void Line::Reflect(Engine::Reflection::TypeBuilder<Line>& b) { b.Field("p0", &Line::p0).Field("p1", &Line::p1); }

}  // namespace Utilities
