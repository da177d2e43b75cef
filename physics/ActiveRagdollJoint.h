#pragma once
// An active ragdoll: a physics-driven humanoid whose joints are motorised springs
// that keep pulling each physics bone towards the local rotation of the matching
// bone of an animated twin, so the body moves like the animation but still reacts
// to hits, can lose its balance and can have joints torn off.
//
// ActiveRagdollJoint sits on each physics bone, with the bone's rigid body and its
// configurable joint to the parent bone (the root bone's joint holds to the world).
// Every physics step it sets the joint's drive target from the twin bone's local
// rotation, until the joint breaks (by force, or by Break).
#include <limits>

#include "engine/assets/Reflection.h"
#include "engine/core/Event.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Component.h"
#include "physics/DamageData.h"

namespace Engine {
class ConfigurableJoint;
class Rigidbody;
class Transform;
}  // namespace Engine

namespace ActiveRagdoll {

// What a breakable joint offers.
class IJoint {
public:
    virtual ~IJoint() = default;
    virtual void Break(bool withChildren) = 0;
};

// Drive and body settings of a set of joints (set in the editor; springs 0 to 10000).
struct ActiveRagdollJointAttributes {
    ENGINE_REFLECTED_STRUCT(ActiveRagdollJointAttributes)
    float AngularXDrivePositionSpring = 800;
    float AngularYZDrivePositionSpring = 800;
    float RigidbodyMass = 10;
    float RigidbodyDrag = 1;
    float RigidbodyAngularDrag = 0;
    float BreakForce = std::numeric_limits<float>::infinity();
    float BreakTorque = std::numeric_limits<float>::infinity();
    float JointWeight = 1;
};

class ActiveRagdollJoint : public Engine::Behaviour, public IJoint {
    ENGINE_REFLECTED(ActiveRagdollJoint)
public:
    Engine::Vector3 WorldPosition() const;
    float JointWeight() const { return _jointWeight; }
    bool IsBroken() const { return _isBroken; }
    Engine::ConfigurableJoint* GetConfigurableJoint() const;
    Engine::Transform* TargetTransform() const;
    Engine::Rigidbody* GetRigidbody() const;
    void SetEnabledUpdate(bool enabled) { _enabledUpdate = enabled; }

    // Looks up the body and the joint on its own object again, and takes the target if it is set.
    void Setup(Engine::Transform* targetTransform);
    void AssignAttributes(const ActiveRagdollJointAttributes& attributes, bool isRoot);
    void Break(bool withChildren) override;
    void AddForce(Engine::Vector3 force, Engine::ForceMode mode);
    void AddExplosionForce(float power, Engine::Vector3 origin, float radius, float upwardModifier,
                           Engine::ForceMode mode);
    // Damage does nothing to a joint.
    void AddDamage(const Utilities::DamageData& damageData) {}
    void AddDamage(float damage) {}

    // The drive target: J^-1 (target^-1 initial) J, with J the joint's frame.
    static void SetTargetRotationLocal(Engine::ConfigurableJoint& joint, Engine::Quaternion targetLocalRotation,
                                       Engine::Quaternion startLocalRotation);

    // (this joint).
    Engine::Event<ActiveRagdollJoint*> OnBroken;
    // (this joint, the force that broke it).
    Engine::Event<ActiveRagdollJoint*, float> OnBreakJointForced;

    void Awake() override;
    void FixedUpdate() override;
    void OnJointBreak(float breakForce) override;

private:
    Engine::Ref<Engine::ConfigurableJoint> _configurableJoint;
    Engine::Ref<Engine::Transform> _targetTransform;
    bool _enabledUpdate = true;
    Engine::Ref<Engine::Rigidbody> _rigidbody;
    Engine::Quaternion _initialLocalRotation;
    bool _isBroken = false;
    float _jointWeight = 1;
};

}  // namespace ActiveRagdoll
