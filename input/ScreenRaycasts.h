#pragma once
// Ray casts from the screen: into the physics scene through a camera, and into the
// UI through the current event system.
#include "engine/core/Vector.h"

namespace Engine {
class Camera;
class Transform;
}  // namespace Engine

namespace Utilities {

class CameraToInputRaycaster {
public:
    // The transform of the object first hit by a ray from `camera` through the screen
    // position (pixels), of unlimited length against the default ray-cast layers; none
    // when nothing is hit or there is no camera.
    static Engine::Transform* TryHitRay(const Engine::Camera* camera, Engine::Vector3 inputPosition);
};

class EventSystemsUtilities {
public:
    // Whether anything a raycaster module of the current event system hits lies under
    // the screen position (pixels; z is ignored).
    static bool IsHitGUI(Engine::Vector3 inputPosition);
};

}  // namespace Utilities
