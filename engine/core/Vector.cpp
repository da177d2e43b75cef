/*
 * Holds the larger vector operations, such as those that need square roots or trigonometry; the
 * short ones are inline in the header. The functions keep no state and work on copies, except that
 * SmoothDamp also updates the caller's velocity. Vector2, Vector3 and Vector4 repeat the same
 * patterns, with checks guarding the divisions by a length.
 */
#include "engine/core/Vector.h"

namespace Engine {

namespace {
constexpr float kNormalizeEpsilon = 0.00001f;
constexpr float kAngleEpsilonSq = 1e-15f;
}  // namespace

// ---- Vector2 ------------------------------------------------------------------------------------

Vector2 Vector2::Normalized() const {
    const float mag = Magnitude();
    // A near-zero vector has no reliable direction, so it becomes zero instead of being blown up
    // by the division.
    return mag > kNormalizeEpsilon ? *this / mag : zero;
}

float Vector2::Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }

Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
    const Vector2 d = target - current;
    const float sq = d.SqrMagnitude();
    // Within reach the exact target is returned, so repeated calls end on it, and equal points
    // never divide by zero. A negative step skips the distance test and moves away. From (0, 0) to
    // (3, 4) with step 2 the result is (1.2, 1.6).
    if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
    return current + d / std::sqrt(sq) * maxDistanceDelta;
}

Vector2 Vector2::ClampMagnitude(Vector2 v, float maxLength) {
    // Comparing squares avoids the square root for vectors that are already short enough;
    // maxLength is expected not to be negative.
    const float sq = v.SqrMagnitude();
    if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
    return v;
}

Vector2 Vector2::Reflect(Vector2 inDirection, Vector2 inNormal) {
    // Expects a unit normal: (1, -1) against (0, 1) has dot product -1 and gives (1, 1).
    return inDirection - 2.0f * Dot(inNormal, inDirection) * inNormal;
}

float Vector2::Angle(Vector2 from, Vector2 to) {
    const float denom = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
    if (denom < kAngleEpsilonSq) return 0.0f;
    // Rounding can push the ratio just past 1, where acos would return NaN.
    const float cosine = Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(cosine) * Mathf::Rad2Deg;
}

float Vector2::SignedAngle(Vector2 from, Vector2 to) {
    const float unsignedAngle = Angle(from, to);
    // This is the z of the 3D cross product, whose sign gives the turn direction; when it is 0 the
    // angle stays positive.
    return from.x * to.y - from.y * to.x >= 0.0f ? unsignedAngle : -unsignedAngle;
}

Vector2 Vector2::SmoothDamp(Vector2 current, Vector2 target, Vector2& velocity, float smoothTime, float maxSpeed,
                            float deltaTime) {
    // The lower bound keeps omega finite when smoothTime is 0 or negative.
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Approximates e^-x without calling std::exp: at x = 1 it gives 0.3683 against 0.3679.
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vector2 change = current - target;
    const Vector2 originalTo = target;
    change = ClampMagnitude(change, maxSpeed * smoothTime);
    // When the distance was capped, the motion aims at this nearer point, which limits the speed.
    target = current - change;
    const Vector2 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    Vector2 output = target + (change + temp) * exp;
    // Do not overshoot the original target.
    if (Dot(originalTo - current, output - originalTo) > 0.0f) {
        output = originalTo;
        velocity = zero;
    }
    return output;
}

// ---- Vector3 ------------------------------------------------------------------------------------

Vector3 Vector3::Normalized() const {
    const float mag = Magnitude();
    return mag > kNormalizeEpsilon ? *this / mag : zero;
}

float Vector3::Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
    const Vector3 d = target - current;
    const float sq = d.SqrMagnitude();
    if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
    return current + d / std::sqrt(sq) * maxDistanceDelta;
}

Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
    const float sq = v.SqrMagnitude();
    if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
    return v;
}

Vector3 Vector3::Project(Vector3 v, Vector3 onNormal) {
    const float sq = Dot(onNormal, onNormal);
    // A near-zero normal defines no line and would divide by almost nothing. Dividing by sq below
    // means onNormal need not have unit length.
    if (sq < Mathf::Epsilon) return zero;
    return onNormal * (Dot(v, onNormal) / sq);
}

Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
    const float sq = Dot(planeNormal, planeNormal);
    // With no usable plane the vector comes back unchanged, whereas Project returns zero.
    if (sq < Mathf::Epsilon) return v;
    return v - planeNormal * (Dot(v, planeNormal) / sq);
}

Vector3 Vector3::Reflect(Vector3 inDirection, Vector3 inNormal) {
    return inDirection - 2.0f * Dot(inNormal, inDirection) * inNormal;
}

float Vector3::Angle(Vector3 from, Vector3 to) {
    // atan2 of |cross| and dot stays accurate for small and nearly opposite angles alike.
    const double fx = from.x, fy = from.y, fz = from.z, tx = to.x, ty = to.y, tz = to.z;
    // Double precision keeps the cancellation between these products small for nearly parallel
    // vectors.
    const double cx = fy * tz - fz * ty, cy = fz * tx - fx * tz, cz = fx * ty - fy * tx;
    const double dot = fx * tx + fy * ty + fz * tz;
    const double crossLen = std::sqrt(cx * cx + cy * cy + cz * cz);
    if (from.SqrMagnitude() * to.SqrMagnitude() < kAngleEpsilonSq) return 0.0f;
    return static_cast<float>(std::atan2(crossLen, dot) * 57.29577951308232);
}

float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    const float unsignedAngle = Angle(from, to);
    // The axis supplies just the sign, so its length does not scale the angle; a zero dot product
    // gives the positive angle.
    return Dot(axis, Cross(from, to)) < 0.0f ? -unsignedAngle : unsignedAngle;
}

// Follows the same steps as the Vector2 version. The caller must pass the same velocity variable
// on each call for the motion to stay smooth.
Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float maxSpeed,
                            float deltaTime) {
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vector3 change = current - target;
    const Vector3 originalTo = target;
    change = ClampMagnitude(change, maxSpeed * smoothTime);
    target = current - change;
    const Vector3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    Vector3 output = target + (change + temp) * exp;
    // Do not overshoot the original target.
    if (Dot(originalTo - current, output - originalTo) > 0.0f) {
        output = originalTo;
        velocity = zero;
    }
    return output;
}

// ---- Vector4 ------------------------------------------------------------------------------------

Vector4 Vector4::Normalized() const {
    const float mag = Magnitude();
    return mag > kNormalizeEpsilon ? *this / mag : zero;
}

float Vector4::Distance(Vector4 a, Vector4 b) { return (a - b).Magnitude(); }

Vector4 Vector4::MoveTowards(Vector4 current, Vector4 target, float maxDistanceDelta) {
    const Vector4 d = target - current;
    const float sq = d.SqrMagnitude();
    if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
    return current + d / std::sqrt(sq) * maxDistanceDelta;
}

Vector4 Vector4::Project(Vector4 a, Vector4 b) {
    const float sq = Dot(b, b);
    if (sq < Mathf::Epsilon) return zero;
    return b * (Dot(a, b) / sq);
}

}  // namespace Engine
