/*
 * Gathers the rigid bodies and colliders of a bone hierarchy and flips them, together with the
 * animator, between simulated and animated. Initialize fills two parallel lists that
 * EnabledRagdoll and EachExec walk by index. Before it has run, EnabledRagdoll reaches no bone but
 * still switches the animator.
 */
#include "physics/RagdollController.h"

#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace Utilities {

ENGINE_REGISTER_COMPONENT(RagdollController);
// The gathered lists are made by Initialize, not kept in templates.
void RagdollController::Reflect(Engine::Reflection::TypeBuilder<RagdollController>& b) {
    b.Field("_animator", &RagdollController::_animator)
        .Field("_rootRigidbody", &RagdollController::_rootRigidbody)
        .Field("_physicsLayer", &RagdollController::_physicsLayer);
}

void RagdollController::Initialize(std::string_view ignoreTag) {
    std::vector<Engine::Rigidbody*> bodies;
    gameObject()->GetComponentsInChildren(bodies, false);
    for (Engine::Rigidbody* body : bodies) {
        Engine::GameObject* go = body->gameObject();
        if (go->tag() == ignoreTag) continue;
        // The layer is applied here, so SetPhysicsLayer has to come before Initialize to affect
        // these bones.
        go->SetLayer(_physicsLayer);
        _rigidbodies.emplace_back(body);
        // An entry is added even when the object has no collider, which keeps index i pointing at
        // the same bone in both lists.
        _colliders.emplace_back(go->GetComponent<Engine::Collider>());
    }
}

// A bone without a collider still switches its body: left kinematic, it would hold
// the falling ragdoll up in the air. Only the missing collider is skipped.
void RagdollController::EnabledRagdoll(bool enabledRagdoll) {
    for (size_t i = 0; i < _rigidbodies.size(); ++i) {
        if (Engine::Rigidbody* body = _rigidbodies[i].Get()) {
            body->SetIsKinematic(!enabledRagdoll);
            body->SetUseGravity(enabledRagdoll);
        }
        if (Engine::Collider* collider = _colliders[i].Get()) collider->SetIsTrigger(!enabledRagdoll);
    }
    // The animator runs exactly when the bones are kinematic, so it does not pose bones that
    // physics is moving.
    if (Engine::Animator* animator = _animator.Get()) animator->SetEnabled(!enabledRagdoll);
}

// The references are resolved at the time of the call, so op should check both pointers before
// using them.
void RagdollController::EachExec(const std::function<void(Engine::Rigidbody*, Engine::Collider*)>& op) const {
    for (size_t i = 0; i < _rigidbodies.size(); ++i) op(_rigidbodies[i].Get(), _colliders[i].Get());
}

Engine::Rigidbody* RagdollController::RootRigidbody() const { return _rootRigidbody.Get(); }
Engine::Animator* RagdollController::GetAnimator() const { return _animator.Get(); }
void RagdollController::SetAnimator(Engine::Animator* animator) { _animator = Engine::Ref<Engine::Animator>(animator); }
void RagdollController::SetRootRigidbody(Engine::Rigidbody* body) { _rootRigidbody = Engine::Ref<Engine::Rigidbody>(body); }

}  // namespace Utilities
