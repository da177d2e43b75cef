#pragma once
// 4x4 float matrix, column-major: element (row, col) is m[col * 4 + row], so m uploads to GL
// (glUniformMatrix4fv with transpose = GL_FALSE) without conversion. Matrices act on column
// vectors: (A * B) * v == A * (B * v), and TRS applies scale, then rotation, then translation.
//
// Projections (Perspective, Ortho) map a left-handed view space in which the camera looks along
// +z (x right, y up) to GL clip space: NDC x and y in [-1, 1], z in [-1, 1] with the near plane at
// -1 and the far plane at +1. A view matrix is therefore simply the inverse of the camera's world
// matrix; no axis flip is involved.

#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"

namespace Engine {

struct Matrix4x4 {
    float m[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

    constexpr Matrix4x4() = default;
    // From four columns.
    constexpr Matrix4x4(Vector4 c0, Vector4 c1, Vector4 c2, Vector4 c3)
        : m{c0.x, c0.y, c0.z, c0.w, c1.x, c1.y, c1.z, c1.w, c2.x, c2.y, c2.z, c2.w, c3.x, c3.y, c3.z, c3.w} {}

    constexpr float& operator()(int row, int col) { return m[col * 4 + row]; }
    constexpr float operator()(int row, int col) const { return m[col * 4 + row]; }
    // Element by column-major index.
    constexpr float& operator[](int index) { return m[index]; }
    constexpr float operator[](int index) const { return m[index]; }
    const float* Data() const { return m; }

    static const Matrix4x4 identity, zero;

    Vector4 GetColumn(int col) const { return {m[col * 4], m[col * 4 + 1], m[col * 4 + 2], m[col * 4 + 3]}; }
    Vector4 GetRow(int row) const { return {m[row], m[4 + row], m[8 + row], m[12 + row]}; }
    void SetColumn(int col, Vector4 v) { m[col * 4] = v.x; m[col * 4 + 1] = v.y; m[col * 4 + 2] = v.z; m[col * 4 + 3] = v.w; }
    void SetRow(int row, Vector4 v) { m[row] = v.x; m[4 + row] = v.y; m[8 + row] = v.z; m[12 + row] = v.w; }

    // Translation, rotation and scale: M = T * R * S.
    static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
    void SetTRS(Vector3 position, Quaternion rotation, Vector3 scale) { *this = TRS(position, rotation, scale); }
    static Matrix4x4 Translate(Vector3 v);
    static Matrix4x4 Rotate(Quaternion q);
    static Matrix4x4 Scale(Vector3 v);

    // Perspective projection; fovYDeg is the full vertical field of view in degrees.
    static Matrix4x4 Perspective(float fovYDeg, float aspect, float zNear, float zFar);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    // World matrix of an object at from whose +z looks at to, with +y towards up (scale 1).
    // Its inverse is the matching view matrix.
    static Matrix4x4 LookAt(Vector3 from, Vector3 to, Vector3 up);

    // Transforms a point including the projective divide by w (w == 0 leaves x, y, z undivided).
    Vector3 MultiplyPoint(Vector3 p) const;
    // Transforms a point by the affine part only (rows 0 to 2; w assumed 1, no divide).
    Vector3 MultiplyPoint3x4(Vector3 p) const;
    // Transforms a direction by the upper 3x3 (no translation).
    Vector3 MultiplyVector(Vector3 v) const;

    // General inverse; the zero matrix when the matrix is singular.
    Matrix4x4 Inverse() const;
    Matrix4x4 Transpose() const;
    float Determinant() const;
    bool IsIdentity() const;

    // Translation column.
    Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }
    // Lengths of the first three columns; x is negated when the upper 3x3 mirrors (negative
    // determinant), so that TRS(GetPosition(), Rotation(), LossyScale()) rebuilds a TRS matrix.
    Vector3 LossyScale() const;
    // Rotation of the upper 3x3 with the scale (LossyScale) removed.
    Quaternion Rotation() const;
    // True when the upper 3x3 has orthogonal columns and the last row is (0, 0, 0, 1).
    bool ValidTRS() const;
};

inline constexpr Matrix4x4 Matrix4x4::identity{Vector4{1, 0, 0, 0}, Vector4{0, 1, 0, 0}, Vector4{0, 0, 1, 0},
                                               Vector4{0, 0, 0, 1}};
inline constexpr Matrix4x4 Matrix4x4::zero{};

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
Vector4 operator*(const Matrix4x4& a, Vector4 v);
inline Matrix4x4& operator*=(Matrix4x4& a, const Matrix4x4& b) { return a = a * b; }
// Exact element-wise comparison.
bool operator==(const Matrix4x4& a, const Matrix4x4& b);
inline bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !(a == b); }

} // namespace Engine
