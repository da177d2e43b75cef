#pragma once
// A first-person controller for desktop runs: the mouse turns the body (about
// y) and tilts the camera (about x, held within [minX, maxX]); the movement keys
// move the body along the camera's axes, so looking up while moving forward
// also rises. UpdateCursorLock (called by the scene's owner, not by the
// controller) locks the cursor on a click and frees it on Escape.
//
// The engine drives it: Start takes the starting rotations, Update turns,
// FixedUpdate moves. The mouse axes are "Mouse X"/"Mouse Y" (the frame's mouse
// motion in pixels × 0.1, also while the cursor is locked); the keyboard axes
// "Horizontal"/"Vertical" raw (-1, 0 or 1: arrows or A/D and W/S).
#include "engine/assets/Reflection.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace Utilities {

class FPSController : public Engine::Behaviour {
    ENGINE_REFLECTED(FPSController)
public:
    // q with its tilt about x held within [minX, maxX] degrees: x, y, z are divided by
    // w, w becomes 1, and x is replaced by tan(clamped angle / 2). Not renormalised.
    Engine::Quaternion ClampRotation(Engine::Quaternion q) const;
    // Escape this frame: unlock; else the primary button held: lock. Then applies it.
    void UpdateCursorLock();

    float x = 0, z = 0;
    float speed = 0.1f;
    Engine::Ref<Engine::GameObject> cam;
    Engine::Quaternion cameraRot = Engine::Quaternion::identity;
    Engine::Quaternion characterRot = Engine::Quaternion::identity;
    float Xsensityvity = 3.0f;
    float Ysensityvity = 3.0f;
    bool cursorLock = true;
    float minX = -90.0f, maxX = 90.0f;

protected:
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
};

}  // namespace Utilities
