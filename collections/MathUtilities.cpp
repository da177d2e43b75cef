/*
 * Computes the curves, angles and coordinate conversions from their arguments alone, with no
 * shared state.
 */
#include "collections/MathUtilities.h"

#include <cmath>

#include "engine/core/Mathf.h"

namespace Utilities {

using Engine::Mathf::Clamp;

// The degrees-per-radian factor the formulas are written with.
constexpr float kRadToDeg = 57.29578f;

// Needs a < b and c < d, as equal edges divide by zero. With edges 0, 10, 20, 40 and v = 30 the
// rise is 1 and the fall 1 - 10 / 20, giving 0.5.
float MathUtilities::TableCurve(float v, float a, float b, float c, float d) {
    return ((Clamp(v, a, b) - a) / (b - a)) * (1.0f - (Clamp(v, c, d) - c) / (d - c));
}

// Negative values move away from zero: -1.25 with n = 1 becomes floor(-12.5) / 10 = -1.3.
float MathUtilities::AdjustDecimalPoint(float x, int n) {
    const float scale = std::pow(10.0f, static_cast<float>(n));
    return std::floor(x * scale) / scale;
}

float MathUtilities::GetSurfaceArea(float r) { return r * 12.566371f * r; }

// Reduces to 90 - atan2 and is not wrapped, so (-1, -1) gives 225 here but -135 from
// GetAngleOrderYByDirection.
float MathUtilities::GetAngleByDirection(float h, float v) { return 180.0f - (std::atan2(v, h) * kRadToDeg + 90.0f); }

float MathUtilities::GetAngleOrderYByDirection(float x, float y) {
    float a = 90.0f - std::atan2(y, x) * kRadToDeg;
    if (a < 0.0f) a += 360.0f;
    if (a > 180.0f) a -= 360.0f;
    return a;
}

// Needs a nonzero vector, since c.y / r is otherwise 0 / 0 and phi is not a number.
Engine::Vector3 CoordinateConversion::CartesianToPolar(Engine::Vector3 c) {
    const float r = c.Magnitude();
    return {r, std::atan2(c.z, c.x), std::acos(c.y / r)};
}

Engine::Vector3 CoordinateConversion::PolarToCartesian(float r, float theta, float phi) {
    return {r * std::sin(phi) * std::cos(theta), r * std::cos(phi), r * std::sin(phi) * std::sin(theta)};
}

float EasingFunctions::EaseInQuad(float v) {
    const float c = Clamp(v, 0.0f, 1.0f);
    return c * c;
}

float EasingFunctions::EaseOutQuad(float v) {
    const float c = Clamp(v, 0.0f, 1.0f);
    return Engine::Mathf::Max(0.0f, c * (2.0f - c));
}

}  // namespace Utilities
