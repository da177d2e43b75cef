#pragma once
// The whole active ragdoll: gathers the joints under the root bone, gives them
// their drive and body settings (the root's set for the root joint, the
// children's set for the rest), relays joint breaks and the spine's trigger
// entries, and tracks how much of the supporting lower body is still attached.
// Scene-driven: Initialize and Setup are called by whoever places it.
#include <string>
#include <vector>

#include "engine/animation/HumanBodyBones.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "physics/ActiveRagdollJoint.h"

namespace Engine {
class Animator;
class Collider;
class Rigidbody;
class Transform;
}  // namespace Engine

namespace Utilities {
class CollisionEventHandlersBroadcast;
}

namespace ActiveRagdoll {

class ActiveRagdollController : public Engine::Behaviour {
    ENGINE_REFLECTED(ActiveRagdollController)
public:
    void Initialize();
    void Setup();
    // The first joint whose object has exactly this name breaks with its children.
    void BreakJoint(const std::string& jointName);
    // Every joint breaks, without children, in list order.
    void BreakAllJoint();
    bool TryGetJointByHumanBodyBone(Engine::HumanBodyBones bone, ActiveRagdollJoint*& joint) const;

    Engine::Animator* GetAnimator() const;
    Engine::Rigidbody* SpineRigidbody() const;
    const std::vector<Engine::Ref<ActiveRagdollJoint>>& ActiveRagdollJoints() const { return _activeRagdollJoints; }
    const std::vector<Engine::Ref<ActiveRagdollJoint>>& FootActiveRagdollJoints() const {
        return _footActiveRagdollJoints;
    }
    const std::vector<Engine::Ref<Utilities::CollisionEventHandlersBroadcast>>& FootCollisionEventHandlersBroadcast()
        const {
        return _footCollisionEventHandlersBroadcasts;
    }
    // clamp(supporting joints still attached / their number at Initialize, 0, 1).
    float AliveLowerBodyActiveRagdollJointsRate() const;

    // (joint, force) relayed from the joints.
    Engine::Event<ActiveRagdollJoint*, float> OnBreakJointForced;
    // (joint) relayed from the joints.
    Engine::Event<ActiveRagdollJoint*> OnBrokenJoint;
    // (other collider, own collider) when something enters the spine's trigger.
    Engine::Event<Engine::Collider*, Engine::Collider*> OnSpineTriggerEnter;

    // The scene settings, for ragdolls built in code (templates set the fields).
    void SetAnimator(Engine::Animator* animator);
    void SetRootBone(Engine::Transform* rootBone);
    void SetSpine(Engine::Rigidbody* spineRigidbody, Engine::Rigidbody* spineCollider);
    void SetAttributes(const ActiveRagdollJointAttributes& root, const ActiveRagdollJointAttributes& children);
    void SetJointTagAndLayer(std::string tag, int layer);
    void SetEnabledRuntimeSetup(bool enabled) { _enabledRuntimeSetup = enabled; }

    void FixedUpdate() override;
    void OnDestroy() override;

private:
    Engine::Ref<Engine::Animator> _animator;
    Engine::Ref<Engine::Transform> _rootBone;
    Engine::Ref<Engine::Rigidbody> _spineRigidbody;
    Engine::Ref<Engine::Rigidbody> _spineCollider;
    ActiveRagdollJointAttributes _rootActiveRagdollJointAttributes;
    ActiveRagdollJointAttributes _childrenActiveRagdollJointsAttributes;
    bool _enabledRuntimeSetup = false;
    std::string _jointTagName = "Untagged";
    int _jointLayer = 0;
    std::vector<Engine::Ref<ActiveRagdollJoint>> _footActiveRagdollJoints;
    std::vector<Engine::Ref<ActiveRagdollJoint>> _activeRagdollJoints;
    std::vector<Engine::Ref<ActiveRagdollJoint>> _lowerBodyActiveRagdollJoints;
    int _initialLowerBodyActiveRagdollJointsNum = 0;
    std::vector<Engine::HumanBodyBones> _lowerBodyHumanBodyBones{
        Engine::HumanBodyBones::Chest,        Engine::HumanBodyBones::LeftFoot,     Engine::HumanBodyBones::RightFoot,
        Engine::HumanBodyBones::Spine,        Engine::HumanBodyBones::LeftLowerLeg, Engine::HumanBodyBones::RightLowerLeg,
        Engine::HumanBodyBones::LeftUpperLeg, Engine::HumanBodyBones::RightUpperLeg};
    Engine::Ref<Utilities::CollisionEventHandlersBroadcast> _spineCollisionEventHandlersBroadcast;
    std::vector<Engine::Ref<Utilities::CollisionEventHandlersBroadcast>> _footCollisionEventHandlersBroadcasts;
    Engine::EventToken spineToken_ = 0;
};

}  // namespace ActiveRagdoll
