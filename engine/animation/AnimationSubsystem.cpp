// Runs the animators once per frame, after Update and before LateUpdate.
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/app/Application.h"
#include "engine/core/Time.h"

namespace Engine {

namespace {

class AnimationSubsystem final : public Subsystem {
public:
    const char* Name() const override { return "animation"; }
    void AfterUpdate() override {
        // A snapshot: animators may be enabled, disabled or destroyed by the
        // handlers of other animators' events.
        snapshot_.clear();
        for (Animator* a : Animator::all()) snapshot_.emplace_back(a);
        const float dt = Time::deltaTime();
        for (auto& ref : snapshot_)
            if (Animator* a = ref.Get(); a && a->isActiveAndEnabled()) a->Update(dt);
    }

private:
    std::vector<Ref<Animator>> snapshot_;  // kept between frames so that a frame allocates nothing
};

}  // namespace

// After input (0) and physics (100), before audio and rendering.
ENGINE_SUBSYSTEM(AnimationSubsystem, 150);

}  // namespace Engine
