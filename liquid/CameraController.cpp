/*
 * Turns the component's own transform by a fixed angle per fixed step; at the default 0.1 degrees
 * a full turn takes 3600 steps.
 */
#include "liquid/CameraController.h"

#include "engine/scene/Transform.h"

namespace Raymarching::Metaball {

ENGINE_REGISTER_COMPONENT_NAMED(CameraController, CameraController::REGISTERED_NAME);

void CameraController::Reflect(Engine::Reflection::TypeBuilder<CameraController>& b) {
    b.Field("_autoRotateSpeed", &CameraController::_autoRotateSpeed);
}

void CameraController::FixedUpdate() { transform()->Rotate(Engine::Vector3::up, _autoRotateSpeed, Engine::Space::Self); }

}  // namespace Raymarching::Metaball
