// The rendered game's frame time, headless on llvmpipe: the game scene plays level 2
// (the player's blob gathering chrome blobs) with the built-in player, and each
// measured frame is one whole application frame (input, the fixed steps with the
// physics, the updates, every camera, the UI, and glFinish so that the GL's work is
// counted in the frame it belongs to). Neither the first 60 frames (shader
// compilation, the level's first load) nor PNG writing are in the figures.
//
// With OLD_ASSETS the same binary also plays the game from a second asset folder,
// alternating with the shipped one in one process, several rounds per screen size:
// the ratio compares two looks (stage materials, backdrop, liquid surfaces, quality
// settings with their MSAA) under the same engine code. A folder of an earlier look
// is made with `git archive COMMIT assets | tar -x -C DIR` (its assets/ is the folder).
//
//     bench_game_frame [FRAMES] [OLD_ASSETS]     (default 90 measured frames per run)
//
// Printed per size and look: min and median of the runs' mean ms per frame, and the
// ratio of the medians (target: the shipped look at most 1.25 × the old one).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/app/CommandLine.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSubsystem.h"

namespace {

constexpr int kWarmupFrames = 60;
constexpr int kRounds = 3;

// Mean milliseconds per frame of one run, or a negative value when it cannot start.
double Run(const std::string& assets, int width, int height, int frames) {
    namespace fs = std::filesystem;
    const fs::path data = fs::temp_directory_path() / "mercury-bench-game-frame";
    fs::remove_all(data);
    Engine::Assets::UnloadAll();
    Engine::RenderSettings::Reset();
    Engine::Application app;
    Engine::AppSettings s;
    s.headless = true;
    s.width = width;
    s.height = height;
    s.dataDir = data.string();
    s.assetsDir = assets;
    std::string error;
    if (!app.Initialize(s, error) || !app.LoadScene("Game", error)) {
        std::fprintf(stderr, "bench_game_frame: %s: %s\n", assets.empty() ? "shipped assets" : assets.c_str(),
                     error.c_str());
        return -1;
    }
    Engine::RenderSubsystem::Current()->SetFinishEachFrame(true);
    for (int i = 0; i < kWarmupFrames; ++i) app.RunFrame();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) app.RunFrame();
    const auto t1 = std::chrono::steady_clock::now();
    app.Shutdown();
    return std::chrono::duration<double, std::milli>(t1 - t0).count() / frames;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    Engine::Log::SetStderrLevel(Engine::LogLevel::Warning);
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 90;
    const std::string old = argc > 2 ? argv[2] : "";
    if (!old.empty() && !std::filesystem::is_directory(old)) {
        std::fprintf(stderr, "bench_game_frame: %s is not a folder\n", old.c_str());
        return 2;
    }
    Engine::CommandLine::Set("--autoplay", "");
    Engine::CommandLine::Set("--level", "1");
    struct Size {
        int width, height;
    };
    bool ok = true;
    for (const Size size : {Size{1080, 1920}, Size{540, 960}}) {
        std::vector<double> shipped, earlier;
        for (int round = 0; round < kRounds; ++round) {
            const double a = Run("", size.width, size.height, frames);
            ok = ok && a > 0;
            if (a > 0) shipped.push_back(a);
            if (!old.empty()) {
                const double b = Run(old, size.width, size.height, frames);
                ok = ok && b > 0;
                if (b > 0) earlier.push_back(b);
            }
        }
        auto line = [&](const char* name, const std::vector<double>& v) {
            if (v.empty()) return;
            std::printf("%4dx%-4d %-8s min %7.1f ms  median %7.1f ms  (%zu runs of %d frames)\n", size.width,
                        size.height, name, *std::min_element(v.begin(), v.end()), Median(v), v.size(), frames);
        };
        line("shipped", shipped);
        line("old", earlier);
        if (!shipped.empty() && !earlier.empty())
            std::printf("%4dx%-4d shipped / old = %.2f (target <= 1.25)\n", size.width, size.height,
                        Median(shipped) / Median(earlier));
    }
    return ok ? 0 : 1;
}
