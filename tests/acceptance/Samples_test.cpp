// Every sample scene under assets/Scenes/Samples/ (found when the tests run, so
// samples added later are covered too) plays headless for a few hundred frames,
// with its scripted input when it has one (NAME.input beside NAME.json): the run
// ends normally, its log has no warning or error, and its last recorded frame is
// not one flat colour (the pixel variance of the frame is well above zero).
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/Texture.h"
#include "tests/acceptance/GameRun.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 300;

struct SampleRun {
    int status = -1;
    std::string output;  // stdout and stderr together
    fs::path dir;        // the run's data folder and log
};

// mercury --headless --quiet --data-dir DIR/data --log DIR/log.txt ARGS (no game-only options:
// a sample scene refuses them).
SampleRun RunSample(const std::string& name, const std::string& args) {
    SampleRun r;
    r.dir = GameRun::FreshDir("sample-" + name);
    const std::string cmd = std::string(MERCURY_BINARY_DIR) + "/mercury --headless --quiet --data-dir " +
                            (r.dir / "data").string() + " --log " + (r.dir / "log.txt").string() + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::vector<std::string> SampleScenes() {
    std::vector<std::string> out;
    const fs::path dir = fs::path(MERCURY_SOURCE_DIR) / "assets" / "Scenes" / "Samples";
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Mean over the channels of the per-channel variance of the pixels (0..255 values).
double PixelVariance(const std::vector<Engine::Color32>& px) {
    double total = 0;
    for (int c = 0; c < 3; ++c) {
        double sum = 0, sq = 0;
        for (const auto& p : px) {
            const double v = c == 0 ? p.r : (c == 1 ? p.g : p.b);
            sum += v, sq += v * v;
        }
        const double mean = sum / double(px.size());
        total += sq / double(px.size()) - mean * mean;
    }
    return total / 3;
}

class Samples : public ::testing::TestWithParam<std::string> {};

TEST_P(Samples, PlaysWithoutWarningsAndShowsSomething) {
    const std::string name = GetParam();
    const fs::path input = fs::path(MERCURY_SOURCE_DIR) / "assets" / "Scenes" / "Samples" / (name + ".input");
    const fs::path frames = fs::path(::testing::TempDir()) / ("mercury-sample-frames-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(frames);
    std::string args = "--scene Samples/" + name + " --frames " + std::to_string(kFrames) + " --seed 3 --record " +
                       frames.string() + " --every " + std::to_string(kFrames / 3);
    if (fs::exists(input)) args += " --input " + input.string();
    const SampleRun run = RunSample(name, args);
    ASSERT_EQ(run.status, 0) << run.output;

    std::istringstream log(GameRun::ReadFile(run.dir / "log.txt"));
    std::string line;
    // A quiet sample writes no line at all; any line it writes is information.
    while (std::getline(log, line)) EXPECT_TRUE(line.rfind("info\t", 0) == 0) << name << ": " << line;

    std::vector<fs::path> shots;
    for (const auto& e : fs::directory_iterator(frames)) shots.push_back(e.path());
    std::sort(shots.begin(), shots.end());
    ASSERT_FALSE(shots.empty()) << "no frame was recorded";
    std::string error;
    auto last = Engine::Texture2D::LoadFile(shots.back().string(), error, true);
    ASSERT_NE(last, nullptr) << error;
    const double variance = PixelVariance(last->pixels());
    // A flat frame has 0; a lit scene with a few objects has hundreds.
    EXPECT_GT(variance, 50.0) << shots.back() << " is nearly uniform";
}

INSTANTIATE_TEST_SUITE_P(AllSamples, Samples, ::testing::ValuesIn(SampleScenes()),
                         [](const auto& info) { return info.param; });
// An empty folder must fail rather than pass with nothing run.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Samples);
TEST(SampleFolder, HoldsSamples) { EXPECT_FALSE(SampleScenes().empty()); }

}  // namespace
