// The sound manager's cost per frame in the game's configuration with every voice
// busy: the game's clips (assets/Sounds), 32 effect channels each playing a looping
// effect and both music channels busy in a cross-fade (the early piece fading out
// while the later piece fades in, so both change their level every frame), on the
// offline mixer at 48 kHz.
//
// Each measured frame times, alternating, the two sides of one frame of sound:
//   - update: SoundManager::ManualUpdate(1/60 s) alone: the clip cache's poll and
//     eviction scan, every channel's step (fade, start check, end check, the source's
//     volume when it changed, the source's state and position queries);
//   - mix: AudioSystem::Advance(1/60 s), the mixer rendering the same 34 voices.
// Printed: min and median of each per frame over several runs, the update's share of
// the 16.7 ms frame budget, and the heap allocations made inside ManualUpdate (counted
// with a replaced global operator new; target: none). Not included: decoding (the
// clips are loaded before measuring), the asset pump, and the rest of the frame.
//
//     bench_sound_manager [FRAMES] [RUNS]     (default 600 frames, 5 runs)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "sound/SoundManager.h"

#include "bench/AllocationCounter.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kEffectChannels = 32;

struct Run {
    std::vector<double> update, mix;  // seconds per frame
    long long allocations = 0;
    long long maxAllocations = 0;
    int busySe = 0, busyBgm = 0;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void Settle(Pelor::SoundManager& sm, int frames) {
    for (int i = 0; i < frames; ++i) {
        Engine::TimeDriver::BeginFrame(kFrame);
        Engine::AudioSystem::Advance(kFrame);
        Engine::Assets::WaitForLoadingThread();
        Engine::Assets::PumpAsync();
        sm.ManualUpdate(kFrame);
    }
}

bool Measure(int frames, Run& run) {
    Engine::TimeDriver::Reset();
    std::string error;
    if (!Engine::AudioSystem::Open(Engine::AudioOutput::Offline, error)) {
        std::fprintf(stderr, "no offline mixer: %s\n", error.c_str());
        return false;
    }
    Engine::Scene scene("bench");
    Engine::Scene::SetActive(&scene);
    auto* go = Engine::GameObject::Create("Sound");
    go->SetActive(false);
    auto* sm = go->AddComponent<Pelor::SoundManager>();
    sm->seChannelCount = kEffectChannels;
    sm->assetRootPath = "Sounds";
    sm->clipCacheSize = 16;
    sm->autoUpdate = false;
    go->SetActive(true);

    const std::vector<std::string> effects = {"BlobJoin",    "MercurySplit", "RestartZone", "RetryButton",
                                              "LevelClear",  "LevelStart",   "UIClick"};
    sm->Preload(effects, false);
    sm->Preload(std::vector<std::string>{"MusicEarly", "MusicLater"}, false);
    Settle(*sm, 2);
    for (int i = 0; i < kEffectChannels; ++i)
        sm->PlaySe(effects[size_t(i) % effects.size()], -20, true, false, 0.9f + 0.01f * float(i));
    sm->PlayBgm("MusicEarly", -6);
    Settle(*sm, 30);
    // A cross-fade that lasts the whole measurement: both pieces change level every frame.
    const float fade = float(frames) * kFrame * 4;
    sm->PlayBgm("MusicLater", -6, true, fade, fade, fade);
    Settle(*sm, 10);

    for (int i = 0; i < frames; ++i) {
        Engine::TimeDriver::BeginFrame(kFrame);
        const auto m0 = Clock::now();
        Engine::AudioSystem::Advance(kFrame);
        const auto m1 = Clock::now();
        const long long before = g_allocations.load();
        g_counting = true;
        const auto u0 = Clock::now();
        sm->ManualUpdate(kFrame);
        const auto u1 = Clock::now();
        g_counting = false;
        const long long made = g_allocations.load() - before;
        run.allocations += made;
        run.maxAllocations = std::max(run.maxAllocations, made);
        run.mix.push_back(std::chrono::duration<double>(m1 - m0).count());
        run.update.push_back(std::chrono::duration<double>(u1 - u0).count());
    }
    for (auto& c : sm->SeChannels()) run.busySe += c->Playing();
    for (auto& c : sm->BgmChannels()) run.busyBgm += c->Playing();
    scene.Clear();
    Engine::Scene::SetActive(nullptr);
    Engine::AudioSystem::Close();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Engine::Log::SetStderrLevel(Engine::LogLevel::Warning);
    const int frames = argc > 1 ? std::max(60, std::atoi(argv[1])) : 600;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::vector<double> updateMedians, mixMedians, updateMins, mixMins;
    long long allocations = 0, maxAllocations = 0;
    for (int r = 0; r < runs; ++r) {
        Run run;
        if (!Measure(frames, run)) return 1;
        if (run.busySe != kEffectChannels || run.busyBgm != 2) {
            std::printf("run %d: only %d effect and %d music channels were playing\n", r, run.busySe, run.busyBgm);
            return 1;
        }
        updateMedians.push_back(Median(run.update));
        mixMedians.push_back(Median(run.mix));
        updateMins.push_back(*std::min_element(run.update.begin(), run.update.end()));
        mixMins.push_back(*std::min_element(run.mix.begin(), run.mix.end()));
        allocations += run.allocations;
        maxAllocations = std::max(maxAllocations, run.maxAllocations);
        std::printf("run %d: update median %.2f us, mix median %.2f us, allocations %lld\n", r,
                    updateMedians.back() * 1e6, mixMedians.back() * 1e6, run.allocations);
    }
    const double budget = 1.0 / 60.0;
    const double update = Median(updateMedians), mix = Median(mixMedians);
    std::printf("\n%d runs x %d frames, %d effect channels + 2 music channels playing\n", runs, frames,
                kEffectChannels);
    std::printf("ManualUpdate per frame: min %.2f us, median %.2f us = %.4f %% of the 16.7 ms frame budget\n",
                *std::min_element(updateMins.begin(), updateMins.end()) * 1e6, update * 1e6, 100 * update / budget);
    std::printf("offline mix per frame:  min %.2f us, median %.2f us = %.3f %% of the budget (update / mix %.3f)\n",
                *std::min_element(mixMins.begin(), mixMins.end()) * 1e6, mix * 1e6, 100 * mix / budget,
                mix > 0 ? update / mix : 0);
    std::printf("heap allocations in ManualUpdate: %lld in all, at most %lld in one frame (target: 0)\n", allocations,
                maxAllocations);
    return allocations == 0 ? 0 : 1;
}
