/*
 * Checks the scalar maths helpers against results worked out by hand, exactly where the expected
 * float is certain and within a tolerance where rounding enters. Most calls stand alone.
 * SmoothDamp is different: it keeps its state in a velocity variable owned by the caller, which
 * has to be passed back on each step, so its tests run many small time steps and watch the path as
 * well as the end value.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Mathf.h"

using namespace Engine;

namespace {

TEST(Mathf, ConstantsAreConsistent) {
    EXPECT_NEAR(Mathf::PI, 3.14159265f, 1e-7f);
    EXPECT_NEAR(Mathf::Deg2Rad * 180.0f, Mathf::PI, 1e-6f);
    EXPECT_NEAR(Mathf::Rad2Deg * Mathf::Deg2Rad, 1.0f, 1e-6f);
    EXPECT_GT(Mathf::Epsilon, 0.0f);
    EXPECT_TRUE(std::isinf(Mathf::Infinity));
}

TEST(Mathf, ClampLerpAndInverseLerp) {
    EXPECT_EQ(Mathf::Clamp(5.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(Mathf::Clamp(-5.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(Mathf::Clamp(7, 1, 3), 3);
    EXPECT_EQ(Mathf::Clamp01(0.25f), 0.25f);

    EXPECT_EQ(Mathf::Lerp(10.0f, 20.0f, 0.5f), 15.0f);
    EXPECT_EQ(Mathf::Lerp(10.0f, 20.0f, 2.0f), 20.0f);   // clamped
    EXPECT_EQ(Mathf::Lerp(10.0f, 20.0f, -1.0f), 10.0f);  // clamped
    EXPECT_EQ(Mathf::LerpUnclamped(10.0f, 20.0f, 2.0f), 30.0f);
    EXPECT_EQ(Mathf::LerpUnclamped(10.0f, 20.0f, -1.0f), 0.0f);

    EXPECT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 15.0f), 0.5f);
    EXPECT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 30.0f), 1.0f);
    // The range may run downwards: (12.5 - 20) / (10 - 20) = 0.75.
    EXPECT_EQ(Mathf::InverseLerp(20.0f, 10.0f, 12.5f), 0.75f);
    EXPECT_EQ(Mathf::InverseLerp(3.0f, 3.0f, 3.0f), 0.0f);  // a == b gives 0, not NaN
}

TEST(Mathf, RoundingHalfToEven) {
    struct Case { float in; int out; };
    // Ties go to the even neighbour. The last two inputs defeat the shortcut of adding 0.5 and
    // taking the floor: 0.49999997f + 0.5f rounds to 1, and at ten million floats are 1 apart, so
    // the added half is rounded too.
    const std::vector<Case> cases = {{0.5f, 0},  {1.5f, 2},   {2.5f, 2},   {3.5f, 4},   {-0.5f, 0},
                                     {-1.5f, -2}, {-2.5f, -2}, {2.4f, 2},   {2.6f, 3},   {-2.6f, -3},
                                     {0.49999997f, 0}, {1e7f + 1.0f, 10000001}};
    for (const auto& c : cases) {
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.out) << c.in;
        EXPECT_EQ(Mathf::Round(c.in), static_cast<float>(c.out)) << c.in;
    }
    // Floor goes towards minus infinity, whereas a plain cast to int would give 0.
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
    EXPECT_EQ(Mathf::FloorToInt(2.0f), 2);
    EXPECT_EQ(Mathf::CeilToInt(2.0001f), 3);
}

TEST(Mathf, SignAbsMinMax) {
    // Zero counts as positive; Sign doesn't return 0 for it.
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(3.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.001f), -1.0f);
    EXPECT_EQ(Mathf::Abs(-2.5f), 2.5f);
    EXPECT_EQ(Mathf::Abs(-3), 3);
    EXPECT_EQ(Mathf::Min(1.0f, -2.0f), -2.0f);
    EXPECT_EQ(Mathf::Max(1, -2), 1);
}

TEST(Mathf, RepeatAndPingPong) {
    struct Case { float t, length, repeat, pingPong; };
    // Repeat stays at or above 0 even for negative t, so -1 in length 3 gives 2. PingPong folds a
    // cycle of twice the length: 7.25 in length 2 leaves 3.25 of 4, and 2 - |3.25 - 2| = 0.75.
    const std::vector<Case> cases = {
        {0.0f, 3.0f, 0.0f, 0.0f},   {1.0f, 3.0f, 1.0f, 1.0f},   {3.5f, 3.0f, 0.5f, 2.5f},
        {5.0f, 3.0f, 2.0f, 1.0f},   {6.0f, 3.0f, 0.0f, 0.0f},   {-1.0f, 3.0f, 2.0f, 1.0f},
        {-4.0f, 3.0f, 2.0f, 2.0f},  {7.25f, 2.0f, 1.25f, 0.75f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Mathf::Repeat(c.t, c.length), c.repeat, 1e-5f) << "t=" << c.t;
        EXPECT_NEAR(Mathf::PingPong(c.t, c.length), c.pingPong, 1e-5f) << "t=" << c.t;
    }
}

TEST(Mathf, Angles) {
    struct Case { float a, b, delta; };
    // The result is the shortest signed turn, with full circles dropped: 0 to 270 is -90, and 1080
    // to -1 is -1. An exact half turn is reported as +180.
    const std::vector<Case> cases = {{0, 90, 90},     {0, 270, -90},  {350, 10, 20},  {10, 350, -20},
                                     {0, 180, 180},   {720, 45, 45},  {-90, 90, 180}, {1080, -1, -1}};
    for (const auto& c : cases) EXPECT_NEAR(Mathf::DeltaAngle(c.a, c.b), c.delta, 1e-4f) << c.a << " -> " << c.b;

    // The result isn't wrapped back into one circle: 350 plus half of the 20 degree turn is 360,
    // not 0.
    EXPECT_NEAR(Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f, 1e-4f);  // the short way, through 0
    EXPECT_NEAR(Mathf::LerpAngle(350.0f, 10.0f, 2.0f), 370.0f, 1e-4f);  // t clamped
    EXPECT_NEAR(Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f, 1e-4f);
    // A step longer than the 20 degrees left returns the target as it was given, 10 and not 370.
    EXPECT_NEAR(Mathf::MoveTowardsAngle(350.0f, 10.0f, 50.0f), 10.0f, 1e-4f);
}

TEST(Mathf, MoveTowardsStopsAtTarget) {
    EXPECT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    // The step is a positive distance; its direction comes from where the target lies.
    EXPECT_EQ(Mathf::MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
    EXPECT_EQ(Mathf::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
    EXPECT_EQ(Mathf::MoveTowards(10.0f, 10.0f, 3.0f), 10.0f);
}

TEST(Mathf, Approximately) {
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
    // A relative tolerance shrinks to nothing around zero, so a tiny absolute one must take over.
    // It lies between 1e-40 and 1e-30.
    EXPECT_TRUE(Mathf::Approximately(0.0f, 1e-40f));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));  // tolerance scales with the magnitude
    // At a million, a gap of 0.5 is 5e-7 of the value and passes, while 2 is 2e-6 of it and fails.
    EXPECT_FALSE(Mathf::Approximately(1e6f, 1e6f + 2.0f));
}

TEST(Mathf, SmoothDampFollowsCriticallyDampedSpring) {
    // A critically damped spring with omega = 2 / smoothTime leaves (1 + omega t) e^(-omega t) of the
    // distance after t seconds: 3 e^-2 (about 40.6 %) after one smoothTime.
    float current = 0.0f, velocity = 0.0f;
    const float target = 10.0f, dt = 1.0f / 60.0f;
    float previous = current;
    // Sixty steps of 1/60 s make one smoothTime, so about 59.4 % of the way should be covered:
    // 5.94 of 10.
    for (int i = 0; i < 60; ++i) {
        current = Mathf::SmoothDamp(current, target, velocity, 1.0f, Mathf::Infinity, dt);
        EXPECT_GE(current, previous);  // monotonic
        EXPECT_LE(current, target);    // never past the target
        previous = current;
    }
    EXPECT_NEAR(current, target * (1.0f - 3.0f * std::exp(-2.0f)), 0.05f);
    // Ten more smoothTimes, carrying on with the velocity left by the first loop. Both the
    // distance and the speed must die away.
    for (int i = 0; i < 600; ++i) current = Mathf::SmoothDamp(current, target, velocity, 1.0f, Mathf::Infinity, dt);
    EXPECT_NEAR(current, target, 1e-3f);
    EXPECT_NEAR(velocity, 0.0f, 1e-2f);
}

TEST(Mathf, SmoothDampRespectsMaxSpeedAndDoesNotOvershoot) {
    float current = 0.0f, velocity = 0.0f;
    const float dt = 0.02f, maxSpeed = 2.0f;
    for (int i = 0; i < 50; ++i) {
        const float next = Mathf::SmoothDamp(current, 100.0f, velocity, 0.1f, maxSpeed, dt);
        // The target is so far off that the speed limit governs: at most 2 * 0.02 = 0.04 per step,
        // plus 1 % for rounding. Fifty steps can cover about 2 units, hence the check for more
        // than 1 below.
        EXPECT_LE(next - current, maxSpeed * dt * 1.01f);
        current = next;
    }
    EXPECT_GT(current, 1.0f);  // it does move

    // A large step would overshoot the spring; the result stops on the target with zero speed.
    current = 9.9f;
    velocity = 50.0f;
    const float out = Mathf::SmoothDamp(current, 10.0f, velocity, 0.1f, Mathf::Infinity, 0.1f);
    EXPECT_EQ(out, 10.0f);
    // Speed left over here would carry the value past the target on the next call.
    EXPECT_EQ(velocity, 0.0f);
}

}  // namespace
