/*
 * Picks one shot per late update and puts the real camera there. Virtual cameras enter a shared
 * registry while enabled; the brain takes the highest one, runs its body, aim, noise and finalize
 * stages, and applies the result, eased from the last applied state after a change of shot. The
 * stages damp from their own stored results, and extensions may rewrite the state after each
 * stage. A camera must be enabled to be found, and its first update after that snaps.
 */
#include "engine/animation/VirtualCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"

namespace Engine {

ENGINE_REGISTER_COMPONENT(VirtualCamera);
ENGINE_REGISTER_COMPONENT(VirtualCameraFollowOffset);
ENGINE_REGISTER_COMPONENT(VirtualCameraAim);
ENGINE_REGISTER_COMPONENT(VirtualCameraBrain);
ENGINE_REGISTER_ENUM(FollowBindingMode, World, LockToTarget);
// The brain reads the virtual cameras after every other late update has moved
// what they follow.
ENGINE_EXECUTION_ORDER(VirtualCameraBrain, 100);

// The strings are the keys templates use for these fields, so renaming one breaks the match with
// saved templates. Damping history and the activation serial are runtime state and stay out.
void VirtualCamera::Reflect(Reflection::TypeBuilder<VirtualCamera>& b) {
    b.Field("_follow", &VirtualCamera::_follow)
        .Field("_lookAt", &VirtualCamera::_lookAt)
        .Field("_priority", &VirtualCamera::_priority)
        .Field("_fieldOfView", &VirtualCamera::_fieldOfView);
}

void VirtualCameraFollowOffset::Reflect(Reflection::TypeBuilder<VirtualCameraFollowOffset>& b) {
    b.Field("_followOffset", &VirtualCameraFollowOffset::_followOffset)
        .Field("_damping", &VirtualCameraFollowOffset::_damping)
        .Field("_bindingMode", &VirtualCameraFollowOffset::_bindingMode);
}

void VirtualCameraAim::Reflect(Reflection::TypeBuilder<VirtualCameraAim>& b) {
    b.Field("_damping", &VirtualCameraAim::_damping).Field("_trackedObjectOffset", &VirtualCameraAim::_trackedObjectOffset);
}

void VirtualCameraBrain::Reflect(Reflection::TypeBuilder<VirtualCameraBrain>& b) {
    b.Field("_defaultBlendTime", &VirtualCameraBrain::_defaultBlendTime);
}

namespace {

// ln(100): after `damping` seconds 1% of the way is left.
constexpr float kDampingLog = 4.6051702f;

// The fraction of the remaining way covered in deltaTime with the given damping.
float DampFraction(float damping, float deltaTime) {
    // A negative deltaTime is the signal to snap. The negated comparison also sends a NaN damping
    // here, not just zero or below.
    if (deltaTime < 0.0f || !(damping > 0.0f)) return 1.0f;
    // Exponential decay makes the result independent of the frame rate for a resting target. With
    // damping 1, a step of 0.5 s leaves exp(-2.303) = 0.1 of the way; two such steps leave 0.01,
    // the same as one step of 1 s. A deltaTime of 0 moves nothing.
    return 1.0f - std::exp(-kDampingLog * deltaTime / damping);
}

std::vector<VirtualCamera*>& Registry() {
    static std::vector<VirtualCamera*> cameras;
    return cameras;
}
// Incremented before use, so the first enabled camera gets 1 and 0 means never enabled.
unsigned long long g_activationSerial = 0;

}  // namespace

// ---- stages ----

Vector3 VirtualCameraFollowOffset::Track(const Transform& follow, Vector3 previous, float deltaTime) const {
    const Quaternion frame = _bindingMode == FollowBindingMode::LockToTarget ? follow.rotation() : Quaternion::identity;
    const Vector3 desired = follow.position() + frame * _followOffset;
    // Damped per axis of the offset's own frame.
    Vector3 delta = Quaternion::Inverse(frame) * (desired - previous);
    delta.x *= DampFraction(_damping.x, deltaTime);
    delta.y *= DampFraction(_damping.y, deltaTime);
    delta.z *= DampFraction(_damping.z, deltaTime);
    // The damped delta is turned back to world axes before it is added. With LockToTarget, a
    // damping of (0, 1, 1) therefore snaps along the target's own x axis, however the target is
    // turned.
    return previous + frame * delta;
}

Quaternion VirtualCameraAim::Track(Vector3 position, Vector3 point, Quaternion previous, float deltaTime) const {
    const Vector3 direction = point + _trackedObjectOffset - position;
    // Closer than 0.00001 units there is no usable direction to look along, so the camera keeps
    // its orientation.
    if (direction.SqrMagnitude() < 1e-10f) return previous;
    const Quaternion desired = Quaternion::LookRotation(direction, Vector3::up);
    return Quaternion::Slerp(previous, desired, DampFraction(_damping, deltaTime));
}

// ---- extensions ----

VirtualCamera* VirtualCameraExtension::VirtualCameraOwner() const { return GetComponent<VirtualCamera>(); }

// Registration works from both sides because either component may be enabled first: the extension
// adds itself here, or the camera collects it in its own OnEnable. Both check for duplicates,
// which would run the callback twice per stage.
void VirtualCameraExtension::OnEnable() {
    if (VirtualCamera* vcam = VirtualCameraOwner()) {
        auto& list = vcam->_extensions;
        if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
    }
}

void VirtualCameraExtension::OnDisable() {
    if (VirtualCamera* vcam = VirtualCameraOwner()) std::erase(vcam->_extensions, this);
}

// ---- the virtual camera ----

std::vector<VirtualCamera*> VirtualCamera::All() { return Registry(); }

// Returns nullptr when no camera qualifies. With priorities 10, 10 and 5 and serials 1, 3 and 4,
// the camera with serial 3 wins.
VirtualCamera* VirtualCamera::Highest() {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : Registry()) {
        if (v->IsDestroyRequested()) continue;
        if (!best || v->_priority > best->_priority ||
            (v->_priority == best->_priority && v->_activationSerial > best->_activationSerial))
            best = v;
    }
    return best;
}

void VirtualCamera::OnEnable() {
    auto& r = Registry();
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
    // Enabling a camera again gives it a new serial, so switching it off and on puts it ahead of
    // others of equal priority.
    _activationSerial = ++g_activationSerial;
    _previousStateValid = false;
    // Extensions enabled before this component could not find it.
    for (VirtualCameraExtension* e : GetComponents<VirtualCameraExtension>())
        if (e->isActiveAndEnabled() && std::find(_extensions.begin(), _extensions.end(), e) == _extensions.end())
            _extensions.push_back(e);
}

void VirtualCamera::OnDisable() { std::erase(Registry(), this); }

void VirtualCamera::RunExtensions(CameraStage stage, float deltaTime) {
    // Indexing with a fresh size check stays valid if a callback enables another extension and the
    // vector reallocates.
    for (size_t i = 0; i < _extensions.size(); ++i) {
        VirtualCameraExtension* e = _extensions[i];
        if (e->isActiveAndEnabled()) e->PostPipelineStageCallback(*this, stage, _state, deltaTime);
    }
}

void VirtualCamera::UpdateCameraState(float deltaTime) {
    if (!_previousStateValid) deltaTime = -1.0f;
    Transform* own = transform();
    _state.fieldOfView = _fieldOfView;

    // Body.
    Vector3 position = _previousStateValid ? _previousBodyPosition : own->position();
    VirtualCameraFollowOffset* body = FollowOffsetStage();
    Transform* follow = _follow.Get();
    // Without a working body stage the position comes from the camera's own transform, which holds
    // the final state of the last update, extension changes included.
    if (body && body->enabled() && follow) position = body->Track(*follow, position, deltaTime);
    else position = own->position();
    _previousBodyPosition = position;
    _state.rawPosition = position;
    RunExtensions(CameraStage::Body, deltaTime);

    // Aim.
    Quaternion orientation = _previousStateValid ? _previousOrientation : own->rotation();
    VirtualCameraAim* aim = AimStage();
    Transform* lookAt = _lookAt.Get();
    _state.hasLookAt = lookAt != nullptr;
    if (lookAt) _state.referenceLookAt = lookAt->position();
    // Aiming starts from the position as the Body extensions left it, so a position corrected
    // there is still aimed from correctly. Later position changes do not turn the camera.
    if (aim && aim->enabled() && lookAt)
        orientation = aim->Track(_state.rawPosition, _state.referenceLookAt, orientation, deltaTime);
    else
        orientation = own->rotation();
    _previousOrientation = orientation;
    _state.rawOrientation = orientation;
    RunExtensions(CameraStage::Aim, deltaTime);

    RunExtensions(CameraStage::Noise, deltaTime);
    RunExtensions(CameraStage::Finalize, deltaTime);

    _previousStateValid = true;
    own->SetPositionAndRotation(_state.rawPosition, _state.rawOrientation);
}

// ---- the brain ----

void VirtualCameraBrain::LateUpdate() { ManualUpdate(Time::deltaTime()); }

void VirtualCameraBrain::ManualUpdate(float deltaTime) {
    VirtualCamera* live = VirtualCamera::Highest();
    // With no live camera the real one stays where it was last put.
    if (!live) return;
    if (live != _active.Get()) {
        // A new shot: ease from where the camera stands, or cut.
        _blendFromValid = _hasApplied && _active.Get() && _defaultBlendTime > 0.0f;
        _blendFrom = _lastApplied;
        _blendElapsed = 0.0f;
        _active = live;
    }
    // The brain updates only the live camera. One that regains the lead while still enabled
    // resumes damping from its old results instead of snapping.
    live->UpdateCameraState(deltaTime);
    // A copy, so blending leaves the virtual camera's own state and damping untouched.
    CameraState state = live->State();
    if (_blendFromValid) {
        // A negative deltaTime means snap to the stages and must not run the blend backwards.
        _blendElapsed += std::max(0.0f, deltaTime);
        if (_blendElapsed >= _defaultBlendTime) {
            _blendFromValid = false;
        } else {
            // The divisor is above zero here even if the blend time is set to 0 mid-blend, since
            // the elapsed time is at least 0 and would already have ended the blend.
            const float x = _blendElapsed / _defaultBlendTime;
            // Smoothstep starts and ends with zero speed: x = 0.25 gives 0.0625 * 2.5, about
            // 0.156.
            const float t = x * x * (3.0f - 2.0f * x);
            state.rawPosition = Vector3::Lerp(_blendFrom.rawPosition, state.rawPosition, t);
            state.rawOrientation = Quaternion::Slerp(_blendFrom.rawOrientation, state.rawOrientation, t);
            state.fieldOfView = Mathf::Lerp(_blendFrom.fieldOfView, state.fieldOfView, t);
        }
    }
    Apply(state);
}

void VirtualCameraBrain::Apply(const CameraState& state) {
    transform()->SetPositionAndRotation(state.rawPosition, state.rawOrientation);
    if (Camera* camera = GetComponent<Camera>()) camera->fieldOfView = state.fieldOfView;
    // Stores the blended state, not the shot's own, so a change of shot in mid-blend starts from
    // what is on screen.
    _lastApplied = state;
    _hasApplied = true;
}

}  // namespace Engine
