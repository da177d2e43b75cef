// The game's own cost per level, headless without drawing: the game scene plays a
// level with the built-in player, and each frame runs like the application's
// frame (input and UI sampling, the fixed steps, the frame updates), with the
// game's fixed-step work (every behaviour's fixed update: Main, the level, stage,
// mercury, carriers, camera, the UI's retry watch) and its frame work (updates,
// sequences and late updates) timed apart from the bare physics step of the same
// world. Printed per level: the mean of each part per frame, the game's share of
// the physics step (target: at most 25 %), the heap allocations per frame once the
// level plays (target: none; counted with a replaced global operator new) and the
// time from entering Loading to Playing (target: under 20 ms; the first load
// parses the template, later loads of the same level reuse it).
//
//     bench_game_level [FRAMES] [LEVEL...]     (default 900 frames, every level)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"
#include "engine/storage/StoredSettings.h"
#include "game/Level.h"
#include "game/LevelManager.h"
#include "game/Main.h"

// ---- allocation counting ----

#include "bench/AllocationCounter.h"

namespace {

using Clock = std::chrono::steady_clock;
using Game::GameState;

// Frames after a load before allocations count: the level settles (joints made,
// first contacts, buffers grown to their size).
constexpr int kSettleFrames = 120;
constexpr int kReloads = 10;

struct Figures {
    int index = 0;
    std::string name;
    double fixed = 0, physics = 0, frame = 0;  // seconds, summed over measured frames
    int frames = 0, steps = 0;
    long long allocations = 0, physicsAllocations = 0;
    long long maxFrameAllocations = 0;
    std::vector<double> loads;  // seconds from entering Loading to Playing (its work)
    Game::LevelProfile level;   // the level's own drive operations, mercury apart
};

class Runner {
public:
    explicit Runner(Engine::Application& app) : app_(app) {
        for (const char* n : {"AssetLoading", "InputSubsystem", "PhysicsSubsystem", "UISubsystem"})
            if (Engine::Subsystem* s = app.FindSubsystem(n)) (std::string(n) == "PhysicsSubsystem" ? physics_ : others_).push_back(s);
    }

    // One frame as the application runs it (without drawing); the game's parts and the
    // physics timed apart, allocations counted while `count`.
    void Frame(Figures& f, bool measure, bool count, Game::Main* main) {
        Engine::Scene& scene = app_.scene();
        Engine::TimeDriver::BeginFrame(1.0f / 60.0f);
        for (auto* s : others_) s->BeginFrame();
        for (auto* s : physics_) s->BeginFrame();
        scene.RunPendingStarts();
        const int steps = Engine::TimeDriver::FixedStepsDue(8);
        long long frameAllocations = 0;
        for (int i = 0; i < steps; ++i) {
            Engine::TimeDriver::BeginFixedStep();
            scene.RunPendingStarts();
            const GameState before = main->CurrentState();
            const double fixed = Timed([&] { scene.RunFixedUpdate(); }, count, frameAllocations);
            if (before != GameState::Loading && main->CurrentState() == GameState::Loading) loadStart_ = fixed;
            if (before == GameState::Loading && main->CurrentState() == GameState::Playing)
                f.loads.push_back(loadStart_ + fixed);
            long long physicsAllocations = 0;
            const double physics = Timed([&] { for (auto* s : physics_) s->FixedStep(Engine::Time::fixedDeltaTime()); },
                                         count, physicsAllocations);
            frameAllocations += 0;
            if (count) f.physicsAllocations += physicsAllocations;
            const double seq = Timed([&] { scene.RunSequences(true); }, count, frameAllocations);
            Engine::TimeDriver::EndFixedStep();
            if (measure) {
                f.fixed += fixed + seq;
                f.physics += physics;
                ++f.steps;
            }
        }
        const double frame = Timed(
            [&] {
                scene.RunPendingStarts();
                scene.RunUpdate();
                scene.RunSequences(false);
                scene.RunLateUpdate();
            },
            count, frameAllocations);
        scene.FlushDestroys();
        if (measure) {
            f.frame += frame;
            ++f.frames;
        }
        if (count) {
            f.allocations += frameAllocations;
            f.maxFrameAllocations = std::max(f.maxFrameAllocations, frameAllocations);
        }
    }

private:
    template <class F>
    static double Timed(F&& fn, bool count, long long& allocations) {
        const long long before = g_allocations.load();
        g_counting = count;
        const auto t0 = Clock::now();
        fn();
        const auto t1 = Clock::now();
        g_counting = false;
        allocations += g_allocations.load() - before;
        return std::chrono::duration<double>(t1 - t0).count();
    }

    Engine::Application& app_;
    std::vector<Engine::Subsystem*> others_, physics_;
    double loadStart_ = 0;
};

bool RunLevel(int level, int frames, Figures& f) {
    namespace fs = std::filesystem;
    const fs::path data = fs::temp_directory_path() / "mercury-bench-game-level";
    fs::remove_all(data);
    Engine::AppSettings s;
    s.headless = true;
    s.subsystems = {"AssetLoading", "InputSubsystem", "PhysicsSubsystem", "UISubsystem"};
    s.dataDir = data.string();
    Engine::Application app;
    std::string error;
    if (!app.Initialize(s, error)) {
        std::fprintf(stderr, "bench_game_level: %s\n", error.c_str());
        return false;
    }
    Engine::StoredSettings::Instance().SetString("SAVE_DATA_KEY", "{\"LevelIndex\":" + std::to_string(level) + "}");
    if (!app.LoadScene("Game", error)) {
        std::fprintf(stderr, "bench_game_level: %s\n", error.c_str());
        return false;
    }
    Game::Main* main = app.scene().FindObjectOfType<Game::Main>();
    if (!main) {
        std::fprintf(stderr, "bench_game_level: the game scene has no Main\n");
        return false;
    }
    Runner runner(app);
    f.index = level;
    // Start-up and the first load, then settle.
    for (int i = 0; i < kSettleFrames; ++i) runner.Frame(f, false, false, main);
    if (Game::LevelManager* lm = main->GetLevelManager())
        if (lm->CurrentLevel()) f.name = lm->CurrentLevel()->gameObject()->name();
    for (int i = 0; i < frames; ++i) {
        const bool playing = main->CurrentState() == GameState::Playing;
        Game::Level::SetProfile(playing ? &f.level : nullptr);
        runner.Frame(f, playing, playing, main);
        Game::Level::SetProfile(nullptr);
        if (main->Statistics().levelsCleared > 0) break;  // the clear loads the next level: stop here
    }
    // Reloads of the same level: the time from entering Loading to Playing.
    for (int r = 0; r < kReloads; ++r) {
        main->OnClickRetryLevelButton();
        for (int i = 0; i < 4; ++i) runner.Frame(f, false, false, main);
    }
    app.Shutdown();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Engine::Log::SetStderrLevel(Engine::LogLevel::Warning);
    int frames = 900;
    std::vector<int> levels;
    if (argc > 1) frames = std::max(60, std::atoi(argv[1]));
    for (int i = 2; i < argc; ++i) levels.push_back(std::atoi(argv[i]));
    if (levels.empty())
        for (int i = 0; i < 12; ++i) levels.push_back(i);
    // The built-in player plays, as in an --autoplay run.
    Engine::CommandLine::Set("--autoplay", "");

    std::printf("%-8s %6s %8s %8s %8s %8s %8s %7s %7s %6s %8s %8s\n", "level", "frames", "physics", "level",
                "mercury", "rest", "all beh.", "level%", "rest%", "alloc", "load ms", "first ms");
    bool ok = true;
    double worstShare = 0, worstLoad = 0;
    long long worstAlloc = 0;
    for (int level : levels) {
        Figures f;
        if (!RunLevel(level, frames, f) || f.frames == 0 || f.steps == 0) {
            std::printf("level %d: no measured frames\n", level);
            ok = false;
            continue;
        }
        const double game = (f.fixed + f.frame) / f.frames * 1e6;
        const double physics = f.physics / f.frames * 1e6;
        const double levelUs = (f.level.levelFixed + f.level.levelFrame) / f.frames * 1e6;
        const double mercury = (f.level.mercuryFixed + f.level.mercuryFrame) / f.frames * 1e6;
        const double share = physics > 0 ? 100.0 * levelUs / physics : 0;
        const double restShare = physics > 0 ? 100.0 * (levelUs - mercury) / physics : 0;
        double later = 0;
        for (size_t i = 1; i < f.loads.size(); ++i) later += f.loads[i];
        later = f.loads.size() > 1 ? later / double(f.loads.size() - 1) * 1e3 : 0;
        const double first = f.loads.empty() ? 0 : f.loads[0] * 1e3;
        std::printf("%-8s %6d %8.1f %8.1f %8.1f %8.1f %8.1f %6.1f%% %6.1f%% %6.2f %8.2f %8.2f\n", f.name.c_str(),
                    f.frames, physics, levelUs, mercury, levelUs - mercury, game, share, restShare,
                    double(f.allocations) / f.frames, later, first);
        worstShare = std::max(worstShare, share);
        worstLoad = std::max(worstLoad, later);
        worstAlloc = std::max(worstAlloc, f.maxFrameAllocations);
    }
    std::printf("(microseconds per frame: physics = the physics steps; level = the level's fixed steps and frame\n"
                " update, mercury included; mercury = the mercury manager's part of it; rest = stage, carriers,\n"
                " camera, progress; all beh. = every behaviour's updates, engine UI widgets included;\n"
                " level%% = level / physics, rest%% = rest / physics; alloc = heap allocations per frame in all\n"
                " behaviours; load = entering Loading to Playing, later loads / the first)\n");
    std::printf("worst: level work %.1f %% of the physics step (target <= 25 %%), %lld allocations in a frame "
                "(target 0), load %.2f ms (target < 20 ms)\n",
                worstShare, worstAlloc, worstLoad);
    return ok ? 0 : 1;
}
