#pragma once
// A line segment placed in a scene: two points, data only.
#include "engine/assets/Reflection.h"
#include "engine/core/Vector.h"
#include "engine/scene/Component.h"

namespace Utilities {

class Line : public Engine::Component {
    ENGINE_REFLECTED(Line)

public:
    Engine::Vector3 p0;
    Engine::Vector3 p1;
};

}  // namespace Utilities
