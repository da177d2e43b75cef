/*
 * Provides the vector arithmetic as plain structs with public fields, passed by value and combined
 * through free operators that return new values. Short operations are constexpr here, while the
 * longer ones are defined in engine/core/Vector.cpp. Conversions between the types, the
 * interpolation functions and the named constants are declared inside the structs but defined at
 * the end, once the types are complete. Each Lerp limits t and hands over to its LerpUnclamped,
 * and each Normalize() goes through Normalized(). Float vectors convert from Vector2Int
 * implicitly, but going back requires choosing a rounding function.
 */
#pragma once
// Small vector value types: Vector2, Vector3, Vector4 (32-bit floats) and Vector2Int.
// Space is left-handed with y up: right = +x, up = +y, forward = +z. Cross follows the left-hand rule
// (Cross(right, up) == forward).
//
// == and != on float vectors are approximate: two vectors are equal when the squared distance
// between them is below 1e-10. ExactlyEqual compares the components bit for bit as floats.

#include <cmath>

#include "engine/core/Mathf.h"

namespace Engine {

// Vector2 and Vector3 have conversion constructors from types defined further down, so those names
// must be known first.
struct Vector3;
struct Vector4;
struct Vector2Int;

// ---------------------------------------------------------------------------------------------
struct Vector2 {
    // The initialisers make a default-constructed vector the zero vector, not an uninitialised
    // one.
    float x = 0.0f, y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    // A component beyond 2^24 may be rounded, because a float cannot hold every larger integer.
    constexpr Vector2(const Vector2Int& v);  // NOLINT: int vectors widen implicitly
    // Drops z.
    explicit constexpr Vector2(const Vector3& v);

    // Index 0 gives x and any other value gives y; the index is not range-checked.
    constexpr float& operator[](int i) { return i == 0 ? x : y; }
    constexpr float operator[](int i) const { return i == 0 ? x : y; }

    // For comparing lengths, SqrMagnitude gives the same order without the square root: (3, 4) has
    // square 25 and magnitude 5.
    float Magnitude() const { return std::sqrt(x * x + y * y); }
    constexpr float SqrMagnitude() const { return x * x + y * y; }
    // Returns zero when the length is 0.00001 or less, so the result is either of unit length or
    // exactly zero.
    Vector2 Normalized() const;
    void Normalize() { *this = Normalized(); }
    void Set(float x_, float y_) { x = x_; y = y_; }

    // For non-zero vectors the sign tells the angle: positive below 90 degrees, 0 when
    // perpendicular, negative beyond.
    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b);
    // Multiplies component by component: (2, 3) and (4, 5) give (8, 15). There is no vector *
    // vector operator, so this product has to be named.
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    // Limits t to [0, 1], so the result stays between a and b.
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t);
    // A t outside [0, 1] extrapolates: from x = 0 to x = 10, t = 1.5 gives 15.
    static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t);
    // Moves by at most maxDistanceDelta and returns target itself once it is within that distance;
    // a negative value moves away from it.
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta);
    // Keeps the direction and shortens the vector to maxLength; a shorter vector is returned
    // unchanged.
    static Vector2 ClampMagnitude(Vector2 v, float maxLength);
    // Mirrors the direction about the line perpendicular to inNormal. The normal is not normalised
    // here, so it has to arrive with unit length.
    static Vector2 Reflect(Vector2 inDirection, Vector2 inNormal);
    // The vector rotated by 90 degrees counter-clockwise: (-y, x).
    static constexpr Vector2 Perpendicular(Vector2 v) { return {-v.y, v.x}; }
    // Unsigned angle in degrees.
    static float Angle(Vector2 from, Vector2 to);
    // Signed angle in degrees, positive when to is counter-clockwise from from.
    static float SignedAngle(Vector2 from, Vector2 to);
    // Works per component, so the result may equal neither input: (1, 5) and (3, 2) give (1, 2).
    static constexpr Vector2 Min(Vector2 a, Vector2 b) { return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)}; }
    static constexpr Vector2 Max(Vector2 a, Vector2 b) { return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)}; }
    // velocity is both input and output. Keep one variable per animated value, usually starting at
    // zero, and pass it again on the next call; deltaTime is the time since the previous call.
    static Vector2 SmoothDamp(Vector2 current, Vector2 target, Vector2& velocity, float smoothTime,
                              float maxSpeed, float deltaTime);
    // Uses float ==, so 0 and -0 count as equal and a NaN component is equal to nothing.
    static constexpr bool ExactlyEqual(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }

    // Declared without constexpr because Vector2 is still incomplete inside its own body; the
    // constexpr definitions stand at the end of the header.
    static const Vector2 zero, one, up, down, left, right;

    // The operand is taken by value, so v += v and v -= v read an unchanged copy.
    constexpr Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
    // s is a copy, so v /= v.x divides y by the original x, not by the x that has just become 1.
    constexpr Vector2& operator/=(float s) { x /= s; y /= s; return *this; }
};

constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
constexpr Vector2 operator+(Vector2 a) { return a; }
constexpr Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
// Both operand orders are defined, so 2.0f * v and v * 2.0f work alike.
constexpr Vector2 operator*(float s, Vector2 a) { return {a.x * s, a.y * s}; }
// The divisor is not tested; under IEEE rules dividing by 0 gives infinities or NaN.
constexpr Vector2 operator/(Vector2 a, float s) { return {a.x / s, a.y / s}; }
// The limit equals a distance of 0.00001, and the relation is not transitive: x = 0 equals
// 0.000009, which equals 0.000018, yet 0 and 0.000018 differ. This makes it unsuitable as a key
// comparison in hashed or sorted containers. A NaN component makes the result false.
constexpr bool operator==(Vector2 a, Vector2 b) { return (a - b).SqrMagnitude() < 1e-10f; }
constexpr bool operator!=(Vector2 a, Vector2 b) { return !(a == b); }
constexpr Vector2 Scale(Vector2 a, Vector2 b) { return Vector2::Scale(a, b); }

// ---------------------------------------------------------------------------------------------
struct Vector3 {
    // The three floats are the whole state; nothing caches a length, so the fields can be written
    // directly.
    float x = 0.0f, y = 0.0f, z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // Leaves z at 0, which places the point in the xy plane.
    constexpr Vector3(float x_, float y_) : x(x_), y(y_), z(0.0f) {}
    // (v.x, v.y, z).
    explicit constexpr Vector3(Vector2 v, float z_ = 0.0f) : x(v.x), y(v.y), z(z_) {}
    // Drops w.
    explicit constexpr Vector3(const Vector4& v);

    // Index 0 gives x, 1 gives y, and every other value falls through to z.
    constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    // v / |v| when |v| > 0.00001, the zero vector otherwise.
    Vector3 Normalized() const;
    // Changes this vector in place, unlike the static overload below.
    void Normalize() { *this = Normalized(); }
    void Set(float x_, float y_, float z_) { x = x_; y = y_; z = z_; }

    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Cross(right, up) is (0*0 - 0*1, 0*0 - 1*0, 1*1 - 0*0) = (0, 0, 1). Swapping the operands
    // negates the result, and parallel vectors give zero. The length is |a| |b| sin(angle), so
    // unit inputs give a unit result just when they are perpendicular.
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vector3 a, Vector3 b);
    static float Magnitude(Vector3 v) { return v.Magnitude(); }
    static constexpr float SqrMagnitude(Vector3 v) { return v.SqrMagnitude(); }
    // Returns a normalised copy and leaves the argument as it was, so the result has to be used.
    static Vector3 Normalize(Vector3 v) { return v.Normalized(); }
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    // Interpolates along the straight line with t limited to [0, 1]. Between two unit directions
    // the result is generally shorter than 1, so normalise it when a direction is needed.
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t);
    static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t);
    // Follows the Vector2 rules: it lands exactly on target when within reach, and a negative step
    // moves away.
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta);
    static Vector3 ClampMagnitude(Vector3 v, float maxLength);
    // Projection of v onto the line along onNormal (zero when onNormal is nearly zero).
    static Vector3 Project(Vector3 v, Vector3 onNormal);
    // v with its component along planeNormal removed.
    static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal);
    // Mirrors the direction about the plane with normal inNormal, which has to have unit length.
    // The length of inDirection is then kept.
    static Vector3 Reflect(Vector3 inDirection, Vector3 inNormal);
    // Unsigned angle between the two directions in degrees, in [0, 180]; 0 if either is nearly zero.
    static float Angle(Vector3 from, Vector3 to);
    // Angle in degrees, positive when Cross(from, to) points along axis (a clockwise turn when looking
    // along axis, like a positive rotation about it: SignedAngle(forward, right, up) == 90), negative
    // otherwise.
    static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis);
    // Applied to two opposite corners, Min and Max give the low and high corners of the
    // axis-aligned box they span.
    static constexpr Vector3 Min(Vector3 a, Vector3 b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
    }
    static constexpr Vector3 Max(Vector3 a, Vector3 b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
    }
    // Moves current towards target like a damped spring without passing it. smoothTime is roughly
    // the time to get there, maxSpeed limits the distance that is acted on, and velocity carries
    // the state between calls.
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                              float maxSpeed, float deltaTime);
    // Use this instead of == when even a tiny change has to be noticed.
    static constexpr bool ExactlyEqual(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

    static const Vector3 zero, one, up, down, left, right, forward, back;

    constexpr Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr Vector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
};

constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
constexpr Vector3 operator+(Vector3 a) { return a; }
constexpr Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
constexpr Vector3 operator*(float s, Vector3 a) { return {a.x * s, a.y * s, a.z * s}; }
constexpr Vector3 operator/(Vector3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
// Same 0.00001 distance limit as Vector2. The limit is absolute, so very small vectors can compare
// equal to zero: (0.000005, 0, 0) == zero is true.
constexpr bool operator==(Vector3 a, Vector3 b) { return (a - b).SqrMagnitude() < 1e-10f; }
constexpr bool operator!=(Vector3 a, Vector3 b) { return !(a == b); }
constexpr Vector3 Scale(Vector3 a, Vector3 b) { return Vector3::Scale(a, b); }

// ---------------------------------------------------------------------------------------------
struct Vector4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // Leaves w at 0, which in homogeneous coordinates stands for a direction; a point has w = 1.
    constexpr Vector4(float x_, float y_, float z_) : x(x_), y(y_), z(z_), w(0.0f) {}
    // (v.x, v.y, v.z, w).
    explicit constexpr Vector4(Vector3 v, float w_ = 0.0f) : x(v.x), y(v.y), z(v.z), w(w_) {}
    // Fills z and w from the arguments, both 0 by default; being explicit, it is never applied
    // silently.
    explicit constexpr Vector4(Vector2 v, float z_ = 0.0f, float w_ = 0.0f) : x(v.x), y(v.y), z(z_), w(w_) {}

    // Index 3 and every value outside 0 to 2 give w.
    constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // Includes w, so a homogeneous point with w = 1 is never of length 0, even at the origin.
    constexpr float SqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    // Divides all four components, w included, by the 4D length, with the same 0.00001 limit as
    // the smaller vectors.
    Vector4 Normalized() const;
    void Normalize() { *this = Normalized(); }
    void Set(float x_, float y_, float z_, float w_) { x = x_; y = y_; z = z_; w = w_; }

    static constexpr float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static float Distance(Vector4 a, Vector4 b);
    static constexpr Vector4 Scale(Vector4 a, Vector4 b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
    static constexpr Vector4 Lerp(Vector4 a, Vector4 b, float t);
    static constexpr Vector4 LerpUnclamped(Vector4 a, Vector4 b, float t);
    static Vector4 MoveTowards(Vector4 current, Vector4 target, float maxDistanceDelta);
    // Projects a onto the line along b, which need not have unit length; a nearly zero b gives
    // zero.
    static Vector4 Project(Vector4 a, Vector4 b);
    static constexpr Vector4 Min(Vector4 a, Vector4 b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z), Mathf::Min(a.w, b.w)};
    }
    static constexpr Vector4 Max(Vector4 a, Vector4 b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z), Mathf::Max(a.w, b.w)};
    }
    static constexpr bool ExactlyEqual(Vector4 a, Vector4 b) {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }

    static const Vector4 zero, one;

    constexpr Vector4& operator+=(Vector4 o) { x += o.x; y += o.y; z += o.z; w += o.w; return *this; }
    constexpr Vector4& operator-=(Vector4 o) { x -= o.x; y -= o.y; z -= o.z; w -= o.w; return *this; }
    constexpr Vector4& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
    constexpr Vector4& operator/=(float s) { x /= s; y /= s; z /= s; w /= s; return *this; }
};

constexpr Vector4 operator+(Vector4 a, Vector4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
constexpr Vector4 operator-(Vector4 a, Vector4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
constexpr Vector4 operator-(Vector4 a) { return {-a.x, -a.y, -a.z, -a.w}; }
constexpr Vector4 operator+(Vector4 a) { return a; }
constexpr Vector4 operator*(Vector4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
constexpr Vector4 operator*(float s, Vector4 a) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
constexpr Vector4 operator/(Vector4 a, float s) { return {a.x / s, a.y / s, a.z / s, a.w / s}; }
// The difference in w counts as much as the others, so the same xyz with w = 0 and w = 1 compares
// unequal.
constexpr bool operator==(Vector4 a, Vector4 b) { return (a - b).SqrMagnitude() < 1e-10f; }
constexpr bool operator!=(Vector4 a, Vector4 b) { return !(a == b); }
constexpr Vector4 Scale(Vector4 a, Vector4 b) { return Vector4::Scale(a, b); }

// ---------------------------------------------------------------------------------------------
struct Vector2Int {
    int x = 0, y = 0;

    constexpr Vector2Int() = default;
    constexpr Vector2Int(int x_, int y_) : x(x_), y(y_) {}

    constexpr int& operator[](int i) { return i == 0 ? x : y; }
    constexpr int operator[](int i) const { return i == 0 ? x : y; }

    // The sum of squares is formed in int before the conversion to float, so it has to fit in an
    // int: with 32 bits, (32767, 32767) still does.
    float Magnitude() const { return std::sqrt(static_cast<float>(SqrMagnitude())); }
    constexpr int SqrMagnitude() const { return x * x + y * y; }
    void Set(int x_, int y_) { x = x_; y = y_; }
    // Clamps each component into [min, max] of the same component.
    void Clamp(Vector2Int min, Vector2Int max) {
        // The axes are handled independently: (7, -2) limited to (0, 0) and (5, 5) becomes (5, 0).
        x = Mathf::Clamp(x, min.x, max.x);
        y = Mathf::Clamp(y, min.y, max.y);
    }

    // The difference is written out because the Vector2Int operator- is declared after the struct
    // and is not visible here.
    static float Distance(Vector2Int a, Vector2Int b) { return Vector2Int{a.x - b.x, a.y - b.y}.Magnitude(); }
    static constexpr Vector2Int Scale(Vector2Int a, Vector2Int b) { return {a.x * b.x, a.y * b.y}; }
    static constexpr Vector2Int Min(Vector2Int a, Vector2Int b) { return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)}; }
    static constexpr Vector2Int Max(Vector2Int a, Vector2Int b) { return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)}; }
    // Rounds towards negative infinity, unlike a cast: -0.5 gives -1, where a cast would give 0.
    // This keeps grid cells the same size on both sides of the origin.
    static Vector2Int FloorToInt(Vector2 v) { return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y)}; }
    static Vector2Int CeilToInt(Vector2 v) { return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y)}; }
    static Vector2Int RoundToInt(Vector2 v) { return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y)}; }
    // Gives the same answer as == for integer vectors; it matches the interface of the float
    // types.
    static constexpr bool ExactlyEqual(Vector2Int a, Vector2Int b) { return a.x == b.x && a.y == b.y; }

    static const Vector2Int zero, one, up, down, left, right;

    constexpr Vector2Int& operator+=(Vector2Int o) { x += o.x; y += o.y; return *this; }
    constexpr Vector2Int& operator-=(Vector2Int o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vector2Int& operator*=(int s) { x *= s; y *= s; return *this; }
    // Truncates like operator/ below, and s must not be 0.
    constexpr Vector2Int& operator/=(int s) { x /= s; y /= s; return *this; }
};

constexpr Vector2Int operator+(Vector2Int a, Vector2Int b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vector2Int operator-(Vector2Int a, Vector2Int b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vector2Int operator-(Vector2Int a) { return {-a.x, -a.y}; }
constexpr Vector2Int operator+(Vector2Int a) { return a; }
// Takes an int factor; multiplying by a float is ambiguous with the Vector2 overload, so convert
// to Vector2 first.
constexpr Vector2Int operator*(Vector2Int a, int s) { return {a.x * s, a.y * s}; }
constexpr Vector2Int operator*(int s, Vector2Int a) { return {a.x * s, a.y * s}; }
// Integer division, truncating towards zero.
constexpr Vector2Int operator/(Vector2Int a, int s) { return {a.x / s, a.y / s}; }
// Exact, without a tolerance. Comparing a Vector2Int with a Vector2 converts the first and uses
// the approximate Vector2 version instead.
constexpr bool operator==(Vector2Int a, Vector2Int b) { return a.x == b.x && a.y == b.y; }
constexpr bool operator!=(Vector2Int a, Vector2Int b) { return !(a == b); }
constexpr Vector2Int Scale(Vector2Int a, Vector2Int b) { return Vector2Int::Scale(a, b); }

// ---------------------------------------------------------------------------------------------
// Out-of-class definitions that need the complete types.

constexpr Vector2::Vector2(const Vector2Int& v) : x(static_cast<float>(v.x)), y(static_cast<float>(v.y)) {}
// Explicit in the declaration, so a component is not lost without the caller asking for it.
constexpr Vector2::Vector2(const Vector3& v) : x(v.x), y(v.y) {}
constexpr Vector3::Vector3(const Vector4& v) : x(v.x), y(v.y), z(v.z) {}

constexpr Vector2 Vector2::Lerp(Vector2 a, Vector2 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
constexpr Vector2 Vector2::LerpUnclamped(Vector2 a, Vector2 b, float t) {
    // At t = 0 this gives a for finite inputs, while at t = 1 rounding may leave it slightly off
    // b. From 2 to 10 with t = 0.25 the result is 4.
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}
constexpr Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
constexpr Vector3 Vector3::LerpUnclamped(Vector3 a, Vector3 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
constexpr Vector4 Vector4::Lerp(Vector4 a, Vector4 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
constexpr Vector4 Vector4::LerpUnclamped(Vector4 a, Vector4 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

// Being inline, these constants can be defined in a header included by many source files without
// duplicate definitions, and being constexpr they can be used in constant expressions.
inline constexpr Vector2 Vector2::zero{0.0f, 0.0f};
inline constexpr Vector2 Vector2::one{1.0f, 1.0f};
inline constexpr Vector2 Vector2::up{0.0f, 1.0f};
inline constexpr Vector2 Vector2::down{0.0f, -1.0f};
inline constexpr Vector2 Vector2::left{-1.0f, 0.0f};
inline constexpr Vector2 Vector2::right{1.0f, 0.0f};

inline constexpr Vector3 Vector3::zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::one{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 Vector3::up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 Vector3::down{0.0f, -1.0f, 0.0f};
inline constexpr Vector3 Vector3::left{-1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::right{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::forward{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 Vector3::back{0.0f, 0.0f, -1.0f};

inline constexpr Vector4 Vector4::zero{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vector4 Vector4::one{1.0f, 1.0f, 1.0f, 1.0f};

// The integer constants hold the same values as their Vector2 counterparts, so converting one
// gives the matching float constant.
inline constexpr Vector2Int Vector2Int::zero{0, 0};
inline constexpr Vector2Int Vector2Int::one{1, 1};
inline constexpr Vector2Int Vector2Int::up{0, 1};
inline constexpr Vector2Int Vector2Int::down{0, -1};
inline constexpr Vector2Int Vector2Int::left{-1, 0};
inline constexpr Vector2Int Vector2Int::right{1, 0};

} // namespace Engine
