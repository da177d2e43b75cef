// The chaser's smoothing step: the sequences of its formula, the fixed-step
// scaling, the clamp, Sync, and the vector forms moving along a straight line.
#include "core/TargetValueChaser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Time.h"

namespace {

using Engine::Vector2;
using Engine::Vector3;
using Utilities::TargetValueChaserV1;
using Utilities::TargetValueChaserV2;
using Utilities::TargetValueChaserV3;

// Checks the smoothing step current += (target - current) * rate, where the rate is the
// multiplier, optionally scaled by the fixed step and then clamped to the range 0 to 1. Each
// ChaserCase is one row of settings with the values expected after successive updates, and the
// ChaserSequence fixture replays it on a scalar chaser. The separate tests below cover Sync, the
// closed formula for the remaining distance, and the two vector forms. The fixed step is global
// state in TimeDriver, so tests that depend on it reset it first.
struct ChaserCase {
    const char* name;
    float multiplier;
    bool withFixedDeltaTime;
    bool clamp;
    float fixedStep;
    std::vector<float> expected;  // current value after each update, from 0 towards 10
};

// GoogleTest finds this function by argument type when it prints a parameter. Without it a failing
// case would be shown as raw bytes.
void PrintTo(const ChaserCase& c, std::ostream* os) { *os << c.name; }

class ChaserSequence : public ::testing::TestWithParam<ChaserCase> {
protected:
    // Reset before and after each case, so a fixed step set by one row, such as 0.04, can't leak
    // into the next test.
    void SetUp() override { Engine::TimeDriver::Reset(); }
    void TearDown() override { Engine::TimeDriver::Reset(); }
};

TEST_P(ChaserSequence, FollowsCurrentPlusRemainingTimesRate) {
    const ChaserCase& c = GetParam();
    Engine::Time::SetFixedDeltaTime(c.fixedStep);
    TargetValueChaserV1 chaser(0.0f, 0.005f, 0.0f);
    chaser.SetTargetValue(10.0f);
    chaser.SetDeltaMultiplier(c.multiplier);
    chaser.SetWithFixedDeltaTime(c.withFixedDeltaTime);
    chaser.SetClampDeltaAddRate(c.clamp);
    // The length of the expected list decides how many updates are made, so a row may hold one
    // value or several.
    for (size_t i = 0; i < c.expected.size(); ++i) {
        chaser.Update();
        EXPECT_NEAR(chaser.GetCurrentValue(), c.expected[i], 1e-5f) << "after update " << i + 1;
        EXPECT_EQ(chaser.GetTargetValue(), 10.0f);
    }
}

// Traced from 0 towards 10: "half" covers 5, then half of the remaining 5, giving 7.5.
// "fixedStepScaled" has the rate 0.5 * 0.02 = 0.01, so 0.1 and then 0.1 + 9.9 * 0.01 = 0.199. With
// rate 3 the first update lands on 30, the second on 30 - 20 * 3 = -30. "fixedStepThenClamp" fixes
// the order: 100 * 0.02 = 2 is clamped to 1 and snaps to 10, whereas clamping first would give a
// rate of 0.02 and the value 0.2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChaserSequence,
    ::testing::Values(ChaserCase{"half", 0.5f, false, false, 0.02f, {5.0f, 7.5f, 8.75f}},
                      ChaserCase{"fixedStepScaled", 0.5f, true, false, 0.02f, {0.1f, 0.199f}},
                      ChaserCase{"fixedStepLonger", 0.5f, true, false, 0.04f, {0.2f}},
                      ChaserCase{"clampedAboveOneSnaps", 3.0f, false, true, 0.02f, {10.0f, 10.0f}},
                      ChaserCase{"unclampedAboveOneOvershoots", 1.5f, false, false, 0.02f, {15.0f, 7.5f}},
                      ChaserCase{"unclampedAboveTwoDiverges", 3.0f, false, false, 0.02f, {30.0f, -30.0f, 90.0f}},
                      ChaserCase{"negativeMovesAway", -0.5f, false, false, 0.02f, {-5.0f, -12.5f}},
                      ChaserCase{"negativeClampedFreezes", -0.5f, false, true, 0.02f, {0.0f, 0.0f}},
                      ChaserCase{"oneSnaps", 1.0f, false, false, 0.02f, {10.0f}},
                      ChaserCase{"zeroFreezes", 0.0f, false, false, 0.02f, {0.0f, 0.0f}},
                      ChaserCase{"fixedStepThenClamp", 100.0f, true, true, 0.02f, {10.0f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TargetValueChaser, SyncJumpsAndStaysPut) {
    TargetValueChaserV1 chaser(0.0f, 0.005f, 0.0f);
    chaser.SetDeltaMultiplier(0.7f);
    // Sync sets both the current and the target value, so the remaining distance is exactly 0 and
    // exact comparison holds after any number of updates.
    chaser.Sync(4.25f);
    for (int i = 0; i < 5; ++i) chaser.Update();
    EXPECT_EQ(chaser.GetCurrentValue(), 4.25f);
    EXPECT_EQ(chaser.GetTargetValue(), 4.25f);
}

TEST(TargetValueChaser, DistanceAfterNUpdatesIsOneMinusRToTheN) {
    TargetValueChaserV1 chaser(0.0f, 0.005f, 0.0f);
    chaser.SetCurrentValue(-3.0f);
    chaser.SetTargetValue(5.0f);
    chaser.SetDeltaMultiplier(0.2f);
    for (int i = 0; i < 12; ++i) chaser.Update();
    // The start is 8 away from the target and each update keeps 0.8 of the distance, so about 0.55
    // is left after twelve.
    EXPECT_NEAR(5.0f - chaser.GetCurrentValue(), 8.0f * std::pow(0.8f, 12.0f), 1e-4f);
}

TEST(TargetValueChaser, VectorFormsMoveEveryComponentByTheSameFraction) {
    TargetValueChaserV3 v3(Vector3::zero, 0.005f, Vector3::zero);
    v3.SetCurrentValue({1.0f, 2.0f, 3.0f});
    v3.SetTargetValue({5.0f, -6.0f, 11.0f});
    v3.SetDeltaMultiplier(0.25f);
    const Vector3 start = v3.GetCurrentValue();
    // The way from start to target is (4, -8, 8), of length 12. The unit vector allows the offset
    // to be split into a part along the line and a part across it.
    const Vector3 direction = (v3.GetTargetValue() - start).Normalized();
    for (int i = 1; i <= 4; ++i) {
        v3.Update();
        // After the first update the offset is (1, -2, 2), of length 3, which is 0.25 of the way.
        // Subtracting its projection on the direction leaves the sideways part, which must vanish.
        const Vector3 offset = v3.GetCurrentValue() - start;
        // On the straight line from the start to the target ...
        EXPECT_LT((offset - direction * Vector3::Dot(offset, direction)).Magnitude(), 1e-5f);
        // ... having covered 1 - 0.75^i of the way.
        EXPECT_NEAR(offset.Magnitude() / (v3.GetTargetValue() - start).Magnitude(), 1.0f - std::pow(0.75f, float(i)),
                    1e-5f);
    }

    TargetValueChaserV2 v2(Vector2::zero, 0.005f, Vector2::zero);
    v2.SetTargetValue({10.0f, -20.0f});
    v2.SetDeltaMultiplier(0.5f);
    v2.Update();
    // Halving 10 and -20 is exact in binary floating point, so no tolerance is needed.
    EXPECT_EQ(v2.GetCurrentValue().x, 5.0f);
    EXPECT_EQ(v2.GetCurrentValue().y, -10.0f);
    v2.Sync({1.0f, 1.0f});
    v2.Update();
    EXPECT_EQ(v2.GetCurrentValue().x, 1.0f);
}

TEST(TargetValueChaser, VectorFormsScaleByTheFixedStepOnce) {
    // This test has no fixture, so it restores the default fixed step itself. The expected values
    // rest on a step of 0.02.
    Engine::TimeDriver::Reset();
    TargetValueChaserV3 v3(Vector3::zero, 0.005f, Vector3::zero);
    v3.SetTargetValue({10.0f, 20.0f, 30.0f});
    v3.SetDeltaMultiplier(0.5f);
    v3.SetWithFixedDeltaTime(true);
    v3.Update();
    // The rate is 0.5 * 0.02 = 0.01, giving 0.1 from 10. Scaling by the step a second time would
    // give only 0.002.
    EXPECT_NEAR(v3.GetCurrentValue().x, 0.1f, 1e-6f);
    EXPECT_NEAR(v3.GetCurrentValue().y, 0.2f, 1e-6f);
    EXPECT_NEAR(v3.GetCurrentValue().z, 0.3f, 1e-6f);
}

}  // namespace
