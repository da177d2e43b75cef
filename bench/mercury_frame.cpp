// The cost of the mercury manager against the physics it drives: a level-like
// world (a kinematic stage tilting back and forth, with a floor and two walls)
// with 16 mercury bodies spawned from the shipped templates (faces included), the
// player's among them, that join and roll. After a
// warm-up in which the bodies meet and join, each measured frame runs the
// manager's fixed step, one physics step (with its trigger and joint-break
// reports) and the manager's frame step, as a level does at 50 fixed steps per
// second. The program prints the mean time of each part, the manager's share of
// the bare physics step of the same world (target: at most 20 %), and the heap
// allocations made by the manager's work per frame, counted with a replaced
// global operator new (target: none).
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/assets/Assets.h"
#include "liquid/MercuryController.h"
#include "liquid/MercuryManager.h"
#include "liquid/MercurySettings.h"
#include "liquid/MercurySpawner.h"
#include "liquid/MercurySurface.h"

// ---- allocation counting ----

#include "bench/AllocationCounter.h"

namespace {

using namespace Engine;
using namespace Raymarching;
using Clock = std::chrono::steady_clock;

constexpr int kBodies = 16;  // MAX_METABALL_COUNT
constexpr int kWarmupSteps = 600;
constexpr int kFrames = 6000;
constexpr float kDt = 0.02f;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
// The stage's tilt in degrees about z: a slow sway like a player's, so the bodies
// keep rolling (and their velocities, flags and rates keep changing).
float Tilt(int step) { return 20.0f * std::sin(0.01f * float(step)); }

struct Part {
    Vector3 position, size;
};
const Part kStage[] = {{{0, -0.5f, 0}, {12, 1, 3}}, {{-6, 2, 0}, {0.5f, 6, 3}}, {{6, 2, 0}, {0.5f, 6, 3}},
                       {{0, 1, -1.25f}, {12, 4, 0.5f}}, {{0, 1, 1.25f}, {12, 4, 0.5f}}};

struct Totals {
    double fixed = 0, physics = 0, frame = 0;
    long long managerAllocations = 0;
    long long physicsAllocations = 0;
    int framesWithManagerAllocations = 0;
    long long maxManagerAllocations = 0;
};

template <class F>
double Timed(F&& f, long long& allocations) {
    const long long before = g_allocations.load();
    g_counting = true;
    const auto t0 = Clock::now();
    f();
    const auto t1 = Clock::now();
    g_counting = false;
    allocations += g_allocations.load() - before;
    return Seconds(t1 - t0);
}

}  // namespace

int main() {
    Log::SetStderrEnabled(false);
    Scene scene("mercury_frame");
    Scene::SetActive(&scene);

    GameObject* stageObject = scene.CreateGameObject("Stage");
    auto* stage = stageObject->AddComponent<Rigidbody>();
    stage->SetIsKinematic(true);
    stage->SetUseGravity(false);
    for (const Part& p : kStage) {
        GameObject* part = scene.CreateGameObject("Part");
        part->transform()->SetParent(stageObject->transform(), false);
        part->transform()->SetLocalPosition(p.position);
        part->AddComponent<BoxCollider>()->SetSize(p.size);
    }

    // The shipped settings and templates: the player's body with its face and carrier,
    // sub bodies with their small faces, spawned by markers as in a level.
    std::string error;
    auto settings = Assets::TryLoad<MercurySettingsAsset>("Settings/MercurySettings", error);
    if (!settings) {
        std::fprintf(stderr, "mercury_frame: %s\n", error.c_str());
        return 1;
    }
    GameObject* managerObject = scene.CreateGameObject("MercuryManager");
    auto* manager = managerObject->AddComponent<MercuryManager>();
    GameObject* root = scene.CreateGameObject("Mercury");
    GameObject* spawners = scene.CreateGameObject("Spawners");
    manager->SetMercuryRoot(root);
    manager->SetSpawnersRoot(spawners);
    manager->SetSpawnAnchor(root->transform());
    manager->SetMercurySettingsAsset(settings);
    for (int i = 0; i < kBodies; ++i) {
        GameObject* marker = scene.CreateGameObject("Spawner");
        marker->transform()->SetParent(spawners->transform(), false);
        // Four rows of four, a little apart, dropped onto the floor.
        marker->transform()->SetPosition(
            Vector3(-3.0f + 1.5f * float(i % 4) + 0.2f * float(i / 4), 1.0f + 1.3f * float(i / 4), 0));
        marker->AddComponent<MercurySpawner>()->SetIsPlayer(i == 0);
    }
    manager->Initialize();
    if (manager->MercuryCount() != kBodies) {
        std::fprintf(stderr, "mercury_frame: %d bodies collected, expected %d\n", manager->MercuryCount(), kBodies);
        return 1;
    }

    int step = 0;
    auto tiltStage = [&] { stage->MoveRotation(Quaternion::Euler(0, 0, Tilt(step))); };

    // Warm-up: the bodies fall, meet and join; the buffers and material arrays reach
    // their sizes.
    for (; step < kWarmupSteps; ++step) {
        tiltStage();
        manager->ManualFixedUpdate();
        Physics::Simulate(kDt);
        manager->ManualUpdate();
        scene.FlushDestroys();
    }
    int attachedAtStart = 0;
    for (auto& b : manager->MercuryControllers()) attachedAtStart += b->HasConnected() ? 1 : 0;

    Totals t;
    for (int f = 0; f < kFrames; ++f, ++step) {
        tiltStage();
        long long managerAllocations = 0;
        t.fixed += Timed([&] { manager->ManualFixedUpdate(); }, managerAllocations);
        t.physics += Timed([&] { Physics::Simulate(kDt); }, t.physicsAllocations);
        t.frame += Timed([&] { manager->ManualUpdate(); }, managerAllocations);
        scene.FlushDestroys();
        t.managerAllocations += managerAllocations;
        if (managerAllocations > 0) ++t.framesWithManagerAllocations;
        if (managerAllocations > t.maxManagerAllocations) t.maxManagerAllocations = managerAllocations;
    }
    int attachedAtEnd = 0;
    for (auto& b : manager->MercuryControllers()) attachedAtEnd += b->HasConnected() ? 1 : 0;

    const double n = kFrames;
    const double fixedUs = t.fixed / n * 1e6, frameUs = t.frame / n * 1e6, physicsUs = t.physics / n * 1e6;
    std::printf("mercury_frame: %d bodies, %d frames of one fixed step each (after %d warm-up steps)\n", kBodies,
                kFrames, kWarmupSteps);
    std::printf("  attached bodies: %d at the start of the measurement, %d at its end\n", attachedAtStart,
                attachedAtEnd);
    std::printf("  manager fixed step   %8.2f us\n", fixedUs);
    std::printf("  manager frame step   %8.2f us\n", frameUs);
    std::printf("  physics step         %8.2f us (the bare step of the same world)\n", physicsUs);
    std::printf("  manager / physics    %8.1f %%   (target <= 20 %%)\n", (fixedUs + frameUs) / physicsUs * 100.0);
    std::printf("  manager allocations  %8.3f per frame (%lld in all, %d frames with any, at most %lld in one;"
                " target 0)\n",
                double(t.managerAllocations) / n, t.managerAllocations, t.framesWithManagerAllocations,
                t.maxManagerAllocations);
    std::printf("  physics allocations  %8.3f per step (reports included; for reference)\n",
                double(t.physicsAllocations) / n);
    scene.Clear();
    return 0;
}
