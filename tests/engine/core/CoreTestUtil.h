/*
 * Supplies comparisons that return a gtest AssertionResult, so a failed EXPECT_TRUE prints both
 * values instead of just "false". Vectors are compared component by component with an absolute
 * tolerance, while rotations are compared by the angle between them.
 */
#pragma once
// Comparison helpers shared by the core maths tests.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Format.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"

namespace Engine::Test {

// The tolerance is inclusive and applies to each component, not to the distance between the
// points. A NaN component makes its comparison false, so it counts as a failure.
inline ::testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tol = 1e-5f) {
    if (std::fabs(actual.x - expected.x) <= tol && std::fabs(actual.y - expected.y) <= tol &&
        std::fabs(actual.z - expected.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << ToString(actual, 6) << ", expected " << ToString(expected, 6);
}

inline ::testing::AssertionResult Near(Vector2 actual, Vector2 expected, float tol = 1e-5f) {
    if (std::fabs(actual.x - expected.x) <= tol && std::fabs(actual.y - expected.y) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << ToString(actual, 6) << ", expected " << ToString(expected, 6);
}

inline ::testing::AssertionResult Near(Vector4 actual, Vector4 expected, float tol = 1e-5f) {
    if (std::fabs(actual.x - expected.x) <= tol && std::fabs(actual.y - expected.y) <= tol &&
        std::fabs(actual.z - expected.z) <= tol && std::fabs(actual.w - expected.w) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << ToString(actual, 6) << ", expected " << ToString(expected, 6);
}

// Same rotation (q and -q count as equal), within tolDeg degrees.
inline ::testing::AssertionResult SameRotation(Quaternion actual, Quaternion expected, float tolDeg = 1e-3f) {
    // Compares the angle in degrees instead of the components, since q and -q differ in sign but
    // turn alike.
    const float angle = Quaternion::Angle(actual, expected);
    if (angle <= tolDeg) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << ToString(actual, 6) << ", expected " << ToString(expected, 6)
                                         << " (" << angle << " degrees apart)";
}

// Difference of two angles in degrees modulo 360, in [0, 180].
inline float AngleDistance(float a, float b) {
    float d = std::fmod(std::fabs(a - b), 360.0f);
    // The remainder is below 360, and above 180 the shorter way round is taken: 350 and 10 differ
    // by 340, which gives 20.
    return d > 180.0f ? 360.0f - d : d;
}

}  // namespace Engine::Test
