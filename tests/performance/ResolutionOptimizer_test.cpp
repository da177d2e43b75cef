// The resolution optimizer: render scale, shorter-side floor, tier choice and
// MSAA at creation; the per-level decision from the measured frame rate (with a
// fake wall clock and counted frames), and an empty tier list.
#include "performance/ResolutionOptimizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "engine/app/Application.h"
#include "engine/core/Diagnostics.h"
#include "engine/core/Log.h"
#include "engine/render/Pipeline.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace {

using Utilities::ResolutionOptimizer;

struct OptimizerTest : ::testing::Test {
    Engine::Application app;
    std::unique_ptr<Engine::ScopedMemoryLog> log;
    std::vector<std::shared_ptr<Engine::QualityAsset>> tiers;
    ResolutionOptimizer* optimizer = nullptr;
    Engine::DateTime now = Engine::DateTime::FromUnixSeconds(1'700'000'000);

    void Screen(int width, int height, float dpi) {
        Engine::Log::SetStderrEnabled(false);
        Engine::AppSettings s;
        s.headless = true;
        s.subsystems = {"none"};
        s.width = width;
        s.height = height;
        s.dpi = dpi;
        s.dataDir = ::testing::TempDir() + "mercury-performance-test";
        std::string error;
        ASSERT_TRUE(app.Initialize(s, error)) << error;
        app.ResetScene("Test");
        log = std::make_unique<Engine::ScopedMemoryLog>();
    }
    void TearDown() override {
        Engine::ForwardRenderer::SetActiveQuality(nullptr);
        app.Shutdown();
        log.reset();
        Engine::Log::SetStderrEnabled(true);
    }
    void Tiers(std::vector<int> shadowResolutions) {
        for (int r : shadowResolutions) {
            auto q = std::make_shared<Engine::QualityAsset>();
            q->SetMainLightShadowmapResolution(r);
            tiers.push_back(q);
        }
    }
    // Creates the component with the settings in place before it wakes.
    void Make(float defaultDpi = 250) {
        Engine::Scene* scene = Engine::Scene::Active();
        Engine::SceneBuildScope batch(scene);
        optimizer = scene->CreateGameObject("Optimizer")->AddComponent<ResolutionOptimizer>();
        optimizer->resolutionSettings.urpAssets = tiers;
        optimizer->resolutionSettings.defaultUrpDpi = defaultDpi;
        optimizer->SetClock([this] { return now; });
    }
    int ActiveTier() const {
        for (size_t i = 0; i < tiers.size(); ++i)
            if (Engine::ForwardRenderer::ActiveQuality() == tiers[i]) return int(i);
        return -1;
    }
    // A level of `frames` frames over `seconds` of wall-clock time.
    void Level(int frames, double seconds) {
        optimizer->OnLevelStart();
        for (int i = 0; i < frames; ++i) Engine::TimeDriver::BeginFrame(1.0f / 60);
        now = now.AddSeconds(seconds);
        optimizer->OnLevelEnd();
    }
};

struct StartCase {
    const char* name;
    int width, height;
    float dpi;
    std::vector<int> shadows;
    float scale;     // applied render scale
    int tier;        // active tier
    int loggedIndex;
    float urpDpi;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class OptimizerStart : public OptimizerTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(OptimizerStart, DensityFloorAndTierAtCreation) {
    const StartCase& c = GetParam();
    Screen(c.width, c.height, c.dpi);
    Tiers(c.shadows);
    Make();
    EXPECT_NEAR(optimizer->renderScale, c.scale, 1e-4);
    EXPECT_EQ(ActiveTier(), c.tier);
    EXPECT_NEAR(optimizer->urpDpi(), c.urpDpi, 1e-2);
    EXPECT_EQ(optimizer->msaa(), 1);
    ASSERT_GE(c.tier, 0);
    EXPECT_EQ(tiers[size_t(c.tier)]->msaaSampleCount(), 1);
    EXPECT_NEAR(tiers[size_t(c.tier)]->renderScale(), c.scale, 1e-4);
    bool logged = false;
    for (const auto& m : log->sink().Messages())
        if (m.rfind("SetReso: ", 0) == 0) {
            logged = true;
            EXPECT_NE(m.find(" msaa=0 index=" + std::to_string(c.loggedIndex)), std::string::npos) << m;
            ENGINE_STRING_CONCAT_WARNINGS_OFF
            EXPECT_NE(m.find(" " + std::to_string(c.width) + "x" + std::to_string(c.height) + " "), std::string::npos) << m;
            ENGINE_STRING_CONCAT_WARNINGS_ON
        }
    EXPECT_TRUE(logged);
    EXPECT_TRUE(log->sink().Contains("[SystemService.Awake] default urp dpi: 250"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OptimizerStart,
    ::testing::Values(
        // 250 / 420: 643 x 1393 rendered; the smallest shadow map above 1393 is 2048.
        StartCase{"Phone420Dpi", 1080, 2340, 420, {4096, 1024, 2048}, 250.0f / 420.0f, 2, 2, 250},
        // The density alone gives 375 x 667; the floor makes the width 480 (853 high): 1024.
        StartCase{"ShortSideFloor", 720, 1280, 480, {1024, 2048, 4096}, 480.0f / 720.0f, 0, 0, 320},
        // Landscape: the floor applies to the height.
        StartCase{"LandscapeFloor", 1280, 720, 480, {1024, 2048, 4096}, 480.0f / 720.0f, 0, 0, 320},
        // Below the default density: scale above 1 is applied as 1, the screen's own density recorded.
        StartCase{"LowDensityScreen", 540, 960, 160, {1024, 2048, 4096}, 1.0f, 1, 1, 160},
        // No shadow map above 1393: the largest, the earlier of equals; the log says -1.
        StartCase{"FallbackToLargest", 1080, 2340, 420, {512, 1024, 1024}, 250.0f / 420.0f, 1, -1, 250},
        // Equal resolutions above L: the earlier one.
        StartCase{"EarlierOfEqual", 1080, 2340, 420, {4096, 2048, 2048}, 250.0f / 420.0f, 1, 1, 250}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OptimizerTest, NoTiersLogTheErrorAndApplyNothing) {
    Screen(1080, 2340, 420);
    auto before = std::make_shared<Engine::QualityAsset>();
    Engine::ForwardRenderer::SetActiveQuality(before);
    Make();
    EXPECT_EQ(Engine::ForwardRenderer::ActiveQuality(), before);
    EXPECT_EQ(optimizer->urpDpi(), 0);
    auto errors = log->sink().Messages(Engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("解像度がありえない: 1392.8", 0), 0u) << errors[0];
    EXPECT_FALSE(log->sink().Contains("[SystemService.Awake] actual new dpi"));
    // A later level end does not crash and still applies nothing.
    Level(60, 1.0);
    EXPECT_EQ(Engine::ForwardRenderer::ActiveQuality(), before);
}

struct StepCase {
    const char* name;
    float screenDpi;
    float defaultDpi;
    std::vector<std::pair<int, double>> levels;  // frames, seconds
    float urpDpi;                                // after the levels
    int msaa;
    const char* lastLog;                         // the last TryChangeReso line
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class OptimizerSteps : public OptimizerTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(OptimizerSteps, OneDecisionPerLevelEnd) {
    const StepCase& c = GetParam();
    Screen(1080, 2340, c.screenDpi);
    Tiers({1024, 2048, 4096});
    Make(c.defaultDpi);
    for (auto [frames, seconds] : c.levels) Level(frames, seconds);
    EXPECT_NEAR(optimizer->urpDpi(), c.urpDpi, 0.01);
    EXPECT_EQ(optimizer->msaa(), c.msaa);
    ASSERT_GE(ActiveTier(), 0);
    EXPECT_EQ(tiers[size_t(ActiveTier())]->msaaSampleCount(), c.msaa);
    std::string last;
    for (const auto& m : log->sink().Messages())
        if (m.rfind("TryChangeReso: ", 0) == 0) last = m;
    EXPECT_EQ(last, c.lastLog);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OptimizerSteps,
    ::testing::Values(
        // 60 frames in 1 s (16.67 ms): density below the screen's rises by 10 %.
        StepCase{"FastRaisesDensity", 420, 250, {{60, 1.0}}, 275, 1, "TryChangeReso: 60.00 dpi: 250 -> 275 msaa: 1 -> 1"},
        // At the screen's density a fast level doubles MSAA, then again, then stays at 4.
        StepCase{"FastAtScreenDensityRaisesMsaa", 420, 420, {{60, 1.0}}, 420, 2, "TryChangeReso: 60.00 dpi: 420 -> 420 msaa: 1 -> 2"},
        StepCase{"MsaaStopsAtFour", 420, 420, {{60, 1.0}, {60, 1.0}, {60, 1.0}}, 420, 4,
                 "TryChangeReso: 60.00 dpi: 420 -> 420 msaa: 4 -> 4"},
        // The last rise lands on the screen's density: the render scale is capped at 1.
        StepCase{"RiseLandsOnScreenDensity", 420, 400, {{60, 1.0}}, 420, 1, "TryChangeReso: 60.00 dpi: 400 -> 440 msaa: 1 -> 1"},
        // 20 frames in 1 s (50 ms): at MSAA 1 the density drops by 10 %.
        StepCase{"SlowLowersDensity", 420, 250, {{20, 1.0}}, 225, 1, "TryChangeReso: 20.00 dpi: 250 -> 225 msaa: 1 -> 1"},
        // At MSAA 4 a slow level only halves MSAA.
        StepCase{"SlowLowersMsaaFirst", 420, 420, {{60, 1.0}, {60, 1.0}, {20, 1.0}}, 420, 2,
                 "TryChangeReso: 20.00 dpi: 420 -> 420 msaa: 4 -> 2"},
        // Between 24 and 55 fps at MSAA 1 nothing changes.
        StepCase{"MiddleKeeps", 420, 250, {{40, 1.0}}, 250, 1, "TryChangeReso: 40.00 dpi: 250 -> 250 msaa: 1 -> 1"},
        // 55 fps exactly is not fast; 24 exactly is not slow.
        StepCase{"FiftyFiveIsNotFast", 420, 250, {{55, 1.0}}, 250, 1, "TryChangeReso: 55.00 dpi: 250 -> 250 msaa: 1 -> 1"},
        StepCase{"TwentyFourIsNotSlow", 420, 250, {{24, 1.0}}, 250, 1, "TryChangeReso: 24.00 dpi: 250 -> 250 msaa: 1 -> 1"},
        // A level ended in the frame it started: no frames, fps 0, the slow rules.
        StepCase{"NoFramesIsSlow", 420, 250, {{0, 0.0}}, 225, 1, "TryChangeReso: 0.00 dpi: 250 -> 225 msaa: 1 -> 1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OptimizerTest, LevelEndAndFailLogTheirMeasurement) {
    Screen(1080, 2340, 420);
    Tiers({1024, 2048, 4096});
    Make();
    Level(60, 1.0);
    EXPECT_TRUE(log->sink().Contains("LevelEnd: t=1.000 avgFrameTime=16.67"));
    optimizer->OnLevelStart();
    for (int i = 0; i < 30; ++i) Engine::TimeDriver::BeginFrame(1.0f / 60);
    now = now.AddSeconds(1.5);
    optimizer->OnLevelFail();
    EXPECT_TRUE(log->sink().Contains("LevelFail: t=1.500 avgFrameTime=50.00"));
    EXPECT_NEAR(optimizer->urpDpi(), 275.0f * 0.9f, 0.01);
}

}  // namespace
