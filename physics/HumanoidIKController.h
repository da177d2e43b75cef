#pragma once
// Pins the hands and feet of an animated humanoid to target objects by inverse
// kinematics. It sits on the object of the humanoid's animator and works in the
// animator's IK pass (turn the pass on for the layer in the animator's layers):
// for every entry with a goal target, in list order, it sets the goal's weights,
// position and rotation from the target, and the hint from the hint target when
// there is one. Targets are read afresh in every pass, so a moved target moves the
// limb in the same frame.
#include <vector>

#include "engine/animation/AnimatorHandler.h"
#include "engine/animation/HumanBodyBones.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace Engine {
class Animator;
class Transform;
}  // namespace Engine

namespace Utilities {

class HumanoidIKController : public Engine::Behaviour, public Engine::IAnimatorHandler {
    ENGINE_REFLECTED(HumanoidIKController)
public:
    static constexpr int IK_CONTROL_INFOS_SIZE = 4;

    struct IKControlInfo {
        ENGINE_REFLECTED_STRUCT(IKControlInfo)
        Engine::AvatarIKGoal AvatorIKGoal = Engine::AvatarIKGoal::LeftFoot;
        Engine::Ref<Engine::Transform> IKGoalTarget;  // none: the entry is inactive
        float PositionWeight = 0;
        float RotationWeight = 0;
        Engine::AvatarIKHint AvatorIKHint = Engine::AvatarIKHint::LeftKnee;
        Engine::Ref<Engine::Transform> IKHintTarget;
        float HintPositionWeight = 0;
    };

    // The first entry for the goal gets the target (nothing happens when there is none).
    void SetIKTarget(Engine::AvatarIKGoal goal, Engine::Transform* target);
    // The first entry for the hint gets the hint target.
    void SetIKHintTarget(Engine::AvatarIKHint hint, Engine::Transform* target);

    std::vector<IKControlInfo>& IKControlInfos() { return _ikControlInfos; }
    Engine::Animator* GetAnimator() const;

    void Awake() override;
    void OnAnimatorIK(int layerIndex) override { UpdateIK(); }

private:
    void UpdateIK();

    std::vector<IKControlInfo> _ikControlInfos;
    Engine::Ref<Engine::Animator> _animator;
};

}  // namespace Utilities
