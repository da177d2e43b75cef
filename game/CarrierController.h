#pragma once
// Carriers: physics objects of a level (groups of rigid bodies under one root)
// whose layers and collision detection are prepared when the level starts, and
// which can be pushed by a force once a pressure threshold has been exceeded for
// long enough. The level initialises them and steps them each fixed step.
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"

namespace Game {

class CarrierController : public Engine::Behaviour {
    ENGINE_REFLECTED(CarrierController)
public:
    // Collects the rigid bodies under the root, gives them the detection mode and
    // puts the ray-cast body (and, if asked, the colliders below the physics root)
    // on their layers.
    virtual void Initialize();
    // Start of the level's carrier pass in each fixed step: not controlled yet.
    virtual void ManualFixedUpdate();
    // Second carrier pass; nothing.
    virtual void ManualFixedLastUpdate();
    // Pushes the main anchor with `force` × the force multiplier for this step, once
    // the pressure gate (when enabled) has opened.
    virtual void Move(Engine::Vector3 force);

    // The body of _carrieableRigidbodies nearest to `point` (the earlier one on a tie);
    // nullptr for an empty list.
    Engine::Rigidbody* PickNearestRigidbody(Engine::Vector3 point) const;
    void SetForceMultiplier(float f) { _forceMultiplier = f; }
    void LockEnabled();
    void LockDisabled();
    // True unless attacks are limited to controlled steps and this step is not one.
    bool AllowAttack() const { return !_allowAttackOnlyControledEnabled || _isControlled; }

    // The first carrier on `obj` or one of its ancestors.
    static bool TryGetComponentInParentAndSelf(Engine::GameObject* obj, CarrierController*& carrierController);
    // The carrier on `obj` itself.
    static bool TryGetComponent(Engine::GameObject* obj, CarrierController*& carrierController);

    Engine::Vector3 MainAnchorPosition() const;
    bool ForceUseMainAnchorForMove() const { return _forceUseMainAnchorForMove; }
    float MovePower() const { return _movePower; }
    float MinDistanceThresholdForApplyMove() const { return _minDistanceThresholdForApplyMove; }
    float MaxDistanceThresholdForApplyMove() const { return _maxDistanceThresholdForApplyMove; }
    bool IsLock() const { return _isLock; }
    bool IsControlled() const { return _isControlled; }
    float AllowAccForceMagAccDuration() const { return _allowAccForceMagAccDuration; }
    const std::vector<Engine::Ref<Engine::Rigidbody>>& Rigidbodies() const { return _rigidbodies; }

    // Settings, for carriers built in code.
    void SetRootTransform(Engine::GameObject* root) { _rootTransform = root; }
    void SetMainAnchor(Engine::Rigidbody* body) { _mainAnchor = body; }
    void SetRaycastRigidbody(Engine::Rigidbody* body, int layer) {
        _raycastRigidbody = body;
        _physicsLayer = layer;
    }
    void SetPhysicsRoot(Engine::Rigidbody* body, int childLayer) {
        _physicsRootRigidbody = body;
        _physicsChildLayer = childLayer;
    }
    void SetCollisionDetectionMode(Engine::CollisionDetectionMode mode) { _collisionDetectionMode = mode; }
    void SetPressureGate(bool enabled, float threshold, float limitDuration, float accDuration) {
        _allowAccForceMagEnabled = enabled;
        _allowAccForceMagThreshold = threshold;
        _allowAccForceMagLimitDuration = limitDuration;
        _allowAccForceMagAccDuration = accDuration;
    }
    void SetCarrieableRigidbodies(std::vector<Engine::Ref<Engine::Rigidbody>> bodies) {
        _carrieableRigidbodies = std::move(bodies);
    }
    void SetAllowAttackOnlyControled(bool enabled) { _allowAttackOnlyControledEnabled = enabled; }

protected:
    Engine::Ref<Engine::GameObject> _rootTransform;
    Engine::Ref<Engine::Rigidbody> _mainAnchor;
    int _physicsLayer = 0;
    Engine::Ref<Engine::Rigidbody> _physicsRootRigidbody;
    int _physicsChildLayer = 0;
    Engine::CollisionDetectionMode _collisionDetectionMode = Engine::CollisionDetectionMode::Discrete;
    bool _forceUseMainAnchorForMove = false;
    Engine::Ref<Engine::Rigidbody> _raycastRigidbody;
    std::vector<Engine::Ref<Engine::Rigidbody>> _carrieableRigidbodies;
    float _movePower = 800.0f;
    float _minDistanceThresholdForApplyMove = 0.0f;  // 0..1
    float _maxDistanceThresholdForApplyMove = 0.01f;  // 0..1
    bool _allowAttackOnlyControledEnabled = false;
    bool _allowAccForceMagEnabled = false;
    float _allowAccForceMagThreshold = 100.0f;
    float _allowAccForceMagLimitDuration = 1.0f;
    float _allowAccForceMagAccDuration = 1.0f;
    bool _isLock = false;
    float _forceMultiplier = 1.0f;
    std::vector<Engine::Ref<Engine::Rigidbody>> _rigidbodies;
    bool _isControlled = false;
};

// Stands for the carrier among this object's siblings (this object included):
// until it has a target it looks for one when it starts and then every frame.
class CarrierControllerProxy : public Engine::Behaviour {
    ENGINE_REFLECTED(CarrierControllerProxy)
public:
    void Start() override;
    void Update() override;

    CarrierController* ProxyTarget() const { return _carrierController.Get(); }
    static bool TryGetComponent(Engine::GameObject* gameObject, CarrierControllerProxy*& carrierControllerProxy);

private:
    void FindTarget();
    Engine::Ref<CarrierController> _carrierController;
};

}  // namespace Game
