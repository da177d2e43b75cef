/*
 * Drives an animator's limb goals from a list of entries that pair a goal and a hint with scene
 * targets. Awake finds or adds the animator, and until it has run the IK pass does nothing. Each
 * IK callback then ends in UpdateIK, which walks the list and hands weights and target poses to
 * that animator. The target setters change just the list, so a new target takes effect at the next
 * pass.
 */
#include "physics/HumanoidIKController.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace Utilities {

ENGINE_REGISTER_STRUCT(HumanoidIKController::IKControlInfo);
void HumanoidIKController::IKControlInfo::Reflect(Engine::Reflection::TypeBuilder<IKControlInfo>& b) {
    b.Field("AvatorIKGoal", &IKControlInfo::AvatorIKGoal)
        .Field("IKGoalTarget", &IKControlInfo::IKGoalTarget)
        .Field("PositionWeight", &IKControlInfo::PositionWeight)
        .Field("RotationWeight", &IKControlInfo::RotationWeight)
        .Field("AvatorIKHint", &IKControlInfo::AvatorIKHint)
        .Field("IKHintTarget", &IKControlInfo::IKHintTarget)
        .Field("HintPositionWeight", &IKControlInfo::HintPositionWeight);
}

ENGINE_REGISTER_COMPONENT(HumanoidIKController);
void HumanoidIKController::Reflect(Engine::Reflection::TypeBuilder<HumanoidIKController>& b) {
    // The animator reference is left out because Awake looks it up again.
    b.Field("_ikControlInfos", &HumanoidIKController::_ikControlInfos);
}

// The component needs the animator of its object; one is added when the object
// has none (so the component always has something to drive), with a warning.
void HumanoidIKController::Awake() {
    Engine::Animator* animator = GetComponent<Engine::Animator>();
    if (!animator) {
        Engine::Log::Warning("[HumanoidIKController.Awake] " + gameObject()->name() + " has no animator; one is added");
        animator = gameObject()->AddComponent<Engine::Animator>();
    }
    _animator = Engine::Ref<Engine::Animator>(animator);
}

Engine::Animator* HumanoidIKController::GetAnimator() const { return _animator.Get(); }

void HumanoidIKController::SetIKTarget(Engine::AvatarIKGoal goal, Engine::Transform* target) {
    // When two entries share the goal, the later one keeps its old target.
    auto it = std::find_if(_ikControlInfos.begin(), _ikControlInfos.end(),
                           [&](const IKControlInfo& i) { return i.AvatorIKGoal == goal; });
    if (it != _ikControlInfos.end()) it->IKGoalTarget = Engine::Ref<Engine::Transform>(target);
}

void HumanoidIKController::SetIKHintTarget(Engine::AvatarIKHint hint, Engine::Transform* target) {
    // Entries start with LeftKnee as their hint, so one whose hint was never set also matches
    // LeftKnee, and takes the target if it stands first in the list.
    auto it = std::find_if(_ikControlInfos.begin(), _ikControlInfos.end(),
                           [&](const IKControlInfo& i) { return i.AvatorIKHint == hint; });
    if (it != _ikControlInfos.end()) it->IKHintTarget = Engine::Ref<Engine::Transform>(target);
}

void HumanoidIKController::UpdateIK() {
    Engine::Animator* animator = _animator.Get();
    if (!animator) return;
    for (const IKControlInfo& info : _ikControlInfos) {
        const Engine::Transform* goalTarget = info.IKGoalTarget.Get();
        // An entry without a goal target is skipped whole: its weights are not sent, and its hint
        // target is ignored even if there is one.
        if (!goalTarget) continue;
        // If two entries name the same goal, both write to it, the later one in the list last.
        animator->SetIKPositionWeight(info.AvatorIKGoal, info.PositionWeight);
        animator->SetIKRotationWeight(info.AvatorIKGoal, info.RotationWeight);
        animator->SetIKPosition(info.AvatorIKGoal, goalTarget->position());
        animator->SetIKRotation(info.AvatorIKGoal, goalTarget->rotation());
        if (const Engine::Transform* hintTarget = info.IKHintTarget.Get()) {
            animator->SetIKHintPositionWeight(info.AvatorIKHint, info.HintPositionWeight);
            animator->SetIKHintPosition(info.AvatorIKHint, hintTarget->position());
        }
    }
}

}  // namespace Utilities
