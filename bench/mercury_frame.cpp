// The cost of the mercury manager against the bare physics it drives: a level-like
// world (a kinematic stage tilting back and forth, with a floor and two walls)
// with 16 mercury bodies spawned from the shipped templates (faces included), the
// player's among them, that join and roll. After a warm-up in which the bodies meet
// and join, each measured frame runs the manager's fixed step, one physics step
// (with its trigger and joint-break reports) and the manager's frame step, as a
// level does at 50 fixed steps per second. Both sides are measured in the same
// frames (steady-clock time):
//   manager: its fixed step, its frame step, and the whole report delivery of the
//     physics step (the mercury bodies' trigger and joint-break handlers, with the
//     engine's calls to them: nothing else in this scene listens);
//   bare physics: the time inside Bullet's own stepSimulation of the same world.
// The layer's own work around Bullet (sync, write-back, contact pairing) is on
// neither side; it is printed for reference. The program prints the mean time of
// each part, the manager's share of the bare physics step (target: at most 20 %),
// and the heap allocations made by the manager's work per frame, its handlers
// included, counted with a replaced global operator new (target: none). Five runs
// of the measured frames (a fresh scene each) give the min and median.
#include <algorithm>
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

long long AllocationCount() { return g_allocations.load(); }

struct RunFigures {
    double fixedUs = 0, frameUs = 0, deliveryUs = 0, bulletUs = 0, layerUs = 0;
    double managerAllocations = 0, physicsAllocations = 0;
    int framesWithManagerAllocations = 0;
    long long maxManagerAllocations = 0;
    int attachedAtStart = 0, attachedAtEnd = 0;
};

bool RunOnce(RunFigures& out) {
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
        return false;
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
        return false;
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
    for (auto& b : manager->MercuryControllers()) out.attachedAtStart += b->HasConnected() ? 1 : 0;

    Totals t;
    PhysicsStepProfile profile;
    profile.allocationCount = &AllocationCount;
    Physics::SetStepProfile(&profile);
    for (int f = 0; f < kFrames; ++f, ++step) {
        tiltStage();
        long long managerAllocations = 0;
        t.fixed += Timed([&] { manager->ManualFixedUpdate(); }, managerAllocations);
        const long long deliveryBefore = profile.allocationsInDelivery;
        t.physics += Timed([&] { Physics::Simulate(kDt); }, t.physicsAllocations);
        managerAllocations += profile.allocationsInDelivery - deliveryBefore;
        t.frame += Timed([&] { manager->ManualUpdate(); }, managerAllocations);
        scene.FlushDestroys();
        t.managerAllocations += managerAllocations;
        if (managerAllocations > 0) ++t.framesWithManagerAllocations;
        if (managerAllocations > t.maxManagerAllocations) t.maxManagerAllocations = managerAllocations;
    }
    Physics::SetStepProfile(nullptr);
    for (auto& b : manager->MercuryControllers()) out.attachedAtEnd += b->HasConnected() ? 1 : 0;

    const double n = kFrames;
    out.fixedUs = t.fixed / n * 1e6;
    out.frameUs = t.frame / n * 1e6;
    out.deliveryUs = profile.delivery / n * 1e6;
    out.bulletUs = profile.bullet / n * 1e6;
    out.layerUs = (profile.simulate - profile.bullet - profile.delivery) / n * 1e6;
    out.managerAllocations = double(t.managerAllocations) / n;
    out.physicsAllocations = double(t.physicsAllocations - profile.allocationsInDelivery) / n;
    out.framesWithManagerAllocations = t.framesWithManagerAllocations;
    out.maxManagerAllocations = t.maxManagerAllocations;
    scene.Clear();
    Scene::SetActive(nullptr);
    return true;
}

template <class F>
void MinMedian(std::vector<RunFigures>& runs, F&& value, double& min, double& median) {
    std::vector<double> v;
    for (auto& r : runs) v.push_back(value(r));
    std::sort(v.begin(), v.end());
    min = v.front();
    median = v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

}  // namespace

int main() {
    Log::SetStderrEnabled(false);
    constexpr int kRuns = 5;
    std::vector<RunFigures> runs;
    for (int r = 0; r < kRuns; ++r) {
        RunFigures f;
        if (!RunOnce(f)) return 1;
        runs.push_back(f);
    }
    std::printf("mercury_frame: %d bodies, %d frames of one fixed step each (after %d warm-up steps), %d runs\n",
                kBodies, kFrames, kWarmupSteps, kRuns);
    std::printf("  attached bodies (first run): %d at the start of the measurement, %d at its end\n",
                runs[0].attachedAtStart, runs[0].attachedAtEnd);
    std::printf("  %-34s %10s %10s\n", "(microseconds per frame)", "min", "median");
    auto row = [&](const char* name, auto value) {
        double mn, md;
        MinMedian(runs, value, mn, md);
        std::printf("  %-34s %10.2f %10.2f\n", name, mn, md);
    };
    row("manager fixed step", [](const RunFigures& r) { return r.fixedUs; });
    row("manager frame step", [](const RunFigures& r) { return r.frameUs; });
    row("report delivery (handlers)", [](const RunFigures& r) { return r.deliveryUs; });
    row("bare Bullet step", [](const RunFigures& r) { return r.bulletUs; });
    row("layer's own work (reference)", [](const RunFigures& r) { return r.layerUs; });
    double mn, md;
    MinMedian(runs, [](const RunFigures& r) { return (r.fixedUs + r.frameUs + r.deliveryUs) / r.bulletUs * 100.0; },
              mn, md);
    std::printf("  manager / bare physics: min %.1f %%, median %.1f %%  (target <= 20 %%)\n", mn, md);
    MinMedian(runs, [](const RunFigures& r) { return r.managerAllocations; }, mn, md);
    long long worst = 0;
    int framesWith = 0;
    for (auto& r : runs) {
        worst = std::max(worst, r.maxManagerAllocations);
        framesWith = std::max(framesWith, r.framesWithManagerAllocations);
    }
    std::printf("  manager allocations (handlers included): %.3f per frame median, at most %lld in one frame,"
                " up to %d frames with any in a run (target 0)\n",
                md, worst, framesWith);
    MinMedian(runs, [](const RunFigures& r) { return r.physicsAllocations; }, mn, md);
    std::printf("  physics allocations outside the handlers: %.3f per step median (target 0)\n", md);
    return 0;
}
