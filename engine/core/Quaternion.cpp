/*
 * Creates rotations from angles, axes and directions, converts them back, and blends or measures
 * them. Most of the work runs in double and is rounded to float on return, and inputs too short to
 * give a direction fall back to identity. LookRotation builds an orthonormal basis and hands it to
 * FromBasis, or to FromToRotation when up gives no sideways direction. The clamped blends limit t
 * and forward to their unclamped forms, while RotateTowards turns an angle limit into a t for
 * SlerpUnclamped.
 */
#include "engine/core/Quaternion.h"

#include <cmath>

namespace Engine {

namespace {

// Double versions of the Mathf constants, so that the conversion does not round to float before
// the trigonometry.
constexpr double kDeg2Rad = 0.017453292519943295;
constexpr double kRad2Deg = 57.29577951308232;

// Angle in degrees wrapped into [0, 360).
float WrapDegrees(double deg) {
    // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270 after the
    // correction.
    double r = std::fmod(deg, 360.0);
    if (r < 0.0) r += 360.0;
    float f = static_cast<float>(r);
    // A tiny negative angle such as -1e-9 becomes just under 360 in double but rounds to 360 as a
    // float; folding it to 0 keeps the range half open.
    if (f >= 360.0f) f = 0.0f;
    return f + 0.0f;  // turns -0 into +0
}

// Quaternion from an orthonormal basis given as the three columns (images of x, y, z).
Quaternion FromBasis(double m00, double m01, double m02, double m10, double m11, double m12, double m20, double m21,
                     double m22) {
    double qx, qy, qz, qw;
    // The trace equals 4w² - 1, so a positive trace means |w| is above one half. Otherwise the
    // largest diagonal entry picks the largest of x, y and z, which is then at least one half. The
    // divisor s therefore stays near 2 or above. A half turn about y has diagonal (-1, 1, -1): the
    // third branch gets s = 4 and y = 1.
    const double trace = m00 + m11 + m22;
    if (trace > 0.0) {
        const double s = std::sqrt(trace + 1.0) * 2.0;  // 4w
        qw = 0.25 * s;
        qx = (m21 - m12) / s;
        qy = (m02 - m20) / s;
        qz = (m10 - m01) / s;
    } else if (m00 > m11 && m00 > m22) {
        const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2.0;  // 4x
        qw = (m21 - m12) / s;
        qx = 0.25 * s;
        qy = (m01 + m10) / s;
        qz = (m02 + m20) / s;
    } else if (m11 > m22) {
        const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2.0;  // 4y
        qw = (m02 - m20) / s;
        qx = (m01 + m10) / s;
        qy = 0.25 * s;
        qz = (m12 + m21) / s;
    } else {
        const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2.0;  // 4z
        qw = (m10 - m01) / s;
        qx = (m02 + m20) / s;
        qy = (m12 + m21) / s;
        qz = 0.25 * s;
    }
    // Removes the small length error left by a basis that is orthonormal only up to rounding.
    const double len = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    return Quaternion{static_cast<float>(qx / len), static_cast<float>(qy / len), static_cast<float>(qz / len),
                      static_cast<float>(qw / len)};
}

}  // namespace

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    // Quaternions hold half the turn, because rotating a vector applies q on both sides. Euler(0,
    // 90, 0) becomes (0, 0.707, 0, 0.707).
    const double hx = xDeg * kDeg2Rad * 0.5, hy = yDeg * kDeg2Rad * 0.5, hz = zDeg * kDeg2Rad * 0.5;
    const double sx = std::sin(hx), cx = std::cos(hx);
    const double sy = std::sin(hy), cy = std::cos(hy);
    const double sz = std::sin(hz), cz = std::cos(hz);
    // qy * qx * qz with qx = (sx, 0, 0, cx), qy = (0, sy, 0, cy), qz = (0, 0, sz, cz).
    const double x = cy * sx * cz + sy * cx * sz;
    const double y = sy * cx * cz - cy * sx * sz;
    const double z = cy * cx * sz - sy * sx * cz;
    const double w = cy * cx * cz + sy * sx * sz;
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), static_cast<float>(w)};
}

Quaternion Quaternion::Euler(Vector3 eulerDeg) { return Euler(eulerDeg.x, eulerDeg.y, eulerDeg.z); }

Vector3 Quaternion::EulerAngles() const {
    double qx = x, qy = y, qz = z, qw = w;
    const double len = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    if (len < 1e-12) return Vector3::zero;
    qx /= len; qy /= len; qz /= len; qw /= len;
    // Rotation matrix R = Ry * Rx * Rz; the entries needed:
    //   m12 = -sin(x), m02 = sin(y)cos(x), m22 = cos(y)cos(x), m10 = cos(x)sin(z), m11 = cos(x)cos(z).
    const double m00 = 1.0 - 2.0 * (qy * qy + qz * qz);
    const double m02 = 2.0 * (qx * qz + qw * qy);
    const double m10 = 2.0 * (qx * qy + qw * qz);
    const double m11 = 1.0 - 2.0 * (qx * qx + qz * qz);
    const double m12 = 2.0 * (qy * qz - qw * qx);
    const double m20 = 2.0 * (qx * qz - qw * qy);
    const double m22 = 1.0 - 2.0 * (qx * qx + qy * qy);
    // The root is never negative, so x comes out between -90 and 90 before wrapping. Angles beyond
    // that return as an equivalent triple: Euler(100, 0, 0) reads back as (80, 180, 180).
    const double cosX = std::sqrt(m10 * m10 + m11 * m11);
    double ex, ey, ez;
    ex = std::atan2(-m12, cosX);
    // The four entries used for y and z all carry the factor cos(x). Within about 0.006 degrees of
    // the pole they are mostly rounding noise, so another pair is used below.
    if (cosX > 1e-4) {
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // Gimbal lock: x is +-90 and only y +- z is defined; report z = 0.
        ez = 0.0;
        // With z fixed at 0, m00 is cos(y) and -m20 is sin(y). At x = 90 this y absorbs the
        // original y - z, so Euler(90, 50, 20) reads back as (90, 30, 0); at x = -90 it absorbs y
        // + z.
        ey = std::atan2(-m20, m00);
    }
    return {WrapDegrees(ex * kRad2Deg), WrapDegrees(ey * kRad2Deg), WrapDegrees(ez * kRad2Deg)};
}

Quaternion Quaternion::AngleAxis(float angleDeg, Vector3 axis) {
    const double ax = axis.x, ay = axis.y, az = axis.z;
    const double len = std::sqrt(ax * ax + ay * ay + az * az);
    if (len < 1e-12) return identity;
    const double half = angleDeg * kDeg2Rad * 0.5;
    // Dividing by the axis length here normalises the axis and applies the sine in one step.
    const double s = std::sin(half) / len;
    return {static_cast<float>(ax * s), static_cast<float>(ay * s), static_cast<float>(az * s),
            static_cast<float>(std::cos(half))};
}

void Quaternion::ToAngleAxis(float& angleDeg, Vector3& axis) const {
    // atan2 of the vector and scalar parts keeps small angles accurate (acos of w would not).
    const double qx = x, qy = y, qz = z, qw = w;
    // Only the ratio of s to w matters to atan2, so the quaternion need not have unit length. A
    // negative w gives an angle above 180.
    const double s = std::sqrt(qx * qx + qy * qy + qz * qz);
    angleDeg = static_cast<float>(2.0 * std::atan2(s, qw) * kRad2Deg);
    // There is no axis to divide out. The override also makes (0, 0, 0, -1) report 0 instead of
    // the 360 that atan2 yields.
    if (s < 1e-12) {
        angleDeg = 0.0f;
        axis = Vector3::right;
    } else {
        axis = Vector3{static_cast<float>(qx / s), static_cast<float>(qy / s), static_cast<float>(qz / s)};
    }
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    const Vector3 f = forward.Normalized();
    if (f.SqrMagnitude() == 0.0f) return identity;
    // The order matters: y cross z is +x, so up cross forward points right. Swapping the operands
    // would mirror the basis, which no quaternion can represent.
    Vector3 r = Vector3::Cross(up, f);
    const float rLen = r.Magnitude();
    // rLen is the length of up times the sine of its angle to f, so a zero up ends here as well as
    // a parallel one.
    if (rLen < 1e-6f) return FromToRotation(Vector3::forward, f);
    r = r / rLen;
    // up need not be perpendicular to f, so the true up axis is derived again. f and r are
    // perpendicular unit vectors, which makes u unit length too.
    const Vector3 u = Vector3::Cross(f, r);
    // Columns of the rotation matrix are the images of x, y, z: r, u, f.
    return FromBasis(r.x, u.x, f.x, r.y, u.y, f.y, r.z, u.z, f.z);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    const double fl = from.Magnitude(), tl = to.Magnitude();
    if (fl < 1e-12 || tl < 1e-12) return identity;
    const double ax = from.x / fl, ay = from.y / fl, az = from.z / fl;
    const double bx = to.x / tl, by = to.y / tl, bz = to.z / tl;
    const double d = ax * bx + ay * by + az * bz;
    // Here both the cross product and 1 + d vanish, so the general formula below would divide by
    // nearly zero.
    if (1.0 + d < 1e-12) {
        // Opposite directions: half turn about any axis perpendicular to from.
        Vector3 axis = Vector3::Cross(Vector3::right, from);
        // If from lies along x, the first cross product is nearly zero and y serves instead.
        // Comparing with the squared length of from makes the choice independent of its scale.
        if (axis.SqrMagnitude() < 1e-6f * from.SqrMagnitude()) axis = Vector3::Cross(Vector3::up, from);
        axis.Normalize();
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    // (a x b, 1 + a.b) normalised is the rotation by the angle between a and b about a x b.
    const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
    // From +x to +y the cross product is (0, 0, 1) and this is 1; dividing by the square root of 2
    // gives (0, 0, 0.707, 0.707), a 90 degree turn about z without any trigonometry.
    const double qw = 1.0 + d;
    const double len = std::sqrt(cx * cx + cy * cy + cz * cz + qw * qw);
    return {static_cast<float>(cx / len), static_cast<float>(cy / len), static_cast<float>(cz / len),
            static_cast<float>(qw / len)};
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    double ax = a.x, ay = a.y, az = a.z, aw = a.w;
    double bx = b.x, by = b.y, bz = b.z, bw = b.w;
    const double la = std::sqrt(ax * ax + ay * ay + az * az + aw * aw);
    const double lb = std::sqrt(bx * bx + by * by + bz * bz + bw * bw);
    if (la < 1e-12 || lb < 1e-12) return identity;
    ax /= la; ay /= la; az /= la; aw /= la;
    bx /= lb; by /= lb; bz /= lb; bw /= lb;
    double cosTheta = ax * bx + ay * by + az * bz + aw * bw;
    // b and -b are the same rotation, so negating b changes only the path, keeping it to at most
    // 180 degrees.
    if (cosTheta < 0.0) {  // take the shorter way round
        bx = -bx; by = -by; bz = -bz; bw = -bw;
        cosTheta = -cosTheta;
    }
    double wa, wb;
    // For nearly equal inputs sin(theta) approaches zero, and straight-line weights avoid the
    // division.
    if (cosTheta > 1.0 - 1e-9) {
        wa = 1.0 - t;
        wb = t;
    } else {
        const double theta = std::acos(cosTheta > 1.0 ? 1.0 : cosTheta);
        const double sinTheta = std::sin(theta);
        // These weights give constant angular speed, and t outside 0 to 1 carries on past the
        // ends. With theta at 60 degrees and t = 0.5, both weights are 0.5 / 0.866 = 0.577.
        wa = std::sin((1.0 - t) * theta) / sinTheta;
        wb = std::sin(t * theta) / sinTheta;
    }
    double rx = wa * ax + wb * bx, ry = wa * ay + wb * by, rz = wa * az + wb * bz, rw = wa * aw + wb * bw;
    // Needed mainly after the straight-line weights, whose result is not exactly unit length.
    const double lr = std::sqrt(rx * rx + ry * ry + rz * rz + rw * rw);
    if (lr < 1e-12) return identity;
    return {static_cast<float>(rx / lr), static_cast<float>(ry / lr), static_cast<float>(rz / lr),
            static_cast<float>(rw / lr)};
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
    // The sign flips b onto the same side as a, as in Slerp. The turn is not at constant speed,
    // and the inputs are not normalised first, so a longer one weighs more.
    const float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    const float u = 1.0f - t, v = t * sign;
    return Normalize({u * a.x + v * b.x, u * a.y + v * b.y, u * a.z + v * b.z, u * a.w + v * b.w});
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    // Equal rotations would divide by zero below.
    if (angle == 0.0f) return to;
    // With 90 degrees to go and a limit of 30, t is 1/3. Min stops the step at the target, while a
    // negative limit gives a negative t, which is why the unclamped form is needed.
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

Quaternion Quaternion::Inverse(Quaternion q) {
    const float sq = Dot(q, q);
    if (sq < Mathf::Epsilon) return identity;
    // Dividing by the squared length keeps q times its inverse equal to identity even when q is
    // not unit length; a q of length 2 has an inverse of length 0.5.
    return {-q.x / sq, -q.y / sq, -q.z / sq, q.w / sq};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    // The relative rotation r = inverse(a) * b has angle 2 * atan2(|r.xyz|, |r.w|).
    const Quaternion na = Normalize(a), nb = Normalize(b);
    // Negating the vector part inverts na only because it was normalised above.
    const double ax = -na.x, ay = -na.y, az = -na.z, aw = na.w;
    const double bx = nb.x, by = nb.y, bz = nb.z, bw = nb.w;
    const double rx = aw * bx + ax * bw + ay * bz - az * by;
    const double ry = aw * by + ay * bw + az * bx - ax * bz;
    const double rz = aw * bz + az * bw + ax * by - ay * bx;
    const double rw = aw * bw - ax * bx - ay * by - az * bz;
    const double vlen = std::sqrt(rx * rx + ry * ry + rz * rz);
    // Taking |rw| treats r and -r alike and caps the result at 180. Between identity and a 270
    // degree turn, both arguments are 0.707, giving 90.
    return static_cast<float>(2.0 * std::atan2(vlen, std::fabs(rw)) * kRad2Deg);
}

Quaternion Quaternion::Normalize(Quaternion q) {
    // Squaring in double keeps large float components from overflowing to infinity.
    const double len = std::sqrt(static_cast<double>(q.x) * q.x + static_cast<double>(q.y) * q.y +
                                 static_cast<double>(q.z) * q.z + static_cast<double>(q.w) * q.w);
    if (len < 1e-6) return identity;
    return {static_cast<float>(q.x / len), static_cast<float>(q.y / len), static_cast<float>(q.z / len),
            static_cast<float>(q.w / len)};
}

}  // namespace Engine
