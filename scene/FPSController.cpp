/*
 * Keeps the camera's tilt and the body's turn as two separate local rotations that mouse motion
 * accumulates into. Start must read both from the transforms first, or the first Update would snap
 * them to identity. Movement runs on the fixed step and uses the camera's axes as Update last left
 * them.
 */
#include "scene/FPSController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace Utilities {

ENGINE_REGISTER_COMPONENT(FPSController);

void FPSController::Reflect(Engine::Reflection::TypeBuilder<FPSController>& b) {
    b.Field("speed", &FPSController::speed)
        .Field("cam", &FPSController::cam)
        .Field("Xsensityvity", &FPSController::Xsensityvity)
        .Field("Ysensityvity", &FPSController::Ysensityvity)
        .Field("cursorLock", &FPSController::cursorLock)
        .Field("minX", &FPSController::minX)
        .Field("maxX", &FPSController::maxX);
}

void FPSController::Start() {
    if (Engine::GameObject* c = cam.Get()) cameraRot = c->transform()->localRotation();
    characterRot = transform()->localRotation();
}

void FPSController::Update() {
    // The sensitivities are named after the axis of rotation, not the mouse axis: Mouse X turns
    // about y, so it takes Ysensityvity.
    const float yaw = Engine::Input::GetAxis("Mouse X") * Ysensityvity;
    const float pitch = Engine::Input::GetAxis("Mouse Y") * Xsensityvity;
    cameraRot = cameraRot * Engine::Quaternion::Euler(-pitch, 0, 0);
    characterRot = characterRot * Engine::Quaternion::Euler(0, yaw, 0);
    cameraRot = ClampRotation(cameraRot);
    // The clamped rotation is kept as it is (not unit length); the transforms get its unit form.
    if (Engine::GameObject* c = cam.Get()) c->transform()->SetLocalRotation(cameraRot.Normalized());
    transform()->SetLocalRotation(characterRot.Normalized());
}

void FPSController::FixedUpdate() {
    x = Engine::Input::GetAxisRaw("Horizontal") * speed;
    z = Engine::Input::GetAxisRaw("Vertical") * speed;
    Engine::GameObject* c = cam.Get();
    if (!c) return;
    Engine::Transform* t = c->transform();
    // Speed is a distance per fixed step. Both axes add up unscaled, so at 0.1 a diagonal step is
    // about 0.141 long.
    transform()->SetPosition(transform()->position() + t->forward() * z + t->right() * x);
}

Engine::Quaternion FPSController::ClampRotation(Engine::Quaternion q) const {
    q.x /= q.w;
    q.y /= q.w;
    q.z /= q.w;
    q.w = 1.0f;
    // For a pure tilt, x / w is the tangent of half the angle. A tilt of 100 degrees gives 1.19,
    // which is turned back into 100, clamped to 90 and stored as tan(45°) = 1.
    float angle = 2.0f * Engine::Mathf::Rad2Deg * std::atan(q.x);
    angle = std::clamp(angle, minX, maxX);
    q.x = std::tan(Engine::Mathf::Deg2Rad * angle * 0.5f);
    return q;
}

void FPSController::UpdateCursorLock() {
    // Escape is tested first, so it wins in a frame where the button is also held.
    if (Engine::Input::GetKeyDown(Engine::KeyCode::Escape))
        cursorLock = false;
    else if (Engine::Input::GetMouseButton(0))
        cursorLock = true;
    Engine::Input::SetCursorLockState(cursorLock ? Engine::CursorLockMode::Locked : Engine::CursorLockMode::None);
}

}  // namespace Utilities
