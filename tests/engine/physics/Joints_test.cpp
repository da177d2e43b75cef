// Joints: the spring against the damped oscillator, breaking, fixed and configurable
// joints, and joints and bodies added and destroyed in every order.
#include <cmath>

#include "PhysicsTestContext.h"

namespace PhysicsTest {
namespace {

using JointTest = Context;

// A ball hangs from a world point on a spring with rest range [0, L]: it settles at
// L + m g / (k * massScale) below the point and oscillates with the damped period.
struct SpringCase {
    // massScale acts as if the ball's mass were divided by it: in the formulas below it multiplies
    // both k and c.
    float k, c, mass, massScale, dt;
};

class Spring : public JointTest, public ::testing::WithParamInterface<SpringCase> {
protected:
    GameObject* ball = nullptr;
    SpringJoint* joint = nullptr;
    static constexpr float kLength = 1.0f;
    void Build(const SpringCase& s, float startOffset) {
        // The stretch at which the spring carries the weight: 9.81 / 40 = 0.245 m for the first
        // case, and half of that for the third, with massScale 2.
        const float eq = s.mass * 9.81f / (s.k * s.massScale);
        // Starts startOffset below the equilibrium. The offset must stay smaller than eq, which is
        // 0.123 m at its least, or the ball would rise into the rest range, where the spring goes
        // slack and the motion is no longer a plain oscillation.
        ball = CreateSphere("ball", Vector3(0, 10 - kLength - eq - startOffset, 0), 0.2f, Kind::Dynamic, s.mass);
        Body(ball)->SetAngularDrag(0);
        joint = ball->AddComponent<SpringJoint>();
        joint->SetAutoConfigureConnectedAnchor(false);
        joint->SetConnectedAnchor(Vector3(0, 10, 0));  // world point: no connected body
        joint->SetSpring(s.k);
        joint->SetDamper(s.c);
        joint->SetMaxDistance(kLength);
        joint->SetMassScale(s.massScale);
    }
    // Counted from the end of the rest range and positive downwards, so it equals eq when the ball
    // hangs still.
    float Extension() const { return 10 - ball->transform()->position().y - kLength; }
};

TEST_P(Spring, OscillatesWithTheDampedPeriodAroundItsEquilibrium) {
    const SpringCase s = GetParam();
    const float eq = s.mass * 9.81f / (s.k * s.massScale);
    Build(s, 0.1f);
    // Upward zero crossings of the displacement from equilibrium.
    std::vector<double> crossings;
    std::vector<float> peaks;
    // Starts at +0.1, below the equilibrium. A crossing is counted each time the value goes from
    // negative to positive, which is once per period.
    float prev = Extension() - eq, peak = 0;
    const int steps = int(6.0f / s.dt);
    for (int i = 1; i <= steps; ++i) {
        Physics::Simulate(s.dt);
        const float x = Extension() - eq;
        if (prev < 0 && x >= 0) {
            // Places the crossing between two steps on a straight line. With prev = -0.02 and x =
            // 0.03 it lies at 0.4 of the step; without this, each time would be rounded to a whole
            // dt.
            crossings.push_back((i - 1 + prev / (prev - x)) * double(s.dt));
            // The largest displacement since the last crossing. The first entry covers only the
            // part of a swing after the start, but the ratio below uses the last two.
            peaks.push_back(peak);
            peak = 0;
        }
        peak = std::max(peak, std::fabs(x));
        prev = x;
    }
    ASSERT_GE(crossings.size(), 4u);
    // n crossings enclose n - 1 periods, and averaging over all of them keeps the error of a
    // single crossing small.
    const double measured = (crossings.back() - crossings.front()) / double(crossings.size() - 1);
    const double w0 = std::sqrt(s.k * s.massScale / s.mass);
    const double zeta = s.c * s.massScale / (2 * std::sqrt(s.k * s.massScale * s.mass));
    // For the first case w0 = 6.32 and zeta = 0.04, so the period is about 0.99 s and the 6 s run
    // holds enough crossings for the check above.
    const double period = 2 * M_PI / (w0 * std::sqrt(1 - zeta * zeta));
    EXPECT_NEAR(measured, period, period * 0.01);
    // Peaks one period apart shrink by exp(-zeta w0 T).
    const double ratio = peaks.back() / peaks[peaks.size() - 2];
    EXPECT_NEAR(ratio, std::exp(-zeta * w0 * period), 0.03);
}

TEST_P(Spring, SettlesAtTheEquilibriumExtension) {
    SpringCase s = GetParam();
    Build(s, 0.05f);
    // Replaces the damper of the case: one case has none and would swing for the whole 8 s. The
    // effective mass is mass / massScale, so the third case gets 2 * sqrt(40 * 0.5) = 8.9.
    joint->SetDamper(2 * std::sqrt(s.k * s.mass / s.massScale));  // about critical damping
    Simulate(int(8 / s.dt), s.dt);
    EXPECT_NEAR(Extension(), s.mass * 9.81f / (s.k * s.massScale), 2e-3);
    // The reported force is the spring's own, stiffness times stretch. In the third case that is
    // 40 * 0.123 = 4.9 N, half the weight.
    EXPECT_NEAR(joint->currentForce().y, s.mass * 9.81f / s.massScale, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Springs, Spring,
                         ::testing::Values(SpringCase{40, 0.5f, 1, 1, 0.005f}, SpringCase{100, 1, 2, 1, 0.01f},
                                           SpringCase{40, 0.5f, 1, 2, 0.005f}, SpringCase{25, 0, 0.5f, 1, 0.02f}));

TEST_F(JointTest, SpringInsideItsRangeAppliesNothing) {
    Physics::SetGravity(Vector3::zero);
    GameObject* a = CreateSphere("a", Vector3(0, 0, 0), 0.1f, Kind::Dynamic);
    GameObject* b = CreateSphere("b", Vector3(1.5f, 0, 0), 0.1f, Kind::Dynamic);
    auto* j = a->AddComponent<SpringJoint>();
    j->SetConnectedBody(Body(b));
    j->SetAutoConfigureConnectedAnchor(false);
    j->SetMinDistance(1);
    j->SetMaxDistance(2);
    j->SetSpring(50);
    Simulate(20);
    // The bodies are 1.5 m apart, inside the range of 1 to 2, so the velocity has to be exactly
    // zero and not merely small.
    EXPECT_EQ(Body(a)->velocity(), Vector3::zero);
    // Stretched beyond the range it pulls both bodies together.
    Body(b)->SetPosition(Vector3(3, 0, 0));
    Simulate(1);
    EXPECT_GT(Body(a)->velocity().x, 0);
    EXPECT_LT(Body(b)->velocity().x, 0);
    // They do not collide with each other (collision off by default), so they pass.
    EXPECT_FALSE(j->enableCollision());
}

TEST_F(JointTest, SpringBreaksOnceAtItsBreakForce) {
    // One metre below the anchor, at the end of the rest range: the spring starts without force
    // and reaches 5 N after stretching 0.25 m.
    GameObject* ball = CreateSphere("ball", Vector3(0, 9, 0), 0.2f, Kind::Dynamic);
    auto* log = ball->AddComponent<Recorder>();
    auto* joint = ball->AddComponent<SpringJoint>();
    joint->SetAutoConfigureConnectedAnchor(false);
    joint->SetConnectedAnchor(Vector3(0, 10, 0));
    joint->SetSpring(20);
    joint->SetDamper(0);
    joint->SetMaxDistance(1);
    joint->SetTolerance(0);
    joint->SetBreakForce(5);  // the weight is 9.81 N: the stretching spring passes 5 N
    Simulate(60);
    EXPECT_EQ(log->jointBreaks, 1);
    EXPECT_GT(log->lastBreakForce, 5.0f);
    // The limit is checked once per step, so the force may overshoot. The bound allows 0.1 m of
    // extra stretch in that step, more than the ball covers at its speed of about 2 m/s.
    EXPECT_LT(log->lastBreakForce, 5.0f + 20 * 0.1f);
    EXPECT_TRUE(joint->broken());
    // A broken joint is only marked for destruction, so its pointer stays readable up to the flush
    // below and must not be used after it.
    EXPECT_TRUE(joint->IsDestroyRequested());
    scene->FlushDestroys();
    EXPECT_EQ(ball->GetComponent<SpringJoint>(), nullptr);
    // Free fall from now on.
    const float v = Body(ball)->velocity().y;
    Simulate(10);
    EXPECT_NEAR(Body(ball)->velocity().y, v - 9.81f * 0.2f, 1e-3);
    EXPECT_EQ(log->jointBreaks, 1);
}

TEST_F(JointTest, FixedJointHoldsToTheWorldAndToABody) {
    GameObject* held = CreateBox("held", Vector3(0, 5, 0), Vector3::one, Kind::Dynamic);
    // With no connected body set, the joint holds the box to the world where it stands.
    held->AddComponent<FixedJoint>();
    GameObject* carrier = CreateBox("carrier", Vector3(3, 5, 0), Vector3::one, Kind::Kinematic);
    GameObject* follower = CreateBox("follower", Vector3(3, 3, 0), Vector3::one, Kind::Dynamic);
    follower->AddComponent<FixedJoint>()->SetConnectedBody(Body(carrier));
    for (int i = 1; i <= 100; ++i) {
        // The carrier moves 2 cm per step, ending at x = 5. The follower must keep its place 2 m
        // below it, so it ends at (5, 3, 0).
        Body(carrier)->MovePosition(Vector3(3 + 0.02f * i, 5, 0));
        Physics::Simulate(0.02f);
    }
    EXPECT_NEAR(Vector3::Distance(held->transform()->position(), Vector3(0, 5, 0)), 0.0f, 0.01f);
    EXPECT_NEAR(Vector3::Distance(follower->transform()->position(), Vector3(5, 3, 0)), 0.0f, 0.02f);
}

TEST_F(JointTest, FixedJointBreaksUnderLoad) {
    GameObject* held = CreateBox("held", Vector3(0, 5, 0), Vector3::one, Kind::Dynamic, 3.0f);
    auto* log = held->AddComponent<Recorder>();
    auto* j = held->AddComponent<FixedJoint>();
    j->SetBreakForce(20);  // holds 3 kg (29 N) for not one step
    Simulate(3);
    EXPECT_EQ(log->jointBreaks, 1);
    EXPECT_NEAR(log->lastBreakForce, 3 * 9.81f, 1.0f);
    // 0.4 s of free fall is about 0.8 m, which takes the box clearly below 4.5 once the joint has
    // gone.
    Simulate(20);
    EXPECT_LT(held->transform()->position().y, 4.5f);
}

// The drive turns the body until the frame on the world seen from the body's frame is
// the target: with joint axes equal to the object's, the body turns by the inverse.
TEST_F(JointTest, ConfigurableJointDrivesTowardsTheTargetRotation) {
    Physics::SetGravity(Vector3::zero);
    GameObject* bone = CreateBox("bone", Vector3(0, 2, 0), Vector3(0.2f, 1, 0.2f), Kind::Dynamic);
    auto* j = bone->AddComponent<ConfigurableJoint>();
    // Only the position is locked. The turning is left to the drives, and the distance check below
    // shows that they do not shift the body.
    j->SetXMotion(ConfigurableJointMotion::Locked);
    j->SetYMotion(ConfigurableJointMotion::Locked);
    j->SetZMotion(ConfigurableJointMotion::Locked);
    JointDrive drive;
    drive.positionSpring = 5;
    drive.positionDamper = 0.5f;
    j->SetAngularXDrive(drive);
    j->SetAngularYZDrive(drive);
    Simulate(2);
    j->SetTargetRotation(Quaternion::Euler(0, 30, 0));
    Simulate(300);
    EXPECT_LT(Quaternion::Angle(bone->transform()->rotation(), Quaternion::Euler(0, -30, 0)), 2.0f);
    EXPECT_LT(Vector3::Distance(bone->transform()->position(), Vector3(0, 2, 0)), 0.01f);
    // Slerp mode takes its own single drive in place of the X and YZ pair, so that drive has to be
    // set as well. The new target also asks the body to undo its earlier turn about y.
    j->SetRotationDriveMode(RotationDriveMode::Slerp);
    j->SetSlerpDrive(drive);
    j->SetTargetRotation(Quaternion::Euler(20, 0, 0));
    Simulate(300);
    EXPECT_LT(Quaternion::Angle(bone->transform()->rotation(), Quaternion::Euler(-20, 0, 0)), 2.0f);
}

TEST_F(JointTest, ConfigurableJointFreeLinearAxisSlides) {
    GameObject* slider = CreateBox("slider", Vector3(0, 5, 0), Vector3::one, Kind::Dynamic);
    auto* j = slider->AddComponent<ConfigurableJoint>();
    j->SetAxis(Vector3::up);            // joint x = world y
    j->SetSecondaryAxis(Vector3::right);
    j->SetXMotion(ConfigurableJointMotion::Free);
    j->SetYMotion(ConfigurableJointMotion::Locked);
    j->SetZMotion(ConfigurableJointMotion::Locked);
    j->SetAngularXMotion(ConfigurableJointMotion::Locked);
    j->SetAngularYMotion(ConfigurableJointMotion::Locked);
    j->SetAngularZMotion(ConfigurableJointMotion::Locked);
    // Pushes along both locked axes; the joint has to cancel this while gravity moves the box
    // along the free one.
    Body(slider)->SetVelocity(Vector3(3, 0, 3));
    Simulate(50);
    const Vector3 p = slider->transform()->position();
    EXPECT_LT(p.y, 4.0f);  // falls along the free axis
    EXPECT_NEAR(p.x, 0.0f, 0.02f);
    EXPECT_NEAR(p.z, 0.0f, 0.02f);
}

// Joints and bodies created and destroyed at run time in every order.
struct ChurnCase {
    const char* name;
    int order;
};

class JointChurn : public JointTest, public ::testing::WithParamInterface<ChurnCase> {};

TEST_P(JointChurn, IsSafeAndLeavesAWorkingJoint) {
    GameObject* a = CreateSphere("a", Vector3(0, 5, 0), 0.3f, Kind::Dynamic);
    GameObject* b = CreateSphere("b", Vector3(1, 5, 0), 0.3f, Kind::Dynamic);
    GameObject* c = CreateSphere("c", Vector3(2, 5, 0), 0.3f, Kind::Dynamic);
    // The three joints form a ring, a to b, b to c and c to a, so each body carries one joint and
    // is the target of another. Removing any body therefore touches both roles.
    auto* spring = a->AddComponent<SpringJoint>();
    spring->SetConnectedBody(Body(b));
    auto* fixed = b->AddComponent<FixedJoint>();
    fixed->SetConnectedBody(Body(c));
    auto* cfg = c->AddComponent<ConfigurableJoint>();
    cfg->SetConnectedBody(Body(a));
    Simulate(2);
    switch (GetParam().order) {
        case 0:  // the joints first, then the bodies
            Object::DestroyImmediate(spring);
            Object::DestroyImmediate(fixed);
            Object::DestroyImmediate(cfg);
            Object::DestroyImmediate(b->GetComponent<Rigidbody>());
            break;
        case 1:  // connected bodies first
            Object::DestroyImmediate(b->GetComponent<Rigidbody>());
            // Steps while the spring on a has lost its connected body, and before c, which carries
            // a joint itself, goes too.
            Simulate(1);
            Object::DestroyImmediate(c);
            break;
        case 2:  // the joint's own body first
            Object::DestroyImmediate(a->GetComponent<Rigidbody>());
            // Steps while the spring sits on an object without a Rigidbody; only then is the joint
            // itself destroyed.
            Simulate(1);
            Object::DestroyImmediate(spring);
            break;
        case 3:  // everything in one frame, deferred
            Object::Destroy(a);
            Object::Destroy(b);
            // The requests are still pending, so this step runs with all bodies and joints in
            // place; the flush then removes a and b together, and c keeps a joint whose target is
            // gone.
            Simulate(1);
            scene->FlushDestroys();
            break;
        case 4:  // deactivate and reactivate, then re-target
            b->SetActive(false);
            Simulate(2);
            b->SetActive(true);
            // Moves the spring to another body after b, its old target, has left the simulation
            // and come back.
            spring->SetConnectedBody(Body(c));
            break;
        case 5:  // add joints inside a step of churn
            for (int i = 0; i < 10; ++i) {
                auto* s = c->AddComponent<SpringJoint>();
                s->SetConnectedBody(Body(b));
                Simulate(1);
                // Odd passes remove the joint before b's body goes; even passes leave it waiting,
                // so it outlives the body it is connected to until the flush.
                if (i % 2) Object::DestroyImmediate(s);
                else Object::Destroy(s);
                Object::DestroyImmediate(b->GetComponent<Rigidbody>());
                // The body has just been destroyed at once, so b can take a new one, and the next
                // pass connects to that one.
                b->AddComponent<Rigidbody>();
                scene->FlushDestroys();
            }
            break;
    }
    Simulate(5);
    // Whatever survived still simulates, and a fresh joint works.
    GameObject* d = CreateSphere("d", Vector3(0, 20, 0), 0.3f, Kind::Dynamic);
    auto* hold = d->AddComponent<FixedJoint>();
    Simulate(20);
    // Holds d in the air for 0.4 s, in which a free body would fall about 0.8 m.
    EXPECT_NEAR(d->transform()->position().y, 20.0f, 0.02f);
    Object::DestroyImmediate(hold);
    // 0.8 s of free fall is a little over 3 m, just enough to pass below 17.
    Simulate(40);
    EXPECT_LT(d->transform()->position().y, 17.0f);
    scene->FlushDestroys();
}

INSTANTIATE_TEST_SUITE_P(Orders, JointChurn,
                         ::testing::Values(ChurnCase{"JointsFirst", 0}, ChurnCase{"ConnectedBodyFirst", 1},
                                           ChurnCase{"OwnBodyFirst", 2}, ChurnCase{"AllDeferred", 3},
                                           ChurnCase{"Reactivated", 4}, ChurnCase{"EveryStep", 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(JointTest, JointWithDestroyedConnectedBodyHoldsToTheWorld) {
    GameObject* a = CreateBox("a", Vector3(0, 5, 0), Vector3::one, Kind::Dynamic);
    GameObject* b = CreateBox("b", Vector3(0, 7, 0), Vector3::one, Kind::Kinematic);
    auto* j = a->AddComponent<FixedJoint>();
    j->SetConnectedBody(Body(b));
    Simulate(5);
    Object::DestroyImmediate(b);
    // The joint forgets a destroyed body and does not keep a dangling pointer to it.
    EXPECT_EQ(j->connectedBody(), nullptr);
    Simulate(30);
    // Box a stays where it was although its support is gone; 0.6 s of free fall would have taken
    // it down by about 1.8 m.
    EXPECT_NEAR(a->transform()->position().y, 5.0f, 0.02f);
}

}  // namespace
}  // namespace PhysicsTest
