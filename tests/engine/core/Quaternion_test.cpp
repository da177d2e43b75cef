/*
 * Pins down the rotation conventions and edge cases of the quaternion type. Expected values come
 * from quarter turns worked by hand, from products of single-axis turns, or from seeded random
 * rotations sent through Euler angles and back. One rotation has two quaternions of opposite sign
 * and several sets of angles, so the tests mostly compare rotations or rotated vectors instead of
 * components. Inputs without a natural answer, such as a zero axis, opposite vectors or gimbal
 * lock, have a fixed outcome that is checked too.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Random.h"
#include "tests/engine/core/CoreTestUtil.h"

using namespace Engine;
using Engine::Test::AngleDistance;
using Engine::Test::Near;
using Engine::Test::SameRotation;

namespace {

// One worked turn: the angles, in degrees, applied to input must give expected.
struct RotationCase {
    Vector3 euler;
    Vector3 input;
    Vector3 expected;
};

TEST(Quaternion, EulerFollowsTheLeftHandedConventionAndOrder) {
    // The combined rows tell the orders apart. For {90, 0, 90} on right, taking x first would
    // leave the vector alone and z would then end at up, not forward.
    const std::vector<RotationCase> cases = {
        // Single axes: positive turns are clockwise when looking along the axis.
        {{0, 90, 0}, Vector3::forward, Vector3::right},
        {{0, 90, 0}, Vector3::right, Vector3::back},
        {{0, -90, 0}, Vector3::forward, Vector3::left},
        {{0, 180, 0}, Vector3::forward, Vector3::back},
        {{90, 0, 0}, Vector3::forward, Vector3::down},
        {{90, 0, 0}, Vector3::up, Vector3::forward},
        {{0, 0, 90}, Vector3::right, Vector3::up},
        {{0, 0, 90}, Vector3::up, Vector3::left},
        {{0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
        // Order: z first, then x, then y.
        {{90, 0, 90}, Vector3::right, Vector3::forward},  // z: right -> up, x: up -> forward
        {{90, 90, 0}, Vector3::up, Vector3::right},       // x: up -> forward, y: forward -> right
        {{0, 90, 90}, Vector3::up, Vector3::forward},     // z: up -> left, y: left -> forward
        {{90, 90, 90}, Vector3::right, Vector3::right},   // z: right -> up, x: up -> forward, y: -> right
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.input, c.expected)) << "Euler" << ToString(c.euler);
        // The overload with three floats must follow the same order as the one that takes a
        // vector.
        EXPECT_TRUE(Near(Quaternion::Euler(c.euler.x, c.euler.y, c.euler.z) * c.input, c.expected));
    }
}

TEST(Quaternion, EulerIsTheProductYThenXThenZ) {
    const Vector3 e{30, -50, 70};
    // The rightmost factor acts first, so this reads as z, then x, then y, each about a fixed
    // axis.
    const Quaternion expected = Quaternion::AngleAxis(e.y, Vector3::up) * Quaternion::AngleAxis(e.x, Vector3::right) *
                                Quaternion::AngleAxis(e.z, Vector3::forward);
    EXPECT_TRUE(SameRotation(Quaternion::Euler(e), expected, 1e-4f));
    EXPECT_TRUE(SameRotation(Quaternion::Euler(0, 90, 0), Quaternion::AngleAxis(90, Vector3::up)));
}

TEST(Quaternion, EulerAnglesRoundTripsKnownAngles) {
    struct Case { Vector3 in, out; };
    // Angles are reported from 0 up to but not including 360: 400 comes back as 40, -30 as 330 and
    // -89.5 as 270.5.
    const std::vector<Case> cases = {
        {{0, 0, 0}, {0, 0, 0}},        {{10, 20, 30}, {10, 20, 30}},   {{-10, 0, 0}, {350, 0, 0}},
        {{0, -90, 0}, {0, 270, 0}},    {{45, 400, -30}, {45, 40, 330}}, {{89, 10, 20}, {89, 10, 20}},
        {{-89.5f, 170, 5}, {270.5f, 170, 5}}, {{0, 0, 180}, {0, 0, 180}},
        // x beyond 90 is reported the other way round: (180 - x, y + 180, z + 180).
        {{120, 0, 0}, {60, 180, 180}},
    };
    for (const auto& c : cases) {
        const Vector3 e = Quaternion::Euler(c.in).EulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            // The upper bound is strict. Adding 360 to a tiny negative angle can round to exactly
            // 360 in float, and that value must not be returned.
            EXPECT_LT(e[i], 360.0f);
            EXPECT_LT(AngleDistance(e[i], c.out[i]), 2e-3f) << ToString(c.in) << " gave " << ToString(e, 4);
        }
    }
}

TEST(Quaternion, EulerAnglesAtGimbalLockReportZeroZ) {
    // With x at 90 or -90, y and z turn about the same line, so only their combination can be
    // recovered and z is reported as 0. {90, 30, 40} is the same rotation as {90, -10, 0}; at -90
    // the two angles add up instead.
    const std::vector<Vector3> locked = {{90, 30, 0}, {90, 30, 40}, {-90, 10, 20}, {90, 0, -75}, {270, 200, 10}};
    for (const Vector3& in : locked) {
        const Quaternion q = Quaternion::Euler(in);
        const Vector3 e = q.EulerAngles();
        EXPECT_LT(AngleDistance(e.z, 0.0f), 1e-3f) << ToString(in);
        // The sine of x hardly changes near 90 degrees, so a small rounding error there can mean a
        // larger error in the angle. Hence the wider tolerance.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), q, 0.05f)) << ToString(in) << " gave " << ToString(e, 4);
    }
}

TEST(Quaternion, EulerAnglesRoundTripsRandomRotations) {
    // The fixed seed repeats the same rotations on each run. ASSERT stops at the first bad one
    // instead of reporting up to 2000.
    Random random(1234);
    for (int i = 0; i < 2000; ++i) {
        const Quaternion q = random.rotation();
        const Vector3 e = q.EulerAngles();
        for (int k = 0; k < 3; ++k) {
            ASSERT_GE(e[k], 0.0f);
            ASSERT_LT(e[k], 360.0f);
        }
        ASSERT_TRUE(SameRotation(Quaternion::Euler(e), q, 0.02f)) << ToString(e, 4);
    }
}

TEST(Quaternion, AngleAxisAndBack) {
    struct Case { float angle; Vector3 axis; };
    // The axes have different lengths and must come back normalised. A turn of 250 degrees stays
    // 250 about the same axis and isn't turned into 110 about the opposite one.
    const std::vector<Case> cases = {{90, Vector3::up}, {30, {1, 1, 0}}, {179, {0, 0, 5}}, {250, {1, 2, 3}}, {1, Vector3::right}};
    for (const auto& c : cases) {
        const Quaternion q = Quaternion::AngleAxis(c.angle, c.axis);
        EXPECT_NEAR(q.Normalized().x, q.x, 1e-6f);  // unit length whatever the axis length
        float angle = 0;
        Vector3 axis;
        q.ToAngleAxis(angle, axis);
        EXPECT_NEAR(angle, c.angle, 1e-3f);
        EXPECT_TRUE(Near(axis, c.axis.Normalized(), 1e-4f));
    }
    // Starting at -1 shows that the angle really is written. No turn means no axis, so right is
    // reported by convention.
    float angle = -1;
    Vector3 axis;
    Quaternion::identity.ToAngleAxis(angle, axis);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_TRUE(Near(axis, Vector3::right));
    // A zero axis can't be normalised, so the turn is dropped.
    EXPECT_TRUE(SameRotation(Quaternion::AngleAxis(45, Vector3::zero), Quaternion::identity));
}

TEST(Quaternion, LookRotation) {
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::forward), Quaternion::identity));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::right), Quaternion::Euler(0, 90, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::back), Quaternion::Euler(0, 180, 0)));
    // Looking 45 degrees down is a positive x turn, in line with x = 90 taking forward to down.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation({0, -1, 1}), Quaternion::Euler(45, 0, 0)));
    // Forward stays put, so only a roll is left: -90 about z takes up to right.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::forward, Vector3::right), Quaternion::Euler(0, 0, -90)));
    // With no direction to look in, the result is no rotation.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::zero), Quaternion::identity));

    struct Case { Vector3 forward, up; };
    // In the last three rows forward runs along the up vector or against it, so up can't settle
    // the roll. Those rows still have to give a proper rotation that looks the right way.
    const std::vector<Case> cases = {{{1, 2, 3}, Vector3::up},  {{-4, 0.5f, -1}, Vector3::up},
                                     {{0, 0, 2}, {1, 1, 0}},    {{0.3f, -0.2f, 0.1f}, {0, 0, 1}},
                                     {Vector3::up, Vector3::up}, {{0, -3, 0}, Vector3::up},
                                     {{2, 2, 0}, {1, 1, 0}}};
    for (const auto& c : cases) {
        const Quaternion q = Quaternion::LookRotation(c.forward, c.up);
        const Vector3 f = q * Vector3::forward, u = q * Vector3::up, r = q * Vector3::right;
        EXPECT_TRUE(Near(f, c.forward.Normalized(), 1e-5f)) << ToString(c.forward);
        EXPECT_NEAR(u.Magnitude(), 1.0f, 1e-5f);
        // In these axes up x forward is right; a mirrored basis would flip the sign.
        EXPECT_TRUE(Near(r, Vector3::Cross(u, f), 1e-5f));  // still a rotation (no mirror)
        // The cross product vanishes when the two are parallel, and then up sets no condition to
        // check.
        if (Vector3::Cross(c.up, c.forward).Magnitude() > 1e-3f) {
            EXPECT_GT(Vector3::Dot(u, c.up), 0.0f) << ToString(c.forward);
            EXPECT_NEAR(Vector3::Dot(r, c.up), 0.0f, 1e-5f);  // up lies in the forward-up plane
        }
    }
}

TEST(Quaternion, FromToRotationTurnsFromIntoTo) {
    struct Case { Vector3 from, to; };
    // Three rows have opposite vectors, whose cross product is zero. They need a half turn, and
    // any axis perpendicular to them will do. The nearly equal pair tests the other end, where the
    // cross product is tiny.
    const std::vector<Case> cases = {{Vector3::forward, Vector3::right}, {{1, 2, 3}, {-3, 0.5f, 2}},
                                     {Vector3::right, Vector3::left},    {Vector3::up, {0, -2, 0}},
                                     {{0, 0, 3}, Vector3::back},         {{1, 1, 1}, {1, 1, 1.0001f}},
                                     {{2, 0, 0}, {2, 0, 0}}};
    for (const auto& c : cases) {
        const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        EXPECT_TRUE(Near(q * c.from.Normalized(), c.to.Normalized(), 2e-5f)) << ToString(c.from) << ToString(c.to);
        // The turn must also be the smallest one. An added twist about the target direction would
        // still take from onto to, but through a larger angle.
        EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, q), Vector3::Angle(c.from, c.to), 2e-3f);
    }
    EXPECT_TRUE(SameRotation(Quaternion::FromToRotation(Vector3::forward, Vector3::right), Quaternion::Euler(0, 90, 0)));
}

TEST(Quaternion, SlerpClampsTAndTakesTheShortPath) {
    const Quaternion a = Quaternion::identity;
    const Quaternion b = Quaternion::AngleAxis(90, Vector3::up);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::AngleAxis(45, Vector3::up)));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.25f), Quaternion::AngleAxis(22.5f, Vector3::up)));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 2.0f), b));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, -1.0f), a));
    // Unclamped, the turn carries on at the same rate: twice 90 is 180, and t = -0.5 goes 45
    // degrees backwards.
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, 2.0f), Quaternion::AngleAxis(180, Vector3::up)));
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, -0.5f), Quaternion::AngleAxis(-45, Vector3::up)));
    // 270 degrees one way is 90 the other: the halfway rotation is -45.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, Quaternion::AngleAxis(270, Vector3::up), 0.5f),
                             Quaternion::AngleAxis(-45, Vector3::up)));
    // The sign of the quaternion does not matter.
    const Quaternion negB{-b.x, -b.y, -b.z, -b.w};
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, negB, 0.5f), Quaternion::AngleAxis(45, Vector3::up)));
    // Lerp is normalised and clamped too.
    const Quaternion l = Quaternion::Lerp(a, b, 0.5f);
    // The plain average of the two quaternions has a squared length of about 0.854, so this fails
    // if the result isn't normalised.
    EXPECT_NEAR(Quaternion::Dot(l, l), 1.0f, 1e-6f);
    // Lerp agrees with Slerp at the ends and, by symmetry, in the middle. Elsewhere it differs: t
    // = 0.25 would give about 21.6 degrees, not 22.5.
    EXPECT_TRUE(SameRotation(l, Quaternion::AngleAxis(45, Vector3::up), 1e-2f));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 3.0f), b));
}

TEST(Quaternion, InverseAngleAndRotateTowards) {
    const Quaternion q = Quaternion::Euler(20, 40, 60);
    EXPECT_TRUE(SameRotation(q * Quaternion::Inverse(q), Quaternion::identity));
    EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * Vector3{1, 2, 3}), {1, 2, 3}, 1e-5f));

    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, Quaternion::AngleAxis(30, {1, 2, 3})), 30.0f, 1e-3f);
    // The angle is that of the shorter way round, so 200 degrees counts as 160 and the result
    // doesn't exceed 180.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, Quaternion::AngleAxis(200, Vector3::up)), 160.0f, 1e-3f);
    // Taking the angle from w alone would give 0 here, because the cosine of 0.005 degrees rounds
    // to 1 in float.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, Quaternion::AngleAxis(0.01f, Vector3::up)), 0.01f, 1e-4f);
    EXPECT_NEAR(Quaternion::Angle(q, q), 0.0f, 1e-3f);

    const Quaternion target = Quaternion::AngleAxis(90, Vector3::up);
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(Quaternion::identity, target, 30.0f),
                             Quaternion::AngleAxis(30, Vector3::up)));
    // A step of 120 is more than the 90 degrees left, so it ends on the target instead of passing
    // it.
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(Quaternion::identity, target, 120.0f), target));
}

TEST(Quaternion, CompositionAndEquality) {
    const Quaternion a = Quaternion::Euler(10, 0, 0), b = Quaternion::Euler(0, 70, 0);
    const Vector3 v{1, -2, 0.5f};
    // The right-hand factor is applied to the vector first.
    EXPECT_TRUE(Near((a * b) * v, a * (b * v), 1e-5f));
    EXPECT_FALSE(Near((a * b) * v, (b * a) * v, 1e-3f));  // order matters
    EXPECT_TRUE(a == Quaternion(-a.x, -a.y, -a.z, -a.w));  // q and -q are the same rotation
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(Quaternion::Euler(0, 0, 0) == Quaternion::identity);
    // The dot product of these two is the cosine of 0.25 degrees, only about 9.5e-6 below 1, so a
    // tolerance on it has to be tighter than that.
    EXPECT_FALSE(Quaternion::AngleAxis(0.5f, Vector3::up) == Quaternion::identity);
    // A zero quaternion has no length to divide by, so it becomes the identity.
    EXPECT_TRUE(SameRotation(Quaternion::Normalize({0, 0, 0, 0}), Quaternion::identity));
    // Components are in the order x, y, z, w. Scaled to unit length this is (0, 0.707, 0, 0.707),
    // a half angle of 45 degrees about y.
    EXPECT_TRUE(SameRotation(Quaternion{0, 2, 0, 2}.Normalized(), Quaternion::AngleAxis(90, Vector3::up)));
}

}  // namespace
