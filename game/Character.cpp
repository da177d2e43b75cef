/*
 * Drives a character by writing its bounds body's velocity from two smoothed speeds, and switches
 * it between its bounds collider and a ragdoll. Prepare comes first: it hooks the bounds
 * broadcaster's reports, sets up the ragdoll and sets both smoothers, which Move then advances on
 * each call. The broadcaster, ragdoll and body are optional references, and a step whose part is
 * absent is skipped.
 */
#include "game/Character.h"

#include <algorithm>
#include <cmath>

#include "core/CollisionEventHandlersBroadcast.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "input/InputController.h"
#include "physics/RagdollController.h"

namespace Game {

ENGINE_REGISTER_COMPONENT(Actor);
void Actor::Reflect(Engine::Reflection::TypeBuilder<Actor>&) {}

ENGINE_REGISTER_COMPONENT(Character);
void Character::Reflect(Engine::Reflection::TypeBuilder<Character>& b) {
    b.Base<Actor>()
        .Field("_ragdollController", &Character::_ragdollController)
        .Field("_boundsCollisionEventHandlersBroadcast", &Character::_boundsCollisionEventHandlersBroadcast)
        .Field("_boundsRigidbody", &Character::_boundsRigidbody)
        .Field("_hitPoint", &Character::_hitPoint)
        .Field("_moveForwardChaserDeltaMultiplier", &Character::_moveForwardChaserDeltaMultiplier)
        .Field("_moveForwardSpeed", &Character::_moveForwardSpeed)
        .Field("_moveSideChaserDeltaMultiplier", &Character::_moveSideChaserDeltaMultiplier)
        .Field("_moveSideSpeed", &Character::_moveSideSpeed)
        .Field("_enabledInputThreshould", &Character::_enabledInputThreshould);
}

ENGINE_REGISTER_COMPONENT(CharacterController);
void CharacterController::Reflect(Engine::Reflection::TypeBuilder<CharacterController>& b) {
    b.Field("_character", &CharacterController::_character);
}

// Null clears the stored character and skips the preparation.
void CharacterController::Prepare(Character* character) {
    _character = Engine::Ref<Character>(character);
    if (character) character->Prepare();
}

Engine::Rigidbody* Character::BoundsRigidbody() const { return _boundsRigidbody.Get(); }
Utilities::RagdollController* Character::GetRagdollController() const { return _ragdollController.Get(); }

void Character::Prepare() {
    if (auto* bounds = _boundsCollisionEventHandlersBroadcast.Get()) {
        bounds->Initialize();
        // The flag lets Prepare run again without adding the relays a second time, and tells
        // OnDestroy whether there is anything to remove.
        if (!subscribed_) {
            bounds->OnTriggerEnterHandler.Subscribe(this, &Character::OnTriggerEnterBounds);
            bounds->OnCollisionEnterHandler.Subscribe(this, &Character::OnCollisionEnterBounds);
            subscribed_ = true;
        }
    }
    if (auto* ragdoll = _ragdollController.Get()) ragdoll->Initialize("");
    EnabledRagdoll(false, false);
    _moveForwardChaser.Sync(_moveForwardSpeed);
    _moveSideChaser.Sync(0);
}

void Character::OnTriggerEnterBounds(Engine::Collider* other, Engine::Collider* own) {
    OnTriggerEnterBoundsHandler.Invoke(other, own);
}

void Character::OnCollisionEnterBounds(const Engine::Collision& collision, Engine::Collider* own) {
    OnCollisionEnterBoundsHandler.Invoke(collision, own);
}

void Character::OnDestroy() {
    if (!subscribed_) return;
    if (auto* bounds = _boundsCollisionEventHandlersBroadcast.Get()) {
        bounds->OnTriggerEnterHandler.Unsubscribe(this, &Character::OnTriggerEnterBounds);
        bounds->OnCollisionEnterHandler.Unsubscribe(this, &Character::OnCollisionEnterBounds);
    }
    subscribed_ = false;
}

// The two are switched in opposition: (true, false) leaves the bounds collider solid but disabled
// and turns the ragdoll on.
void Character::EnabledRagdoll(bool enabledRagdoll, bool forceRootColliderIsTrigger) {
    if (auto* bounds = _boundsCollisionEventHandlersBroadcast.Get())
        if (Engine::Collider* collider = bounds->TargetCollider()) {
            collider->SetIsTrigger(forceRootColliderIsTrigger);
            collider->SetEnabled(!enabledRagdoll);
        }
    if (auto* ragdoll = _ragdollController.Get()) ragdoll->EnabledRagdoll(enabledRagdoll);
}

void Character::Move(const Utilities::InputController& input, float moveSideLimit) {
    _moveForwardChaser.SetDeltaMultiplier(_moveForwardChaserDeltaMultiplier);
    _moveForwardChaser.SetTargetValue(_moveForwardSpeed);
    _moveForwardChaser.Update();
    const float x = input.DeltaInputPositionNormalizedScreen().x;
    // The threshold tests the size of the drag, so both directions count. With the default
    // threshold 0.05 and side speed 0.1, x = -0.2 gives -0.02, while x = 0.04 or a raised pointer
    // gives 0.
    const float sideTarget = input.IsDown() && std::fabs(x) >= _enabledInputThreshould ? x * _moveSideSpeed : 0.0f;
    // The absolute value keeps the lower bound at or below the upper one, as std::clamp requires.
    // The clamp applies to the target, not to the smoothed value sent to the body.
    const float limit = std::fabs(moveSideLimit);
    _moveSideChaser.SetTargetValue(std::clamp(sideTarget, -limit, limit));
    _moveSideChaser.SetDeltaMultiplier(_moveSideChaserDeltaMultiplier);
    _moveSideChaser.Update();
    // The whole velocity is replaced, so vertical speed picked up since the last call is reset to
    // 0.
    if (Engine::Rigidbody* body = _boundsRigidbody.Get())
        body->SetVelocity({_moveSideChaser.GetCurrentValue(), 0, _moveForwardChaser.GetCurrentValue()});
}

// The smoothers keep their values, so a later Move carries on from the speeds held before the
// stop.
void Character::StopMove() {
    if (Engine::Rigidbody* body = _boundsRigidbody.Get()) body->SetVelocity(Engine::Vector3::zero);
}

void Character::SetBoundsGravity(bool flag) {
    if (Engine::Rigidbody* body = _boundsRigidbody.Get()) body->SetUseGravity(flag);
}

// Hit points stop at 0: 10 with damage 15 gives -5 and stores 0. A NaN result fails the comparison
// and also becomes 0.
void Character::AnyDamage(const Utilities::DamageData& damageData) {
    const float hp = _hitPoint - damageData.Damage;
    _hitPoint = hp > 0 ? hp : 0;
}

// SetHitPoint stores its value unchecked; this turns a negative or NaN value into 0.
void Character::TrimHitPoint() {
    if (!(_hitPoint > 0)) _hitPoint = 0;
}

Engine::Rigidbody* Character::RootRigidbody() const {
    auto* ragdoll = _ragdollController.Get();
    return ragdoll ? ragdoll->RootRigidbody() : nullptr;
}

}  // namespace Game
