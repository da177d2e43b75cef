/*
 * Checks float vectors of two, three and four components and the integer pair, from constants and
 * arithmetic to angles, projections, movement and conversions. Inputs are mostly small whole
 * numbers or multiples of the 3-4-5 triangle, so expected results can be worked out by hand.
 * ExactlyEqual is used where a result must match bit for bit in value, while Near and EXPECT_NEAR
 * leave room for rounding. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Vector.h"
#include "tests/engine/core/CoreTestUtil.h"

using namespace Engine;
using Engine::Test::Near;

namespace {

TEST(Vector3, ConstantsFollowTheLeftHandedYUpConvention) {
    EXPECT_TRUE(Vector3::ExactlyEqual(Vector3::up, {0, 1, 0}));
    EXPECT_TRUE(Vector3::ExactlyEqual(Vector3::right, {1, 0, 0}));
    EXPECT_TRUE(Vector3::ExactlyEqual(Vector3::forward, {0, 0, 1}));
    EXPECT_TRUE(Vector3::ExactlyEqual(-Vector3::forward, Vector3::back));
    EXPECT_TRUE(Vector3::ExactlyEqual(-Vector3::up, Vector3::down));
    EXPECT_TRUE(Vector3::ExactlyEqual(-Vector3::right, Vector3::left));
    // Left-hand rule: right x up = forward and cyclic.
    EXPECT_TRUE(Vector3::ExactlyEqual(Vector3::Cross(Vector3::right, Vector3::up), Vector3::forward));
    EXPECT_TRUE(Vector3::ExactlyEqual(Vector3::Cross(Vector3::up, Vector3::forward), Vector3::right));
    EXPECT_TRUE(Vector3::ExactlyEqual(Vector3::Cross(Vector3::forward, Vector3::right), Vector3::up));
    // Swapping the operands negates the product, so this is the opposite of right x up.
    EXPECT_TRUE(Vector3::ExactlyEqual(Vector3::Cross(Vector3::up, Vector3::right), Vector3::back));
}

TEST(Vector3, ArithmeticAndIndexing) {
    Vector3 v{1, 2, 3};
    EXPECT_TRUE(Vector3::ExactlyEqual(v + Vector3{1, 1, 1}, {2, 3, 4}));
    EXPECT_TRUE(Vector3::ExactlyEqual(v - Vector3{1, 1, 1}, {0, 1, 2}));
    EXPECT_TRUE(Vector3::ExactlyEqual(-v, {-1, -2, -3}));
    EXPECT_TRUE(Vector3::ExactlyEqual(v * 2.0f, {2, 4, 6}));
    EXPECT_TRUE(Vector3::ExactlyEqual(2.0f * v, {2, 4, 6}));
    EXPECT_TRUE(Vector3::ExactlyEqual(v / 2.0f, {0.5f, 1, 1.5f}));
    EXPECT_TRUE(Vector3::ExactlyEqual(Vector3::Scale(v, {2, 3, 4}), {2, 6, 12}));
    EXPECT_EQ(Vector3::Dot(v, {4, 5, 6}), 32.0f);
    // The four steps run on the same vector: (1, 2, 3) becomes (2, 3, 4), then (4, 6, 8), then (3,
    // 5, 7) and finally (1.5, 2.5, 3.5). All of these are exact in binary, so no tolerance is
    // needed.
    v += {1, 1, 1};
    v *= 2.0f;
    v -= {1, 1, 1};
    v /= 2.0f;
    EXPECT_TRUE(Vector3::ExactlyEqual(v, {1.5f, 2.5f, 3.5f}));
    v[1] = 9.0f;
    EXPECT_EQ(v[0], 1.5f);
    EXPECT_EQ(v[1], 9.0f);
    EXPECT_EQ(v[2], 3.5f);
    EXPECT_EQ(Vector3(1, 2).z, 0.0f);
}

TEST(Vector3, EqualityIsApproximateButExactlyEqualIsNot) {
    const Vector3 a{1, 2, 3};
    // Floats near 3 are about 2.4e-7 apart, so 3.000001f really is a different number. The
    // tolerance of == has to lie between this difference of 1e-6 and the 1e-4 that must still
    // count as unequal.
    EXPECT_TRUE(a == Vector3(1, 2, 3.000001f));
    EXPECT_FALSE(Vector3::ExactlyEqual(a, Vector3(1, 2, 3.000001f)));
    EXPECT_TRUE(a != Vector3(1, 2, 3.0001f));
    EXPECT_TRUE(Vector2(1, 2) == Vector2(1.000001f, 2));
    EXPECT_FALSE(Vector2(1, 2) == Vector2(1.001f, 2));
}

TEST(Vector3, NormalizedUsesTheSmallMagnitudeCutoff) {
    // A vector shorter than the cutoff becomes zero instead of being divided by a tiny length.
    // Lengths of 1e-6 and 2e-5 enclose the cutoff from both sides, so changing it beyond either
    // value breaks a line here.
    EXPECT_TRUE(Vector3::ExactlyEqual(Vector3(1e-6f, 0, 0).Normalized(), Vector3::zero));
    EXPECT_TRUE(Vector3::ExactlyEqual(Vector3::zero.Normalized(), Vector3::zero));
    EXPECT_TRUE(Near(Vector3(2e-5f, 0, 0).Normalized(), Vector3::right));
    EXPECT_TRUE(Near(Vector3(3, 0, 4).Normalized(), {0.6f, 0, 0.8f}));
    Vector3 v{0, -5, 0};
    v.Normalize();
    EXPECT_TRUE(Near(v, Vector3::down));
    EXPECT_EQ(Vector3(3, 0, 4).Magnitude(), 5.0f);
    EXPECT_EQ(Vector3(3, 0, 4).SqrMagnitude(), 25.0f);
    EXPECT_EQ(Vector3::Distance({1, 1, 1}, {4, 5, 1}), 5.0f);
    // The sizes two and four have to treat a length of 1e-6 in the same way.
    EXPECT_TRUE(Vector2::ExactlyEqual(Vector2(1e-6f, 0).Normalized(), Vector2::zero));
    EXPECT_TRUE(Vector4::ExactlyEqual(Vector4(0, 0, 1e-6f, 0).Normalized(), Vector4::zero));
}

TEST(Vector3, AnglesAreDegrees) {
    struct Case { Vector3 from, to; float angle; };
    // The 1e-4 case guards precision at small angles: 1e-4 radians is 0.0057296 degrees, but its
    // cosine differs from 1 by only 5e-9 and rounds to 1 in float, so an arccosine of a float
    // cosine would return 0. A zero vector has no direction and reads as 0 degrees. The last case
    // shows that lengths do not matter.
    const std::vector<Case> cases = {
        {Vector3::right, Vector3::up, 90.0f},    {Vector3::right, Vector3::right, 0.0f},
        {Vector3::right, Vector3::left, 180.0f}, {{1, 1, 0}, {1, 0, 0}, 45.0f},
        {{1, 0, 0}, {1, 1e-4f, 0}, 0.0057296f},  {Vector3::zero, Vector3::up, 0.0f},
        {{2, 0, 0}, {-5, 5, 0}, 135.0f},
    };
    for (const auto& c : cases) EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.angle, 1e-4f) << ToString(c.to);
}

TEST(Vector3, SignedAngleIsPositiveForClockwiseTurnsAboutTheAxis) {
    // Turning forward to right is a positive turn about up, as Euler(0, 90, 0) does.
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward, Vector3::right, Vector3::up), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward, Vector3::left, Vector3::up), -90.0f, 1e-4f);
    // The sign follows the side of the axis on which the cross product of the two vectors falls.
    // Forward x right points up, so the same turn is negative about down.
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward, Vector3::right, Vector3::down), -90.0f, 1e-4f);
    // The 2D form takes no axis. Right to up, which is counterclockwise with y pointing up, counts
    // as positive.
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::right, Vector2::up), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::up, Vector2::right), -90.0f, 1e-4f);
}

TEST(Vector3, ProjectionsAndReflection) {
    // The axis need not have unit length: the dot product is 8, divided by the squared length 4
    // gives 2, and 2 * (0, 2, 0) is (0, 4, 0).
    EXPECT_TRUE(Near(Vector3::Project({3, 4, 5}, {0, 2, 0}), {0, 4, 0}));
    // A zero axis would divide by zero, so the projection is defined as zero. The projection onto
    // a plane is what remains after removing that part, which is why a zero normal leaves the
    // vector as it was.
    EXPECT_TRUE(Near(Vector3::Project({3, 4, 5}, Vector3::zero), Vector3::zero));
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane({3, 4, 5}, {0, 3, 0}), {3, 0, 5}));
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane({3, 4, 5}, Vector3::zero), {3, 4, 5}));
    // Reflection subtracts twice the part along the normal: the dot product is -1, so 2 is added
    // to y. The normals used here all have unit length.
    EXPECT_TRUE(Near(Vector3::Reflect({1, -1, 0}, Vector3::up), {1, 1, 0}));
    EXPECT_TRUE(Near(Vector3::Reflect({1, -1, 2}, Vector3::right), {-1, -1, 2}));
    EXPECT_TRUE(Near(Vector2::Reflect({1, -1}, Vector2::up), {1, 1}));
}

TEST(Vector3, MoveTowardsClampMagnitudeAndLerp) {
    EXPECT_TRUE(Near(Vector3::MoveTowards(Vector3::zero, {10, 0, 0}, 3.0f), {3, 0, 0}));
    EXPECT_TRUE(Near(Vector3::MoveTowards(Vector3::zero, {0, 0, 2}, 3.0f), {0, 0, 2}));  // no overshoot
    // Start and target coincide, so there is no direction to normalize; the result must still be
    // the target and not NaN.
    EXPECT_TRUE(Near(Vector3::MoveTowards({1, 1, 1}, {1, 1, 1}, 3.0f), {1, 1, 1}));
    // The length 10 is halved to 5, keeping the direction; the next line has length 1, below the
    // limit, and stays unchanged.
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({0, 6, 8}, 5.0f), {0, 3, 4}));
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({0, 0.6f, 0.8f}, 5.0f), {0, 0.6f, 0.8f}));
    EXPECT_TRUE(Near(Vector3::Lerp({0, 0, 0}, {10, 20, 30}, 0.5f), {5, 10, 15}));
    // Lerp limits the factor to the range 0 to 1, so 1.5 stops at the end point, whereas
    // LerpUnclamped carries on past either end.
    EXPECT_TRUE(Near(Vector3::Lerp({0, 0, 0}, {10, 20, 30}, 1.5f), {10, 20, 30}));
    EXPECT_TRUE(Near(Vector3::LerpUnclamped({0, 0, 0}, {10, 20, 30}, 1.5f), {15, 30, 45}));
    EXPECT_TRUE(Near(Vector3::LerpUnclamped({0, 0, 0}, {10, 20, 30}, -0.5f), {-5, -10, -15}));
    // Min and Max work on each component separately, so the result can mix both inputs.
    EXPECT_TRUE(Near(Vector3::Min({1, 5, -2}, {3, 2, -1}), {1, 2, -2}));
    EXPECT_TRUE(Near(Vector3::Max({1, 5, -2}, {3, 2, -1}), {3, 5, -1}));
    EXPECT_TRUE(Near(Vector2::MoveTowards({0, 0}, {0, 10}, 4.0f), {0, 4}));
    EXPECT_TRUE(Near(Vector2::Lerp({0, 0}, {2, 4}, -1.0f), {0, 0}));
}

TEST(Vector3, SmoothDampReachesTheTargetWithoutOvershoot) {
    Vector3 current{0, 0, 0}, velocity{};
    const Vector3 target{3, -4, 0};
    for (int i = 0; i < 300; ++i) {
        // SmoothDamp updates velocity through the reference, and the next call needs that value; a
        // fresh velocity in each step would lose the motion built up so far.
        current = Vector3::SmoothDamp(current, target, velocity, 0.3f, Mathf::Infinity, 1.0f / 60.0f);
        // Never beyond the target along the approach direction.
        EXPECT_LE(Vector3::Dot(current - target, target.Normalized()), 1e-5f);
    }
    // 300 steps of 1/60 second make 5 seconds, more than 16 times the smoothing time of 0.3.
    EXPECT_TRUE(Near(current, target, 1e-3f));

    // Max speed limits each step.
    current = Vector3::zero;
    // The velocity left from the first part has to be cleared too, or it would feed into this
    // step.
    velocity = Vector3::zero;
    const Vector3 next = Vector3::SmoothDamp(current, {100, 0, 0}, velocity, 0.05f, 1.0f, 0.1f);
    // One unit a second over 0.1 seconds allows 0.1 units, although the target is 100 away and the
    // smoothing time is short.
    EXPECT_LE(next.Magnitude(), 0.1f + 1e-4f);
}

TEST(Vector, ConversionsBetweenSizes) {
    const Vector3 v3{1, 2, 3};
    EXPECT_TRUE(Vector2::ExactlyEqual(Vector2(v3), {1, 2}));
    EXPECT_TRUE(Vector3::ExactlyEqual(Vector3(Vector2(4, 5)), {4, 5, 0}));
    EXPECT_TRUE(Vector3::ExactlyEqual(Vector3(Vector2(4, 5), 6), {4, 5, 6}));
    EXPECT_TRUE(Vector4::ExactlyEqual(Vector4(v3, 1.0f), {1, 2, 3, 1}));
    EXPECT_TRUE(Vector3::ExactlyEqual(Vector3(Vector4(7, 8, 9, 10)), {7, 8, 9}));
    // Copy initialization compiles only while the conversion from Vector2Int is implicit.
    const Vector2 fromInt = Vector2Int{3, -4};
    EXPECT_TRUE(Vector2::ExactlyEqual(fromInt, {3, -4}));
}

TEST(Vector2Int, IntegerArithmeticIsExact) {
    Vector2Int a{3, -4};
    EXPECT_EQ(a + Vector2Int::one, Vector2Int(4, -3));
    EXPECT_EQ(a - Vector2Int::right, Vector2Int(2, -4));
    EXPECT_EQ(a * 2, Vector2Int(6, -8));
    EXPECT_EQ(-1 * a, Vector2Int(-3, 4));
    EXPECT_EQ(a / 2, Vector2Int(1, -2));  // truncates towards zero
    EXPECT_EQ(a.SqrMagnitude(), 25);
    EXPECT_EQ(a.Magnitude(), 5.0f);
    EXPECT_NE(a, Vector2Int(3, -3));
    // Halves round to the even neighbour, so 2.5 gives 2 and not 3. Floor and ceil go by value and
    // not by distance from zero, which is why -1.2 floors to -2 and -1.8 rises to -1.
    EXPECT_EQ(Vector2Int::RoundToInt({2.5f, -1.6f}), Vector2Int(2, -2));
    EXPECT_EQ(Vector2Int::FloorToInt({2.5f, -1.2f}), Vector2Int(2, -2));
    EXPECT_EQ(Vector2Int::CeilToInt({2.1f, -1.8f}), Vector2Int(3, -1));
    // Clamp changes the vector in place, one component at a time: 3 is cut to 2 and -4 is raised
    // to 0.
    a.Clamp({0, 0}, {2, 2});
    EXPECT_EQ(a, Vector2Int(2, 0));
    a[1] = 7;
    EXPECT_EQ(a.y, 7);
    EXPECT_EQ(Vector2Int::up + Vector2Int::down + Vector2Int::left + Vector2Int::right, Vector2Int::zero);
}

TEST(Vector4, ArithmeticAndProjection) {
    const Vector4 a{1, 2, 3, 4};
    EXPECT_EQ(Vector4::Dot(a, Vector4::one), 10.0f);
    EXPECT_TRUE(Near(a * 2.0f - a, a));
    // The dot product 8 over the squared length 4 gives 2, and twice the axis has 4 in w.
    EXPECT_TRUE(Near(Vector4::Project(a, {0, 0, 0, 2}), {0, 0, 0, 4}));
    EXPECT_TRUE(Near(Vector4::Lerp(Vector4::zero, a, 0.5f), {0.5f, 1, 1.5f, 2}));
    EXPECT_EQ(Vector4::Distance(Vector4::zero, {0, 3, 0, 4}), 5.0f);
    // The target is 5 away, so a step of 1 covers a fifth of 3 and of 4.
    EXPECT_TRUE(Near(Vector4::MoveTowards(Vector4::zero, {0, 3, 0, 4}, 1.0f), {0, 0.6f, 0, 0.8f}));
}

}  // namespace
