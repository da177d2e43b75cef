#pragma once
// Unit quaternions for rotations in the engine's left-handed, y-up space.
//
// A positive rotation about an axis turns clockwise when looking along that axis:
//   Euler(0, 90, 0) * forward == right, Euler(90, 0, 0) * forward == down, Euler(0, 0, 90) * right == up.
// Euler angles are degrees, applied about z first, then x, then y: Euler(x, y, z) == qy * qx * qz.
// Composition reads right to left: (a * b) * v == a * (b * v).

#include "engine/core/Vector.h"

namespace Engine {

struct Quaternion {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    void Set(float x_, float y_, float z_, float w_) { x = x_; y = y_; z = z_; w = w_; }

    static const Quaternion identity;

    // Rotation from Euler angles in degrees (z first, then x, then y).
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    static Quaternion Euler(Vector3 eulerDeg);
    // Euler angles in degrees, each in [0, 360), such that Euler(EulerAngles()) is this rotation.
    // At gimbal lock (x = +-90) the z angle is reported as 0 and y carries the whole turn.
    Vector3 EulerAngles() const;
    void SetEulerAngles(Vector3 eulerDeg) { *this = Euler(eulerDeg); }

    // Rotation of angleDeg degrees about axis (normalised here; identity for a zero axis).
    static Quaternion AngleAxis(float angleDeg, Vector3 axis);
    // Angle in degrees in [0, 360] and unit axis; the axis is (1, 0, 0) for the identity.
    void ToAngleAxis(float& angleDeg, Vector3& axis) const;
    // Rotation whose +z looks along forward and whose +y lies towards up.
    // Identity for a zero forward; when forward is parallel to up the result is
    // FromToRotation(Vector3::forward, forward).
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up);
    void SetLookRotation(Vector3 forward, Vector3 up = Vector3::up) { *this = LookRotation(forward, up); }
    // Shortest rotation that turns the direction from into the direction to.
    static Quaternion FromToRotation(Vector3 from, Vector3 to);
    void SetFromToRotation(Vector3 from, Vector3 to) { *this = FromToRotation(from, to); }

    // Spherical interpolation along the shortest path; t clamped to [0, 1]. The result is normalised.
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
    // Normalised linear interpolation along the shortest path; t clamped to [0, 1].
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);
    // Rotates from towards to by at most maxDegreesDelta degrees (negative moves away).
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);

    // Inverse rotation (conjugate divided by the squared norm).
    static Quaternion Inverse(Quaternion q);
    static constexpr float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Angle in degrees between two rotations, in [0, 180].
    static float Angle(Quaternion a, Quaternion b);
    // q divided by its length; identity when the length is nearly zero.
    static Quaternion Normalize(Quaternion q);
    Quaternion Normalized() const { return Normalize(*this); }
    void Normalize() { *this = Normalize(*this); }
    static constexpr bool ExactlyEqual(Quaternion a, Quaternion b) {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }
};

inline constexpr Quaternion Quaternion::identity{0.0f, 0.0f, 0.0f, 1.0f};

// Hamilton product: applying the result equals applying b first, then a.
constexpr Quaternion operator*(Quaternion a, Quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
inline Quaternion& operator*=(Quaternion& a, Quaternion b) { return a = a * b; }

// Rotates the vector v by the (unit) rotation q.
constexpr Vector3 operator*(Quaternion q, Vector3 v) {
    // v + 2w (u x v) + 2 u x (u x v), with u the vector part of q.
    const Vector3 u{q.x, q.y, q.z};
    const Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * q.w + Vector3::Cross(u, t);
}

// Same rotation (q and -q are the same rotation): |Dot| > 1 - 1e-6.
inline bool operator==(Quaternion a, Quaternion b) {
    const float d = Quaternion::Dot(a, b);
    return (d < 0.0f ? -d : d) > 1.0f - 1e-6f;
}
inline bool operator!=(Quaternion a, Quaternion b) { return !(a == b); }

} // namespace Engine
