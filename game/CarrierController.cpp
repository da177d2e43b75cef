/*
 * Pushes a carrier through its main anchor body and lets other objects find the carrier.
 * Initialize prepares collision modes and layers; in each fixed step ManualFixedUpdate clears the
 * controlled flag and a Move that gets through sets it again, so the clearing has to come first
 * for the flag to describe the current step. The proxy looks for a carrier among its siblings and
 * keeps the first it finds.
 */
#include "game/CarrierController.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace Game {

ENGINE_REGISTER_COMPONENT(CarrierController);
ENGINE_REGISTER_COMPONENT(CarrierControllerProxy);

// _allowAccForceMagAccDuration and _isLock are registered beside the settings, although Move and
// the lock methods change them at run time.
void CarrierController::Reflect(Engine::Reflection::TypeBuilder<CarrierController>& b) {
    b.Field("_rootTransform", &CarrierController::_rootTransform)
        .Field("_mainAnchor", &CarrierController::_mainAnchor)
        .Field("_physicsLayer", &CarrierController::_physicsLayer)
        .Field("_physicsRootRigidbody", &CarrierController::_physicsRootRigidbody)
        .Field("_physicsChildLayer", &CarrierController::_physicsChildLayer)
        .Field("_collisionDetectionMode", &CarrierController::_collisionDetectionMode)
        .Field("_forceUseMainAnchorForMove", &CarrierController::_forceUseMainAnchorForMove)
        .Field("_raycastRigidbody", &CarrierController::_raycastRigidbody)
        .Field("_carrieableRigidbodies", &CarrierController::_carrieableRigidbodies)
        .Field("_movePower", &CarrierController::_movePower)
        .Field("_minDistanceThresholdForApplyMove", &CarrierController::_minDistanceThresholdForApplyMove)
        .Field("_maxDistanceThresholdForApplyMove", &CarrierController::_maxDistanceThresholdForApplyMove)
        .Field("_allowAttackOnlyControledEnabled", &CarrierController::_allowAttackOnlyControledEnabled)
        .Field("_allowAccForceMagEnabled", &CarrierController::_allowAccForceMagEnabled)
        .Field("_allowAccForceMagThreshold", &CarrierController::_allowAccForceMagThreshold)
        .Field("_allowAccForceMagLimitDuration", &CarrierController::_allowAccForceMagLimitDuration)
        .Field("_allowAccForceMagAccDuration", &CarrierController::_allowAccForceMagAccDuration)
        .Field("_isLock", &CarrierController::_isLock)
        .Field("_forceMultiplier", &CarrierController::_forceMultiplier);
}

void CarrierControllerProxy::Reflect(Engine::Reflection::TypeBuilder<CarrierControllerProxy>& b) {
    b.Field("_carrierController", &CarrierControllerProxy::_carrierController);
}

// ---- CarrierController ----

void CarrierController::Initialize() {
    // Cleared first, so a repeated Initialize does not list a body twice.
    _rigidbodies.clear();
    if (Engine::GameObject* root = _rootTransform.Get()) {
        for (Engine::Rigidbody* body : root->GetComponentsInChildren<Engine::Rigidbody>()) {
            body->SetCollisionDetectionMode(_collisionDetectionMode);
            _rigidbodies.push_back(body);
        }
    }
    // Goes before the collider loop: if this body's object also carries a collider found under the
    // physics root, the child layer set there is the one that stays.
    if (Engine::Rigidbody* body = _raycastRigidbody.Get()) body->gameObject()->SetLayer(_physicsLayer);
    if (Engine::Rigidbody* physicsRoot = _physicsRootRigidbody.Get()) {
        for (Engine::Collider* c : physicsRoot->gameObject()->GetComponentsInChildren<Engine::Collider>())
            c->gameObject()->SetLayer(_physicsChildLayer);
    }
}

void CarrierController::ManualFixedUpdate() { _isControlled = false; }

void CarrierController::ManualFixedLastUpdate() {}

void CarrierController::Move(Engine::Vector3 force) {
    // With the gate on, a push gets through only after strong pushes have added up to more than
    // the limit. With a limit of 0.05 s and a step of 0.02 s, the first two strong calls return
    // (0.02, 0.04) and the third passes (0.06). A weak push adds nothing but does not reset the
    // sum, so the strong ones need not be consecutive, and once the sum is over the limit weak
    // pushes pass as well.
    if (_allowAccForceMagEnabled) {
        // Counts a whole fixed step per call, so the sum matches real time only when Move is
        // called once per fixed step.
        if (force.Magnitude() > _allowAccForceMagThreshold) _allowAccForceMagAccDuration += Engine::Time::fixedDeltaTime();
        if (!(_allowAccForceMagAccDuration > _allowAccForceMagLimitDuration)) return;
    }
    if (Engine::Rigidbody* anchor = _mainAnchor.Get()) anchor->AddForce(force * _forceMultiplier, Engine::ForceMode::Force);
    // Set even when there is no anchor to push, but not when the gate above held the push back.
    _isControlled = true;
}

// Returns null when the list is empty or none of its references resolves. On equal distances the
// body earlier in the list wins.
Engine::Rigidbody* CarrierController::PickNearestRigidbody(Engine::Vector3 point) const {
    Engine::Rigidbody* best = nullptr;
    float bestDistance = 0.0f;
    for (const auto& ref : _carrieableRigidbodies) {
        Engine::Rigidbody* body = ref.Get();
        if (!body) continue;
        // Squared distances order the same way as plain ones (2 and 3 compare as 4 and 9) and save
        // the square root.
        const float d = (body->position() - point).SqrMagnitude();
        if (!best || d < bestDistance) {
            best = body;
            bestDistance = d;
        }
    }
    return best;
}

void CarrierController::LockEnabled() {
    if (Engine::Log::Records(Engine::LogLevel::Info))
        Engine::Log::Info("[CarrierController.LockEnabled] name: " + gameObject()->name());
    // Only records the state: Move does not look at it, so a locked carrier still takes any force
    // passed to Move.
    _isLock = true;
}

void CarrierController::LockDisabled() {
    if (Engine::Log::Records(Engine::LogLevel::Info))
        Engine::Log::Info("[CarrierController.LockDisabled] name: " + gameObject()->name());
    _isLock = false;
}

Engine::Vector3 CarrierController::MainAnchorPosition() const {
    Engine::Rigidbody* anchor = _mainAnchor.Get();
    // Without an anchor the result is the world origin, which a caller cannot tell from an anchor
    // that really stands there.
    return anchor ? anchor->position() : Engine::Vector3::zero;
}

// The output is overwritten in either case, and is null when the result is false or obj is null.
bool CarrierController::TryGetComponentInParentAndSelf(Engine::GameObject* obj, CarrierController*& carrierController) {
    carrierController = obj ? obj->GetComponentInParent<CarrierController>(true) : nullptr;
    return carrierController != nullptr;
}

bool CarrierController::TryGetComponent(Engine::GameObject* obj, CarrierController*& carrierController) {
    carrierController = obj ? obj->GetComponent<CarrierController>() : nullptr;
    return carrierController != nullptr;
}

// ---- CarrierControllerProxy ----

void CarrierControllerProxy::FindTarget() {
    // A carrier that is already set, by the registered field or an earlier search, is kept, which
    // makes the call from Update cheap.
    if (_carrierController) return;
    Engine::Transform* parent = transform()->parent();
    if (!parent) {
        // A root object has no siblings to search but itself.
        if (auto* c = GetComponent<CarrierController>()) _carrierController = c;
        return;
    }
    // Looks at the parent's direct children in order, this object included, and takes the first
    // carrier. Carriers deeper down are not found, and with several siblings the child order
    // decides.
    for (int i = 0; i < parent->childCount(); ++i) {
        if (auto* c = parent->GetChild(i)->gameObject()->GetComponent<CarrierController>()) {
            _carrierController = c;
            return;
        }
    }
}

void CarrierControllerProxy::Start() { FindTarget(); }
// Repeats the search each frame until it succeeds, so a carrier that appears among the siblings
// after Start is still picked up.
void CarrierControllerProxy::Update() { FindTarget(); }

bool CarrierControllerProxy::TryGetComponent(Engine::GameObject* gameObject,
                                             CarrierControllerProxy*& carrierControllerProxy) {
    carrierControllerProxy = gameObject ? gameObject->GetComponent<CarrierControllerProxy>() : nullptr;
    return carrierControllerProxy != nullptr;
}

}  // namespace Game
