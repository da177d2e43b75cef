// Bodies against closed-form motion: free fall, forces, drag, constraints,
// teleports, kinematic platforms that carry what rests on them.
#include <cmath>

#include "PhysicsTestContext.h"

namespace PhysicsTest {
namespace {

using MotionTest = Context;

// Semi-implicit Euler, the integrator of the step: v_n = v0 + g n dt,
// y_n = y0 + dt * sum(v_1..v_n) = y0 + v0 n dt + g dt^2 n (n + 1) / 2.
double DiscreteFall(double y0, double g, double dt, int n) { return y0 + g * dt * dt * n * (n + 1) / 2.0; }

struct FallCase {
    float dt;
    float gravity;
    int steps;
};

class FreeFall : public MotionTest, public ::testing::WithParamInterface<FallCase> {};

TEST_P(FreeFall, FollowsTheIntegratedFormula) {
    const FallCase c = GetParam();
    Physics::SetGravity(Vector3(0, c.gravity, 0));
    GameObject* ball = CreateSphere("ball", Vector3(0, 100, 0), 0.5f, Kind::Dynamic);
    Simulate(c.steps, c.dt);
    const double t = double(c.dt) * c.steps;
    const float y = ball->transform()->position().y;
    EXPECT_NEAR(y, DiscreteFall(100, c.gravity, c.dt, c.steps), 2e-3);
    // And within the integrator's O(dt) of the exact parabola.
    EXPECT_NEAR(y, 100 + 0.5 * c.gravity * t * t, std::fabs(0.5 * c.gravity * c.dt * t) + 2e-3);
    EXPECT_NEAR(Body(ball)->velocity().y, c.gravity * t, 1e-3);
    EXPECT_FLOAT_EQ(ball->transform()->position().x, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, FreeFall,
                         ::testing::Values(FallCase{0.02f, -9.81f, 50}, FallCase{0.01f, -9.81f, 120},
                                           FallCase{0.02f, -3.0f, 75}));

TEST_F(MotionTest, GravityOffAndKinematicBodiesDoNotFall) {
    GameObject* floating = CreateSphere("floating", Vector3(0, 5, 0), 0.5f, Kind::Dynamic);
    Body(floating)->SetUseGravity(false);
    GameObject* kinematic = CreateSphere("kinematic", Vector3(3, 5, 0), 0.5f, Kind::Kinematic);
    Simulate(30);
    EXPECT_FLOAT_EQ(floating->transform()->position().y, 5.0f);
    EXPECT_FLOAT_EQ(kinematic->transform()->position().y, 5.0f);
    // Switching at run time.
    Body(floating)->SetUseGravity(true);
    Body(kinematic)->SetIsKinematic(false);
    Simulate(10);
    EXPECT_LT(floating->transform()->position().y, 4.9f);
    EXPECT_LT(kinematic->transform()->position().y, 4.9f);
}

struct ForceCase {
    ForceMode mode;
    float expectedVelocity;  // after one step with force 4 on mass 2, dt 0.02
};

class ForceModes : public MotionTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModes, ChangeTheVelocityByTheirRule) {
    Physics::SetGravity(Vector3::zero);
    GameObject* box = CreateBox("box", Vector3::zero, Vector3::one, Kind::Dynamic, 2.0f);
    Body(box)->AddForce(Vector3(4, 0, 0), GetParam().mode);
    Simulate(1);
    EXPECT_NEAR(Body(box)->velocity().x, GetParam().expectedVelocity, 1e-5);
    // Forces last one step only; velocity changes stay.
    Simulate(1);
    EXPECT_NEAR(Body(box)->velocity().x, GetParam().expectedVelocity, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Modes, ForceModes,
                         ::testing::Values(ForceCase{ForceMode::Force, 4.0f / 2 * 0.02f},
                                           ForceCase{ForceMode::Acceleration, 4.0f * 0.02f},
                                           ForceCase{ForceMode::Impulse, 4.0f / 2},
                                           ForceCase{ForceMode::VelocityChange, 4.0f}));

TEST_F(MotionTest, TorqueModesSpinTheBody) {
    Physics::SetGravity(Vector3::zero);
    GameObject* a = CreateSphere("a", Vector3::zero, 0.5f, Kind::Dynamic, 2.0f);
    Body(a)->SetAngularDrag(0);
    Body(a)->AddTorque(Vector3(0, 3, 0), ForceMode::VelocityChange);
    Simulate(1);
    EXPECT_NEAR(Body(a)->angularVelocity().y, 3.0f, 1e-4);
    // A solid sphere: I = 2/5 m r^2 = 0.2; an impulse of 0.1 gives 0.5 rad/s.
    Body(a)->SetAngularVelocity(Vector3::zero);
    Body(a)->AddTorque(Vector3(0, 0.1f, 0), ForceMode::Impulse);
    EXPECT_NEAR(Body(a)->angularVelocity().y, 0.5f, 1e-4);
}

TEST_F(MotionTest, DragDividesTheVelocityEachStep) {
    Physics::SetGravity(Vector3::zero);
    GameObject* box = CreateBox("box", Vector3::zero, Vector3::one, Kind::Dynamic);
    Body(box)->SetDrag(2.0f);
    Body(box)->SetVelocity(Vector3(10, 0, 0));
    Simulate(25);
    EXPECT_NEAR(Body(box)->velocity().x, 10.0 * std::pow(1.0 / (1.0 + 2.0 * 0.02), 25), 1e-3);
}

TEST_F(MotionTest, ExplosionPushesAwayWithLinearFalloff) {
    Physics::SetGravity(Vector3::zero);
    GameObject* near = CreateSphere("near", Vector3(1, 0, 0), 0.25f, Kind::Dynamic);
    GameObject* far = CreateSphere("far", Vector3(0, 0, 3), 0.25f, Kind::Dynamic);
    GameObject* outside = CreateSphere("outside", Vector3(-5, 0, 0), 0.25f, Kind::Dynamic);
    for (GameObject* go : {near, far, outside})
        Body(go)->AddExplosionForce(10, Vector3::zero, 4, 0, ForceMode::VelocityChange);
    EXPECT_NEAR(Body(near)->velocity().x, 10 * (1 - 1 / 4.0f), 1e-4);
    EXPECT_NEAR(Body(far)->velocity().z, 10 * (1 - 3 / 4.0f), 1e-4);
    EXPECT_EQ(Body(outside)->velocity(), Vector3::zero);
}

struct ConstraintCase {
    RigidbodyConstraints constraints;
    bool xMoves, yMoves, zMoves;
};

class Constraints : public MotionTest, public ::testing::WithParamInterface<ConstraintCase> {};

TEST_P(Constraints, HoldTheFrozenAxes) {
    const ConstraintCase c = GetParam();
    // A ball falls onto a slope and is pushed along every axis.
    CreateBox("slope", Vector3(0, 0, 0), Vector3(20, 1, 20), Kind::Static)
        ->transform()
        ->SetRotation(Quaternion::Euler(0, 0, 20));
    GameObject* ball = CreateSphere("ball", Vector3(0, 3, 0), 0.5f, Kind::Dynamic);
    Rigidbody* rb = Body(ball);
    rb->SetConstraints(c.constraints);
    rb->SetVelocity(Vector3(1, 1, 1));
    const Vector3 start = ball->transform()->position();
    Simulate(60);
    const Vector3 end = ball->transform()->position();
    EXPECT_EQ(end.x != start.x, c.xMoves);
    EXPECT_EQ(end.y != start.y, c.yMoves);
    EXPECT_EQ(end.z != start.z, c.zMoves);
    if (HasFlag(c.constraints, RigidbodyConstraints::FreezeRotation)) {
        EXPECT_TRUE(Quaternion::ExactlyEqual(ball->transform()->rotation(), Quaternion::identity));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sets, Constraints,
    ::testing::Values(ConstraintCase{RigidbodyConstraints::None, true, true, true},
                      ConstraintCase{RigidbodyConstraints::FreezePositionX, false, true, true},
                      ConstraintCase{RigidbodyConstraints::FreezePositionY, true, false, true},
                      ConstraintCase{RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezePositionZ,
                                     true, false, false},
                      ConstraintCase{RigidbodyConstraints::FreezePositionZ | RigidbodyConstraints::FreezeRotation,
                                     true, true, false},
                      ConstraintCase{RigidbodyConstraints::FreezeAll, false, false, false}));

TEST_F(MotionTest, ConstraintBitsHaveTheirValues) {
    EXPECT_EQ(int(RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ), 80);
    EXPECT_EQ(int(RigidbodyConstraints::FreezePosition), 14);
    EXPECT_EQ(int(RigidbodyConstraints::FreezeRotation), 112);
    EXPECT_EQ(int(RigidbodyConstraints::FreezeAll), 126);
}

TEST_F(MotionTest, MovingTheTransformTeleportsTheBody) {
    GameObject* ball = CreateSphere("ball", Vector3(0, 10, 0), 0.5f, Kind::Dynamic);
    Simulate(10);
    const Vector3 v = Body(ball)->velocity();
    ball->transform()->SetPosition(Vector3(5, 20, 0));
    Simulate(1);
    // One step from the new place, velocity kept.
    EXPECT_NEAR(ball->transform()->position().x, 5.0f, 1e-6);
    EXPECT_NEAR(ball->transform()->position().y, 20.0f + (v.y - 9.81f * 0.02f) * 0.02f, 1e-4);
}

TEST_F(MotionTest, BodyPoseDiffersFromTheTransformUntilTheStep) {
    GameObject* ball = CreateSphere("ball", Vector3(0, 10, 0), 0.5f, Kind::Dynamic);
    Physics::SyncTransforms();
    Body(ball)->SetPosition(Vector3(1, 2, 3));
    EXPECT_EQ(Body(ball)->position(), Vector3(1, 2, 3));
    EXPECT_EQ(ball->transform()->position(), Vector3(0, 10, 0));
    Body(ball)->SetUseGravity(false);
    Simulate(1);
    EXPECT_EQ(ball->transform()->position(), Vector3(1, 2, 3));
}

TEST_F(MotionTest, ScaleAppliesToTheShape) {
    CreateBox("ground", Vector3(0, -0.5f, 0), Vector3(20, 1, 20), Kind::Static);
    GameObject* ball = CreateSphere("ball", Vector3(0, 3, 0), 0.5f, Kind::Dynamic);
    ball->transform()->SetLocalScale(Vector3(2, 1, 1));  // radius 0.5 * 2
    Simulate(150);
    EXPECT_NEAR(ball->transform()->position().y, 1.0f, 0.03f);
    ball->transform()->SetLocalScale(Vector3(0.5f, 0.5f, 0.5f));  // radius 0.25
    Simulate(100);
    EXPECT_NEAR(ball->transform()->position().y, 0.25f, 0.03f);
}

// A box resting on a turntable is carried around: after a quarter turn of the
// table it has turned a quarter about the table's axis.
TEST_F(MotionTest, KinematicPlatformCarriesARestingBody) {
    GameObject* table = CreateBox("table", Vector3(0, 0, 0), Vector3(10, 1, 10), Kind::Kinematic);
    GameObject* box = CreateBox("box", Vector3(3, 1.0f, 0), Vector3::one, Kind::Dynamic);
    Simulate(100);  // settle; the body may fall asleep on a still platform
    const Vector3 start = box->transform()->position();
    ASSERT_NEAR(start.y, 1.0f, 0.02f);
    // Eased in and out, so that friction can keep the box in place.
    const int steps = 200;
    for (int i = 1; i <= steps; ++i) {
        const float t = float(i) / steps;
        Body(table)->MoveRotation(Quaternion::Euler(0, 90.0f * t * t * (3 - 2 * t), 0));
        Physics::Simulate(0.02f);
        ASSERT_FALSE(Body(box)->IsSleeping()) << "step " << i;
    }
    const Vector3 expected = Quaternion::Euler(0, 90, 0) * start;
    const Vector3 end = box->transform()->position();
    EXPECT_NEAR(end.x, expected.x, 0.15f);
    EXPECT_NEAR(end.z, expected.z, 0.15f);
    EXPECT_NEAR(end.y, start.y, 0.02f);
    EXPECT_NEAR(Quaternion::Angle(box->transform()->rotation(), Quaternion::Euler(0, 90, 0)), 0.0f, 5.0f);
    // The table's velocity came from the move, its transform follows the body.
    EXPECT_TRUE(Quaternion::Angle(table->transform()->rotation(), Quaternion::Euler(0, 90, 0)) < 1e-3f);
}

// The stage tilt: a kinematic anchor turned about z carries a compound of floor and
// walls; a ball in the tray rolls down to the lower wall and stays in the tray.
TEST_F(MotionTest, TiltedCompoundKinematicKeepsItsLoad) {
    GameObject* anchor = Create("anchor", Vector3::zero, Kind::Kinematic);
    Body(anchor)->SetUseGravity(false);
    GameObject* floor = scene->CreateGameObject("floor");
    floor->transform()->SetParent(anchor->transform(), false);
    floor->transform()->SetLocalPosition(Vector3(0, -0.25f, 0));
    floor->AddComponent<BoxCollider>()->SetSize(Vector3(6, 0.5f, 2));
    for (float x : {-3.0f, 3.0f}) {
        GameObject* wall = scene->CreateGameObject("wall");
        wall->transform()->SetParent(anchor->transform(), false);
        wall->transform()->SetLocalPosition(Vector3(x, 1, 0));
        wall->AddComponent<BoxCollider>()->SetSize(Vector3(0.2f, 2, 2));
    }
    GameObject* box = CreateSphere("ball", Vector3(0, 0.5f, 0), 0.4f, Kind::Dynamic);
    Simulate(20);
    for (int i = 1; i <= 100; ++i) {
        const Quaternion target = Quaternion::Euler(0, 0, -30.0f * i / 100);
        Body(anchor)->MoveRotation(Quaternion::Slerp(Body(anchor)->rotation(), target, 0.5f));
        Physics::Simulate(0.02f);
    }
    Simulate(100);
    // The box slid down to the right wall and rests in the tilted tray.
    const Vector3 local = anchor->transform()->InverseTransformPoint(box->transform()->position());
    EXPECT_GT(local.x, 2.0f);
    EXPECT_NEAR(local.y, 0.4f, 0.1f);
    EXPECT_NEAR(Body(anchor)->rotation().EulerAngles().z, 330.0f, 1.0f);
}

}  // namespace
}  // namespace PhysicsTest
