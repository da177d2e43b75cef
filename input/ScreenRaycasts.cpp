/*
 * Answers what lies under a screen position in two separate ways: a camera ray into the physics
 * scene yields the transform that was hit, and a query of the current event system tells whether
 * any UI is there. Neither keeps state between calls.
 */
#include "input/ScreenRaycasts.h"

#include <vector>

#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"

namespace Utilities {

Engine::Transform* CameraToInputRaycaster::TryHitRay(const Engine::Camera* camera, Engine::Vector3 inputPosition) {
    if (!camera) return nullptr;
    const Engine::Ray ray = camera->ScreenPointToRay(inputPosition);
    Engine::RaycastHit hit;
    if (!Engine::Physics::Raycast(ray, hit)) return nullptr;
    return hit.transform();
}

bool EventSystemsUtilities::IsHitGUI(Engine::Vector3 inputPosition) {
    Engine::EventSystem* system = Engine::EventSystem::current();
    Engine::PointerEventData data;
    data.position = {inputPosition.x, inputPosition.y};
    std::vector<Engine::RaycastResult> results;
    system->RaycastAll(data, results);
    return !results.empty();
}

}  // namespace Utilities
