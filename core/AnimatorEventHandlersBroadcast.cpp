/*
 * Registers the relay component and reflects no fields, so templates set none.
 */
#include "core/AnimatorEventHandlersBroadcast.h"

namespace Utilities {

ENGINE_REGISTER_COMPONENT(AnimatorEventHandlersBroadcast);
void AnimatorEventHandlersBroadcast::Reflect(Engine::Reflection::TypeBuilder<AnimatorEventHandlersBroadcast>&) {}

}  // namespace Utilities
