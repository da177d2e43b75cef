/*
 * Solves origin.y + t * direction.y = height for the camera's ray, and writes the result only on
 * success.
 */
#include "scene/Samples/SampleUtilities.h"

#include <cmath>

#include "engine/render/Camera.h"

namespace Utilities::Samples {

bool ScreenToGround(const Engine::Camera* camera, Engine::Vector2 pixel, float height, Engine::Vector3& out) {
    if (!camera) return false;
    const auto ray = camera->ScreenPointToRay({pixel.x, pixel.y, 0});
    if (std::abs(ray.direction.y) < 1e-5f) return false;
    // From y = 10 with direction.y = -0.5 and height 0, t is 20.
    const float t = (height - ray.origin.y) / ray.direction.y;
    if (t < 0) return false;
    out = ray.origin + ray.direction * t;
    return true;
}

}  // namespace Utilities::Samples
