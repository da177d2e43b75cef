/*
 * Joins the joints found under a root bone into one ragdoll that other code can tune, break and
 * query. Initialize fills the joint lists and hooks up the events; Setup, the break calls and
 * OnDestroy then walk those lists, so before Initialize they find nothing to work on. Breaks
 * travel upwards: a joint raises its own event, a handler here updates the lower-body list, and
 * the controller's event of the same kind goes out to listeners. The lists hold references that
 * can go empty, which is why the loops test each one before use.
 */
#include "physics/ActiveRagdollController.h"

#include <algorithm>

#include "core/CollisionEventHandlersBroadcast.h"
#include "engine/animation/Animator.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace ActiveRagdoll {

ENGINE_REGISTER_COMPONENT(ActiveRagdollController);
// The joint lists, the relays and the initial count are not registered, because Initialize works
// them out from the scene.
void ActiveRagdollController::Reflect(Engine::Reflection::TypeBuilder<ActiveRagdollController>& b) {
    using C = ActiveRagdollController;
    b.Field("_animator", &C::_animator)
        .Field("_rootBone", &C::_rootBone)
        .Field("_spineRigidbody", &C::_spineRigidbody)
        .Field("_spineCollider", &C::_spineCollider)
        .Field("_rootActiveRagdollJointAttributes", &C::_rootActiveRagdollJointAttributes)
        .Field("_childrenActiveRagdollJointsAttributes", &C::_childrenActiveRagdollJointsAttributes)
        .Field("_enabledRuntimeSetup", &C::_enabledRuntimeSetup)
        .Field("_jointTagName", &C::_jointTagName)
        .Field("_jointLayer", &C::_jointLayer)
        .Field("_lowerBodyHumanBodyBones", &C::_lowerBodyHumanBodyBones);
}

Engine::Animator* ActiveRagdollController::GetAnimator() const { return _animator.Get(); }
Engine::Rigidbody* ActiveRagdollController::SpineRigidbody() const { return _spineRigidbody.Get(); }

void ActiveRagdollController::SetAnimator(Engine::Animator* a) { _animator = Engine::Ref<Engine::Animator>(a); }
void ActiveRagdollController::SetRootBone(Engine::Transform* t) { _rootBone = Engine::Ref<Engine::Transform>(t); }
void ActiveRagdollController::SetSpine(Engine::Rigidbody* spineRigidbody, Engine::Rigidbody* spineCollider) {
    _spineRigidbody = Engine::Ref<Engine::Rigidbody>(spineRigidbody);
    _spineCollider = Engine::Ref<Engine::Rigidbody>(spineCollider);
}
void ActiveRagdollController::SetAttributes(const ActiveRagdollJointAttributes& root,
                                            const ActiveRagdollJointAttributes& children) {
    _rootActiveRagdollJointAttributes = root;
    _childrenActiveRagdollJointsAttributes = children;
}
void ActiveRagdollController::SetJointTagAndLayer(std::string tag, int layer) {
    _jointTagName = std::move(tag);
    _jointLayer = layer;
}

// Call it once: it appends to the lists without clearing them and adds new relay components, so a
// second call would list joints twice and count the lower body double.
void ActiveRagdollController::Initialize() {
    if (Engine::Rigidbody* spine = _spineCollider.Get()) {
        auto* relay = spine->gameObject()->AddComponent<Utilities::CollisionEventHandlersBroadcast>();
        _spineCollisionEventHandlersBroadcast = Engine::Ref<Utilities::CollisionEventHandlersBroadcast>(relay);
        // The token is kept because OnDestroy needs it to take this handler off the relay again.
        spineToken_ = relay->OnTriggerEnterHandler.Subscribe(
            [this](Engine::Collider* other, Engine::Collider* own) { OnSpineTriggerEnter.Invoke(other, own); });
    }
    if (Engine::Transform* root = _rootBone.Get()) {
        for (ActiveRagdollJoint* joint : root->gameObject()->GetComponentsInChildren<ActiveRagdollJoint>()) {
            _activeRagdollJoints.emplace_back(joint);
            // The subscription is keyed by this controller plus the address of the event it feeds.
            // OnDestroy passes the same pair, so both places must change together.
            joint->OnBreakJointForced.Subscribe(this, static_cast<const void*>(&OnBreakJointForced),
                                                [this](ActiveRagdollJoint* j, float f) { OnBreakJointForced.Invoke(j, f); });
            // The broken joint leaves the lower-body list before OnBrokenJoint goes out, so a
            // listener that asks for the alive rate already gets the lowered value. For a joint
            // that is not in the list the erase does nothing.
            joint->OnBroken.Subscribe(this, static_cast<const void*>(&OnBrokenJoint), [this](ActiveRagdollJoint* j) {
                auto& lower = _lowerBodyActiveRagdollJoints;
                lower.erase(std::remove_if(lower.begin(), lower.end(), [j](const auto& r) { return r.Get() == j; }),
                            lower.end());
                OnBrokenJoint.Invoke(j);
            });
            joint->gameObject()->SetTag(_jointTagName);
            joint->gameObject()->SetLayer(_jointLayer);
        }
    }
    Engine::Animator* animator = _animator.Get();
    if (animator) {
        // Bones that the animator does not map, or that carry no joint, are skipped and so do not
        // count towards the alive rate.
        for (Engine::HumanBodyBones bone : _lowerBodyHumanBodyBones)
            if (Engine::Transform* t = animator->GetBoneTransform(bone))
                if (auto* joint = t->GetComponent<ActiveRagdollJoint>()) _lowerBodyActiveRagdollJoints.emplace_back(joint);
        for (Engine::HumanBodyBones bone : {Engine::HumanBodyBones::LeftFoot, Engine::HumanBodyBones::RightFoot}) {
            Engine::Transform* t = animator->GetBoneTransform(bone);
            if (!t) continue;
            if (auto* joint = t->GetComponent<ActiveRagdollJoint>()) _footActiveRagdollJoints.emplace_back(joint);
            // A foot gets a contact relay only if its object has a rigid body. The foot joints and
            // foot relays can therefore differ in number, and an index into one list need not
            // match the other.
            if (t->GetComponent<Engine::Rigidbody>())
                _footCollisionEventHandlersBroadcasts.emplace_back(
                    t->gameObject()->AddComponent<Utilities::CollisionEventHandlersBroadcast>());
        }
    }
    // Taken once the list is full and not touched again: this is the denominator of the alive
    // rate.
    _initialLowerBodyActiveRagdollJointsNum = int(_lowerBodyActiveRagdollJoints.size());
}

// Pushes the two attribute sets down to the joints. It can be called again at any time after
// Initialize, and overwrites what was set on the joints in between.
void ActiveRagdollController::Setup() {
    const Engine::Transform* root = _rootBone.Get();
    for (const auto& ref : _activeRagdollJoints) {
        ActiveRagdollJoint* joint = ref.Get();
        if (!joint) continue;
        // The root is recognised by object name, not by identity, so a joint elsewhere with the
        // root bone's name would get the root's settings too. Without a root bone every joint gets
        // the children's set.
        const bool isRoot = root && joint->gameObject()->name() == root->gameObject()->name();
        joint->AssignAttributes(isRoot ? _rootActiveRagdollJointAttributes : _childrenActiveRagdollJointsAttributes,
                                isRoot);
    }
}

void ActiveRagdollController::FixedUpdate() {
    // With the flag on, attribute changes show up while running, but springs, masses, drags, break
    // limits and axis motions set directly on a joint last only until the next physics step.
    if (_enabledRuntimeSetup) Setup();
}

void ActiveRagdollController::BreakJoint(const std::string& jointName) {
    for (const auto& ref : _activeRagdollJoints)
        if (ActiveRagdollJoint* joint = ref.Get(); joint && joint->gameObject()->name() == jointName) {
            joint->Break(true);
            return;
        }
}

void ActiveRagdollController::BreakAllJoint() {
    for (const auto& ref : _activeRagdollJoints)
        if (ActiveRagdollJoint* joint = ref.Get()) joint->Break(false);
}

// On failure joint is set to null, so the caller's old value does not survive. A joint that has
// broken is still found, since breaking destroys the configurable joint and not this component.
bool ActiveRagdollController::TryGetJointByHumanBodyBone(Engine::HumanBodyBones bone, ActiveRagdollJoint*& joint) const {
    joint = nullptr;
    Engine::Animator* animator = _animator.Get();
    Engine::Transform* t = animator ? animator->GetBoneTransform(bone) : nullptr;
    if (t) joint = t->GetComponent<ActiveRagdollJoint>();
    return joint != nullptr;
}

float ActiveRagdollController::AliveLowerBodyActiveRagdollJointsRate() const {
    if (_initialLowerBodyActiveRagdollJointsNum <= 0) return 0;  // nothing supported it to begin with
    // With 8 supporting joints at Initialize and 2 broken since, this gives 6 / 8 = 0.75. The
    // casts keep the division from being done in integers, which would give 0.
    return std::clamp(float(_lowerBodyActiveRagdollJoints.size()) / float(_initialLowerBodyActiveRagdollJointsNum),
                      0.0f, 1.0f);
}

// The handlers capture this controller, so they must come off any joint or relay that outlives it;
// otherwise a later break would call into a destroyed object.
void ActiveRagdollController::OnDestroy() {
    for (const auto& ref : _activeRagdollJoints)
        if (ActiveRagdollJoint* joint = ref.Get()) {
            joint->OnBreakJointForced.Unsubscribe(this, static_cast<const void*>(&OnBreakJointForced));
            joint->OnBroken.Unsubscribe(this, static_cast<const void*>(&OnBrokenJoint));
        }
    if (auto* relay = _spineCollisionEventHandlersBroadcast.Get()) relay->OnTriggerEnterHandler.Unsubscribe(spineToken_);
}

}  // namespace ActiveRagdoll
