/*
 * Moves a camera rig after a target through two smoothing stages. Initialize records the rig's
 * pose and puts both stages at the start point, ManualFixedUpdate advances the stages, and
 * ManualLateUpdate writes the second stage's value to the rig. Both update methods do nothing
 * until Initialize has run.
 */
#include "liquid/FollowMetaballCameraController.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"

namespace Raymarching {

ENGINE_REGISTER_COMPONENT(FollowMetaballCameraController);

void FollowMetaballCameraController::Reflect(Engine::Reflection::TypeBuilder<FollowMetaballCameraController>& b) {
    using F = FollowMetaballCameraController;
    b.Field("_camera", &F::_camera)
        .Field("_cameraPositionChaserDeltaMultiplier", &F::_cameraPositionChaserDeltaMultiplier)
        .Field("_targetPositionChaserDeltaMultiplier", &F::_targetPositionChaserDeltaMultiplier)
        .Field("_lockX", &F::_lockX)
        .Field("_beginUpdateDelayCount", &F::_beginUpdateDelayCount)
        .Field("_position", &F::_position);
}

Engine::Camera* FollowMetaballCameraController::Camera() const { return Engine::Camera::main(); }

Engine::Transform* FollowMetaballCameraController::Rig() const {
    Engine::Camera* c = _camera.Get();
    return c ? c->transform() : transform();
}

void FollowMetaballCameraController::Initialize(Engine::Transform* parent, Engine::Vector3 targetPosition) {
    Engine::Transform* rig = Rig();
    // The pose must be read before SetParent, which changes the local values to keep the world
    // position. This local position then serves as the offset from the target.
    _initialLocalPosition = rig->localPosition();
    _initialLocalRotation = rig->localRotation();

    rig->SetParent(parent, true);
    rig->SetLocalScale(Engine::Vector3::one);

    Engine::Log::Info("[CameraController.Initialize] _initialOffset: " + Engine::ToString(_initialLocalPosition) +
                      ", camera position: " + Engine::ToString(rig->position()) +
                      ", target: " + Engine::ToString(targetPosition));

    _targetPositionChaser = Utilities::TargetValueChaserV3({}, 0.005f, {});
    _targetPositionChaser.Sync(targetPosition + _initialLocalPosition);
    _cameraPositionChaser = Utilities::TargetValueChaserV3({}, 0.005f, {});
    // Both stages start at the same point, so there is no catching up to do at the start.
    _cameraPositionChaser.Sync(_targetPositionChaser.GetCurrentValue());
    _isInitialized = true;
}

void FollowMetaballCameraController::ManualFixedUpdate(Engine::Vector3 p) {
    if (!_isInitialized) return;
    // Done ahead of the delay check, so the rotation is also restored on steps that are still
    // waiting.
    Rig()->SetLocalRotation(_initialLocalRotation);

    // A negative count (a template value, or left by a count of 0) follows at once.
    if (_beginUpdateDelayCount < 0) {
        _beginUpdateDelayCount = 0;
    } else {
        // A count of 10 skips nine calls and follows from the tenth, when it reaches 0. After that
        // it alternates between -1 and 0, and both let the step through.
        --_beginUpdateDelayCount;
        if (_beginUpdateDelayCount > 0) return;
    }

    _targetPositionChaser.SetDeltaMultiplier(_targetPositionChaserDeltaMultiplier);
    _targetPositionChaser.SetTargetValue(p + _initialLocalPosition);
    _targetPositionChaser.Update();
    _cameraPositionChaser.SetDeltaMultiplier(_cameraPositionChaserDeltaMultiplier);
    // The second stage chases the first one's fresh value, so the first must be updated before
    // this.
    _cameraPositionChaser.SetTargetValue(_targetPositionChaser.GetCurrentValue());
    _cameraPositionChaser.Update();
}

void FollowMetaballCameraController::ManualLateUpdate() {
    if (!_isInitialized) return;
    Engine::Transform* rig = Rig();
    rig->SetPosition(_cameraPositionChaser.GetCurrentValue());
    // The world position is written first, then local x alone is put back to its recorded value,
    // leaving y and z to follow.
    if (_lockX) {
        Engine::Vector3 local = rig->localPosition();
        local.x = _initialLocalPosition.x;
        rig->SetLocalPosition(local);
    }
}

}  // namespace Raymarching
