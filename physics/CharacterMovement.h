#pragma once
// Two ways of moving a character's rigid body over the ground plane (x and z, y up),
// both in the fixed step:
//
// CharacterMovement walks the body along the object's facing direction by setting
// its velocity every step, keeping it upright; Fly() frees every axis and Freeze()
// pins the body (kinematic, no gravity), for good, frozen winning over flying.
//
// CharactorMovement (the name is spelled this way in the level data) steers the
// body toward a target position and heading by easing, and reports the object's
// displacement per step. It is idle until SetNeedsUpdate(true).
#include "core/TargetValueChaser.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"

namespace Utilities {

class CharacterMovement : public Engine::Behaviour {
    ENGINE_REFLECTED(CharacterMovement)
public:
    Engine::Collider* Collider() const { return _collider.Get(); }
    Engine::Rigidbody* Rigidbody() const { return _rigidbody.Get(); }
    // From the rigid body (zero / identity without one).
    Engine::Vector3 WorldPosition() const;
    Engine::Quaternion Rotation() const;

    void Fly() { _isFly = true; }
    void Freeze() { _isFreezing = true; }
    // Walk along `direction` (the object turns to face it).
    void MoveTo(Engine::Vector3 direction);
    // Sets the rigid body's position only.
    void SetPosition(Engine::Vector3 position);
    // Halts the walk until the next MoveTo (see the .cpp).
    void Stop();

    bool IsMove() const { return _isMove; }
    bool IsFly() const { return _isFly; }
    bool IsFreezing() const { return _isFreezing; }
    bool IsStopped() const { return _isStopped; }
    Engine::Vector3 Forward() const { return _forward; }
    void Setup(Engine::Rigidbody* body, Engine::Collider* collider, float speedX, float speedZ) {
        _rigidbody = body;
        _collider = collider;
        _movePositionSpeedX = speedX;
        _movePositionSpeedZ = speedZ;
    }

    void Awake() override;
    void FixedUpdate() override;

private:
    Engine::Ref<Engine::Rigidbody> _rigidbody;
    Engine::Ref<Engine::Collider> _collider;
    float _movePositionSpeedX = 0.0f;
    float _movePositionSpeedZ = 0.0f;
    // Kept as settings of the level data; this component does not use them.
    float _chasePositionSpeed = 0.0f;
    float _chaseRotationSpeed = 0.0f;
    float _positionLerpRateDeltaMultiplier = 0.0f;
    bool _isMove = false;
    bool _isFly = false;
    bool _isFreezing = false;
    bool _isStopped = false;
    Engine::Vector3 _forward = Engine::Vector3::forward;
};

class CharactorMovement : public Engine::Behaviour {
    ENGINE_REFLECTED(CharactorMovement)
public:
    Engine::Rigidbody* Rigidbody() const { return _rigidbody.Get(); }
    // The object's displacement between the last two fixed steps (not divided by time).
    Engine::Vector3 Velocity() const { return _velocity; }
    Engine::Vector3 Position() const;
    Engine::Quaternion Rotation() const;

    void SetNeedsUpdate(bool flag) { _needsUpdate = flag; }
    // Steer one reach along `direction`, and toward its heading (+z is 0 degrees, +x 90).
    void Move(Engine::Vector3 direction);
    void SetPosition(Engine::Vector3 position);
    void SetRotation(Engine::Quaternion rotation);
    // Ease out: the position rate falls back toward 0; the heading keeps easing.
    void Stop() { _isMove = false; }
    void ResetInitialTransform();

    bool IsMove() const { return _isMove; }
    bool NeedsUpdate() const { return _needsUpdate; }
    Engine::Vector3 TargetPosition() const { return _targetPosition; }
    Engine::Quaternion TargetRotation() const { return _targetRotation; }
    float PositionRate() const { return _positionLerpRateChaser.GetCurrentValue(); }
    void Setup(Engine::Rigidbody* body, float speedX, float speedZ, float chasePositionSpeed, float chaseRotationSpeed,
               float rateMultiplier) {
        _rigidbody = body;
        _movePositionSpeedX = speedX;
        _movePositionSpeedZ = speedZ;
        _chasePositionSpeed = chasePositionSpeed;
        _chaseRotationSpeed = chaseRotationSpeed;
        _positionLerpRateDeltaMultiplier = rateMultiplier;
    }

    void Awake() override;
    void FixedUpdate() override;

private:
    Engine::Ref<Engine::Rigidbody> _rigidbody;
    float _movePositionSpeedX = 0.0f;
    float _movePositionSpeedZ = 0.0f;
    float _chasePositionSpeed = 0.0f;
    float _chaseRotationSpeed = 0.0f;
    float _positionLerpRateDeltaMultiplier = 0.0f;
    Engine::Vector3 _targetPosition;
    Engine::Quaternion _targetRotation = Engine::Quaternion::identity;
    Engine::Vector3 _initialPosition;
    Engine::Quaternion _initialRotation = Engine::Quaternion::identity;
    Engine::Vector3 _velocity;
    TargetValueChaserV1 _positionLerpRateChaser{0.0f, 0.005f, 0.0f};
    bool _isMove = false;
    Engine::Vector3 _beforePosition;
    bool _needsUpdate = false;
};

}  // namespace Utilities
