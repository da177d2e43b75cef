#pragma once
// A smoothed follow camera for levels and demos: a level that carries it instead of
// its own camera controller initializes it with the level object and the player's
// start position, feeds it the player's connected average position every fixed
// step, and lets it place the camera after all frame updates.
//
// The rig (the camera's object, or this component's object when no camera is
// set) keeps the offset it had in the scene relative to the target, waits a few
// fixed steps, then follows through two chained smoothing stages.
#include "core/TargetValueChaser.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/scene/Component.h"
#include "core/ICameraController.h"

namespace Raymarching {

class FollowMetaballCameraController : public Engine::Behaviour, public Game::ICameraController {
    ENGINE_REFLECTED(FollowMetaballCameraController)
public:
    // The scene's main camera (not _camera).
    Engine::Camera* Camera() const override;
    // Records the rig's local pose, re-parents the rig to `parent` keeping its world
    // position (unit local scale) and syncs both stages to target + offset.
    void Initialize(Engine::Transform* parent, Engine::Vector3 targetPosition) override;
    // Keeps the rig's rotation; after the begin delay, one step of each stage towards
    // p + offset.
    void ManualFixedUpdate(Engine::Vector3 p) override;
    // Puts the camera where the second stage stands (local x pinned with _lockX).
    void ManualLateUpdate() override;

    bool IsInitialized() const { return _isInitialized; }
    Engine::Vector3 TargetStagePosition() const { return _targetPositionChaser.GetCurrentValue(); }
    Engine::Vector3 CameraStagePosition() const { return _cameraPositionChaser.GetCurrentValue(); }
    int BeginUpdateDelayCount() const { return _beginUpdateDelayCount; }

    void SetCamera(Engine::Camera* camera) { _camera = camera; }
    void SetLockX(bool lockX) { _lockX = lockX; }
    void SetBeginUpdateDelayCount(int count) { _beginUpdateDelayCount = count; }
    void SetChaserMultipliers(float targetStage, float cameraStage) {
        _targetPositionChaserDeltaMultiplier = targetStage;
        _cameraPositionChaserDeltaMultiplier = cameraStage;
    }

private:
    Engine::Transform* Rig() const;

    Engine::Ref<Engine::Camera> _camera;
    float _cameraPositionChaserDeltaMultiplier = 0.1f;  // 0..1, per fixed step
    float _targetPositionChaserDeltaMultiplier = 0.1f;  // 0..1, per fixed step
    bool _lockX = false;
    int32_t _beginUpdateDelayCount = 10;
    Utilities::TargetValueChaserV3 _targetPositionChaser{Engine::Vector3{}, 0.005f, Engine::Vector3{}};
    Utilities::TargetValueChaserV3 _cameraPositionChaser{Engine::Vector3{}, 0.005f, Engine::Vector3{}};
    Engine::Vector3 _initialLocalPosition;
    Engine::Quaternion _initialLocalRotation;
    bool _isInitialized = false;
    Engine::Vector3 _position;  // kept with the settings; not read
};

}  // namespace Raymarching
