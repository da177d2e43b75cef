#pragma once
// Feeds a virtual camera with smoothed targets: the rig follows and looks at two
// proxy objects, and every fixed step the proxies move a fraction of the way to
// the real follow and look-at targets. VirtualCameraLock pins the final camera's
// x position.
#include "core/TargetValueChaser.h"
#include "engine/animation/VirtualCamera.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace Utilities {

class VirtualCameraController : public Engine::Behaviour {
    ENGINE_REFLECTED(VirtualCameraController)
public:
    // Follow and look at one transform from now on (the flag it sets is not read).
    void Stop(Engine::Transform* t);
    void SetLookAtTarget(Engine::Transform* t) { _lookAtTarget = t; }
    void SetFollowTarget(Engine::Transform* t) { _followTarget = t; }

    Engine::Transform* FollowTarget() const { return _followTarget.Get(); }
    Engine::Transform* LookAtTarget() const { return _lookAtTarget.Get(); }
    bool IsLockedPosition() const { return _isLockedPosition; }
    Engine::VirtualCameraFollowOffset* FollowOffsetStage() const { return _followOffsetStage.Get(); }
    Engine::VirtualCameraAim* AimStage() const { return _aimStage.Get(); }

    // For rigs built in code; call before the component is awoken.
    void Setup(Engine::VirtualCamera* vcam, Engine::Transform* follow, Engine::Transform* lookAt,
               Engine::Transform* realFollow, Engine::Transform* realLookAt, float followMultiplier,
               float lookAtMultiplier);

    // Points the rig at the proxies and puts them on the targets.
    void Awake() override;
    void FixedUpdate() override;

private:
    Engine::Ref<Engine::VirtualCamera> _virtualCamera;
    Engine::Ref<Engine::Transform> _followTarget;
    Engine::Ref<Engine::Transform> _lookAtTarget;
    Engine::Ref<Engine::Transform> _realFollowTarget;
    Engine::Ref<Engine::Transform> _realLookAtTarget;
    float _followChaserDeltaMultiplier = 0.1f;
    float _lookAtChaserDeltaMultiplier = 0.1f;
    TargetValueChaserV3 _followPositionChaser{{}, 0.005f, {}};
    TargetValueChaserV3 _lookAtPositionChaser{{}, 0.005f, {}};
    bool _isLockedPosition = false;
    Engine::Ref<Engine::VirtualCameraFollowOffset> _followOffsetStage;
    Engine::Ref<Engine::VirtualCameraAim> _aimStage;
};

// An extension of the rig: after its final stage the camera's x position is pinned.
class VirtualCameraLock : public Engine::VirtualCameraExtension {
    ENGINE_REFLECTED(VirtualCameraLock)
public:
    // Lock the camera's X position to this value.
    float m_XPosition = 0.0f;

    void PostPipelineStageCallback(Engine::VirtualCamera& vcam, Engine::CameraStage stage,
                                   Engine::CameraState& state, float deltaTime) override;
};

}  // namespace Utilities
