#pragma once
// Game-side building blocks for a running character and for damage and force
// messages. The level flow does not create or drive them; they are available to
// templates and other components (the running-character sample drives one).
//
// Actor: overridable Initialize and AnyDamage, both doing nothing.
// Character: runs forward along +z and steers along x from the pointer's
//   horizontal drag (both speeds smoothed), while its body is either a single
//   bounds body (ragdoll off) or its ragdoll.
// CharacterController: owns a character (Prepare stores it and prepares it).
#include "engine/assets/Reflection.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "core/TargetValueChaser.h"
#include "physics/DamageData.h"

namespace Engine {
class Collider;
class Rigidbody;
struct Collision;
}  // namespace Engine

namespace Utilities {
class CollisionEventHandlersBroadcast;
class InputController;
class RagdollController;
}  // namespace Utilities

namespace Game {

class Actor : public Engine::Behaviour {
    ENGINE_REFLECTED(Actor)
public:
    virtual void Initialize() {}
    virtual void AnyDamage(const Utilities::DamageData& damageData) {}
};

class Character : public Actor {
    ENGINE_REFLECTED(Character)
public:
    // Takes the bounds broadcaster's collider, relays its reports, initialises the
    // ragdoll (leaving nothing out), turns the ragdoll off and starts at full
    // forward speed without side motion.
    void Prepare();
    // The bounds collider: a trigger when forceRootColliderIsTrigger, solid otherwise;
    // enabled exactly when the ragdoll is off. Then the ragdoll's own switch.
    void EnabledRagdoll(bool enabledRagdoll, bool forceRootColliderIsTrigger);
    // One step of running: forward speed towards _moveForwardSpeed; side speed from
    // the pointer's horizontal drag this frame (when down and at least the threshold),
    // clamped to ±moveSideLimit; the bounds body's velocity = (side, 0, forward).
    void Move(const Utilities::InputController& inputController, float moveSideLimit);
    void StopMove();
    void SetBoundsGravity(bool flag);
    void AnyDamage(const Utilities::DamageData& damageData) override;
    void TrimHitPoint();
    Engine::Rigidbody* RootRigidbody() const;

    float HitPoint() const { return _hitPoint; }
    void SetHitPoint(float hp) { _hitPoint = hp; }
    float ForwardSpeedNow() const { return _moveForwardChaser.GetCurrentValue(); }
    float SideSpeedNow() const { return _moveSideChaser.GetCurrentValue(); }
    Engine::Rigidbody* BoundsRigidbody() const;
    Utilities::RagdollController* GetRagdollController() const;

    // (other collider, bounds collider) for trigger entries of the bounds collider.
    Engine::Event<Engine::Collider*, Engine::Collider*> OnTriggerEnterBoundsHandler;
    // (collision, bounds collider) for solid contacts of the bounds collider.
    Engine::Event<const Engine::Collision&, Engine::Collider*> OnCollisionEnterBoundsHandler;

    void OnDestroy() override;

private:
    void OnTriggerEnterBounds(Engine::Collider* other, Engine::Collider* own);
    void OnCollisionEnterBounds(const Engine::Collision& collision, Engine::Collider* own);

    Engine::Ref<Utilities::RagdollController> _ragdollController;
    Engine::Ref<Utilities::CollisionEventHandlersBroadcast> _boundsCollisionEventHandlersBroadcast;
    Engine::Ref<Engine::Rigidbody> _boundsRigidbody;
    float _hitPoint = 0;
    float _moveForwardChaserDeltaMultiplier = 0;
    float _moveForwardSpeed = 0.1f;
    float _moveSideChaserDeltaMultiplier = 0;
    float _moveSideSpeed = 0.1f;
    float _enabledInputThreshould = 0.05f;
    Utilities::TargetValueChaserV1 _moveForwardChaser{0, 0.005f, 0};
    Utilities::TargetValueChaserV1 _moveSideChaser{0, 0.005f, 0};
    bool subscribed_ = false;
};

class CharacterController : public Engine::Behaviour {
    ENGINE_REFLECTED(CharacterController)
public:
    Character* GetControlledCharacter() const { return _character.Get(); }

protected:
    // Stores the character and prepares it.
    void Prepare(Character* character);

    Engine::Ref<Character> _character;
};

}  // namespace Game
