/*
 * Checks a seeded generator from its raw 32-bit output up to the values derived from it: floats,
 * integer ranges, points, rotations and colours. Apart from the last test, each test draws from
 * local generators with a fixed seed or state, so the statistical checks see the same samples on
 * every run. The last test works on the shared default generator and therefore reseeds it when it
 * is done.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "engine/core/Random.h"
#include "tests/engine/core/CoreTestUtil.h"

using namespace Engine;

namespace {

TEST(Random, IsMarsagliasXorshift128) {
    // The reference sequence of xorshift128 from its published state (123456789, 362436069,
    // 521288629, 88675123).
    Random r;
    r.SetState({123456789u, 362436069u, 521288629u, 88675123u});
    // The first output mixes the first and last state words, the second output brings in the
    // second word and the third output the third, so these three values depend on all four words.
    EXPECT_EQ(r.NextUInt(), 3701687786u);
    EXPECT_EQ(r.NextUInt(), 458299110u);
    EXPECT_EQ(r.NextUInt(), 2500872618u);
}

TEST(Random, SameSeedSameSequence) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const float va = a.value(), vb = b.value(), vc = c.value();
        ASSERT_EQ(va, vb);
        // Two seeds may agree on a single draw by chance, so one difference in 100 draws is
        // enough.
        differs = differs || va != vc;
    }
    EXPECT_TRUE(differs);
    a.InitState(7);
    b.InitState(7);
    EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
    // A saved state resumes the sequence.
    const Random::State saved = a.GetState();
    const std::uint32_t next = a.NextUInt();
    a.SetState(saved);
    EXPECT_EQ(a.NextUInt(), next);
    // Seed 0 and an all-zero state still produce numbers.
    Random zero(0);
    // A single output may rightly be 0, so two are combined; the OR is 0 only if both are. Plain
    // xorshift maps an all-zero state to itself and would return 0 forever.
    EXPECT_NE(zero.NextUInt() | zero.NextUInt(), 0u);
    zero.SetState({0, 0, 0, 0});
    EXPECT_NE(zero.NextUInt() | zero.NextUInt(), 0u);
}

TEST(Random, ValueAndFloatRangeAreUniformAndInclusive) {
    Random r(2024);
    double sum = 0, sumSq = 0;
    const int n = 100000;
    for (int i = 0; i < n; ++i) {
        const float v = r.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        sum += v;
        sumSq += static_cast<double>(v) * v;
    }
    // The standard error of the mean is about 0.289 / sqrt(100000) = 0.0009, so the tolerance
    // rejects real bias and not noise.
    EXPECT_NEAR(sum / n, 0.5, 0.01);
    EXPECT_NEAR(sumSq / n - (sum / n) * (sum / n), 1.0 / 12.0, 0.005);  // variance of U(0, 1)

    for (int i = 0; i < 1000; ++i) {
        const float v = r.Range(-2.0f, 3.0f);
        ASSERT_GE(v, -2.0f);
        ASSERT_LE(v, 3.0f);
    }
    EXPECT_EQ(r.Range(5.0f, 5.0f), 5.0f);
    const float reversed = r.Range(3.0f, 1.0f);  // max < min still lies between them
    EXPECT_GE(reversed, 1.0f);
    EXPECT_LE(reversed, 3.0f);
}

TEST(Random, IntRangeExcludesMax) {
    Random r(99);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = r.Range(-3, 4);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 4);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 7u);  // every value in [-3, 4) occurs
    // An empty or reversed range returns its first argument.
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(5, 2), 5);
    for (int i = 0; i < 100; ++i) {
        // The span is 4294967295, which does not fit in an int, so the width has to be computed in
        // a wider or unsigned type.
        const int v = r.Range(INT_MIN, INT_MAX);  // full range without overflow
        ASSERT_LT(v, INT_MAX);
    }
}

TEST(Random, GeometricSamplesAreUniform) {
    Random r(5);
    const int n = 40000;
    int innerSphere = 0, innerCircle = 0;
    Vector3 meanInside, meanOn, meanForward;
    for (int i = 0; i < n; ++i) {
        const Vector3 p = r.insideUnitSphere();
        ASSERT_LE(p.SqrMagnitude(), 1.0f);
        // A squared radius below 0.25 is a radius below 0.5. Drawing the radius itself uniformly
        // would put half the samples here instead of an eighth.
        innerSphere += p.SqrMagnitude() < 0.25f;
        meanInside += p / static_cast<float>(n);

        const Vector2 c = r.insideUnitCircle();
        ASSERT_LE(c.SqrMagnitude(), 1.0f);
        innerCircle += c.SqrMagnitude() < 0.25f;

        const Vector3 s = r.onUnitSphere();
        ASSERT_NEAR(s.Magnitude(), 1.0f, 1e-5f);
        meanOn += s / static_cast<float>(n);

        const Quaternion q = r.rotation();
        ASSERT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
        // Uniform rotations send a fixed vector in all directions equally, so the mean of the
        // results has to shrink towards zero.
        meanForward += (q * Vector3::forward) / static_cast<float>(n);
    }
    // Radius below 0.5 holds 1/8 of the ball's volume and 1/4 of the disc's area.
    EXPECT_NEAR(innerSphere / static_cast<double>(n), 0.125, 0.01);
    EXPECT_NEAR(innerCircle / static_cast<double>(n), 0.25, 0.01);
    EXPECT_LT(meanInside.Magnitude(), 0.02f);
    EXPECT_LT(meanOn.Magnitude(), 0.02f);
    EXPECT_LT(meanForward.Magnitude(), 0.02f);
}

TEST(Random, ColorHSVStaysInItsRanges) {
    Random r(11);
    for (int i = 0; i < 200; ++i) {
        const Color c = r.ColorHSV(0.1f, 0.2f, 0.5f, 0.6f, 0.7f, 0.8f, 0.3f, 0.4f);
        float h, s, v;
        Color::RGBToHSV(c, h, s, v);
        // Hue, saturation and value go through RGB and back, which rounds, hence the margin; alpha
        // is not converted and is held to its exact limits.
        ASSERT_GE(h, 0.1f - 1e-5f);
        ASSERT_LE(h, 0.2f + 1e-5f);
        ASSERT_GE(s, 0.5f - 1e-5f);
        ASSERT_LE(s, 0.6f + 1e-5f);
        ASSERT_GE(v, 0.7f - 1e-5f);
        ASSERT_LE(v, 0.8f + 1e-5f);
        ASSERT_GE(c.a, 0.3f);
        ASSERT_LE(c.a, 0.4f);
    }
    const Color white = r.ColorHSV(0, 1, 0, 0, 1, 1);
    EXPECT_TRUE(white == Color::white);
}

TEST(Random, DefaultGeneratorIsSeedable) {
    Random::SeedDefault(321);
    Random reference(321);
    // The reference generator makes the same calls in the same order, so each static function has
    // to consume as many draws as its member counterpart or the later comparisons drift apart.
    EXPECT_EQ(Random::Value(), reference.value());
    EXPECT_EQ(Random::RangeF(1.0f, 2.0f), reference.Range(1.0f, 2.0f));
    EXPECT_EQ(Random::RangeI(0, 50), reference.Range(0, 50));
    EXPECT_EQ(&Random::Default(), &Random::Default());
    Random::SeedDefault(Random::DEFAULT_SEED);
}

}  // namespace
