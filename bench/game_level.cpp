// Everything a level costs that is not physics or drawing, headless with drawing
// off: the game scene plays a level with the built-in player (as --autoplay does),
// every frame being one whole application frame (Application::RunFrame with all
// subsystems: input, asset polling, the fixed steps, animation, audio, the UI and
// event system, the render subsystem with drawing off, the end-of-frame destroys).
// The physics layer reports, through its step profile, the time inside Bullet's own
// step and the time of its report delivery. Per measured frame (steady clock):
//   bare physics = time inside Bullet's stepSimulation;
//   layer        = the rest of Physics::Simulate except the report delivery
//                  (transform sync, write-back, contact pairing), for reference;
//   game         = the whole frame minus bare physics minus layer: Main, the level,
//                  stage, mercury, carriers, camera, the UI widgets and event
//                  system, every trigger and joint-break handler (the delivery),
//                  sequences, autoplay, audio, input and whatever the render
//                  subsystem does with drawing off.
// Printed per level: those means, game / bare physics (target: at most 25 %), the
// level's own scopes (level, mercury) for reference, the heap allocations per frame
// once the level plays, split into outside the physics step, inside the step (the
// layer) and inside the delivery (the handlers) (target: none; counted with a
// replaced global operator new), and the time of the frames from entering Loading to
// reaching Playing on retries of the level (target: under 20 ms).
//
//     bench_game_level [FRAMES] [LEVEL...]    (default 900 frames, every level of the list)
//     bench_game_level busy [LEVEL...]        (only the loads, while another thread
//                                              keeps writing and syncing a large file)
//     bench_game_level playthrough [SECONDS]  (a whole autoplayed run: game seconds
//                                              per wall second; target >= 1000)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "engine/app/Application.h"
#include "engine/assets/Assets.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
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

// Frames after a load before the figures count: the level settles (joints made,
// first contacts, buffers grown to their size).
constexpr int kSettleFrames = 120;
constexpr int kReloads = 10;

long long AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }

struct Figures {
    std::string name;
    double frameTotal = 0;  // seconds, summed over measured frames
    Engine::PhysicsStepProfile physics;
    int frames = 0;
    long long allocations = 0;  // in the measured frames, all of them
    long long maxFrameAllocations = 0;
    std::vector<double> loads;  // seconds of the frames from entering Loading to Playing
    Game::LevelProfile level;   // the level's own drive operations, mercury apart
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

class Runner {
public:
    Runner(Engine::Application& app, Game::Main* main) : app_(app), main_(main) {}

    // One application frame; with `measure` its time and allocations go to `f`.
    void Frame(Figures& f, bool measure) {
        const GameState before = main_->CurrentState();
        f.physics.allocationCount = &AllocationCount;
        Engine::PhysicsStepProfile* profile = measure ? &f.physics : nullptr;
        Engine::Physics::SetStepProfile(profile);
        const long long a0 = g_allocations.load();
        g_counting = measure;
        const auto t0 = Clock::now();
        app_.RunFrame();
        const auto t1 = Clock::now();
        g_counting = false;
        Engine::Physics::SetStepProfile(nullptr);
        const long long made = g_allocations.load() - a0;
        const double t = Seconds(t1 - t0);
        if (measure) {
            f.frameTotal += t;
            ++f.frames;
            f.allocations += made;
            f.maxFrameAllocations = std::max(f.maxFrameAllocations, made);
        }
        const GameState after = main_->CurrentState();
        if (loading_) loadTime_ += t;
        if (!loading_ && before != GameState::Loading && (after == GameState::Loading || main_->Statistics().levelsLoaded != loadsSeen_)) {
            loading_ = true;
            loadTime_ = t;
        }
        loadsSeen_ = main_->Statistics().levelsLoaded;
        if (loading_ && after == GameState::Playing) {
            f.loads.push_back(loadTime_);
            loading_ = false;
        }
    }

private:
    Engine::Application& app_;
    Game::Main* main_;
    bool loading_ = false;
    double loadTime_ = 0;
    int loadsSeen_ = 0;
};

struct App {
    Engine::Application app;
    Game::Main* main = nullptr;
    std::filesystem::path data;
    int levelCount = 0;  // of the shipped level list
    bool Start(int level) {
        namespace fs = std::filesystem;
        // One folder per process: runs side by side do not share a store.
        data = fs::temp_directory_path() / ("mercury-bench-game-level-" + std::to_string(::getpid()));
        fs::remove_all(data);
        Engine::AppSettings s;
        s.headless = true;
        s.dataDir = data.string();
        std::string error;
        if (!app.Initialize(s, error)) {
            std::fprintf(stderr, "bench_game_level: %s\n", error.c_str());
            return false;
        }
        // The shipped list: its revision marks the seeded index as one of this list (a
        // save without it would be taken for an index of the former list and carried
        // over by name), and its length is the run's level count.
        auto list = Engine::Assets::TryLoad<Game::LevelListAsset>("Settings/LevelList", error);
        if (!list) {
            std::fprintf(stderr, "bench_game_level: %s\n", error.c_str());
            return false;
        }
        levelCount = int(list->Levels.size());
        if (level >= 0) {
            Engine::StoredSettings::Instance().SetString("SAVE_DATA_KEY", "{\"LevelIndex\":" + std::to_string(level) + "}");
            Engine::StoredSettings::Instance().SetInt(Game::LevelManager::LIST_REVISION_KEY, list->_revision);
        }
        if (!app.LoadScene("Game", error)) {
            std::fprintf(stderr, "bench_game_level: %s\n", error.c_str());
            return false;
        }
        main = app.scene().FindObjectOfType<Game::Main>();
        if (!main) {
            std::fprintf(stderr, "bench_game_level: the game scene has no Main\n");
            return false;
        }
        return true;
    }
    ~App() {
        app.Shutdown();
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }
};

bool RunLevel(int level, int frames, bool loadsOnly, Figures& f) {
    App a;
    if (!a.Start(level)) return false;
    Runner runner(a.app, a.main);
    // Start-up and the first load, then settle.
    for (int i = 0; i < kSettleFrames; ++i) runner.Frame(f, false);
    if (Game::LevelManager* lm = a.main->GetLevelManager())
        if (lm->CurrentLevel()) f.name = lm->CurrentLevel()->gameObject()->name();
    if (!loadsOnly)
        for (int i = 0; i < frames; ++i) {
            const bool playing = a.main->CurrentState() == GameState::Playing;
            Game::Level::SetProfile(playing ? &f.level : nullptr);
            runner.Frame(f, playing);
            Game::Level::SetProfile(nullptr);
            if (a.main->Statistics().levelsCleared > 0) break;  // the clear loads the next level: stop here
        }
    // Retries of the same level: the frames from entering Loading to Playing.
    f.loads.clear();
    for (int r = 0; r < kReloads; ++r) {
        a.main->OnClickRetryLevelButton();
        for (int i = 0; i < 6; ++i) runner.Frame(f, false);
    }
    return true;
}

// Keeps the disk busy: writes and syncs 32 MB chunks to a file until stopped.
class BusyDisk {
public:
    explicit BusyDisk(const std::filesystem::path& file) : file_(file) {
        thread_ = std::thread([this] {
            std::vector<char> chunk(32 << 20, 'x');
            while (!stop_) {
                const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (fd < 0) return;
                for (int k = 0; k < 4 && !stop_; ++k) {
                    if (::write(fd, chunk.data(), chunk.size()) < 0) break;
                    ::fsync(fd);
                }
                ::close(fd);
            }
        });
    }
    ~BusyDisk() {
        stop_ = true;
        thread_.join();
        std::filesystem::remove(file_);
    }

private:
    std::filesystem::path file_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

int Playthrough(double seconds) {
    App a;
    if (!a.Start(0)) return 1;
    const auto t0 = Clock::now();
    long long frames = 0;
    while (Engine::Time::time() < seconds && a.main->Statistics().levelsCleared < a.levelCount && !a.app.quitRequested()) {
        a.app.RunFrame();
        ++frames;
    }
    const double wall = Seconds(Clock::now() - t0);
    const double game = Engine::Time::time();
    std::printf("playthrough: %lld frames, %.1f game seconds in %.3f wall seconds: %.0f x real time "
                "(target >= 1000); %d levels cleared, %d loaded\n",
                frames, game, wall, game / wall, a.main->Statistics().levelsCleared, a.main->Statistics().levelsLoaded);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Engine::Log::SetStderrLevel(Engine::LogLevel::Warning);
    Engine::CommandLine::Set("--autoplay", "");
    Engine::CommandLine::Set("--render", "off");
    int frames = 900;
    bool busy = false;
    std::vector<int> levels;
    int first = 1;
    if (argc > 1 && std::string(argv[1]) == "playthrough")
        return Playthrough(argc > 2 ? std::atof(argv[2]) : 3600.0);
    if (argc > 1 && std::string(argv[1]) == "busy") {
        busy = true;
        first = 2;
    } else if (argc > 1) {
        frames = std::max(60, std::atoi(argv[1]));
        first = 2;
    }
    for (int i = first; i < argc; ++i) levels.push_back(std::atoi(argv[i]));
    if (levels.empty()) {
        std::string error;
        Engine::AppSettings s;
        s.headless = true;
        Engine::Application probe;  // only for the asset folder: the list's length
        const auto list = probe.Initialize(s, error)
                              ? Engine::Assets::TryLoad<Game::LevelListAsset>("Settings/LevelList", error)
                              : nullptr;
        probe.Shutdown();
        if (!list) {
            std::fprintf(stderr, "bench_game_level: %s\n", error.c_str());
            return 1;
        }
        for (int i = 0; i < int(list->Levels.size()); ++i) levels.push_back(i);
    }

    std::unique_ptr<BusyDisk> disk;
    if (busy)
        disk = std::make_unique<BusyDisk>(std::filesystem::temp_directory_path() /
                                          ("mercury-bench-busy-disk-" + std::to_string(::getpid())));

    if (!busy)
        std::printf("%-14s %6s %8s %8s %8s %8s %8s %7s %7s %7s %7s %8s %8s\n", "level", "frames", "bullet", "layer",
                    "game", "level", "mercury", "game%", "a.out", "a.step", "a.hand", "load ms", "worst ms");
    else
        std::printf("%-14s %8s %8s   (loads while another thread writes and syncs 32 MB chunks)\n", "level",
                    "load ms", "worst ms");
    bool ok = true;
    double worstShare = 0, worstLoad = 0;
    long long worstAlloc = 0;
    for (int level : levels) {
        Figures f;
        if (!RunLevel(level, frames, busy, f) || (!busy && (f.frames == 0 || f.physics.steps == 0))) {
            std::printf("level %d: no measured frames\n", level);
            ok = false;
            continue;
        }
        std::sort(f.loads.begin(), f.loads.end());
        const double loadMedian = f.loads.empty() ? 0 : f.loads[f.loads.size() / 2] * 1e3;
        const double loadWorst = f.loads.empty() ? 0 : f.loads.back() * 1e3;
        worstLoad = std::max(worstLoad, loadWorst);
        if (busy) {
            std::printf("%-14s %8.2f %8.2f\n", f.name.c_str(), loadMedian, loadWorst);
            continue;
        }
        const double n = f.frames;
        const double bullet = f.physics.bullet / n * 1e6;
        const double layer = (f.physics.simulate - f.physics.bullet - f.physics.delivery) / n * 1e6;
        const double game = f.frameTotal / n * 1e6 - bullet - layer;
        const double levelUs = (f.level.levelFixed + f.level.levelFrame) / n * 1e6;
        const double mercury = (f.level.mercuryFixed + f.level.mercuryFrame) / n * 1e6;
        const double share = bullet > 0 ? 100.0 * game / bullet : 0;
        const long long inStep = f.physics.allocationsInStep, inHandlers = f.physics.allocationsInDelivery;
        const long long outside = f.allocations - inStep - inHandlers;
        std::printf("%-14s %6d %8.1f %8.1f %8.1f %8.1f %8.1f %6.1f%% %7.3f %7.3f %7.3f %8.2f %8.2f\n", f.name.c_str(),
                    f.frames, bullet, layer, game, levelUs, mercury, share, double(outside) / n, double(inStep) / n,
                    double(inHandlers) / n, loadMedian, loadWorst);
        worstShare = std::max(worstShare, share);
        worstAlloc = std::max(worstAlloc, f.maxFrameAllocations);
    }
    if (!busy) {
        std::printf("(microseconds per frame: bullet = inside Bullet's step; layer = the physics layer's own work,\n"
                    " delivery excluded; game = the whole frame minus those two (handlers, UI, event system, Main,\n"
                    " autoplay, audio, ... included); level, mercury = the level's scopes, for reference;\n"
                    " game%% = game / bullet; a.out, a.step, a.hand = heap allocations per frame outside the physics\n"
                    " step, inside it, inside its report delivery; load = frames from Loading to Playing, median and\n"
                    " worst of %d retries)\n",
                    kReloads);
        std::printf("worst: game work %.1f %% of the bare physics step (target <= 25 %%), %lld allocations in a frame "
                    "(target 0), load %.2f ms (target < 20 ms)\n",
                    worstShare, worstAlloc, worstLoad);
    } else {
        std::printf("worst load with a busy disk: %.2f ms (target < 20 ms)\n", worstLoad);
    }
    return ok ? 0 : 1;
}
