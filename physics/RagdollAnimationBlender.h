#pragma once
// Mixes two copies of a character into a third, visible one: every physics step
// each bone of the visible copy is placed between the matching bone (same name) of
// a physics-driven copy and of an animation-driven copy, by one blend rate
// (0: the physics copy, 1: the animation copy). Init prepares the copies once.
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace Engine {
class Animator;
class Transform;
}  // namespace Engine

namespace Utilities {

class RagdollController;

class RagdollAnimationBlender : public Engine::Behaviour {
    ENGINE_REFLECTED(RagdollAnimationBlender)
public:
    struct TransformSyncTargets {
        TransformSyncTargets(Engine::Transform* target, Engine::Transform* ragdoll, Engine::Transform* animation)
            : TargetTransform(target), RagdollTransform(ragdoll), AnimationTransform(animation) {}
        Engine::Ref<Engine::Transform> TargetTransform;     // bone of the visible copy (written)
        Engine::Ref<Engine::Transform> RagdollTransform;    // its namesake in the physics copy
        Engine::Ref<Engine::Transform> AnimationTransform;  // its namesake in the animation copy
    };

    // Sets up the three copies and pairs their bones; meant to be called once.
    void Init();
    const std::vector<TransformSyncTargets>& SyncTargets() const { return _transformSyncTargets; }
    float BlendRate() const { return _blendRate; }
    void SetBlendRate(float rate) { _blendRate = rate; }

    void FixedUpdate() override;

private:
    Engine::Ref<RagdollController> _visibleMeshRagdollController;
    Engine::Ref<Engine::Transform> _visibleMeshBoneRoot;
    Engine::Ref<RagdollController> _targetRagdollController;
    Engine::Ref<Engine::Transform> _targetRagdollBoneRoot;
    Engine::Ref<Engine::Animator> _targetAnimator;  // kept with the scene; not read
    Engine::Ref<RagdollController> _targetAnimatorRagdollController;
    Engine::Ref<Engine::Transform> _targetAnimationBoneRoot;
    float _blendRate = 0.0f;
    std::vector<TransformSyncTargets> _transformSyncTargets;
};

}  // namespace Utilities
