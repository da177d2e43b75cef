/*
 * Poses a visible character between a physics copy and an animation copy of the same skeleton.
 * Init sets the modes of the three ragdoll controllers and builds a list of bone triples matched
 * by object name. FixedUpdate then reads world poses from two bones of a triple and writes the
 * blend to the third. Until Init has run the list is empty and a step changes nothing.
 */
#include "physics/RagdollAnimationBlender.h"

#include <algorithm>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "physics/RagdollController.h"

namespace Utilities {

ENGINE_REGISTER_COMPONENT(RagdollAnimationBlender);
void RagdollAnimationBlender::Reflect(Engine::Reflection::TypeBuilder<RagdollAnimationBlender>& b) {
    using B = RagdollAnimationBlender;
    b.Field("_visibleMeshRagdollController", &B::_visibleMeshRagdollController)
        .Field("_visibleMeshBoneRoot", &B::_visibleMeshBoneRoot)
        .Field("_targetRagdollController", &B::_targetRagdollController)
        .Field("_targetRagdollBoneRoot", &B::_targetRagdollBoneRoot)
        .Field("_targetAnimator", &B::_targetAnimator)
        .Field("_targetAnimatorRagdollController", &B::_targetAnimatorRagdollController)
        .Field("_targetAnimationBoneRoot", &B::_targetAnimationBoneRoot)
        .Field("_blendRate", &B::_blendRate);
}

namespace {

// The transforms under root (root included), active objects, hierarchy order.
std::vector<Engine::Transform*> Bones(Engine::Transform* root) {
    // A null root gives an empty list, so a copy without a bone root simply finds no partners.
    std::vector<Engine::Transform*> out;
    if (root) root->gameObject()->GetComponentsInChildren(out, false);
    return out;
}

// With repeated names the first in hierarchy order wins, so bone names should be unique within a
// copy. Without a match the result is nullptr.
Engine::Transform* FirstNamed(const std::vector<Engine::Transform*>& list, const std::string& name) {
    for (Engine::Transform* t : list)
        if (t->gameObject()->name() == name) return t;
    return nullptr;
}

void MakeKinematicTriggers(RagdollController* controller) {
    if (!controller) return;
    controller->EachExec([](Engine::Rigidbody* body, Engine::Collider* collider) {
        if (body) body->SetIsKinematic(true);
        if (collider) collider->SetIsTrigger(true);
    });
}

}  // namespace

// The order matters: EnabledRagdoll(true) makes the visible copy's bodies dynamic and its
// colliders solid, and MakeKinematicTriggers at the end has to undo that. Run the other way round,
// physics would move the bones that FixedUpdate places. The physics copy is left out of that last
// step and stays dynamic.
void RagdollAnimationBlender::Init() {
    if (RagdollController* c = _visibleMeshRagdollController.Get()) {
        c->Initialize("");
        c->EnabledRagdoll(true);
    }
    if (RagdollController* c = _targetRagdollController.Get()) {
        c->Initialize("");
        c->EnabledRagdoll(true);
    }
    if (RagdollController* c = _targetAnimatorRagdollController.Get()) {
        c->Initialize("");
        c->EnabledRagdoll(false);
    }
    // The roots are paired directly, so they belong together even when their names differ.
    _transformSyncTargets.emplace_back(_visibleMeshBoneRoot.Get(), _targetRagdollBoneRoot.Get(),
                                       _targetAnimationBoneRoot.Get());
    const auto visible = Bones(_visibleMeshBoneRoot.Get());
    const auto ragdoll = Bones(_targetRagdollBoneRoot.Get());
    const auto animation = Bones(_targetAnimationBoneRoot.Get());
    for (Engine::Transform* t : visible) {
        const std::string& name = t->gameObject()->name();
        // A bone without a namesake in either copy still gets an entry, with an empty reference
        // that FixedUpdate skips.
        _transformSyncTargets.emplace_back(t, FirstNamed(ragdoll, name), FirstNamed(animation, name));
    }
    MakeKinematicTriggers(_visibleMeshRagdollController.Get());
    MakeKinematicTriggers(_targetAnimatorRagdollController.Get());
    // The count includes the extra root pair: 20 visible bones log 21.
    Engine::Log::Info(std::to_string(_transformSyncTargets.size()));
}

void RagdollAnimationBlender::FixedUpdate() {
    const float t = std::clamp(_blendRate, 0.0f, 1.0f);
    // The list follows the hierarchy, so a parent is placed before its children. Moving a parent
    // carries its children along, and their own world poses are written afterwards.
    for (const TransformSyncTargets& e : _transformSyncTargets) {
        Engine::Transform* target = e.TargetTransform.Get();
        Engine::Transform* ragdoll = e.RagdollTransform.Get();
        Engine::Transform* animation = e.AnimationTransform.Get();
        if (!target || !ragdoll || !animation) continue;
        const Engine::Vector3 p = ragdoll->position();
        // With the physics bone at x = 2, the animation bone at x = 6 and a rate of 0.25, the
        // visible bone lands at 2 + 4 * 0.25 = 3.
        target->SetPosition(p + (animation->position() - p) * t);
        target->SetRotation(Engine::Quaternion::Slerp(ragdoll->rotation(), animation->rotation(), _blendRate));
    }
}

}  // namespace Utilities
