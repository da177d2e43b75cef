#pragma once
// Switches a jointed character (a hierarchy of bones, each with a rigid body and a
// collider) between two modes with one call: ragdoll (the bones fall under physics
// and gravity and collide solidly, the animator is off) and animated (the bones are
// kinematic, their colliders triggers, the animator drives them).
//
// Initialize gathers the bones once (bodies on this object and its active
// descendants, hierarchy order, leaving out objects with a given tag) and gives
// them the controller's physics layer; the lists only grow. Owners call
// Initialize first and then EnabledRagdoll when the mode changes.
#include <functional>
#include <string_view>
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace Engine {
class Animator;
class Collider;
class Rigidbody;
}  // namespace Engine

namespace Utilities {

class RagdollController : public Engine::Behaviour {
    ENGINE_REFLECTED(RagdollController)
public:
    // Gathers the bones, leaving out those whose object's tag is exactly ignoreTag
    // (the empty text leaves nothing out: every object carries a tag).
    void Initialize(std::string_view ignoreTag);
    // true: ragdoll (dynamic, gravity, solid colliders, animator off); false: animated.
    void EnabledRagdoll(bool enabledRagdoll);
    // Calls op(rigid body i, collider i) over the gathered bones in gathering order
    // (the collider may be nullptr).
    void EachExec(const std::function<void(Engine::Rigidbody*, Engine::Collider*)>& op) const;

    Engine::Rigidbody* RootRigidbody() const;
    const std::vector<Engine::Ref<Engine::Rigidbody>>& Rigidbodies() const { return _rigidbodies; }
    const std::vector<Engine::Ref<Engine::Collider>>& Colliders() const { return _colliders; }

    Engine::Animator* GetAnimator() const;
    void SetAnimator(Engine::Animator* animator);
    void SetRootRigidbody(Engine::Rigidbody* body);
    int PhysicsLayer() const { return _physicsLayer; }
    void SetPhysicsLayer(int layer) { _physicsLayer = layer; }

private:
    Engine::Ref<Engine::Animator> _animator;
    Engine::Ref<Engine::Rigidbody> _rootRigidbody;
    int _physicsLayer = 0;
    std::vector<Engine::Ref<Engine::Rigidbody>> _rigidbodies;
    std::vector<Engine::Ref<Engine::Collider>> _colliders;
};

}  // namespace Utilities
