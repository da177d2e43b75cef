// Numeric formulas, vector utilities, coordinate conversion, easing and bounds,
// checked against their formulas.
#include "collections/MathUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "collections/BoundsUtilities.h"
#include "collections/VectorUtilities.h"
#include "engine/core/Random.h"
#include "engine/physics/PhysicsTypes.h"

namespace {

using Engine::Bounds;
using Engine::Vector2;
using Engine::Vector3;
using Utilities::BoundsUtilities;
using Utilities::CoordinateConversion;
using Utilities::EasingFunctions;
using Utilities::MathUtilities;
using Utilities::QuaternionUtilities;
using Utilities::Vector2Utilities;
using Utilities::Vector3Utilities;
using Utilities::VectorUtilities;

// Compares each component by absolute difference. A tolerance of 0 demands equal values, which the
// random draw test relies on.
void ExpectVec(Vector3 actual, Vector3 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The curve rises over [a, b] and falls over [c, d]. Both edges need a width above zero because
// the formula divides by b - a and d - c, but b may equal c, which turns the trapezoid into a
// triangle.
struct CurveCase {
    float v, a, b, c, d, expected;
};

TEST(MathUtilities, TableCurveIsATrapezoid) {
    const CurveCase cases[] = {
        {0.5f, 0, 1, 2, 3, 0.5f}, {1.5f, 0, 1, 2, 3, 1.0f},  {2.5f, 0, 1, 2, 3, 0.5f},  {-1.0f, 0, 1, 2, 3, 0.0f},
        {4.0f, 0, 1, 2, 3, 0.0f}, {1.0f, 0, 1, 2, 3, 1.0f},  {2.0f, 0, 1, 2, 3, 1.0f},  {3.0f, 0, 1, 2, 3, 0.0f},
        // The triangle the orbiting arrangements use: 2v rising, 2 - 2v falling.
        {0.3f, 0, 0.5f, 0.5f, 1, 0.6f}, {0.7f, 0, 0.5f, 0.5f, 1, 0.6f}, {0.5f, 0, 0.5f, 0.5f, 1, 1.0f},
        {1.2f, 0, 0.5f, 0.5f, 1, 0.0f},
        // Uneven edges: rise over [2, 6], fall over [7, 8].
        {4.0f, 2, 6, 7, 8, 0.5f}, {7.25f, 2, 6, 7, 8, 0.75f},
    };
    for (const CurveCase& c : cases) {
        // The product of a rising and a falling ramp, each clamped to its own edge, so one factor
        // stays at 1 while the other moves. For v = 7.25 on 2, 6, 7, 8 the rise clamps to 6 and
        // gives 1, the fall gives 1 - 0.25, and the product is 0.75. Checking it beside TableCurve
        // also guards the expected column itself.
        const float formula = ((std::clamp(c.v, c.a, c.b) - c.a) / (c.b - c.a)) *
                              (1.0f - (std::clamp(c.v, c.c, c.d) - c.c) / (c.d - c.c));
        EXPECT_NEAR(MathUtilities::TableCurve(c.v, c.a, c.b, c.c, c.d), c.expected, 1e-6f) << "v=" << c.v;
        EXPECT_NEAR(formula, c.expected, 1e-6f) << "v=" << c.v;
    }
}

TEST(MathUtilities, AdjustDecimalPointRoundsTowardNegativeInfinity) {
    struct Case {
        float x;
        int n;
        float expected;
    };
    // The negative rows separate flooring from truncation: -1.231 at two places becomes -1.24,
    // where cutting off digits would give -1.23. With n = 0 the same rule takes 2.5 to 2 and -2.5
    // to -3.
    for (Case c : {Case{1.239f, 2, 1.23f}, Case{-1.231f, 2, -1.24f}, Case{2.5f, 0, 2.0f}, Case{-2.5f, 0, -3.0f},
                   Case{0.98765f, 3, 0.987f}}) {
        EXPECT_NEAR(MathUtilities::AdjustDecimalPoint(c.x, c.n), c.expected, 1e-6f) << c.x << " to " << c.n;
    }
}

TEST(MathUtilities, AnglesFromDirections) {
    struct Case {
        float x, y, expected;
    };
    // Degrees measured from +y towards +x, as atan2(x, y) gives them, so (1, 0) is 90 and (-1, -1)
    // is -135. Straight down comes out as 180, not -180.
    for (Case c : {Case{0, 1, 0}, Case{1, 0, 90}, Case{0, -1, 180}, Case{-1, 0, -90}, Case{1, 1, 45},
                   Case{-1, -1, -135}}) {
        EXPECT_NEAR(MathUtilities::GetAngleOrderYByDirection(c.x, c.y), c.expected, 1e-4f) << c.x << "," << c.y;
    }
    // 180 - (atan2(v, h) in degrees + 90).
    EXPECT_NEAR(MathUtilities::GetAngleByDirection(1, 0), 90.0f, 1e-4f);
    // Here atan2(1, 0) is 90 degrees, so 180 - (90 + 90) = 0. On the four axis directions this
    // agrees with GetAngleOrderYByDirection.
    EXPECT_NEAR(MathUtilities::GetAngleByDirection(0, 1), 0.0f, 1e-4f);
    EXPECT_NEAR(MathUtilities::GetAngleByDirection(-1, 0), -90.0f, 1e-4f);
    EXPECT_NEAR(MathUtilities::GetAngleByDirection(0, -1), 180.0f, 1e-4f);
    // 4 * pi * r * r with r = 2; the last factor 4 is the squared radius.
    EXPECT_NEAR(MathUtilities::GetSurfaceArea(2.0f), 4.0f * 3.14159265f * 4.0f, 1e-4f);
}

TEST(CoordinateConversion, PolarRoundTripWithYUp) {
    // The result packs radius, azimuth and inclination into x, y and z. Inclination is counted
    // down from +y, so a point straight up has 0; its azimuth is undefined geometrically and is
    // expected as 0.
    ExpectVec(CoordinateConversion::CartesianToPolar({0, 2, 0}), {2, 0, 0});
    // Azimuth runs from +x towards +z, in radians, so a point on +z has a quarter turn in both
    // angles.
    ExpectVec(CoordinateConversion::CartesianToPolar({0, 0, 3}), {3, 3.14159265f / 2, 3.14159265f / 2});
    ExpectVec(CoordinateConversion::PolarToCartesian(2, 0, 3.14159265f / 2), {2, 0, 0});
    // The mixed signs matter: a negative x needs an azimuth that knows its quadrant, and a
    // negative y needs an inclination beyond a quarter turn.
    for (Vector3 c : {Vector3{1, 2, 3}, Vector3{-4, 0.5f, 2}, Vector3{0.1f, -3, -0.2f}}) {
        const Vector3 p = CoordinateConversion::CartesianToPolar(c);
        EXPECT_NEAR(p.x, c.Magnitude(), 1e-5f);
        // The tolerance is wider here because the float error of two conversions adds up.
        ExpectVec(CoordinateConversion::PolarToCartesian(p.x, p.y, p.z), c, 1e-4f);
    }
}

TEST(EasingFunctions, QuadraticCurvesOnAClampedInput) {
    struct Case {
        float v, in, out;
    };
    // With v clamped to [0, 1], ease-in is v * v and ease-out is 1 - (1 - v) * (1 - v). For 0.25
    // that is 0.0625 and 1 - 0.5625 = 0.4375; -1 and 2 land on the end values.
    for (Case c : {Case{-1, 0, 0}, Case{0, 0, 0}, Case{0.5f, 0.25f, 0.75f}, Case{1, 1, 1}, Case{2, 1, 1},
                   Case{0.25f, 0.0625f, 0.4375f}}) {
        EXPECT_FLOAT_EQ(EasingFunctions::EaseInQuad(c.v), c.in) << c.v;
        EXPECT_FLOAT_EQ(EasingFunctions::EaseOutQuad(c.v), c.out) << c.v;
    }
}

TEST(Vector3Utilities, ComponentWiseArithmetic) {
    ExpectVec(Vector3Utilities::Fill(2.5f), {2.5f, 2.5f, 2.5f});
    ExpectVec(Vector3Utilities::Add({1, 2, 3}, {4, 5, 6}), {5, 7, 9});
    ExpectVec(Vector3Utilities::Add({1, 2, 3}, 1.0f), {2, 3, 4});
    ExpectVec(Vector3Utilities::AddY({1, 2, 3}, 4), {1, 6, 3});
    // Both extra arguments go to y: 2 + 4 + 5 = 11, with x and z left alone.
    ExpectVec(Vector3Utilities::AddY({1, 2, 3}, 4, 5), {1, 11, 3});
    ExpectVec(Vector3Utilities::ReplaceY({1, 2, 3}, -7), {1, -7, 3});
    ExpectVec(Vector3Utilities::Multiply({1, 2, 3}, 2.0f), {2, 4, 6});
    ExpectVec(Vector3Utilities::Multiply({1, 2, 3}, {4, 5, 6}), {4, 10, 18});
    // Three factors multiply per component: 1 * 4 * 2, 2 * 5 * 0 and 3 * 6 * -1.
    ExpectVec(Vector3Utilities::Multiply({1, 2, 3}, {4, 5, 6}, {2, 0, -1}), {8, 0, -18});
    ExpectVec(Vector3Utilities::Divide({8, 10, 18}, {4, 5, 6}), {2, 2, 3});
    ExpectVec(Vector3Utilities::Clamp({-2, 0.5f, 3}, -1, 1), {-1, 0.5f, 1});
    ExpectVec(Vector3Utilities::Clamp01({-2, 0.5f, 3}), {0, 0.5f, 1});
    // The elements are compared as signed values, not by magnitude, and one of them is returned as
    // it is, so exact equality can be asked for.
    EXPECT_EQ(Vector3Utilities::MaxElement({1, 7, -3}), 7.0f);
    EXPECT_EQ(Vector3Utilities::MinElement({1, 7, -3}), -3.0f);
}

TEST(Vector3Utilities, SignedPowerKeepsTheSign) {
    // The power is taken of the magnitude and the sign put back, so -2 squared gives -4.
    ExpectVec(Vector3Utilities::SignedPower({-2, 3, 0}, 2), {-4, 9, 0});
    // A plain std::pow of a negative base with a fractional exponent is NaN; working on the
    // magnitude gives -2 for the cube root of -8.
    ExpectVec(Vector3Utilities::SignedPower({-8, 8, 0.25f}, 1.0f / 3.0f), {-2, 2, 0.6299605f});
    // 0 counts as positive: 0^0 is 1, not -1.
    ExpectVec(Vector3Utilities::SignedPower({0, -1, 4}, 0), {1, -1, 1});
}

TEST(Vector3Utilities, AverageOfVectors) {
    ExpectVec(Vector3Utilities::Average(std::vector<Vector3>{{1, 2, 3}, {3, 4, 5}}), {2, 3, 4});
    struct Body {
        Vector3 position;
    };
    const std::vector<Body> bodies{{{0, 0, 0}}, {{3, 3, 3}}, {{6, 0, -3}}};
    // The selector picks the vector out of each element, so a list of bodies needs no temporary
    // list of positions. For x the sum is 0 + 3 + 6 = 9, divided by 3.
    ExpectVec(Vector3Utilities::Average(bodies, [](const Body& b) { return b.position; }), {3, 1, 0});
    // An empty list has no average and yields NaN in every component instead of zero, so a caller
    // that can pass one has to test for it.
    const Vector3 none = Vector3Utilities::Average(std::vector<Vector3>{});
    EXPECT_TRUE(std::isnan(none.x) && std::isnan(none.y) && std::isnan(none.z));
}

TEST(Vector3Utilities, RandomDrawsStayInRangeAndComeInXYZOrder) {
    // The default generator is shared state. Seeding it twice with the same number replays the
    // same sequence, first through RandomRange and then through single draws.
    Engine::Random::SeedDefault(77);
    const Vector3 v = Vector3Utilities::RandomRange({0, 10, -5}, {1, 20, -4});
    Engine::Random::SeedDefault(77);
    Engine::Random& r = Engine::Random::Default();
    // Separate statements fix the draw order as x, y, z. If RandomRange drew in another order, the
    // same seed would give different components.
    const float x = r.Range(0.0f, 1.0f);
    const float y = r.Range(10.0f, 20.0f);
    const float z = r.Range(-5.0f, -4.0f);
    // Zero tolerance, since both sides must come from the very same draws.
    ExpectVec(v, {x, y, z}, 0.0f);
    for (int i = 0; i < 500; ++i) {
        const Vector3 w = Vector3Utilities::RandomRange(-2.0f, 3.0f);
        for (float c : {w.x, w.y, w.z}) {
            EXPECT_GE(c, -2.0f);
            EXPECT_LE(c, 3.0f);
        }
        // Each component has its own range, and the two ranges do not overlap, so swapped
        // components would fail.
        const Vector2 u = Vector2Utilities::RandomRange({0, 5}, {1, 6});
        EXPECT_TRUE(u.x >= 0 && u.x <= 1 && u.y >= 5 && u.y <= 6);
    }
    // Random rotations are unit quaternions.
    for (int i = 0; i < 50; ++i) {
        const Engine::Quaternion q = QuaternionUtilities::RandomQuaternion();
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
    }
}

TEST(VectorUtilities, NearestPointIsTheProjectionOntoTheInfiniteLine) {
    // The point is a + t * (b - a) with t = dot(p - a, b - a) / |b - a|^2. Here t = 20 / 100 =
    // 0.2, which gives x = 2.
    ExpectVec(VectorUtilities::GetNearestPointOnLine({2, 5, 0}, {0, 0, 0}, {10, 0, 0}), {2, 0, 0});
    // Beyond the segment's end: not clamped.
    ExpectVec(VectorUtilities::GetNearestPointOnLine({15, -3, 4}, {0, 0, 0}, {10, 0, 0}), {15, 0, 0});
    // Before the segment's start: not clamped either.
    ExpectVec(VectorUtilities::GetNearestPointOnLine({-4, 7, 1}, {0, 0, 0}, {10, 0, 0}), {-4, 0, 0});
    // A slanted line that does not start at the origin: t = -4 / 8 = -0.5, so the point is (1, 1)
    // - 0.5 * (2, 2) = (0, 0).
    ExpectVec(VectorUtilities::GetNearestPointOnLine({-1, 1, 0}, {1, 1, 0}, {3, 3, 0}), {0, 0, 0});
    ExpectVec(VectorUtilities::GetNearestPointOnLine({0, 2, 0}, {1, 1, 0}, {3, 3, 0}), {1, 1, 0});
    // Coinciding points: b itself.
    ExpectVec(VectorUtilities::GetNearestPointOnLine({5, 5, 5}, {1, 2, 3}, {1, 2, 3}), {1, 2, 3});
}

TEST(VectorUtilities, InverseLerpIsClampedAlongTheLine) {
    struct Case {
        Vector3 t;
        float expected;
    };
    const Vector3 a{1, 0, 0}, b{5, 0, 0};
    // The offset from a is projected on b - a before clamping, so {3, 9, 9} counts like {3, 0, 0}:
    // 2 * 4 / 16 = 0.5. The outer points would give -0.25 and 2 without the clamp.
    for (Case c : {Case{{3, 0, 0}, 0.5f}, Case{{3, 9, 9}, 0.5f}, Case{{0, 0, 0}, 0.0f}, Case{{9, 0, 0}, 1.0f},
                   Case{{2, 0, 0}, 0.25f}}) {
        EXPECT_FLOAT_EQ(VectorUtilities::InverseLerp(a, b, c.t), c.expected);
    }
}

TEST(BoundsUtilities, SlabTestAlongX) {
    BoundsUtilities::RayIntersectionInfo info;
    // Bounds takes a centre and a full size, so this box runs from -0.5 to 0.5 on each axis.
    const Bounds unit({0, 0, 0}, {1, 1, 1});
    // The ray is parallel to the y and z slabs and lies inside them, so x alone decides: from -5
    // to the faces at -0.5 and 0.5.
    ASSERT_TRUE(BoundsUtilities::TryHitRayIntersection(unit, {-5, 0, 0}, {1, 0, 0}, info));
    EXPECT_FLOAT_EQ(info.Near, 4.5f);
    EXPECT_FLOAT_EQ(info.Far, 5.5f);
    // Diagonal direction: distances in units of the direction's length.
    ASSERT_TRUE(BoundsUtilities::TryHitRayIntersection(unit, {-5, -5, 0}, {1, 1, 0}, info));
    EXPECT_FLOAT_EQ(info.Near, 4.5f);
    EXPECT_FLOAT_EQ(info.Far, 5.5f);
    // A ray carries a unit direction: distances in world units.
    ASSERT_TRUE(BoundsUtilities::TryHitRayIntersection(unit, Engine::Ray({-5, -5, 0}, {1, 1, 0}), info));
    // The same box and line as before, but the normalised direction stretches the distances by the
    // square root of 2: 4.5 becomes about 6.364.
    EXPECT_FLOAT_EQ(info.Near, 4.5f * std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(info.Far, 5.5f * std::sqrt(2.0f));
}

TEST(BoundsUtilities, MissAndBoxBehindTheRay) {
    // Starting from 7 and 8 shows that a miss writes zeros and does not leave the old values
    // behind.
    BoundsUtilities::RayIntersectionInfo info{7, 8};
    const Bounds unit({0, 0, 0}, {1, 1, 1});
    // The ray runs parallel to the y slab at y = 3, outside it, so no distance along x can help.
    EXPECT_FALSE(BoundsUtilities::TryHitRayIntersection(unit, {-5, 3, 0}, {1, 0, 0}, info));
    EXPECT_EQ(info.Near, 0.0f);
    EXPECT_EQ(info.Far, 0.0f);
    // A box wholly behind the ray hits with negative distances.
    ASSERT_TRUE(BoundsUtilities::TryHitRayIntersection(unit, {5, 0, 0}, {1, 0, 0}, info));
    // From x = 5 the faces lie at -5.5 and -4.5 along the ray. A true result therefore does not
    // mean that the box is ahead; the sign of Far tells.
    EXPECT_FLOAT_EQ(info.Near, -5.5f);
    EXPECT_FLOAT_EQ(info.Far, -4.5f);
    // From inside: near negative, far positive.
    ASSERT_TRUE(BoundsUtilities::TryHitRayIntersection(unit, {0, 0, 0}, {0, 0, 2}, info));
    // The direction has length 2, so the half extent of 0.5 is reached at 0.25.
    EXPECT_FLOAT_EQ(info.Near, -0.25f);
    EXPECT_FLOAT_EQ(info.Far, 0.25f);
}

TEST(BoundsUtilities, MergeEnclosesBothBoxes) {
    const Bounds a({0, 0, 0}, {2, 2, 2});   // -1 .. 1
    const Bounds b({3, 0.5f, 0}, {2, 1, 4});  // 2 .. 4, 0 .. 1, -2 .. 2
    // Takes the lower minimum and the higher maximum per axis, so the empty gap between x = 1 and
    // x = 2 becomes part of the result.
    const Bounds m = BoundsUtilities::MergeBounds(a, b);
    ExpectVec(m.min(), {-1, -1, -2});
    ExpectVec(m.max(), {4, 1, 2});
    const Bounds c({-5, 0, 0}, {1, 1, 1});
    const Bounds all = BoundsUtilities::MergeBounds(std::vector<Bounds>{a, b, c});
    ExpectVec(all.min(), {-5.5f, -1, -2});
    ExpectVec(all.max(), {4, 1, 2});
    // A list of one must give that box back. Had the merge started from an empty box at the
    // origin, x would span 0 to 4 and the centre would move from 3 to 2.
    ExpectVec(BoundsUtilities::MergeBounds(std::vector<Bounds>{b}).center, b.center);
    ExpectVec(BoundsUtilities::MergeBounds(std::vector<Bounds>{}).size(), {0, 0, 0});
}

TEST(BoundsUtilities, ScaleKeepsTheCentre) {
    // The factors apply to the size per axis: 2 * 0.5, 4 * 2 and 6 * 1.
    const Bounds s = BoundsUtilities::Scale(Bounds({1, 2, 3}, {2, 4, 6}), {0.5f, 2, 1});
    ExpectVec(s.center, {1, 2, 3});
    ExpectVec(s.size(), {1, 8, 6});
}

}  // namespace
