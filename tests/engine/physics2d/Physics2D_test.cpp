// The 2D simulation: closed-form motion, the five reports, layers, ray casts,
// constraints, kinematic moves and a repeatable run.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/Log.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/PolygonCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/scene/Scene.h"

namespace {

using namespace Engine;

// Steps the static Physics2D world by hand, without an application loop, and compares the results
// with values worked out on paper. The fixture makes a fresh active scene for each test, its
// helpers build bodies and colliders in it, and Simulate advances them in steps of 0.02 s.
// Recorders attached to the objects count the reports that arrive during those steps. Since the
// world and its settings are shared by all tests, teardown checks that nothing is left in it and
// resets the settings.
class Recorder2D : public Behaviour {
public:
    int triggerEnter = 0, triggerStay = 0, triggerExit = 0, collisionEnter = 0, collisionExit = 0;
    // Can be null after an exit report, when the other collider has been destroyed.
    Collider2D* lastOther = nullptr;
    // A copy, because the report passes a reference and the tests look at the contact only after
    // the steps have run.
    Collision2D lastEnter;
    void OnTriggerEnter2D(Collider2D* o) override {
        ++triggerEnter;
        lastOther = o;
    }
    void OnTriggerStay2D(Collider2D* o) override {
        ++triggerStay;
        lastOther = o;
    }
    void OnTriggerExit2D(Collider2D* o) override {
        ++triggerExit;
        lastOther = o;
    }
    void OnCollisionEnter2D(const Collision2D& c) override {
        ++collisionEnter;
        lastEnter = c;
    }
    void OnCollisionExit2D(const Collision2D&) override { ++collisionExit; }
};

class Physics2DTest : public ::testing::Test {
protected:
    std::unique_ptr<Scene> scene;
    void SetUp() override {
        Log::SetStderrEnabled(false);
        Physics2D::ResetSettings();
        scene = std::make_unique<Scene>("physics2d-test");
        Scene::SetActive(scene.get());
    }
    // The scene has to go first, since the counts can reach zero only once its objects have given
    // up their bodies and colliders. Reports still waiting are then dropped so that they don't
    // reach the next test.
    void TearDown() override {
        scene.reset();
        EXPECT_EQ(Physics2D::bodyCount(), 0);
        EXPECT_EQ(Physics2D::colliderCount(), 0);
        Physics2D::DiscardPendingReports();
        Physics2D::ResetSettings();
    }
    // With body false no Rigidbody2D is added and type is ignored; the object then serves as fixed
    // scenery, and Body() has nothing to return for it.
    GameObject* Create(const char* name, Vector2 p, RigidbodyType2D type, bool body = true) {
        GameObject* go = scene->CreateGameObject(name);
        go->transform()->SetPosition(Vector3(p.x, p.y, 0));
        if (body) go->AddComponent<Rigidbody2D>()->SetBodyType(type);
        return go;
    }
    GameObject* Circle(const char* name, Vector2 p, float r, bool body = true) {
        GameObject* go = Create(name, p, RigidbodyType2D::Dynamic, body);
        go->AddComponent<CircleCollider2D>()->SetRadius(r);
        return go;
    }
    // Unlike Circle, a box gets no body unless asked, because most boxes here are grounds, zones
    // and ray targets.
    GameObject* Box(const char* name, Vector2 p, Vector2 size, bool body = false,
                    RigidbodyType2D type = RigidbodyType2D::Dynamic) {
        GameObject* go = Create(name, p, type, body);
        go->AddComponent<BoxCollider2D>()->SetSize(size);
        return go;
    }
    static Rigidbody2D* Body(GameObject* go) { return go->GetComponent<Rigidbody2D>(); }
    static void Simulate(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) Physics2D::Simulate(dt);
    }
};

TEST_F(Physics2DTest, FreeFallFollowsTheIntegratedFormula) {
    GameObject* ball = Circle("ball", Vector2(0, 50), 0.5f);
    const int n = 40;
    Simulate(n);
    const double dt = 0.02;
    // The sum for semi-implicit steps, not the continuous g * t * t / 2. After 40 steps it gives a
    // fall of 3.218 against 3.139, a gap far above the tolerance, so a change of integrator shows
    // up here.
    EXPECT_NEAR(ball->transform()->position().y, 50 - 9.81 * dt * dt * n * (n + 1) / 2, 1e-3);
    EXPECT_NEAR(Body(ball)->velocity().y, -9.81 * dt * n, 1e-3);
    Body(ball)->SetGravityScale(0);
    const Vector2 v = Body(ball)->velocity();
    Simulate(5);
    // Without gravity the ball must keep the speed it had, neither gaining more nor being stopped.
    EXPECT_NEAR(Body(ball)->velocity().y, v.y, 1e-5);
}

TEST_F(Physics2DTest, DragAndForceModes) {
    Physics2D::SetGravity(Vector2::zero);
    GameObject* a = Circle("a", Vector2(0, 0), 0.5f);
    Body(a)->SetMass(2);
    Body(a)->AddForce(Vector2(4, 0), ForceMode2D::Impulse);
    // An impulse acts at once, without a step: 4 / 2 kg = 2 m/s.
    EXPECT_NEAR(Body(a)->velocity().x, 2.0f, 1e-5);
    Body(a)->SetVelocity(Vector2::zero);
    Body(a)->AddForce(Vector2(4, 0), ForceMode2D::Force);
    Simulate(1);
    // A force needs a step to act: 4 / 2 kg * 0.02 s = 0.04 m/s.
    EXPECT_NEAR(Body(a)->velocity().x, 4.0f / 2 * 0.02f, 1e-5);
    Body(a)->SetDrag(3);
    Body(a)->SetVelocity(Vector2(10, 0));
    Simulate(20);
    // Each step divides the speed by 1.06, so 20 steps bring 10 down to about 3.118. The earlier
    // force must have lasted one step only, or it would add to this.
    EXPECT_NEAR(Body(a)->velocity().x, 10 * std::pow(1 / (1 + 0.02 * 3), 20), 1e-3);
}

// A ball of radius 0.5 crosses a sensor of size 2 at x = 5 at 5 m/s from x = 0.05:
// it overlaps at the starts of 30 steps.
TEST_F(Physics2DTest, TriggerReportsEnterStayExitOnBothSides) {
    Physics2D::SetGravity(Vector2::zero);
    GameObject* zone = Box("zone", Vector2(5, 0), Vector2(2, 2));
    zone->GetComponent<Collider2D>()->SetIsTrigger(true);
    // At 0.1 per step the centre starts steps at 0.05, 0.15 and so on. Overlap needs a centre
    // between 3.5 and 6.5, which holds from 3.55 to 6.45: 30 starts, one enter and 29 stays. The
    // offset of 0.05 keeps every start half a step away from both limits, so rounding can't change
    // the count.
    GameObject* ball = Circle("ball", Vector2(0.05f, 0), 0.5f);
    Body(ball)->SetVelocity(Vector2(5, 0));
    auto* zoneLog = zone->AddComponent<Recorder2D>();
    auto* ballLog = ball->AddComponent<Recorder2D>();
    Simulate(100);
    for (Recorder2D* r : {zoneLog, ballLog}) {
        EXPECT_EQ(r->triggerEnter, 1);
        EXPECT_EQ(r->triggerStay, 29);
        EXPECT_EQ(r->triggerExit, 1);
        EXPECT_EQ(r->collisionEnter, 0);
    }
    EXPECT_EQ(zoneLog->lastOther, ball->GetComponent<Collider2D>());
    EXPECT_EQ(ballLog->lastOther, zone->GetComponent<Collider2D>());
}

TEST_F(Physics2DTest, TriggerAgainstTriggerAndDestroyedColliderExit) {
    Physics2D::SetGravity(Vector2::zero);
    GameObject* zone = Box("zone", Vector2(0, 0), Vector2(4, 4));
    zone->GetComponent<Collider2D>()->SetIsTrigger(true);
    GameObject* ball = Circle("ball", Vector2(0, 0), 0.5f);
    ball->GetComponent<Collider2D>()->SetIsTrigger(true);
    auto* zoneLog = zone->AddComponent<Recorder2D>();
    auto* ballLog = ball->AddComponent<Recorder2D>();
    Simulate(3);
    EXPECT_EQ(zoneLog->triggerEnter, 1);
    EXPECT_EQ(ballLog->triggerEnter, 1);
    // The first of the three steps reports the enter, and the other two report stays.
    EXPECT_EQ(zoneLog->triggerStay, 2);
    // This destroys ballLog along with the ball, so only zoneLog may be read from here on. The
    // exit comes with a later step, when the collider no longer exists, and so it carries null.
    Object::DestroyImmediate(ball);
    Simulate(2);
    EXPECT_EQ(zoneLog->triggerExit, 1);
    EXPECT_EQ(zoneLog->lastOther, nullptr);
}

TEST_F(Physics2DTest, SolidContactEnterAndExit) {
    Box("ground", Vector2(0, -0.5f), Vector2(20, 1));
    GameObject* ball = Circle("ball", Vector2(0, 2), 0.5f);
    auto* log = ball->AddComponent<Recorder2D>();
    // The ball falls 1.5 before it touches the ground's top at y = 0, arriving at about 5.4 m/s
    // after some 0.55 s. The rest of the 2 s lets it settle with its centre one radius above the
    // ground.
    Simulate(100);
    ASSERT_EQ(log->collisionEnter, 1);
    EXPECT_EQ(log->lastEnter.gameObject->name(), "ground");
    ASSERT_GE(log->lastEnter.contactCount(), 1);
    // The normal points from the ground towards the ball that receives the report.
    EXPECT_NEAR(log->lastEnter.GetContact(0).normal.y, 1.0f, 1e-4);
    EXPECT_LT(log->lastEnter.relativeVelocity.y, -3.0f);
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.02f);
    Body(ball)->SetVelocity(Vector2(0, 10));
    // 0.2 s at 10 m/s lifts the ball by about 1.8, well clear of the ground.
    Simulate(10);
    EXPECT_EQ(log->collisionExit, 1);
}

struct LayerCase {
    bool ignore;
};
class Layers2D : public Physics2DTest, public ::testing::WithParamInterface<LayerCase> {};
TEST_P(Layers2D, MatrixFiltersContacts) {
    GameObject* ground = Box("ground", Vector2(0, -0.5f), Vector2(20, 1));
    ground->SetLayer(9);
    GameObject* ball = Circle("ball", Vector2(0, 2), 0.5f);
    ball->SetLayer(8);
    Physics2D::IgnoreLayerCollision(8, 9, GetParam().ignore);
    // Set as (8, 9) but read as (9, 8), so the matrix has to be symmetric.
    EXPECT_EQ(Physics2D::GetIgnoreLayerCollision(9, 8), GetParam().ignore);
    Simulate(100);
    // An ignored ground lets the ball drop to about -17.8 in 2 s, while a solid one holds it near
    // 0.5; -1 lies clearly between the two.
    EXPECT_EQ(ball->transform()->position().y < -1.0f, GetParam().ignore);
}
INSTANTIATE_TEST_SUITE_P(Matrix, Layers2D, ::testing::Values(LayerCase{false}, LayerCase{true}));

// No step runs in this test, so queries have to see colliders as soon as they are added.
TEST_F(Physics2DTest, RaycastsFindClosestAndAllHits) {
    Box("near", Vector2(5, 0), Vector2(1, 1));
    Box("far", Vector2(10, 0), Vector2(1, 1))->SetLayer(8);
    GameObject* poly = Create("poly", Vector2(15, 0), RigidbodyType2D::Static, false);
    poly->AddComponent<PolygonCollider2D>()->SetPoints({{-0.5f, -1}, {0.5f, -1}, {0, 1}});
    RaycastHit2D hit = Physics2D::Raycast(Vector2(0, 0), Vector2(1, 0));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->gameObject()->name(), "near");
    // The box is 1 wide around x = 5, so its near face is at 4.5. That is also why the ray of
    // length 4 below finds nothing.
    EXPECT_NEAR(hit.distance, 4.5f, 0.02f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4);
    auto all = Physics2D::RaycastAll(Vector2(0, 0), Vector2(1, 0));
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].collider->gameObject()->name(), "far");
    EXPECT_EQ(all[2].collider->gameObject()->name(), "poly");
    EXPECT_FALSE(Physics2D::Raycast(Vector2(0, 0), Vector2(1, 0), 4.0f));
    // The mask holds layer 8 alone, so the ray passes through "near" and stops at "far".
    EXPECT_EQ(Physics2D::Raycast(Vector2(0, 0), Vector2(1, 0), Mathf::Infinity, 1 << 8).collider->gameObject()->name(),
              "far");
    EXPECT_EQ(Physics2D::OverlapPoint(Vector2(5.2f, 0.2f))->gameObject()->name(), "near");
    EXPECT_EQ(Physics2D::OverlapPoint(Vector2(7, 0)), nullptr);
}

// The tilted ground would turn the box and push the ball sideways; the frozen axes must resist
// that while the ball still falls along y.
TEST_F(Physics2DTest, ConstraintsHoldAxes) {
    Box("slope", Vector2(0, 0), Vector2(20, 1))->transform()->SetRotation(Quaternion::Euler(0, 0, 20));
    GameObject* a = Box("a", Vector2(0, 3), Vector2(1, 1), true);
    Body(a)->SetConstraints(RigidbodyConstraints2D::FreezeRotation);
    GameObject* b = Circle("b", Vector2(3, 5), 0.5f);
    Body(b)->SetConstraints(RigidbodyConstraints2D::FreezePositionX);
    Simulate(100);
    EXPECT_NEAR(Body(a)->rotation(), 0.0f, 1e-4);
    EXPECT_FLOAT_EQ(b->transform()->position().x, 3.0f);
    EXPECT_LT(b->transform()->position().y, 5.0f);
}

TEST_F(Physics2DTest, KinematicMoveAndTeleport) {
    GameObject* k = Box("k", Vector2(0, 0), Vector2(1, 1), true, RigidbodyType2D::Kinematic);
    Body(k)->MovePosition(Vector2(1, 2));
    Body(k)->MoveRotation(30);
    // The requested pose is reached by a step, not by the calls themselves. If the motion carried
    // on afterwards, the three further steps would take x to 4.
    Simulate(1);
    EXPECT_NEAR(k->transform()->position().x, 1.0f, 1e-4);
    EXPECT_NEAR(k->transform()->position().y, 2.0f, 1e-4);
    EXPECT_NEAR(Body(k)->rotation(), 30.0f, 1e-3);
    Simulate(3);
    EXPECT_NEAR(k->transform()->position().x, 1.0f, 1e-4);  // the move lasts one step
    GameObject* ball = Circle("ball", Vector2(0, 10), 0.5f);
    Simulate(5);
    // Writing the transform of a moving body must win over the pose the simulation holds. The ball
    // keeps its fall speed, so the next step lowers it by only about 0.024.
    ball->transform()->SetPosition(Vector3(-4, 20, 0));
    Simulate(1);
    EXPECT_NEAR(ball->transform()->position().x, -4.0f, 1e-4);
    EXPECT_GT(ball->transform()->position().y, 19.9f);
}

// Drops 12 boxes and circles in turn onto a tilted ground and hashes their positions after each of
// 300 steps. The spacing of 0.7 and the three start heights keep them apart at first, and the
// slope then sets them moving into each other.
uint64_t RunScripted(Scene& scene) {
    GameObject* ground = scene.CreateGameObject("ground");
    ground->transform()->SetRotation(Quaternion::Euler(0, 0, 10));
    ground->AddComponent<BoxCollider2D>()->SetSize(Vector2(20, 1));
    std::vector<GameObject*> balls;
    for (int i = 0; i < 12; ++i) {
        GameObject* b = scene.CreateGameObject("b");
        b->transform()->SetPosition(Vector3(-4 + 0.7f * i, 2 + 0.3f * (i % 3), 0));
        b->AddComponent<Rigidbody2D>();
        if (i % 2) b->AddComponent<CircleCollider2D>()->SetRadius(0.3f);
        else b->AddComponent<BoxCollider2D>()->SetSize(Vector2(0.5f, 0.5f));
        balls.push_back(b);
    }
    uint64_t h = 1469598103934665603ull;
    for (int s = 0; s < 300; ++s) {
        Physics2D::Simulate(0.02f);
        for (GameObject* b : balls) {
            const Vector3 p = b->transform()->position();
            const unsigned char* d = reinterpret_cast<const unsigned char*>(&p);
            // Works on the raw bytes, so even a difference in the last bit of one coordinate
            // changes the result. The order of the balls and steps counts as well.
            for (size_t k = 0; k < sizeof p; ++k) h = (h ^ d[k]) * 1099511628211ull;
        }
    }
    return h;
}

TEST_F(Physics2DTest, SameRunGivesTheSameHash) {
    // Both runs need a world to themselves, so the fixture's scene goes first, and each local
    // scene is destroyed before the next run begins.
    scene.reset();
    uint64_t h[2];
    for (auto& x : h) {
        Scene s("run");
        Scene::SetActive(&s);
        x = RunScripted(s);
    }
    EXPECT_EQ(h[0], h[1]);
    scene = std::make_unique<Scene>("physics2d-test");
}

}  // namespace
