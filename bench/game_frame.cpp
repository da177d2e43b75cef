// The rendered game's frame time, headless on llvmpipe: the game scene plays level 2
// (the player's blob gathering chrome blobs) with the built-in player, and each
// measured frame is one whole application frame (input, the fixed steps with the
// physics, the updates, every camera, the UI, and glFinish so that the GL's work is
// counted in the frame it belongs to). Neither the first 60 frames (shader
// compilation, the level's first load) nor PNG writing are in the figures.
//
// With OLD_ASSETS the same binary also plays the game from a second asset folder,
// alternating with the shipped one in one process, several rounds per screen size.
// Each side of the ratio includes the same whole frame above; the sides differ only
// in their assets, so the ratio compares two looks (stage materials, backdrop, liquid surfaces, quality
// settings with their MSAA) under the same engine code. A folder of an earlier look
// is made with `git archive COMMIT assets | tar -x -C DIR` (its assets/ is the folder).
//
//     bench_game_frame [FRAMES] [OLD_ASSETS or -] [WIDTH]     (default 90 measured frames per run;
//                                                       WIDTH 540 or 1080: that size only)
//
// Printed per size and look: min and median of the runs' mean ms per frame, wall
// clock and CPU time of the whole process (llvmpipe's threads included; on a machine
// that other work shares, the CPU time is the steadier of the two), and the ratio of
// the medians (target: the shipped look at most 1.25 × the old one).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "engine/app/Application.h"
#include "engine/assets/Assets.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSubsystem.h"

namespace {

constexpr int kWarmupFrames = 60;
constexpr int kRounds = 3;

struct Timing {
    double wall = -1, cpu = -1;  // ms per frame
};

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// Mean milliseconds per frame of one run, or negative values when it cannot start.
Timing Run(const std::string& assets, int width, int height, int frames) {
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
        return {};
    }
    Engine::RenderSubsystem::Current()->SetFinishEachFrame(true);
    for (int i = 0; i < kWarmupFrames; ++i) app.RunFrame();
    const double c0 = CpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) app.RunFrame();
    const auto t1 = std::chrono::steady_clock::now();
    const double c1 = CpuSeconds();
    app.Shutdown();
    return {std::chrono::duration<double, std::milli>(t1 - t0).count() / frames, (c1 - c0) * 1e3 / frames};
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    Engine::Log::SetStderrLevel(Engine::LogLevel::Warning);
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 90;
    const std::string old = argc > 2 && std::string(argv[2]) != "-" ? argv[2] : "";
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
    const int only = argc > 3 ? std::atoi(argv[3]) : 0;
    for (const Size size : {Size{1080, 1920}, Size{540, 960}}) {
        if (only != 0 && only != size.width) continue;
        std::vector<double> shipped, earlier, shippedCpu, earlierCpu;
        for (int round = 0; round < kRounds; ++round) {
            const Timing a = Run("", size.width, size.height, frames);
            ok = ok && a.wall > 0;
            if (a.wall > 0) shipped.push_back(a.wall), shippedCpu.push_back(a.cpu);
            if (!old.empty()) {
                const Timing b = Run(old, size.width, size.height, frames);
                ok = ok && b.wall > 0;
                if (b.wall > 0) earlier.push_back(b.wall), earlierCpu.push_back(b.cpu);
            }
        }
        auto line = [&](const char* name, const std::vector<double>& v, const std::vector<double>& cpu) {
            if (v.empty()) return;
            std::printf("%4dx%-4d %-8s wall min %7.1f median %7.1f ms, cpu min %7.1f median %7.1f ms (%zu runs of %d frames)\n",
                        size.width, size.height, name, *std::min_element(v.begin(), v.end()), Median(v),
                        *std::min_element(cpu.begin(), cpu.end()), Median(cpu), v.size(), frames);
        };
        line("shipped", shipped, shippedCpu);
        line("old", earlier, earlierCpu);
        if (!shipped.empty() && !earlier.empty())
            std::printf("%4dx%-4d shipped / old = %.2f wall, %.2f cpu (target <= 1.25)\n", size.width, size.height,
                        Median(shipped) / Median(earlier), Median(shippedCpu) / Median(earlierCpu));
    }
    return ok ? 0 : 1;
}
