// Character movement: the walk along the facing with its upright constraint, the
// flying and frozen modes, stopping; the eased steering toward a target position
// and heading, its lagging displacement and its dropping of tilt.
#include <cmath>

#include "LibraryScene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "physics/CharacterMovement.h"

namespace PhysicsLibraryTest {
namespace {

using Engine::Rigidbody;
using Engine::RigidbodyConstraints;
using Utilities::CharacterMovement;
using Utilities::CharactorMovement;

struct Movement : LibraryScene {
    void SetUp() override {
        LibraryScene::SetUp();
        GameObject* floor = Object("Floor", {0, -0.5f, 0});
        floor->AddComponent<Engine::BoxCollider>()->SetSize({100, 1, 100});
    }
    // A capsule 2 m tall standing on the floor, facing +z (a round foot: a box
    // sliding on its face picks up a spin about y from friction).
    Rigidbody* Body(Vector3 position = {0, 1, 0}) {
        GameObject* go = Object("Character", position);
        go->AddComponent<Engine::CapsuleCollider>();
        return go->AddComponent<Rigidbody>();
    }
    CharacterMovement* Walker(Rigidbody* body, float sx, float sz) {
        auto* m = body->gameObject()->AddComponent<CharacterMovement>();
        m->Setup(body, body->GetComponent<Engine::CapsuleCollider>(), sx, sz);
        return m;
    }
};

TEST_F(Movement, TheModesSetConstraintsKinematicAndGravity) {
    const struct {
        const char* name;
        bool fly, freeze;
        RigidbodyConstraints constraints;
        bool kinematic, gravity;
    } cases[] = {
        {"walking stays upright", false, false, RigidbodyConstraints(80), false, true},
        {"flying frees every axis", true, false, RigidbodyConstraints::None, false, true},
        {"frozen is kinematic without gravity", false, true, RigidbodyConstraints::None, true, false},
        {"frozen wins over flying", true, true, RigidbodyConstraints::None, true, false},
    };
    for (const auto& c : cases) {
        Rigidbody* body = Body();
        CharacterMovement* m = Walker(body, 2, 2);
        body->SetConstraints(RigidbodyConstraints::FreezePositionY);
        if (c.fly) m->Fly();
        if (c.freeze) m->Freeze();
        Step();
        EXPECT_EQ(int(body->constraints()), int(c.constraints)) << c.name;
        EXPECT_EQ(body->isKinematic(), c.kinematic) << c.name;
        EXPECT_EQ(body->useGravity(), c.gravity) << c.name;
        Engine::Object::DestroyImmediate(body->gameObject());
    }
}

TEST_F(Movement, WalksAlongItsFacingFromTheStartAndAfterMoveTo) {
    Rigidbody* body = Body();
    CharacterMovement* m = Walker(body, 2, 3);
    EXPECT_EQ(m->Collider(), body->GetComponent<Engine::CapsuleCollider>());
    ExpectNear(m->Forward(), Vector3::forward);
    Step(50);  // one second along +z at speed factor 3, without any MoveTo (less the floor's friction)
    EXPECT_NEAR(body->position().z, 3.0f, 0.15f);
    EXPECT_NEAR(body->position().x, 0.0f, 1e-3f);

    const Vector3 before = body->position();
    m->MoveTo({1, 0, 0});
    EXPECT_TRUE(m->IsMove());
    ExpectNear(m->transform()->forward(), Vector3::right);
    // The fixed update sets the velocity exactly, keeping the vertical part.
    body->SetVelocity({0, -0.25f, 7});
    scene.RunFixedUpdate();
    ExpectNear(body->velocity(), {2, -0.25f, 0});
    Step(50);  // now along +x at speed factor 2
    EXPECT_NEAR(body->position().x - before.x, 2.0f, 0.15f);
    EXPECT_NEAR(body->position().z - before.z, 0.0f, 0.02f);
    EXPECT_NEAR(body->position().y, 1.0f, 0.02f) << "gravity keeps it on the floor";
}

TEST_F(Movement, StopHaltsTheWalkUntilTheNextMoveTo) {
    Rigidbody* body = Body();
    CharacterMovement* m = Walker(body, 2, 2);
    Step(10);
    m->Stop();
    EXPECT_FALSE(m->IsMove());
    Step(5);
    const Vector3 stopped = body->position();
    Step(25);
    EXPECT_NEAR((body->position() - stopped).Magnitude(), 0.0f, 0.01f);
    m->MoveTo({0, 0, -1});
    Step(25);
    EXPECT_LT(body->position().z, stopped.z - 0.8f);
    m->SetPosition({5, 1, 5});
    ExpectNear(m->WorldPosition(), {5, 1, 5});
}

// ---- steering ----

struct Steering : Movement {
    Rigidbody* body = nullptr;
    CharactorMovement* steer = nullptr;
    void Build(float chase, float rotation, float multiplier, Vector3 at = {0, 2, 0}) {
        GameObject* go = Object("Steered", at);
        go->AddComponent<Engine::BoxCollider>()->SetSize({1, 1, 1});
        body = go->AddComponent<Rigidbody>();
        body->SetIsKinematic(true);
        steer = go->AddComponent<CharactorMovement>();
        steer->Setup(body, 4, 2, chase, rotation, multiplier);
    }
    float Heading() const {
        float y = body->rotation().EulerAngles().y;
        return y > 180.0f ? y - 360.0f : y;
    }
};

TEST_F(Steering, MoveGivesTheHeadingFromPlusZClockwise) {
    const struct {
        Vector3 direction;
        float degrees;
        Vector3 reach;
    } cases[] = {
        {{0, 0, 1}, 0, {0, 0, 2}},
        {{1, 0, 0}, 90, {4, 0, 0}},
        {{-1, 0, 0}, -90, {-4, 0, 0}},
        {{0, 0, -1}, -180, {0, 0, -2}},
        {{1, 5, 1}, 45, {4, 0, 2}},  // the height of the direction is ignored
    };
    Build(0.5f, 1.0f, 1.0f);
    for (const auto& c : cases) {
        steer->Move(c.direction);
        const Quaternion expected = Quaternion::AngleAxis(c.degrees, Vector3::up);
        EXPECT_LT(Quaternion::Angle(steer->TargetRotation(), expected), 0.01f) << c.degrees;
        ExpectNear(steer->TargetPosition(), Vector3(0, 2, 0) + c.reach);
    }
}

TEST_F(Steering, EasesTowardTheTargetAndSettlesAfterStop) {
    Build(0.5f, 0.5f, 1.0f);
    Step(3);
    ExpectNear(body->position(), {0, 2, 0}, 0.0f);  // idle until asked
    steer->SetNeedsUpdate(true);
    steer->Move({1, 0, 0});  // target (4, 2, 0), heading 90
    Step();
    // Rate 0.5 at once (multiplier 1): half of the way, and half of the turn.
    EXPECT_FLOAT_EQ(steer->PositionRate(), 0.5f);
    ExpectNear(body->position(), {2, 2, 0});
    EXPECT_NEAR(Heading(), 45.0f, 0.05f);
    Step();
    ExpectNear(body->position(), {3, 2, 0});
    EXPECT_NEAR(Heading(), 67.5f, 0.05f);
    steer->Stop();
    Step();  // rate falls to 0 at once with multiplier 1: the body stays, the heading keeps easing
    EXPECT_FLOAT_EQ(steer->PositionRate(), 0.0f);
    ExpectNear(body->position(), {3, 2, 0});
    EXPECT_NEAR(Heading(), 78.75f, 0.05f);
}

TEST_F(Steering, TheReportedDisplacementLagsOneStep) {
    Build(1.0f, 0.0f, 1.0f);
    steer->SetNeedsUpdate(true);
    steer->Move({1, 0, 0});  // rate 1: the whole way in one step
    Step();
    ExpectNear(body->position(), {4, 2, 0});
    ExpectNear(steer->Velocity(), {0, 0, 0});  // measured before this step's move
    Step();
    ExpectNear(steer->Velocity(), {4, 0, 0});
    Step();
    ExpectNear(steer->Velocity(), {0, 0, 0});
}

TEST_F(Steering, HoldsTheHeightAndDropsTiltAndResetsToTheInitialPose) {
    Build(0.5f, 0.0f, 1.0f, {1, 3, 1});
    body->SetRotation(Quaternion::Euler(30, 45, 20));
    steer->SetNeedsUpdate(true);
    steer->Move({0, 0, 1});
    Step();
    EXPECT_FLOAT_EQ(body->position().y, 3.0f);
    EXPECT_LT(Quaternion::Angle(body->rotation(), Quaternion::AngleAxis(45, Vector3::up)), 0.05f) << "tilt dropped";
    steer->SetPosition({7, 3, 7});
    ExpectNear(steer->TargetPosition(), {7, 3, 7});
    steer->ResetInitialTransform();
    ExpectNear(body->position(), {1, 3, 1});
    ExpectNear(steer->transform()->position(), {1, 3, 1});
    ExpectNear(steer->TargetPosition(), {1, 3, 1});
}

}  // namespace
}  // namespace PhysicsLibraryTest
