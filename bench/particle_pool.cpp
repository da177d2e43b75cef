// The particle pool's cost per fixed step, and its heap allocations once it runs.
//
// The configuration is the ParticlePool sample's: a pool of 5 copies of a burst
// effect (120 particles in world space, 1.4 s lifetime, gravity, colour and size
// over lifetime) under a parent, and every 15th fixed step (0.3 s at 50 steps a
// second) the next instance is picked in turn, given a start colour and played
// at the next of eight places round a ring. One measured step is: the pick and
// play when due, then the scene's frame update (every particle controller's
// update and every particle system's simulation by one step of 0.02 s).
// Not included: drawing (the particle renderer's mesh building runs in the
// render pass, outside the step), the physics step (the pool has no bodies).
//
// The first 75 steps (every instance played at least twice, so every particle
// list has grown to its size) are the start; allocations are counted over the
// steps after it, with a replaced global operator new. Target: none.
//
//     bench_particle_pool [STEPS] [RUNS]      (default 3000 steps, 5 runs)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "scene/ParticlePool.h"

#include "bench/AllocationCounter.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kStartSteps = 75;
constexpr int kPlayEvery = 15;

struct Figures {
    double nsPerStep = 0;
    long long allocations = 0;
    int particles = 0;  // alive at the end
};

Utilities::ParticleController* MakeTemplate(Engine::Scene& scene) {
    Engine::GameObject* go = scene.CreateGameObject("Burst Template");
    go->SetActive(false);  // set up before it wakes, as a scene file would
    auto* ps = go->AddComponent<Engine::ParticleSystem>();
    ps->duration = 1;
    ps->looping = false;
    ps->playOnAwake = false;
    ps->startLifetime = 1.4f;
    ps->startSpeed = 4.5f;
    ps->startSize = 0.16f;
    ps->gravityModifier = 0.55f;
    ps->maxParticles = 200;
    ps->simulationSpace = Engine::ParticleSystemSimulationSpace::World;
    ps->rateOverTime = 0;
    ps->bursts = {Engine::ParticleBurst{}};
    ps->bursts[0].count = 120;
    ps->shape = Engine::ParticleSystemShape::Hemisphere;
    ps->colorOverLifetimeEnabled = true;
    ps->sizeOverLifetimeEnabled = true;
    ps->sizeOverLifetime = Engine::AnimationCurve::Linear(0, 1, 1, 0.2f);
    go->AddComponent<Engine::ParticleSystemRenderer>();
    auto* controller = go->AddComponent<Utilities::ParticleController>();
    go->SetActive(true);
    return controller;
}

Figures Run(int steps) {
    Engine::Scene scene("ParticlePoolBench");
    Engine::Scene::SetActive(&scene);
    Engine::TimeDriver::Reset();
    Utilities::ParticleController* templ = MakeTemplate(scene);
    Engine::GameObject* parent = scene.CreateGameObject("Effects");
    auto* pool = scene.CreateGameObject("Particle Pool")->AddComponent<Game::ParticlePool>();
    pool->SetTemplate(templ);
    pool->SetPoolParent(parent->transform());
    pool->Initialize();

    Figures f;
    int place = 0, played = 0;
    double measured = 0;
    for (int i = 0; i < kStartSteps + steps; ++i) {
        const bool count = i >= kStartSteps;
        const long long before = g_allocations.load();
        g_counting = count;
        const auto t0 = Clock::now();
        Engine::TimeDriver::BeginFrame(0.02f);
        Engine::TimeDriver::BeginFixedStep();
        if (i % kPlayEvery == 0) {
            const float a = 2.0f * 3.14159265f * float(place) / 8.0f;
            place = (place + 1) % 8;
            if (Utilities::ParticleController* p = pool->GetPool()->PickObject()) {
                p->SetStartColor(Engine::Color::HSVToRGB(std::fmod(float(played++) * 0.13f, 1.0f), 0.8f, 1.0f));
                p->Play({2.2f * std::sin(a), 0.15f, 2.2f * std::cos(a)});
            }
        }
        Engine::TimeDriver::EndFixedStep();
        scene.RunPendingStarts();
        scene.RunUpdate();
        const auto t1 = Clock::now();
        g_counting = false;
        if (count) {
            f.allocations += g_allocations.load() - before;
            measured += std::chrono::duration<double, std::nano>(t1 - t0).count();
        }
    }
    f.nsPerStep = measured / steps;
    pool->GetPool()->Batch([&](Utilities::ParticleController* p, int) { f.particles += p->ParticleSystem()->particleCount(); });
    scene.Clear();
    Engine::Scene::SetActive(nullptr);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    const int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    Engine::Log::SetStderrEnabled(false);
    std::vector<double> ns;
    long long allocations = 0;
    int particles = 0;
    for (int r = 0; r < runs; ++r) {
        const Figures f = Run(steps);
        ns.push_back(f.nsPerStep);
        allocations += f.allocations;
        particles = f.particles;
    }
    std::sort(ns.begin(), ns.end());
    std::printf("particle pool (5 instances, 120-particle bursts every 0.3 s), %d steps x %d runs\n", steps, runs);
    if (particles == 0) {
        std::printf("  no particle alive at the end: the effects did not play\n");
        return 1;
    }
    std::printf("  time per fixed step: min %.0f ns, median %.0f ns (%d particles alive at the end)\n", ns.front(),
                ns[ns.size() / 2], particles);
    std::printf("  heap allocations after the start: %lld (target 0)\n", allocations);
    return allocations == 0 ? 0 : 1;
}
