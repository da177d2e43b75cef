// A fractured object of 100 fragments after it broke, run as the application runs
// a frame with one fixed step: the fixed updates, one 3D and one 2D physics step,
// the frame updates (the controller's timers and the shrink of every fragment's
// scale, which resizes every fragment's collision shape), the late updates and the
// end-of-frame destruction. Frame time = fixed step = 0.02 s, so every frame has
// exactly one step.
//
// Counted: the heap allocations of every frame after the start (the start is the
// building of the scene, Initialize(), Fracture() and the first frame), through the
// global operator new and, separately, through Bullet's aligned allocator (Box2D
// takes its memory from malloc through its own block allocator, which only grows
// when it runs out; it is covered by neither count). Target: zero through operator
// new in every frame. Bullet's own arrays (pair cache, solver pools) still grow to
// the new contact count in the first frames after the break; the program prints
// how many and the last frame that had any.
//
// Timed, alternating in one process: the same frame of the same world with the
// controller (fragments shrinking) against without it (no controller: the bodies
// fly and collide, nothing resizes). Each side is run kRuns times; min and median
// of the mean frame time are printed. Rendering is not part of either side.
//
// The 3D object: 100 box fragments (5 x 5 x 4 of 0.4 m) above a floor, pushed apart
// with a random impulse; the 2D object: 100 square fragments (10 x 10) over a 2D
// floor. The counted and timed window is the 200 frames after the start, inside the
// 5 s shrink; the objects are destroyed after 6 s, outside the window.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "physics/FracturedObjectController.h"

namespace {

using namespace Engine;

std::atomic<long long> g_bulletAllocations{0};
void* BulletAllocate(size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) g_bulletAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void BulletFree(void* p) { std::free(p); }

constexpr float kDt = 0.02f;
constexpr int kFrames = 200;
constexpr int kRuns = 7;

struct World {
    Scene scene{"bench"};
    std::vector<Utilities::FracturedObjectController*> controllers;
};

void BuildFloor(Scene& scene) {
    GameObject* floor = scene.CreateGameObject("Floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
    floor->AddComponent<BoxCollider2D>()->SetSize({40, 1});
}

// The 3D and the 2D object, each with a controller unless `withControllers` is false.
void Build(World& w, bool withControllers) {
    Scene::SetActive(&w.scene);
    BuildFloor(w.scene);
    GameObject* vase = w.scene.CreateGameObject("Fractured Vase");
    for (int i = 0; i < 100; ++i) {
        GameObject* f = w.scene.CreateGameObject("Shard");
        f->transform()->SetParent(vase->transform(), false);
        f->transform()->SetPosition({-0.8f + 0.4f * float(i % 5), 1.0f + 0.4f * float(i / 25), -0.8f + 0.4f * float(i / 5 % 5)});
        f->AddComponent<BoxCollider>()->SetSize({0.38f, 0.38f, 0.38f});
        f->AddComponent<Rigidbody>()->SetMass(0.2f);
        f->AddComponent<MeshFilter>();
        f->AddComponent<MeshRenderer>();
    }
    GameObject* tile = w.scene.CreateGameObject("Fractured Tile");
    tile->transform()->SetPosition({0, 0, 20});
    for (int i = 0; i < 100; ++i) {
        GameObject* f = w.scene.CreateGameObject("Piece");
        f->transform()->SetParent(tile->transform(), false);
        f->transform()->SetPosition({-2.0f + 0.4f * float(i % 10), 1.0f + 0.4f * float(i / 10), 20});
        f->AddComponent<BoxCollider2D>()->SetSize({0.38f, 0.38f});
        f->AddComponent<Rigidbody2D>()->SetMass(0.2f);
        f->AddComponent<MeshFilter>();
        f->AddComponent<MeshRenderer>();
    }
    if (!withControllers) return;
    auto* c3 = vase->AddComponent<Utilities::FracturedObjectController3D>();
    c3->SetInitialForce({-0.3f, 0.5f, -0.3f}, {0.3f, 1.2f, 0.3f}, ForceMode::Impulse);
    auto* c2 = tile->AddComponent<Utilities::FracturedObjectController2D>();
    c2->SetInitialForce({-0.3f, 0.5f}, {0.3f, 1.2f}, ForceMode2D::Impulse);
    for (Utilities::FracturedObjectController* c : {static_cast<Utilities::FracturedObjectController*>(c3),
                                                     static_cast<Utilities::FracturedObjectController*>(c2)}) {
        c->SetAutoDestroyDuration(6.0f);
        c->SetScaleAnimation(5.0f, Vector3::one, Vector3(0.2f, 0.2f, 0.2f));
        c->Initialize();
        c->Fracture();
        w.controllers.push_back(c);
    }
}

// One frame with one fixed step, as Application::RunFrame runs it (without drawing).
void Frame(Scene& scene) {
    TimeDriver::BeginFrame(kDt);
    scene.RunPendingStarts();
    const int steps = TimeDriver::FixedStepsDue(4);
    for (int i = 0; i < steps; ++i) {
        TimeDriver::BeginFixedStep();
        scene.RunPendingStarts();
        scene.RunFixedUpdate();
        Physics::Simulate(Time::fixedDeltaTime());
        Physics2D::Simulate(Time::fixedDeltaTime());
        scene.RunSequences(true);
        TimeDriver::EndFixedStep();
    }
    scene.RunPendingStarts();
    scene.RunUpdate();
    scene.RunSequences(false);
    scene.RunLateUpdate();
    scene.FlushDestroys();
}

struct Run {
    double meanFrameMicros = 0;
    long long allocations = 0, bulletAllocations = 0;
    int framesWithAny = 0;
    int lastBulletFrame = 0;  // the last counted frame (1-based) in which Bullet allocated
    float scaleAtEnd = 0;
};

Run RunOnce(bool withControllers) {
    TimeDriver::Reset();
    Time::SetFixedDeltaTime(kDt);
    Run r;
    {
        World w;
        Build(w, withControllers);
        Frame(w.scene);  // the first frame belongs to the start
        double total = 0;
        for (int f = 0; f < kFrames; ++f) {
            const long long a0 = g_allocations.load(), b0 = g_bulletAllocations.load();
            const auto t0 = std::chrono::steady_clock::now();
            g_counting = true;
            Frame(w.scene);
            g_counting = false;
            total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
            const long long a = g_allocations.load() - a0, b = g_bulletAllocations.load() - b0;
            r.allocations += a;
            r.bulletAllocations += b;
            if (a + b > 0) ++r.framesWithAny;
            if (b > 0) r.lastBulletFrame = f + 1;
        }
        r.meanFrameMicros = total / kFrames;
        if (!w.controllers.empty()) r.scaleAtEnd = w.controllers[0]->ScaleAnimationRate();
        Scene::SetActive(nullptr);
    }
    Physics::DiscardPendingReports();
    Physics2D::DiscardPendingReports();
    return r;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    Log::SetStderrEnabled(false);
    btAlignedAllocSetCustom(&BulletAllocate, &BulletFree);
    std::vector<double> with, without;
    long long allocations = 0, bulletAllocations = 0;
    int framesWithAny = 0, lastBulletFrame = 0;
    float rate = 0;
    for (int i = 0; i < kRuns; ++i) {
        const Run a = RunOnce(true);
        const Run b = RunOnce(false);
        with.push_back(a.meanFrameMicros);
        without.push_back(b.meanFrameMicros);
        allocations += a.allocations;
        bulletAllocations += a.bulletAllocations;
        framesWithAny += a.framesWithAny;
        lastBulletFrame = std::max(lastBulletFrame, a.lastBulletFrame);
        rate = a.scaleAtEnd;
        std::printf("run %d: with the controllers %8.1f us/frame, %lld allocations (%lld in Bullet) in %d of %d frames;"
                    " without %8.1f us/frame\n",
                    i + 1, a.meanFrameMicros, a.allocations, a.bulletAllocations, a.framesWithAny, kFrames,
                    b.meanFrameMicros);
    }
    const double minWith = *std::min_element(with.begin(), with.end());
    const double minWithout = *std::min_element(without.begin(), without.end());
    std::printf("fractured objects (100 fragments 3D + 100 fragments 2D), %d frames of one fixed step, %d runs\n",
                kFrames, kRuns);
    std::printf("  with controllers:    min %8.1f us/frame, median %8.1f\n", minWith, Median(with));
    std::printf("  without controllers: min %8.1f us/frame, median %8.1f\n", minWithout, Median(without));
    std::printf("  ratio (median):      %.3f\n", Median(with) / Median(without));
    std::printf("  heap allocations after the start, all runs: %lld through operator new (target 0), %lld in Bullet's"
                " allocator (the last in counted frame %d); shrink progress at the end of the window %.2f\n",
                allocations, bulletAllocations, lastBulletFrame, rate);
    return allocations == 0 ? 0 : 1;
}
