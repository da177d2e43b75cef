// Two per-frame costs of the skeletal animation, on the shipped figures:
//
// 1. Animator: one 21-bone humanoid (Prefabs/Humanoid: Idle, Run and Fall clips
//    from Models/Humanoid.gltf) whose base layer has its IK pass on, with a
//    HumanoidIKController pinning both feet and the right hand to target objects
//    (three two-bone solves with hints, position and rotation goals). A measured
//    frame is one Animator::Update(1/60 s): advancing the states (a cross-fade
//    between Run and Idle is running in half of the frames), sampling 21 channels
//    per clip, blending, writing the bones' local poses, the IK pass and its
//    solves, and the animation events of the Run clip (two per loop). The bones'
//    world matrices the solves read are recomputed inside the frame and counted.
//    Not included: skinning (on the GPU), rendering.
// 2. Metal human: Prefabs/MetalHuman with its animator running Run. A measured
//    frame is BlobHumanController::ManualUpdate (ragdoll flag, cover box from the
//    skinned bounds, the ray count and the eleven parts' shader inputs written
//    into the material) plus the parts' follow step after the frame update
//    (eleven parts placed on their bones). The animator's own update runs before
//    each measured frame and is not counted.
//
// Each figure is measured in 7 runs of 2000 frames, alternating between the two;
// the program prints the minimum and median of the runs' mean frame times, and
// the heap allocations per frame counted with a replaced global operator new
// (target: none; animator target: under 20 microseconds).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "liquid/BlobHumanController.h"
#include "physics/HumanoidIKController.h"

#include "bench/AllocationCounter.h"

namespace {

using namespace Engine;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 7;
constexpr int kFrames = 2000;
constexpr float kDt = 1.0f / 60.0f;

struct Result {
    std::vector<double> meanUs;
    long long allocations = 0;
    long long frames = 0;
};

void Report(const char* name, Result& r, const char* target) {
    std::sort(r.meanUs.begin(), r.meanUs.end());
    std::printf("  %-14s min %7.2f us   median %7.2f us   allocations %.3f per frame (%lld in %lld frames)%s\n", name,
                r.meanUs.front(), r.meanUs[r.meanUs.size() / 2], double(r.allocations) / double(r.frames),
                r.allocations, r.frames, target);
}

}  // namespace

int main() {
    Log::SetStderrEnabled(false);
    Scene scene("animator_bench");
    Scene::SetActive(&scene);

    // ---- the humanoid with IK ----
    GameObject* figure = Instantiate("Prefabs/Humanoid");
    if (!figure) {
        std::fprintf(stderr, "animator: Prefabs/Humanoid did not load\n");
        return 1;
    }
    auto* animator = figure->GetComponent<Animator>();
    AnimatorLayer base;
    base.ikPass = true;
    base.defaultState = "Run";
    animator->SetLayers({base});
    auto* ik = figure->AddComponent<Utilities::HumanoidIKController>();
    auto target = [&](const char* name, Vector3 p) { return scene.CreateGameObject(name)->transform(); };
    using Info = Utilities::HumanoidIKController::IKControlInfo;
    const struct {
        AvatarIKGoal goal;
        AvatarIKHint hint;
        Vector3 at, hintAt;
    } pins[] = {{AvatarIKGoal::LeftFoot, AvatarIKHint::LeftKnee, {-0.1f, 0.1f, 0.15f}, {-0.1f, 0.5f, 1}},
                {AvatarIKGoal::RightFoot, AvatarIKHint::RightKnee, {0.1f, 0.1f, -0.1f}, {0.1f, 0.5f, 1}},
                {AvatarIKGoal::RightHand, AvatarIKHint::RightElbow, {0.35f, 1.2f, 0.3f}, {0.6f, 1.1f, -0.5f}}};
    for (const auto& p : pins) {
        Info info;
        info.AvatorIKGoal = p.goal;
        info.AvatorIKHint = p.hint;
        info.PositionWeight = info.RotationWeight = info.HintPositionWeight = 1;
        Transform* t = target("target", p.at);
        t->SetPosition(p.at);
        Transform* h = target("hint", p.hintAt);
        h->SetPosition(p.hintAt);
        info.IKGoalTarget = Ref<Transform>(t);
        info.IKHintTarget = Ref<Transform>(h);
        ik->IKControlInfos().push_back(info);
    }

    // ---- the metal human ----
    GameObject* metal = Instantiate("Prefabs/MetalHuman", nullptr);
    if (!metal) {
        std::fprintf(stderr, "animator: Prefabs/MetalHuman did not load\n");
        return 1;
    }
    metal->transform()->SetPosition({3, 0, 0});
    auto* human = metal->GetComponent<Raymarching::BlobHumanController>();
    human->Initialize();
    auto* metalAnimator = metal->GetComponent<Animator>();
    metalAnimator->Play("Run");
    std::vector<Raymarching::BlobBodyParts*> parts;
    for (const auto& p : human->BlobBodyPartsList()) parts.push_back(p.Get());

    // Warm-up: every buffer reaches its size, every state has played.
    for (int i = 0; i < 300; ++i) {
        animator->Update(kDt);
        metalAnimator->Update(kDt);
        human->ManualUpdate();
        for (auto* p : parts) p->LateUpdate();
    }

    Result anim, mh;
    int frame = 0;
    for (int run = 0; run < kRuns; ++run) {
        // Animator with IK.
        double total = 0;
        for (int i = 0; i < kFrames; ++i, ++frame) {
            if (frame % 120 == 0) animator->CrossFade(frame % 240 == 0 ? "Idle" : "Run", 0.5f);
            g_allocations = 0;
            g_counting = true;
            const auto t0 = Clock::now();
            animator->Update(kDt);
            const auto t1 = Clock::now();
            g_counting = false;
            anim.allocations += g_allocations;
            total += std::chrono::duration<double, std::micro>(t1 - t0).count();
        }
        anim.meanUs.push_back(total / kFrames);
        anim.frames += kFrames;
        // The metal human's frame step.
        total = 0;
        for (int i = 0; i < kFrames; ++i) {
            metalAnimator->Update(kDt);
            g_allocations = 0;
            g_counting = true;
            const auto t0 = Clock::now();
            human->ManualUpdate();
            for (auto* p : parts) p->LateUpdate();
            const auto t1 = Clock::now();
            g_counting = false;
            mh.allocations += g_allocations;
            total += std::chrono::duration<double, std::micro>(t1 - t0).count();
        }
        mh.meanUs.push_back(total / kFrames);
        mh.frames += kFrames;
    }
    std::printf("animator: %d runs of %d frames each, alternating\n", kRuns, kFrames);
    Report("animator + IK", anim, "   (target < 20 us, no allocations)");
    Report("metal human", mh, "   (no allocations)");
    scene.Clear();
    return 0;
}
