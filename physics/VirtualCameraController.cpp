/*
 * Puts proxy transforms between a virtual camera and its real targets, so that the camera sees
 * smoothed motion. Awake hands the proxies to the camera, snaps them onto the targets and starts
 * one chaser per proxy from there. FixedUpdate then feeds each target's position into its chaser
 * and writes the chased value to the proxy. Setup has to come before Awake, where the camera
 * receives the proxies. The lock works apart from this, on the camera's computed state.
 */
#include "physics/VirtualCameraController.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace Utilities {

ENGINE_REGISTER_COMPONENT(VirtualCameraController);
ENGINE_REGISTER_COMPONENT(VirtualCameraLock);

void VirtualCameraController::Reflect(Engine::Reflection::TypeBuilder<VirtualCameraController>& b) {
    b.Field("_virtualCamera", &VirtualCameraController::_virtualCamera)
        .Field("_followTarget", &VirtualCameraController::_followTarget)
        .Field("_lookAtTarget", &VirtualCameraController::_lookAtTarget)
        .Field("_realFollowTarget", &VirtualCameraController::_realFollowTarget)
        .Field("_realLookAtTarget", &VirtualCameraController::_realLookAtTarget)
        .Field("_followChaserDeltaMultiplier", &VirtualCameraController::_followChaserDeltaMultiplier)
        .Field("_lookAtChaserDeltaMultiplier", &VirtualCameraController::_lookAtChaserDeltaMultiplier);
}

void VirtualCameraLock::Reflect(Engine::Reflection::TypeBuilder<VirtualCameraLock>& b) {
    b.Field("m_XPosition", &VirtualCameraLock::m_XPosition);
}

void VirtualCameraController::Setup(Engine::VirtualCamera* vcam, Engine::Transform* follow, Engine::Transform* lookAt,
                                    Engine::Transform* realFollow, Engine::Transform* realLookAt,
                                    float followMultiplier, float lookAtMultiplier) {
    _virtualCamera = vcam;
    _followTarget = follow;
    _lookAtTarget = lookAt;
    _realFollowTarget = realFollow;
    _realLookAtTarget = realLookAt;
    _followChaserDeltaMultiplier = followMultiplier;
    _lookAtChaserDeltaMultiplier = lookAtMultiplier;
}

void VirtualCameraController::Awake() {
    Engine::VirtualCamera* vcam = _virtualCamera.Get();
    // Without a camera only a warning is logged; the proxies are still placed and the chasers
    // still started below.
    if (!vcam) {
        Engine::Log::Warning("[VirtualCameraController.Awake] " + gameObject()->name() + ": _virtualCamera is not set");
    } else {
        _followOffsetStage = vcam->FollowOffsetStage();
        _aimStage = vcam->AimStage();
        // The camera gets the proxies and not the targets, so Stop and the target setters can swap
        // targets later without touching the camera.
        vcam->SetFollow(_realFollowTarget.Get());
        vcam->SetLookAt(_realLookAtTarget.Get());
    }
    Engine::Transform* realFollow = _realFollowTarget.Get();
    Engine::Transform* realLookAt = _realLookAtTarget.Get();
    // The snap has to come before Sync, which reads the proxy's position: the chase then starts on
    // the target. Without a target the proxy stays put and the chaser starts there.
    if (realFollow && _followTarget) realFollow->SetPosition(_followTarget->position());
    if (realLookAt && _lookAtTarget) realLookAt->SetPosition(_lookAtTarget->position());
    if (realFollow) {
        _followPositionChaser.Sync(realFollow->position());
        _followPositionChaser.Update();
    }
    if (realLookAt) {
        _lookAtPositionChaser.Sync(realLookAt->position());
        _lookAtPositionChaser.Update();
    }
}

void VirtualCameraController::FixedUpdate() {
    if (Engine::Transform* follow = _followTarget.Get()) {
        // Passed in again before the update, so a changed multiplier takes effect on the next
        // step.
        _followPositionChaser.SetDeltaMultiplier(_followChaserDeltaMultiplier);
        _followPositionChaser.SetTargetValue(follow->position());
        _followPositionChaser.Update();
        if (Engine::Transform* real = _realFollowTarget.Get()) real->SetPosition(_followPositionChaser.GetCurrentValue());
    }
    if (Engine::Transform* lookAt = _lookAtTarget.Get()) {
        _lookAtPositionChaser.SetDeltaMultiplier(_lookAtChaserDeltaMultiplier);
        _lookAtPositionChaser.SetTargetValue(lookAt->position());
        _lookAtPositionChaser.Update();
        if (Engine::Transform* real = _realLookAtTarget.Get()) real->SetPosition(_lookAtPositionChaser.GetCurrentValue());
    }
}

// Only the targets change here; the proxies still approach t through their chasers, each with its
// own multiplier.
void VirtualCameraController::Stop(Engine::Transform* t) {
    _isLockedPosition = true;
    _followTarget = t;
    _lookAtTarget = t;
}

void VirtualCameraLock::PostPipelineStageCallback(Engine::VirtualCamera&, Engine::CameraStage stage,
                                                  Engine::CameraState& state, float) {
    // Waiting for the last stage keeps the earlier ones from overwriting the value. With
    // m_XPosition 2, a position of (7, 3, -5) becomes (2, 3, -5).
    if (stage == Engine::CameraStage::Finalize) state.rawPosition.x = m_XPosition;
}

}  // namespace Utilities
