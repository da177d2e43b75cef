#pragma once
// The virtual camera rig. A VirtualCamera is a description of a shot: what to
// follow, what to look at, how softly, and which lens. Every frame the
// VirtualCameraBrain on a real Camera picks the live virtual camera (highest
// priority, the most recently enabled among equals), runs its pipeline and puts
// the real camera where the pipeline says, blending over a set time when the live
// camera changes.
//
// The pipeline of one update, in order of its stages:
//   Body     - the position: the follow-offset stage (VirtualCameraFollowOffset on
//              the same object) places the camera at the follow target plus an
//              offset, damped per axis; without that stage or a follow target the
//              camera stays where its own transform is.
//   Aim      - the orientation: the aim stage (VirtualCameraAim) turns the camera
//              toward the look-at target, damped; without it the camera keeps its
//              own rotation.
//   Noise    - no built-in stage; extensions may add shake here.
//   Finalize - the last chance to correct the state.
// After each stage every enabled VirtualCameraExtension on the camera's object is
// called with the stage and the state, and may rewrite it (a lock that pins one
// axis of the final position, for example). The virtual camera's own transform is
// then set to the final state, so a level shows where each shot stands.
//
// Damping values are seconds: the time in which the camera covers 99% of the way
// to where the stage wants it (0 snaps). The first update after a camera is
// enabled, or after InvalidatePreviousState(), snaps.
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace Engine {

class Camera;
class VirtualCamera;

enum class CameraStage { Body = 0, Aim = 1, Noise = 2, Finalize = 3 };

// What a virtual camera's pipeline computes: where the camera is, where it looks,
// and the lens.
struct CameraState {
    Vector3 rawPosition;
    Quaternion rawOrientation = Quaternion::identity;
    float fieldOfView = 60.0f;
    // The point looked at (valid when hasLookAt).
    Vector3 referenceLookAt;
    bool hasLookAt = false;
};

// Base of the rig's extensions: components on a virtual camera's object that are
// called after every pipeline stage and may rewrite the state.
class VirtualCameraExtension : public Behaviour {
public:
    virtual void PostPipelineStageCallback(VirtualCamera& vcam, CameraStage stage, CameraState& state,
                                           float deltaTime) = 0;
    VirtualCamera* VirtualCameraOwner() const;

    void OnEnable() override;
    void OnDisable() override;
};

enum class FollowBindingMode {
    World = 0,         // the offset is in world axes
    LockToTarget = 1,  // the offset turns with the follow target
};

// The body stage: follow the target at an offset.
class VirtualCameraFollowOffset : public Behaviour {
    ENGINE_REFLECTED(VirtualCameraFollowOffset)
public:
    Vector3 followOffset() const { return _followOffset; }
    void SetFollowOffset(Vector3 offset) { _followOffset = offset; }
    Vector3 damping() const { return _damping; }
    void SetDamping(Vector3 seconds) { _damping = seconds; }
    FollowBindingMode bindingMode() const { return _bindingMode; }
    void SetBindingMode(FollowBindingMode mode) { _bindingMode = mode; }

    // The position from `previous` toward the follow target's position plus the
    // offset after deltaTime seconds (deltaTime < 0: there at once).
    Vector3 Track(const Transform& follow, Vector3 previous, float deltaTime) const;

private:
    Vector3 _followOffset{0.0f, 0.0f, -10.0f};
    Vector3 _damping{1.0f, 1.0f, 1.0f};
    FollowBindingMode _bindingMode = FollowBindingMode::World;
};

// The aim stage: look at the target (plus an offset in world axes).
class VirtualCameraAim : public Behaviour {
    ENGINE_REFLECTED(VirtualCameraAim)
public:
    float damping() const { return _damping; }
    void SetDamping(float seconds) { _damping = seconds; }
    Vector3 trackedObjectOffset() const { return _trackedObjectOffset; }
    void SetTrackedObjectOffset(Vector3 offset) { _trackedObjectOffset = offset; }

    // The orientation from `previous` toward looking from `position` at `point`.
    Quaternion Track(Vector3 position, Vector3 point, Quaternion previous, float deltaTime) const;

private:
    float _damping = 0.5f;
    Vector3 _trackedObjectOffset;
};

class VirtualCamera : public Behaviour {
    ENGINE_REFLECTED(VirtualCamera)
public:
    Transform* Follow() const { return _follow.Get(); }
    void SetFollow(Transform* t) { _follow = t; }
    Transform* LookAt() const { return _lookAt.Get(); }
    void SetLookAt(Transform* t) { _lookAt = t; }
    int Priority() const { return _priority; }
    void SetPriority(int p) { _priority = p; }
    float FieldOfView() const { return _fieldOfView; }
    void SetFieldOfView(float degrees) { _fieldOfView = degrees; }

    // The stages on this object (nullptr when absent).
    VirtualCameraFollowOffset* FollowOffsetStage() const { return GetComponent<VirtualCameraFollowOffset>(); }
    VirtualCameraAim* AimStage() const { return GetComponent<VirtualCameraAim>(); }

    // Runs the pipeline once; deltaTime < 0 snaps (no damping).
    void UpdateCameraState(float deltaTime);
    const CameraState& State() const { return _state; }
    // The next update snaps.
    void InvalidatePreviousState() { _previousStateValid = false; }

    // Enabled virtual cameras, in the order they were enabled.
    static std::vector<VirtualCamera*> All();
    // The enabled one with the highest priority; among equals the most recently enabled.
    static VirtualCamera* Highest();
    unsigned long long activationSerial() const { return _activationSerial; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class VirtualCameraExtension;
    void RunExtensions(CameraStage stage, float deltaTime);

    Ref<Transform> _follow;
    Ref<Transform> _lookAt;
    int _priority = 10;
    float _fieldOfView = 60.0f;

    CameraState _state;
    // Damping continues from the stages' own last results, not from what the
    // extensions made of them, so a correction does not feed back into the damping.
    Vector3 _previousBodyPosition;
    Quaternion _previousOrientation = Quaternion::identity;
    bool _previousStateValid = false;
    unsigned long long _activationSerial = 0;
    std::vector<VirtualCameraExtension*> _extensions;
};

// Drives the real Camera on its object from the live virtual camera, after every
// other frame update (late in the late updates).
class VirtualCameraBrain : public Behaviour {
    ENGINE_REFLECTED(VirtualCameraBrain)
public:
    VirtualCamera* ActiveVirtualCamera() const { return _active.Get(); }
    bool IsBlending() const { return _blendElapsed < _defaultBlendTime && _blendFromValid; }
    float defaultBlendTime() const { return _defaultBlendTime; }
    void SetDefaultBlendTime(float seconds) { _defaultBlendTime = seconds; }

    // One update with the given frame time (LateUpdate passes the frame's deltaTime).
    void ManualUpdate(float deltaTime);
    void LateUpdate() override;

private:
    void Apply(const CameraState& state);

    float _defaultBlendTime = 0.0f;  // seconds of an ease between two shots; 0 cuts
    Ref<VirtualCamera> _active;
    CameraState _blendFrom;
    bool _blendFromValid = false;
    float _blendElapsed = 0.0f;
    CameraState _lastApplied;
    bool _hasApplied = false;
};

}  // namespace Engine
