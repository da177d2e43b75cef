/*
 * Builds transform and projection matrices, applies them to points and directions, and takes them
 * apart into inverse, scale and rotation. A default matrix holds sixteen zeros, so builders that
 * start from one must also write the bottom row they need. Determinant and Inverse share one
 * double-precision cofactor helper. LossyScale and Rotation belong together: Rotation relies on
 * LossyScale putting the sign of a mirrored matrix on x.
 */
#include "engine/core/Matrix4x4.h"

#include <cmath>

namespace Engine {

Matrix4x4 Matrix4x4::Translate(Vector3 v) {
    Matrix4x4 r = identity;
    r.m[12] = v.x;
    r.m[13] = v.y;
    r.m[14] = v.z;
    return r;
}

// q must have unit length, since nothing here normalises it and any other length gives more than a
// pure rotation. For 90 degrees about y, q is (0, 0.707, 0, 0.707), so yy and wy are both 1 and
// the third column becomes (1, 0, 0): +z turns into +x.
Matrix4x4 Matrix4x4::Rotate(Quaternion q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float x2 = x + x, y2 = y + y, z2 = z + z;
    const float xx = x * x2, yy = y * y2, zz = z * z2;
    const float xy = x * y2, xz = x * z2, yz = y * z2;
    const float wx = w * x2, wy = w * y2, wz = w * z2;
    Matrix4x4 r;
    r(0, 0) = 1.0f - (yy + zz); r(0, 1) = xy - wz;          r(0, 2) = xz + wy;
    r(1, 0) = xy + wz;          r(1, 1) = 1.0f - (xx + zz); r(1, 2) = yz - wx;
    r(2, 0) = xz - wy;          r(2, 1) = yz + wx;          r(2, 2) = 1.0f - (xx + yy);
    // The default matrix is all zeros; without this corner, transformed points would get w = 0 and
    // translations would be lost in products.
    r(3, 3) = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::Scale(Vector3 v) {
    Matrix4x4 r;
    r(0, 0) = v.x;
    r(1, 1) = v.y;
    r(2, 2) = v.z;
    r(3, 3) = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion rotation, Vector3 scale) {
    Matrix4x4 r = Rotate(rotation);
    // Scaling the columns of the rotation gives R * S without a full matrix product. The
    // translation is written afterwards, so the scale does not touch it.
    for (int row = 0; row < 3; ++row) {
        r(row, 0) *= scale.x;
        r(row, 1) *= scale.y;
        r(row, 2) *= scale.z;
    }
    r(0, 3) = position.x;
    r(1, 3) = position.y;
    r(2, 3) = position.z;
    return r;
}

Matrix4x4 Matrix4x4::Perspective(float fovYDeg, float aspect, float zNear, float zFar) {
    // Cotangent of half the field of view. At 90 degrees f is 1, so a view-space point with y
    // equal to z lands exactly on the top edge, NDC y = 1.
    const float f = 1.0f / std::tan(fovYDeg * Mathf::Deg2Rad * 0.5f);
    const float depth = zFar - zNear;
    Matrix4x4 r;
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    // z_ndc = (A z + B) / z with A, B chosen so that z = near -> -1 and z = far -> +1.
    r(2, 2) = (zFar + zNear) / depth;
    // With near 1 and far 3, A is 2 and B is -3: z = 1 gives (2 - 3) / 1 = -1 and z = 3 gives (6 -
    // 3) / 3 = 1. The two planes must differ, or depth is zero.
    r(2, 3) = -2.0f * zFar * zNear / depth;
    r(3, 2) = 1.0f;  // w_clip = view-space z (the camera looks along +z)
    return r;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix4x4 r;
    r(0, 0) = 2.0f / (right - left);
    r(1, 1) = 2.0f / (top - bottom);
    r(2, 2) = 2.0f / (zFar - zNear);
    // The offsets centre the box after scaling. For left 0 and right 10 the scale is 0.2 and the
    // offset -1, so x = 0 maps to -1 and x = 10 to +1. Opposite bounds must differ in each axis.
    r(0, 3) = -(right + left) / (right - left);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 3) = -(zFar + zNear) / (zFar - zNear);
    r(3, 3) = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::LookAt(Vector3 from, Vector3 to, Vector3 up) {
    // When to equals from, the direction is zero and LookRotation yields identity, leaving a pure
    // translation.
    return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::one);
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    const Vector4 r = *this * Vector4{p, 1.0f};
    // With a Perspective matrix w is the view-space z, so a point in the camera's own plane takes
    // this branch. The test is exact; a tiny w still divides and gives very large coordinates.
    if (r.w == 0.0f) return {r.x, r.y, r.z};
    const float inv = 1.0f / r.w;
    return {r.x * inv, r.y * inv, r.z * inv};
}

// Matches MultiplyPoint, apart from rounding, when the last row is (0, 0, 0, 1). A Perspective
// matrix needs MultiplyPoint, because its last row is ignored here.
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
    const Matrix4x4& a = *this;
    return {a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3),
            a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3),
            a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3)};
}

// Scale still applies, so a unit direction may come out with another length. Surface normals under
// uneven scale need the inverse transpose instead.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    const Matrix4x4& a = *this;
    return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z,
            a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z,
            a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z};
}

Matrix4x4 Matrix4x4::Transpose() const {
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) r(row, col) = (*this)(col, row);
    return r;
}

namespace {
// Cofactor expansion in double precision; c[i] holds the adjugate in column-major order.
double Adjugate(const float* m, double* inv) {
    // Widening the elements first keeps the triple products, and the differences between them, in
    // double precision, where near-equal terms cancel with less loss.
    double a[16];
    for (int i = 0; i < 16; ++i) a[i] = m[i];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Row 0 of the adjugate times column 0 of the matrix is the determinant, so the cofactors
    // already computed are reused.
    return a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
}
}  // namespace

float Matrix4x4::Determinant() const {
    double inv[16];
    return static_cast<float>(Adjugate(m, inv));
}

Matrix4x4 Matrix4x4::Inverse() const {
    double inv[16];
    const double det = Adjugate(m, inv);
    // The finite check also catches NaN or infinite elements. A nearly singular matrix passes and
    // produces very large entries, so callers can detect only the exact failure by comparing with
    // zero.
    if (det == 0.0 || !std::isfinite(det)) return zero;
    Matrix4x4 r;
    const double invDet = 1.0 / det;
    for (int i = 0; i < 16; ++i) r.m[i] = static_cast<float>(inv[i] * invDet);
    return r;
}

bool Matrix4x4::IsIdentity() const { return *this == identity; }

Vector3 Matrix4x4::LossyScale() const {
    const Vector3 c0{m[0], m[1], m[2]}, c1{m[4], m[5], m[6]}, c2{m[8], m[9], m[10]};
    Vector3 s{c0.Magnitude(), c1.Magnitude(), c2.Magnitude()};
    // Lengths lose the sign, so the triple product, which is the determinant of the upper 3x3,
    // recovers it. The mirror goes to x whichever axis it came from: an unrotated scale of (1, -2,
    // 1) reads back as (-1, 2, 1), with a half turn about z from Rotation.
    if (Vector3::Dot(Vector3::Cross(c0, c1), c2) < 0.0f) s.x = -s.x;
    return s;
}

Quaternion Matrix4x4::Rotation() const {
    const Vector3 s = LossyScale();
    // A column of zero length has no direction left to recover, and dividing by its scale would
    // give NaN.
    if (s.x == 0.0f || s.y == 0.0f || s.z == 0.0f) return Quaternion::identity;
    const Vector3 c1 = Vector3{m[4], m[5], m[6]} / s.y;
    const Vector3 c2 = Vector3{m[8], m[9], m[10]} / s.z;
    // With a mirror moved into s.x the columns form a proper rotation (x == Cross(y, z)); it is the
    // rotation whose +z is c2 and whose +y is c1, re-orthonormalised against rounding.
    return Quaternion::LookRotation(c2, c1);
}

bool Matrix4x4::ValidTRS() const {
    // These comparisons are exact, so projection matrices and matrices with drift in the last row
    // are rejected.
    if (m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f || m[15] != 1.0f) return false;
    const Vector3 c0{m[0], m[1], m[2]}, c1{m[4], m[5], m[6]}, c2{m[8], m[9], m[10]};
    const float l0 = c0.Magnitude(), l1 = c1.Magnitude(), l2 = c2.Magnitude();
    if (l0 == 0.0f || l1 == 0.0f || l2 == 0.0f) return false;
    const float tol = 1e-4f;
    // Each dot product is compared relative to the two lengths, which bounds the cosine between
    // columns at 1e-4 whatever the scale: lengths 100 and 2 allow a dot of up to 0.02. Mirrored
    // matrices pass, but a zero scale on any axis has already failed.
    return std::fabs(Vector3::Dot(c0, c1)) <= tol * l0 * l1 && std::fabs(Vector3::Dot(c0, c2)) <= tol * l0 * l2 &&
           std::fabs(Vector3::Dot(c1, c2)) <= tol * l1 * l2;
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    // Results go into a separate matrix because operands are references; a *= b passes a itself,
    // whose elements must stay intact until the last sum.
    Matrix4x4 r;
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a(row, k) * b(k, col);
            r(row, col) = s;
        }
    return r;
}

Vector4 operator*(const Matrix4x4& a, Vector4 v) {
    return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z + a(0, 3) * v.w,
            a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z + a(1, 3) * v.w,
            a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z + a(2, 3) * v.w,
            a(3, 0) * v.x + a(3, 1) * v.y + a(3, 2) * v.z + a(3, 3) * v.w};
}

// There is no tolerance, so a matrix multiplied by its inverse may fail IsIdentity through
// rounding. 0 and -0 compare equal, while a NaN element makes the matrices unequal.
bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
    for (int i = 0; i < 16; ++i)
        if (a.m[i] != b.m[i]) return false;
    return true;
}

}  // namespace Engine
