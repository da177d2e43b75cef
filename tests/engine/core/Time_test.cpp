// The clocks under a time scale: the frame clock and the fixed steps follow scaled
// time, real time does not; inside a fixed step time() reads the fixed-step clock
// while frameTime() keeps reading the frame's.
#include "engine/core/Time.h"

#include <gtest/gtest.h>

namespace {

using Engine::TimeDriver;
namespace Time = Engine::Time;

struct Clock : ::testing::Test {
    void SetUp() override {
        TimeDriver::Reset();
        Time::SetFixedDeltaTime(0.0625f);
    }
    void TearDown() override { TimeDriver::Reset(); }
    // A frame of `dt` real seconds with its fixed steps; the number of steps run.
    int Frame(float dt) {
        TimeDriver::BeginFrame(dt);
        const int n = TimeDriver::FixedStepsDue(8);
        for (int i = 0; i < n; ++i) {
            TimeDriver::BeginFixedStep();
            TimeDriver::EndFixedStep();
        }
        return n;
    }
};

TEST_F(Clock, AScaleSlowsTheFrameClockAndTheFixedStepsButNotRealTime) {
    const struct {
        float scale;
        int steps;       // fixed steps over one real second
        float gameTime;  // frame clock after it
    } cases[] = {{1.0f, 16, 1.0f}, {0.25f, 4, 0.25f}, {0.0f, 0, 0.0f}, {2.0f, 32, 2.0f}};
    for (const auto& c : cases) {
        TimeDriver::Reset();
        Time::SetFixedDeltaTime(0.0625f);
        Time::SetTimeScale(c.scale);
        int steps = 0;
        for (int i = 0; i < 16; ++i) steps += Frame(0.0625f);
        EXPECT_EQ(steps, c.steps) << "scale " << c.scale;
        EXPECT_FLOAT_EQ(Time::time(), c.gameTime) << "scale " << c.scale;
        EXPECT_DOUBLE_EQ(Time::realtimeSinceStartup(), 1.0) << "scale " << c.scale;
        EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.0625f) << "the step length is unchanged";
    }
}

TEST_F(Clock, FrameTimeReadsTheFrameClockInsideAFixedStep) {
    Frame(0.1f);  // one step at 0.0625, the frame at 0.1
    TimeDriver::BeginFrame(0.1f);  // frame at 0.2; the next step is due at 0.125
    TimeDriver::BeginFixedStep();
    EXPECT_FLOAT_EQ(Time::time(), 0.125f);
    EXPECT_FLOAT_EQ(Time::frameTime(), 0.2f);
    TimeDriver::EndFixedStep();
    EXPECT_FLOAT_EQ(Time::time(), 0.2f);
    EXPECT_FLOAT_EQ(Time::frameTime(), 0.2f);
}

}  // namespace
