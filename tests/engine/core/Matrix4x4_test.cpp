/*
 * Checks the 4x4 matrix against geometry worked out separately: matrices are built from
 * translations, rotations, scales and projections, then judged by where they send points.
 * Comparing them with quaternion and vector results keeps the conventions of these types in step:
 * column vectors, column-major storage, +z as forward and clip depth from -1 to 1. Other tests go
 * the opposite way, inverting matrices or splitting them back into position, rotation and scale.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Matrix4x4.h"
#include "tests/engine/core/CoreTestUtil.h"

using namespace Engine;
using Engine::Test::Near;
using Engine::Test::SameRotation;

namespace {

::testing::AssertionResult NearMatrix(const Matrix4x4& a, const Matrix4x4& b, float tol = 1e-5f) {
    // The index reported on a mismatch is column * 4 + row.
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a.m[i] - b.m[i]) > tol)
            return ::testing::AssertionFailure() << "element " << i << ": " << a.m[i] << " vs " << b.m[i] << "\n"
                                                 << ToString(a) << "vs\n" << ToString(b);
    return ::testing::AssertionSuccess();
}

TEST(Matrix4x4, StorageIsColumnMajor) {
    // The offset sits in the fourth column, elements 12 to 14. The call operator takes row first,
    // so t(2, 3) is m[3 * 4 + 2].
    const Matrix4x4 t = Matrix4x4::Translate({1, 2, 3});
    EXPECT_EQ(t.m[12], 1.0f);
    EXPECT_EQ(t.m[13], 2.0f);
    EXPECT_EQ(t.m[14], 3.0f);
    EXPECT_EQ(t(0, 3), 1.0f);
    EXPECT_EQ(t(2, 3), 3.0f);
    EXPECT_TRUE(Near(t.GetColumn(3), {1, 2, 3, 1}));
    EXPECT_TRUE(Near(t.GetRow(0), {1, 0, 0, 1}));
    EXPECT_TRUE(Near(t.GetPosition(), {1, 2, 3}));
    Matrix4x4 m = Matrix4x4::identity;
    m.SetColumn(1, {5, 6, 7, 8});
    EXPECT_EQ(m.m[4], 5.0f);
    EXPECT_EQ(m(3, 1), 8.0f);
    // A row is spread through storage at m[0], m[4], m[8] and m[12], so its last element lands in
    // the fourth column.
    m.SetRow(0, {9, 9, 9, 9});
    EXPECT_EQ(m.m[12], 9.0f);
    EXPECT_TRUE(Matrix4x4::identity.IsIdentity());
    EXPECT_FALSE(t.IsIdentity());
}

TEST(Matrix4x4, TRSAppliesScaleThenRotationThenTranslation) {
    // The scale is uneven and the rotation oblique, so applying them in the wrong order would give
    // other points.
    const Vector3 pos{1, -2, 3}, scale{2, 3, 0.5f};
    const Quaternion rot = Quaternion::Euler(30, 60, -20);
    const Matrix4x4 m = Matrix4x4::TRS(pos, rot, scale);
    const std::vector<Vector3> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 2, 3}, {-4, 0.5f, 2}};
    for (const Vector3& p : points) {
        const Vector3 expected = rot * Vector3::Scale(scale, p) + pos;
        EXPECT_TRUE(Near(m.MultiplyPoint3x4(p), expected, 1e-5f));
        EXPECT_TRUE(Near(m.MultiplyPoint(p), expected, 1e-5f));
        // A vector is a direction, so the translation must not reach it.
        EXPECT_TRUE(Near(m.MultiplyVector(p), rot * Vector3::Scale(scale, p), 1e-5f));
        EXPECT_TRUE(Near(Vector3(m * Vector4(p, 1.0f)), expected, 1e-5f));
    }
    // The rightmost factor acts on a point first, which puts the scale last in the product.
    EXPECT_TRUE(NearMatrix(m, Matrix4x4::Translate(pos) * Matrix4x4::Rotate(rot) * Matrix4x4::Scale(scale)));
}

TEST(Matrix4x4, RotateAgreesWithQuaternionRotation) {
    const std::vector<Quaternion> rotations = {Quaternion::Euler(0, 90, 0), Quaternion::Euler(90, 0, 0),
                                               Quaternion::Euler(0, 0, 90), Quaternion::Euler(12, -170, 33)};
    // A transposed rotation matrix would turn by the opposite angle and fail here.
    for (const Quaternion& q : rotations)
        for (const Vector3& v : {Vector3::forward, Vector3::right, Vector3{1, 2, 3}})
            EXPECT_TRUE(Near(Matrix4x4::Rotate(q).MultiplyVector(v), q * v, 1e-5f));
}

TEST(Matrix4x4, InverseTransposeAndDeterminant) {
    const Matrix4x4 m = Matrix4x4::TRS({4, 5, -6}, Quaternion::Euler(10, 20, 30), {2, 2, 3});
    EXPECT_TRUE(NearMatrix(m * m.Inverse(), Matrix4x4::identity));
    EXPECT_TRUE(NearMatrix(m.Inverse() * m, Matrix4x4::identity));
    const Matrix4x4 p = Matrix4x4::Perspective(60, 1.5f, 0.3f, 100);
    EXPECT_TRUE(NearMatrix(p * p.Inverse(), Matrix4x4::identity, 1e-4f));
    // Flattening y can't be undone. The inverse is then the zero matrix and not one full of
    // infinities, so a caller can test for it.
    EXPECT_TRUE(Matrix4x4::Scale({1, 0, 1}).Inverse() == Matrix4x4::zero);  // singular

    EXPECT_NEAR(Matrix4x4::Scale({2, 3, 4}).Determinant(), 24.0f, 1e-5f);
    // The determinant is the product of the scales, 2 * 2 * 3 = 12; rotation contributes a factor
    // of 1 and translation nothing.
    EXPECT_NEAR(m.Determinant(), 12.0f, 1e-4f);
    // Mirroring one axis makes the determinant negative.
    EXPECT_LT(Matrix4x4::TRS({}, Quaternion::Euler(5, 6, 7), {1, 1, -1}).Determinant(), 0.0f);

    Matrix4x4 a;
    for (int i = 0; i < 16; ++i) a.m[i] = static_cast<float>(i);
    const Matrix4x4 t = a.Transpose();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(t(r, c), a(c, r));
    // With elements counting up from 0, neighbouring columns differ by the same amount, so they
    // are linearly dependent and the determinant is 0.
    EXPECT_NEAR(a.Determinant(), 0.0f, 1e-3f);
}

TEST(Matrix4x4, PerspectiveMapsTheFrustumToGLClipSpace) {
    const float fov = 60, aspect = 16.0f / 9.0f, zn = 0.5f, zf = 200;
    const Matrix4x4 p = Matrix4x4::Perspective(fov, aspect, zn, zf);
    // Half the visible height at depth 1, about 0.577 for 60 degrees. It grows in proportion to
    // depth, so at depth 10 the top edge is at about 5.77.
    const float halfH = std::tan(fov * 0.5f * Mathf::Deg2Rad);
    struct Case { Vector3 view, ndc; };
    const std::vector<Case> cases = {
        {{0, 0, zn}, {0, 0, -1}},
        {{0, 0, zf}, {0, 0, 1}},
        {{0, 10 * halfH, 10}, {0, 1, 0}},            // top edge at any depth
        {{10 * halfH * aspect, 0, 10}, {1, 0, 0}},   // right edge
        {{-zn * halfH * aspect, -zn * halfH, zn}, {-1, -1, -1}},
    };
    for (const auto& c : cases) {
        const Vector3 ndc = p.MultiplyPoint(c.view);
        EXPECT_NEAR(ndc.x, c.ndc.x, 1e-4f) << ToString(c.view);
        EXPECT_NEAR(ndc.y, c.ndc.y, 1e-4f) << ToString(c.view);
        // Depth between the planes isn't linear, and the rows at depth 10 hold only a filler 0 for
        // it. The exact comparison works because the table copies zn and zf unchanged.
        if (c.view.z == zn || c.view.z == zf) {
            EXPECT_NEAR(ndc.z, c.ndc.z, 1e-4f) << ToString(c.view);
        }
    }
    // Points in front of the camera (+z) have positive clip w; depth grows with distance.
    EXPECT_GT((p * Vector4(0, 0, 5, 1)).w, 0.0f);
    EXPECT_LT(p.MultiplyPoint({0, 0, 5}).z, p.MultiplyPoint({0, 0, 50}).z);
}

TEST(Matrix4x4, OrthoMapsTheBoxToGLClipSpace) {
    const Matrix4x4 o = Matrix4x4::Ortho(-4, 6, -1, 3, 0.1f, 10);
    EXPECT_TRUE(Near(o.MultiplyPoint({-4, -1, 0.1f}), {-1, -1, -1}, 1e-5f));
    EXPECT_TRUE(Near(o.MultiplyPoint({6, 3, 10}), {1, 1, 1}, 1e-5f));
    // The centre of the box, ((-4 + 6) / 2, (-1 + 3) / 2, (0.1 + 10) / 2), maps to the origin.
    // Depth is linear here, unlike in the perspective case.
    EXPECT_TRUE(Near(o.MultiplyPoint({1, 1, 5.05f}), {0, 0, 0}, 1e-5f));
}

TEST(Matrix4x4, LookAtBuildsAWorldMatrix) {
    const Matrix4x4 m = Matrix4x4::LookAt({0, 0, -10}, Vector3::zero, Vector3::up);
    // From -10 on z the origin already lies along +z, so no rotation is needed and only the
    // translation remains.
    EXPECT_TRUE(NearMatrix(m, Matrix4x4::Translate({0, 0, -10})));
    const Vector3 from{3, 4, 5}, to{-1, 2, 0};
    const Matrix4x4 l = Matrix4x4::LookAt(from, to, Vector3::up);
    EXPECT_TRUE(Near(l.GetPosition(), from));
    EXPECT_TRUE(Near(l.MultiplyVector(Vector3::forward), (to - from).Normalized(), 1e-5f));
    // Aiming alone leaves the roll open; this rules out an upside-down result.
    EXPECT_GT(l.MultiplyVector(Vector3::up).y, 0.0f);
    // Its inverse is a view matrix: the target lies straight ahead on +z.
    const Vector3 inView = l.Inverse().MultiplyPoint3x4(to);
    EXPECT_TRUE(Near(inView, {0, 0, Vector3::Distance(from, to)}, 1e-4f));
}

TEST(Matrix4x4, DecomposesIntoPositionRotationAndScale) {
    struct Case { Vector3 pos; Quaternion rot; Vector3 scale; };
    // A matrix shows that it mirrors, but not which axis was negated. A negative scale on y or z
    // would come back as a different scale and rotation that rebuild the same matrix.
    const std::vector<Case> cases = {
        {{1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 3, 4}},
        {{0, 0, 0}, Quaternion::Euler(0, 180, 0), {1, 1, 1}},
        {{-5, 0, 2}, Quaternion::Euler(-80, 45, 170), {0.5f, 0.25f, 8}},
        {{0, 1, 0}, Quaternion::Euler(30, 0, 0), {-2, 3, 4}},  // mirrored
    };
    for (const auto& c : cases) {
        const Matrix4x4 m = Matrix4x4::TRS(c.pos, c.rot, c.scale);
        EXPECT_TRUE(Near(m.GetPosition(), c.pos));
        // A mirror is reported on x, which is where these cases put it.
        EXPECT_TRUE(Near(m.LossyScale(), c.scale, 1e-5f));
        EXPECT_TRUE(SameRotation(m.Rotation(), c.rot, 1e-3f));
        // The three parts must also fit together, not just match their inputs one by one.
        EXPECT_TRUE(NearMatrix(Matrix4x4::TRS(m.GetPosition(), m.Rotation(), m.LossyScale()), m, 1e-4f));
        EXPECT_TRUE(m.ValidTRS());
    }
    Matrix4x4 sheared = Matrix4x4::identity;
    // This adds half of y to x, so the first two columns are no longer perpendicular. No mix of
    // translation, rotation and scale along the axes gives that.
    sheared(0, 1) = 0.5f;
    EXPECT_FALSE(sheared.ValidTRS());
}

}  // namespace
