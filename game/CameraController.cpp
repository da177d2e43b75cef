/*
 * Smooths a camera's path behind a moving point through two chained stages. Initialize has to
 * succeed first: it records the camera's local pose as the offset and syncs both stages, and until
 * then the two update methods return at once. ManualFixedUpdate advances the stages without
 * changing the camera's position; ManualLateUpdate then places the camera from the second stage.
 */
#include "game/CameraController.h"

#include <algorithm>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "game/LevelLook.h"

namespace Game {

ENGINE_REGISTER_COMPONENT(CameraController);
ENGINE_REGISTER_COMPONENT(FollowCameraController);

void CameraController::Reflect(Engine::Reflection::TypeBuilder<CameraController>& b) {
    b.Field("_camera", &CameraController::_camera)
        .Field("_cameraPositionChaserDeltaMultiplier", &CameraController::_cameraPositionChaserDeltaMultiplier)
        .Field("_targetPositionChaserDeltaMultiplier", &CameraController::_targetPositionChaserDeltaMultiplier)
        .Field("_lockX", &CameraController::_lockX)
        .Field("_resurfacingDisabled", &CameraController::_resurfacingDisabled)
        .Field("_beginUpdateDelayCount", &CameraController::_beginUpdateDelayCount);
}

void FollowCameraController::Reflect(Engine::Reflection::TypeBuilder<FollowCameraController>&) {}

void FollowCameraController::Awake() {
    // Only meaningful next to a camera; elsewhere it says so and stays inert.
    if (!GetComponent<Engine::Camera>())
        Engine::Log::Warning("[FollowCameraController] " + gameObject()->name() + " has no camera");
}

Engine::Camera* CameraController::Camera() const { return Engine::Camera::main(); }

void CameraController::SetCameraComponent(Engine::Camera* camera) { _camera = camera; }

Engine::Transform* CameraController::CameraTransform() const {
    Engine::Camera* c = _camera.Get();
    return c ? c->transform() : nullptr;
}

void CameraController::Initialize(Engine::Transform* parent, Engine::Vector3 targetPosition) {
    Engine::Transform* cam = CameraTransform();
    if (!cam) {
        Engine::Log::Error("[CameraController.Initialize] " + gameObject()->name() + ": _camera is not set");
        return;
    }
    // Read before SetParent below, which rewrites the local pose to keep the world one. This
    // position is the offset added to each target later.
    _initialLocalPosition = cam->localPosition();
    _initialLocalRotation = cam->localRotation();

    const Engine::Vector3 world = cam->position();
    cam->SetParent(parent, true);
    cam->SetPosition(world);
    cam->SetLocalScale(Engine::Vector3::one);

    Engine::Log::Info("[CameraController.Initialize] _initialOffset: " + Engine::ToString(_initialLocalPosition) +
                      ", camera position: " + Engine::ToString(cam->position()) +
                      ", target: " + Engine::ToString(targetPosition));

    _targetPositionChaser = Utilities::TargetValueChaserV3({}, 0.005f, {});
    // Both stages start on the same point, so there is no gap between them to close on the first
    // step.
    _targetPositionChaser.Sync(targetPosition + _initialLocalPosition);
    _cameraPositionChaser = Utilities::TargetValueChaserV3({}, 0.005f, {});
    _cameraPositionChaser.Sync(_targetPositionChaser.GetCurrentValue());
    _latestTarget = targetPosition;
    _isInitialized = true;
}

void CameraController::ManualFixedUpdate(Engine::Vector3 p) {
    if (!_isInitialized) return;
    // Runs ahead of the delay check, so the recorded rotation is held during the wait too.
    if (Engine::Transform* cam = CameraTransform()) cam->SetLocalRotation(_initialLocalRotation);

    // The default count of 10 skips nine calls and follows from the tenth. After that the counter
    // alternates between 0 and -1, neither of which returns early. A starting count of 1 or less
    // means no wait.
    if (_beginUpdateDelayCount < 0) {
        _beginUpdateDelayCount = 0;
    } else {
        --_beginUpdateDelayCount;
        if (_beginUpdateDelayCount > 0) return;
    }
    _latestTarget = p;

    float y = p.y + _initialLocalPosition.y;
    // Caps the wanted height at the first stage's current one: with the stage at 5 and a wanted
    // height of 6, the target stays at 5, while a wanted 4 passes through.
    if (_resurfacingDisabled) y = std::min(y, _targetPositionChaser.GetCurrentValue().y);

    _targetPositionChaser.SetTargetValue({p.x + _initialLocalPosition.x, y, p.z + _initialLocalPosition.z});
    _targetPositionChaser.SetDeltaMultiplier(_targetPositionChaserDeltaMultiplier);
    // Updated before the second stage reads it, so that stage chases this step's value and not the
    // previous one.
    _targetPositionChaser.Update();

    _cameraPositionChaser.SetDeltaMultiplier(_cameraPositionChaserDeltaMultiplier);
    _cameraPositionChaser.SetTargetValue(_targetPositionChaser.GetCurrentValue());
    _cameraPositionChaser.Update();
}

void CameraController::ManualLateUpdate() {
    if (!_isInitialized) return;
    Engine::Transform* cam = CameraTransform();
    if (!cam) return;
    Engine::Vector3 position = _cameraPositionChaser.GetCurrentValue();
    // The second argument takes the offset off again, giving the smoothed followed point beside
    // the unsmoothed latest one.
    if (auto* framing = cam->gameObject()->GetComponent<StageFraming>())
        position.y = framing->FramedHeight(position, position - _initialLocalPosition, _latestTarget);
    cam->SetPosition(position);
    // Has to follow SetPosition, which would overwrite the pinned x. The pin is in the parent's
    // space, so the camera still moves sideways with its parent.
    if (_lockX) {
        Engine::Vector3 local = cam->localPosition();
        local.x = _initialLocalPosition.x;
        cam->SetLocalPosition(local);
    }
}

}  // namespace Game
