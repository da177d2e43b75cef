#pragma once
// The level camera. The level initialises its controller with the player's start
// position, feeds it the average position of the player's blob and its directly
// joined blobs every fixed step and lets it place the camera after all frame
// updates. The camera keeps the offset it had in the template, follows through
// two chained smoothing stages, waits a few fixed steps before following, can be
// kept from rising again and can be pinned sideways. When the camera carries a
// StageFraming, that decides the camera's height (the liquid and the way ahead
// framed in the play area between the interface bands).
#include "core/ICameraController.h"
#include "core/TargetValueChaser.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/scene/Component.h"

namespace Engine {
class Camera;
class Transform;
}  // namespace Engine

namespace Game {

class CameraController : public Engine::Behaviour, public ICameraController {
    ENGINE_REFLECTED(CameraController)
public:
    // The scene's main camera (the first enabled one tagged "MainCamera"), not _camera.
    Engine::Camera* Camera() const override;
    // Records the camera's local pose as the offset from the target, moves the camera
    // under `parent` keeping its world position, and syncs both stages to
    // targetPosition + offset.
    void Initialize(Engine::Transform* parent, Engine::Vector3 targetPosition) override;
    // One smoothing step towards p + offset, after the begin delay.
    void ManualFixedUpdate(Engine::Vector3 p) override;
    // Puts the camera where the second stage stands.
    void ManualLateUpdate() override;

    bool IsInitialized() const { return _isInitialized; }
    Engine::Vector3 InitialLocalPosition() const { return _initialLocalPosition; }
    // The two stages' current values (world positions).
    Engine::Vector3 TargetStagePosition() const { return _targetPositionChaser.GetCurrentValue(); }
    Engine::Vector3 CameraStagePosition() const { return _cameraPositionChaser.GetCurrentValue(); }
    // The liquid's position the last fixed step was given.
    Engine::Vector3 LatestTarget() const { return _latestTarget; }
    int BeginUpdateDelayCount() const { return _beginUpdateDelayCount; }

    // Settings, for cameras built in code.
    void SetCameraComponent(Engine::Camera* camera);
    void SetLockX(bool lockX) { _lockX = lockX; }
    void SetResurfacingDisabled(bool disabled) { _resurfacingDisabled = disabled; }
    void SetBeginUpdateDelayCount(int count) { _beginUpdateDelayCount = count; }
    void SetChaserMultipliers(float targetStage, float cameraStage) {
        _targetPositionChaserDeltaMultiplier = targetStage;
        _cameraPositionChaserDeltaMultiplier = cameraStage;
    }

private:
    Engine::Transform* CameraTransform() const;

    Engine::Ref<Engine::Camera> _camera;
    float _cameraPositionChaserDeltaMultiplier = 0.1f;
    float _targetPositionChaserDeltaMultiplier = 0.1f;
    bool _lockX = false;
    bool _resurfacingDisabled = false;
    int _beginUpdateDelayCount = 10;
    Engine::Vector3 _initialLocalPosition;
    Engine::Vector3 _latestTarget;  // the point last fed, unsmoothed
    Engine::Quaternion _initialLocalRotation = Engine::Quaternion::identity;
    Utilities::TargetValueChaserV3 _targetPositionChaser{{}, 0.005f, {}};
    Utilities::TargetValueChaserV3 _cameraPositionChaser{{}, 0.005f, {}};
    bool _isInitialized = false;
};

// Marks an object that carries a camera followed by a controller; no fields, no behaviour.
class FollowCameraController : public Engine::Behaviour {
    ENGINE_REFLECTED(FollowCameraController)
public:
    void Awake() override;
};

}  // namespace Game
