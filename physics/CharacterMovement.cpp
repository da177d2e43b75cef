/*
 * Two ways to move a character's rigid body, independent of each other. CharacterMovement drives
 * by velocity: MoveTo turns the transform, and each physics step sends the body along its facing.
 * CharactorMovement drives by position: Move sets a target place and heading, and each physics
 * step covers a fraction of the way there. In both, the move calls only record what is wanted and
 * FixedUpdate acts on the body, doing nothing if there is none.
 */
#include "physics/CharacterMovement.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/scene/Transform.h"

namespace Utilities {

ENGINE_REGISTER_COMPONENT(CharacterMovement);
ENGINE_REGISTER_COMPONENT(CharactorMovement);

void CharacterMovement::Reflect(Engine::Reflection::TypeBuilder<CharacterMovement>& b) {
    b.Field("_rigidbody", &CharacterMovement::_rigidbody)
        .Field("_collider", &CharacterMovement::_collider)
        .Field("_movePositionSpeedX", &CharacterMovement::_movePositionSpeedX)
        .Field("_movePositionSpeedZ", &CharacterMovement::_movePositionSpeedZ)
        .Field("_chasePositionSpeed", &CharacterMovement::_chasePositionSpeed)
        .Field("_chaseRotationSpeed", &CharacterMovement::_chaseRotationSpeed)
        .Field("_positionLerpRateDeltaMultiplier", &CharacterMovement::_positionLerpRateDeltaMultiplier)
        .Field("_isFly", &CharacterMovement::_isFly)
        .Field("_isFreezing", &CharacterMovement::_isFreezing);
}

void CharactorMovement::Reflect(Engine::Reflection::TypeBuilder<CharactorMovement>& b) {
    b.Field("_rigidbody", &CharactorMovement::_rigidbody)
        .Field("_movePositionSpeedX", &CharactorMovement::_movePositionSpeedX)
        .Field("_movePositionSpeedZ", &CharactorMovement::_movePositionSpeedZ)
        .Field("_chasePositionSpeed", &CharactorMovement::_chasePositionSpeed)
        .Field("_chaseRotationSpeed", &CharactorMovement::_chaseRotationSpeed)
        .Field("_positionLerpRateDeltaMultiplier", &CharactorMovement::_positionLerpRateDeltaMultiplier)
        .Field("_needsUpdate", &CharactorMovement::_needsUpdate);
}

// ---- CharacterMovement ----

void CharacterMovement::Awake() { _forward = transform()->forward(); }

// Without a body this is the world origin, not the object's own place; CharactorMovement falls
// back to the transform instead.
Engine::Vector3 CharacterMovement::WorldPosition() const {
    Engine::Rigidbody* body = _rigidbody.Get();
    return body ? body->position() : Engine::Vector3::zero;
}

Engine::Quaternion CharacterMovement::Rotation() const {
    Engine::Rigidbody* body = _rigidbody.Get();
    return body ? body->rotation() : Engine::Quaternion::identity;
}

// Only the direction counts, not its length: FixedUpdate takes the facing from the transform and
// the speed from the settings. The walk goes on until Stop, with no need to call this each step.
void CharacterMovement::MoveTo(Engine::Vector3 direction) {
    _forward = direction;
    _isMove = true;
    _isStopped = false;
    transform()->LookAt(WorldPosition() + direction);
}

void CharacterMovement::SetPosition(Engine::Vector3 position) {
    if (Engine::Rigidbody* body = _rigidbody.Get()) body->SetPosition(position);
}

// Stopping halts the walk: a character told to stop should stand still, not keep
// walking along its facing (which is what a walk that ignores the flag would do).
// The body keeps its vertical velocity and stays upright; the next MoveTo walks on.
void CharacterMovement::Stop() {
    _isMove = false;
    // This is the flag that FixedUpdate tests to choose between standing and walking.
    _isStopped = true;
}

void CharacterMovement::FixedUpdate() {
    Engine::Rigidbody* body = _rigidbody.Get();
    if (!body) return;
    // Freezing is tested before flying, and flying before walking, so a character with both flags
    // set is frozen.
    if (_isFreezing) {
        body->SetConstraints(Engine::RigidbodyConstraints::None);
        body->SetIsKinematic(true);
        body->SetUseGravity(false);
        return;
    }
    // In flight the body may tilt freely and its velocity is left alone, so whatever else acts on
    // the body decides its path.
    if (_isFly) {
        body->SetConstraints(Engine::RigidbodyConstraints::None);
        return;
    }
    // Upright: no turning about x or z (constraint set 80).
    body->SetConstraints(Engine::RigidbodyConstraints::FreezeRotationX | Engine::RigidbodyConstraints::FreezeRotationZ);
    const Engine::Vector3 forward = transform()->forward();
    // The vertical part is passed through so that falling goes on while walking. With facing (0.6,
    // 0, 0.8), speeds of 5 on both axes and v.y at -2, the new velocity is (3, -2, 4). Unequal
    // speeds on the two world axes bend the path away from the facing.
    const Engine::Vector3 v = body->velocity();
    if (_isStopped) body->SetVelocity({0.0f, v.y, 0.0f});
    else body->SetVelocity({forward.x * _movePositionSpeedX, v.y, forward.z * _movePositionSpeedZ});
}

// ---- CharactorMovement ----

void CharactorMovement::Awake() {
    // The targets start at the current pose, so nothing pulls the body away before the first Move.
    // The initial pair is kept for ResetInitialTransform.
    _targetPosition = _initialPosition = transform()->position();
    _targetRotation = _initialRotation = transform()->rotation();
    _beforePosition = transform()->position();
    _positionLerpRateChaser = TargetValueChaserV1(0.0f, 0.005f, 0.0f);
}

Engine::Vector3 CharactorMovement::Position() const {
    Engine::Rigidbody* body = _rigidbody.Get();
    return body ? body->position() : transform()->position();
}

Engine::Quaternion CharactorMovement::Rotation() const {
    Engine::Rigidbody* body = _rigidbody.Get();
    return body ? body->rotation() : transform()->rotation();
}

// The target is measured from where the body is now, not from the last target, so repeated calls
// do not pile up distance. Its height is the present one, whatever d.y holds.
void CharactorMovement::Move(Engine::Vector3 d) {
    _isMove = true;
    _targetPosition = Position() + Engine::Vector3(d.x * _movePositionSpeedX, 0.0f, d.z * _movePositionSpeedZ);
    // The angle runs from +x towards +z, while a turn about up is measured from +z, hence 90 - a.
    // For d = (1, 0, 0), a is 0 and the turn is 90 degrees, facing +x; for (0, 0, -1), a is -90,
    // becomes 270, and the turn is -180.
    float a = std::atan2(d.z, d.x) / Engine::Mathf::PI * 180.0f;
    if (a < 0.0f) a += 360.0f;
    _targetRotation = Engine::Quaternion::AngleAxis(90.0f - a, Engine::Vector3::up);
}

void CharactorMovement::SetPosition(Engine::Vector3 position) {
    transform()->SetPosition(position);
    if (Engine::Rigidbody* body = _rigidbody.Get()) body->SetPosition(position);
    // Without this the next physics step would start pulling the body back to the old target.
    _targetPosition = position;
}

void CharactorMovement::SetRotation(Engine::Quaternion rotation) {
    transform()->SetRotation(rotation);
    if (Engine::Rigidbody* body = _rigidbody.Get()) body->SetRotation(rotation);
    _targetRotation = rotation;
}

// Puts transform, body and targets back to the pose read in Awake; all three must agree or the
// body would drift off again.
void CharactorMovement::ResetInitialTransform() {
    transform()->SetPositionAndRotation(_initialPosition, _initialRotation);
    if (Engine::Rigidbody* body = _rigidbody.Get()) {
        body->SetPosition(_initialPosition);
        body->SetRotation(_initialRotation);
    }
    _targetPosition = _initialPosition;
    _targetRotation = _initialRotation;
}

void CharactorMovement::FixedUpdate() {
    Engine::Rigidbody* body = _rigidbody.Get();
    if (!_needsUpdate || !body) return;
    // The rate itself is eased: when the character is not moving it heads for 0 instead of being
    // cut off.
    _positionLerpRateChaser.SetTargetValue(_isMove ? _chasePositionSpeed : 0.0f);
    _positionLerpRateChaser.SetDeltaMultiplier(_positionLerpRateDeltaMultiplier);
    _positionLerpRateChaser.Update();

    const Engine::Vector3 p = body->position();
    // Only the heading survives: any tilt of the body is dropped.
    const float heading = body->rotation().EulerAngles().y;
    Engine::Quaternion q = Engine::Quaternion::AngleAxis(heading, Engine::Vector3::up);
    // A fixed share of the remaining turn is made per physics step. At 0.2 a gap of 90 degrees
    // closes by 18, then by 14.4, so the pace depends on the step length.
    q = Engine::Quaternion::Slerp(q, _targetRotation, _chaseRotationSpeed);

    // This is the distance moved since the last step, not a speed per second, and it is taken from
    // the transform before this step's move.
    _velocity = transform()->position() - _beforePosition;
    // The clamp keeps the body from overshooting its target. With t at 0.1 and a target 2 units
    // away, the body moves 0.2, and then 0.18 if t and the target stay the same.
    const float t = std::clamp(_positionLerpRateChaser.GetCurrentValue(), 0.0f, 1.0f);
    body->SetPosition(p + (_targetPosition - p) * t);
    body->SetRotation(q);
    _beforePosition = transform()->position();
}

}  // namespace Utilities
