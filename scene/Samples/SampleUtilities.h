#pragma once
// Small helpers shared by the sample scenes' drivers.
#include "engine/core/Vector.h"

namespace Engine {
class Camera;
}

namespace Utilities::Samples {

// Where the ray through screen pixel (x, y) of the camera meets the horizontal
// plane at height y; false when it runs parallel to the plane or away from it.
bool ScreenToGround(const Engine::Camera* camera, Engine::Vector2 pixel, float height, Engine::Vector3& out);

}  // namespace Utilities::Samples
