/*
 * Implements the vector formulas and random draws. The random functions go through one helper to
 * the engine's default generator, so the number and order of draws in a call affect what later
 * users of that generator receive. Both averages end in the same division, which settles the empty
 * case in one place.
 */
#include "collections/VectorUtilities.h"

#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/Random.h"

namespace Utilities {

using Engine::Vector2;
using Engine::Vector3;

namespace {
// The power is taken of the magnitude because a negative base with a fractional exponent is not a
// number; the sign is put back afterwards. With c = -4 and p = 0.5 the result is -2.
float SignedPowerOf(float c, float p) {
    const float m = std::pow(std::fabs(c), p);
    return c < 0.0f ? -m : m;
}
float Draw(float min, float max) { return Engine::Random::Default().Range(min, max); }
}  // namespace

Vector3 Vector3Utilities::SignedPower(Vector3 v, float p) {
    return {SignedPowerOf(v.x, p), SignedPowerOf(v.y, p), SignedPowerOf(v.z, p)};
}

Vector3 Vector3Utilities::RandomRange(Vector3 min, Vector3 max) {
    // Separate statements keep the draws in x, y, z order.
    const float x = Draw(min.x, max.x);
    const float y = Draw(min.y, max.y);
    const float z = Draw(min.z, max.z);
    return {x, y, z};
}

Vector3 Vector3Utilities::RandomRange(float min, float max) {
    const float x = Draw(min, max);
    const float y = Draw(min, max);
    const float z = Draw(min, max);
    return {x, y, z};
}

Vector3 Vector3Utilities::Clamp(Vector3 v, float min, float max) {
    return {Engine::Mathf::Clamp(v.x, min, max), Engine::Mathf::Clamp(v.y, min, max),
            Engine::Mathf::Clamp(v.z, min, max)};
}

Vector3 Vector3Utilities::Clamp(Vector3 v, Vector3 min, Vector3 max) {
    return {Engine::Mathf::Clamp(v.x, min.x, max.x), Engine::Mathf::Clamp(v.y, min.y, max.y),
            Engine::Mathf::Clamp(v.z, min.z, max.z)};
}

Vector3 Vector3Utilities::Average(const std::vector<Vector3>& vectors) {
    Vector3 sum;
    for (const Vector3& v : vectors) sum += v;
    return DivideByCount(sum, vectors.size());
}

// Callers of either average must expect not-a-number components for an empty list, and these
// spread through later arithmetic.
Vector3 Vector3Utilities::DivideByCount(Vector3 sum, size_t count) {
    if (count == 0) {
        // 0 / 0, written out so that no division by zero is executed.
        const float nan = std::numeric_limits<float>::quiet_NaN();
        return {nan, nan, nan};
    }
    return sum / static_cast<float>(count);
}

float Vector3Utilities::MaxElement(Vector3 v) { return Engine::Mathf::Max(Engine::Mathf::Max(v.x, v.y), v.z); }

float Vector3Utilities::MinElement(Vector3 v) { return Engine::Mathf::Min(Engine::Mathf::Min(v.x, v.y), v.z); }

Vector2 Vector2Utilities::RandomRange(Vector2 min, Vector2 max) {
    const float x = Draw(min.x, max.x);
    const float y = Draw(min.y, max.y);
    return {x, y};
}

// The dot product is a distance along the line because d has unit length. With b = (0, 0, 0), e =
// (10, 0, 0) and p = (3, 4, 0) it is 3, giving (3, 0, 0).
Vector3 VectorUtilities::GetNearestPointOnLine(Vector3 p, Vector3 b, Vector3 e) {
    const Vector3 d = (e - b).Normalized();  // zero when |e - b| <= 0.00001
    return b + d * Vector3::Dot(p - b, d);
}

// Dividing by the squared length gives a fraction without a square root: a = (0, 0, 0), b = (10,
// 0, 0), t = (3, 4, 0) gives 30 / 100 = 0.3. The points a and b must differ, or the quotient is 0
// / 0.
float VectorUtilities::InverseLerp(Vector3 a, Vector3 b, Vector3 t) {
    const Vector3 ab = b - a;
    return Engine::Mathf::Clamp(Vector3::Dot(ab, t - a) / Vector3::Dot(ab, ab), 0.0f, 1.0f);
}

// Uniform angles do not make the rotations themselves uniform; some orientations come up more
// often than others.
Engine::Quaternion QuaternionUtilities::RandomQuaternion() {
    const float x = Draw(-180.0f, 180.0f);
    const float y = Draw(-180.0f, 180.0f);
    const float z = Draw(-180.0f, 180.0f);
    return Engine::Quaternion::Euler(x, y, z);
}

}  // namespace Utilities
