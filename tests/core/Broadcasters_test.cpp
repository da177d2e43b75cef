// The broadcasters and the utility trigger zones wired to real reports of the
// physics layers: trigger enter, stay and exit, solid contacts, a joint break,
// the 2D twin, and the animator's two reports.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/AnimatorEventHandlersBroadcast.h"
#include "core/CollisionEventHandlersBroadcast.h"
#include "core/CollisionEventHandlersBroadcast2D.h"
#include "core/JointEventHandlersBroadcast.h"
#include "core/TriggerBounds.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/SpringJoint.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/scene/Scene.h"

namespace Utilities {
// Reads the latch of a ClearBounds, which no other component may see.
class ClearBoundsProbe {
public:
    // False until an object tagged "Player" enters the zone; the tests below expect it to stay
    // true after that.
    static bool IsHitted(const ClearBounds& c) { return c._isHitted; }
    // True for the one fixed step that first sees the latch set, then false again although the
    // latch stays set.
    static bool IsFlagged(const ClearBounds& c) { return c._isHittedFlagWatcher.IsFlagged(); }
};
}  // namespace Utilities

namespace {

using Engine::Collider;
using Engine::GameObject;
using Engine::Vector3;
using Utilities::CollisionEventHandlersBroadcast;

// Seconds per simulated step, so the 50 steps of the contact test below make one second.
constexpr float kStep = 0.02f;

// A scene of its own, made active, with the 3D and 2D simulations stepped by
// hand: each step runs the fixed updates, then one physics step and its reports.
class PhysicsScene : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Log::SetStderrEnabled(false);
        // Read before the test's own scene takes over, since TearDown has to put this one back.
        // The physics settings are reset for both layers because they are shared by all tests of
        // the program.
        previous_ = Engine::Scene::Active();
        Engine::Scene::SetActive(&scene);
        Engine::Physics::ResetSettings();
        Engine::Physics2D::ResetSettings();
    }
    // The order matters: the scene is emptied while it is still the active one, then leftover
    // reports are thrown away so they can't reach the next test with pointers to destroyed
    // colliders, and the former scene comes back last.
    void TearDown() override {
        scene.Clear();
        Engine::Physics::DiscardPendingReports();
        Engine::Physics2D::DiscardPendingReports();
        Engine::Scene::SetActive(previous_);
    }
    // Fixed updates run before the simulation, so what a report changes in one step is seen by the
    // fixed updates of the next. ClearBounds shows this below: the latch is set in one step, the
    // edge appears one step later. Destroyed objects go last, after the reports that may still
    // name them.
    void Step() {
        scene.RunPendingStarts();
        scene.RunFixedUpdate();
        Engine::Physics::Simulate(kStep);
        scene.FlushDestroys();
    }
    // The same order for the 2D layer; the 3D simulation does not move on here.
    void Step2D() {
        scene.RunPendingStarts();
        scene.RunFixedUpdate();
        Engine::Physics2D::Simulate(kStep);
        scene.FlushDestroys();
    }
    // The parent is set before the position, so the position given is the final world position
    // whatever the parent's transform.
    GameObject* Make(const char* name, Vector3 position = Vector3::zero, GameObject* parent = nullptr) {
        GameObject* go = scene.CreateGameObject(name);
        if (parent) go->transform()->SetParent(parent->transform(), false);
        go->transform()->SetPosition(position);
        return go;
    }
    // A trigger box of size 1 carrying a broadcaster.
    CollisionEventHandlersBroadcast* MakeZone(GameObject* go) {
        // The collider goes on first, so the broadcaster finds one on its own object to use as its
        // target.
        go->AddComponent<Engine::BoxCollider>()->SetIsTrigger(true);
        return go->AddComponent<CollisionEventHandlersBroadcast>();
    }
    // A small kinematic ball, moved by teleporting its transform.
    GameObject* MakeBall(const char* name, Vector3 position) {
        // With the default position of the zones at the origin, a ball of radius 0.25 at x = 5 is
        // well clear of the box, which ends at 0.5. Being kinematic and without gravity, it stays
        // where a test puts it between steps.
        GameObject* go = Make(name, position);
        go->AddComponent<Engine::SphereCollider>()->SetRadius(0.25f);
        auto* body = go->AddComponent<Engine::Rigidbody>();
        body->SetIsKinematic(true);
        body->SetUseGravity(false);
        return go;
    }

    Engine::Scene scene{"BroadcastTest"};
    Engine::Scene* previous_ = nullptr;
};

TEST_F(PhysicsScene, TriggerReportsAreForwardedWithBothCollidersIncludingStays) {
    GameObject* zone = Make("zone");
    CollisionEventHandlersBroadcast* broadcast = MakeZone(zone);
    Collider* own = zone->GetComponent<Collider>();
    ASSERT_EQ(broadcast->TargetCollider(), own);
    GameObject* ball = MakeBall("ball", {5, 0, 0});
    Collider* ballCollider = ball->GetComponent<Collider>();

    std::vector<std::string> journal;
    // Builds a callback that writes its name and whether it got the right two colliders. The name
    // and colliders are captured by value because the parameter is gone once record returns; the
    // journal is captured by reference and must outlive the subscriptions.
    auto record = [&](const char* what) {
        return [&journal, what, own, ballCollider](Collider* other, Collider* self) {
            journal.push_back(std::string(what) + (other == ballCollider ? " ball" : " ?") +
                              (self == own ? " own" : " ?"));
        };
    };
    // Two subscribers on the same handler show that each is called, in the order of subscription.
    broadcast->OnTriggerEnterHandler.Subscribe(record("enter1"));
    broadcast->OnTriggerEnterHandler.Subscribe(record("enter2"));
    broadcast->OnTriggerStayHandler.Subscribe(record("stay"));
    broadcast->OnTriggerExitHandler.Subscribe(record("exit"));

    Step();
    EXPECT_TRUE(journal.empty());
    // The step after this move gives enter reports and no stay. Stays begin with the next step,
    // one for each step the ball remains inside.
    ball->transform()->SetPosition({0, 0, 0});
    Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"enter1 ball own", "enter2 ball own"}));
    journal.clear();
    Step();
    Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"stay ball own", "stay ball own"}));
    journal.clear();
    // Leaving gives an exit report and no further stay in the same step.
    ball->transform()->SetPosition({5, 0, 0});
    Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"exit ball own"}));
}

TEST_F(PhysicsScene, SolidContactsAreForwardedOnBeginAndEndOnly) {
    // Centred at -0.5 with a height of 1, the floor has its top at y = 0. The ball's centre starts
    // at 0.3 with radius 0.25, so it falls 0.05 before touching.
    GameObject* floor = Make("floor", {0, -0.5f, 0});
    floor->transform()->SetLocalScale({10, 1, 10});
    floor->AddComponent<Engine::BoxCollider>();
    auto* broadcast = floor->AddComponent<CollisionEventHandlersBroadcast>();
    GameObject* ball = Make("ball", {0, 0.3f, 0});
    ball->AddComponent<Engine::SphereCollider>()->SetRadius(0.25f);
    ball->AddComponent<Engine::Rigidbody>();

    int enters = 0, exits = 0;
    broadcast->OnCollisionEnterHandler.Subscribe([&](const Engine::Collision& c, Collider* self) {
        ++enters;
        // The collision names the other collider, while the second argument is the one on the
        // broadcaster's object.
        EXPECT_EQ(c.collider, ball->GetComponent<Collider>());
        EXPECT_EQ(self, floor->GetComponent<Collider>());
    });
    broadcast->OnCollisionExitHandler.Subscribe([&](const Engine::Collision& c, Collider* self) {
        ++exits;
        EXPECT_EQ(self, floor->GetComponent<Collider>());
    });
    // The ball falls onto the floor and rests there for a second: one enter.
    for (int i = 0; i < 50; ++i) Step();
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 0);
    // Lifted away: one exit.
    ball->GetComponent<Engine::Rigidbody>()->SetPosition({0, 5, 0});
    // A single step is enough: the ball moved 5 m up no longer touches, and the contact is
    // reported as ended in that step.
    Step();
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 1);
}

TEST_F(PhysicsScene, JointBreakIsForwardedWithTheJointAndTheForce) {
    GameObject* blob = Make("blob", {1, 0, 0});
    auto* body = blob->AddComponent<Engine::Rigidbody>();
    body->SetUseGravity(false);
    blob->AddComponent<Engine::SphereCollider>();
    auto* joint = blob->AddComponent<Engine::SpringJoint>();
    // Switched off before the anchor is set, so that the anchor given below is used and not one
    // worked out by the engine.
    joint->SetAutoConfigureConnectedAnchor(false);
    joint->SetConnectedAnchor({0, 0, 0});  // a world point 1 m away
    joint->SetSpring(100.0f);
    // The blob starts 1 m from the anchor and the spring constant is 100, which pulls with far
    // more than 5, so the first step breaks the joint.
    joint->SetBreakForce(5.0f);
    auto* broadcast = blob->AddComponent<Utilities::JointEventHandlersBroadcast>();
    ASSERT_EQ(broadcast->TargetJoint(), joint);

    std::vector<float> forces;
    std::vector<Engine::Joint*> joints;
    broadcast->OnJointBreakHandler.Subscribe([&](Engine::Joint* j, float force) {
        joints.push_back(j);
        forces.push_back(force);
    });
    // This step is written out instead of calling Step, which would also flush the destroyed
    // objects. The broken joint has to survive until the checks below have seen it.
    scene.RunFixedUpdate();
    Engine::Physics::Simulate(kStep);
    // Stops the test if the report did not come exactly once; the next lines read the first entry.
    ASSERT_EQ(forces.size(), 1u);
    EXPECT_EQ(joints[0], joint);  // still there during the report
    EXPECT_GT(forces[0], 5.0f);
    scene.FlushDestroys();
    EXPECT_EQ(broadcast->TargetJoint(), nullptr);  // gone at the end of the frame
    // One more step with the joint gone shows that a break is reported once, not on each step
    // after it.
    Step();
    EXPECT_EQ(forces.size(), 1u);
}

// Counts the reports that reach its object.
class ReportCounter : public Engine::Behaviour {
public:
    int enters = 0, exits = 0;
    void OnTriggerEnter(Collider*) override { ++enters; }
    void OnTriggerExit(Collider*) override { ++exits; }
};

TEST_F(PhysicsScene, BroadcasterWithoutSubscribersIgnoresReports) {
    GameObject* zone = Make("zone");
    CollisionEventHandlersBroadcast* broadcast = MakeZone(zone);
    // Counts on the same object as the broadcaster. Without it the test would also pass if the
    // simulation had sent no report at all.
    auto* counter = zone->AddComponent<ReportCounter>();
    // The ball starts inside the zone, so the first step already reports an enter; moving it to 9
    // gives the exit.
    GameObject* ball = MakeBall("ball", {0, 0, 0});
    Step();
    ball->transform()->SetPosition({9, 0, 0});
    Step();
    // The reports reached the broadcaster's object, and the broadcaster, with
    // nobody to tell, let them pass.
    EXPECT_EQ(counter->enters, 1);
    EXPECT_EQ(counter->exits, 1);
    EXPECT_TRUE(broadcast->OnTriggerEnterHandler.Empty());
}

TEST_F(PhysicsScene, TriggerBroadcasts2DAreForwarded) {
    GameObject* zone = Make("zone2d");
    zone->AddComponent<Engine::BoxCollider2D>()->SetIsTrigger(true);
    auto* broadcast = zone->AddComponent<Utilities::CollisionEventHandlersBroadcast2D>();
    Engine::Collider2D* own = zone->GetComponent<Engine::Collider2D>();
    ASSERT_EQ(broadcast->TargetCollider(), own);
    GameObject* ball = Make("ball2d", {5, 0, 0});
    auto* circle = ball->AddComponent<Engine::CircleCollider2D>();
    circle->SetRadius(0.25f);
    // 2D pairs need a dynamic side, triggers too; without gravity it stays put.
    ball->AddComponent<Engine::Rigidbody2D>()->SetGravityScale(0.0f);

    std::vector<std::string> journal;
    auto record = [&](const char* what) {
        return [&journal, what, own, circle](Engine::Collider2D* other, Engine::Collider2D* self) {
            journal.push_back(std::string(what) + (other == circle && self == own ? " ok" : " wrong"));
        };
    };
    broadcast->OnTriggerEnterHandler2D.Subscribe(record("enter"));
    broadcast->OnTriggerStayHandler2D.Subscribe(record("stay"));
    broadcast->OnTriggerExitHandler2D.Subscribe(record("exit"));
    // Four steps make three entries: nothing while the circle is outside, then enter, stay and
    // exit. Here too the first step inside gives no stay.
    Step2D();
    ball->transform()->SetPosition({0, 0, 0});
    Step2D();
    Step2D();
    ball->transform()->SetPosition({5, 0, 0});
    Step2D();
    EXPECT_EQ(journal, (std::vector<std::string>{"enter ok", "stay ok", "exit ok"}));
}

// The holder has a circle of its own that the broadcaster could take as its target. The field set
// by hand points to a collider on another object, so the result shows which of the two wins.
TEST_F(PhysicsScene, Broadcast2DKeepsAColliderSetInTheTemplate) {
    GameObject* other = Make("other");
    auto* elsewhere = other->AddComponent<Engine::BoxCollider2D>();
    GameObject* holder = Make("holder");
    holder->AddComponent<Engine::CircleCollider2D>();
    // Inactive before the broadcaster is added, so the field can be filled before the component is
    // set up. On an active object the set-up would come first, and the value would arrive too
    // late.
    holder->SetActive(false);
    auto* broadcast = holder->AddComponent<Utilities::CollisionEventHandlersBroadcast2D>();
    std::string error;
    // A reference field is set from a JSON object whose "ref" is the instance id of the target. On
    // failure the reason is left in error, which the message prints.
    ASSERT_TRUE(Engine::Reflection::SetField(broadcast, "_collider", nlohmann::json{{"ref", elsewhere->GetInstanceID()}}, error))
        << error;
    holder->SetActive(true);  // created now: the set collider stays
    EXPECT_EQ(broadcast->TargetCollider(), elsewhere);
}

// A zone that records what enters it.
class RecordingZone : public Utilities::TriggerBounds {
public:
    std::vector<Collider*> entered;
    void OnTriggerEnterHandler(Collider* other, Collider* self) override { entered.push_back(other); }
    // Fills the broadcaster field directly. Call it while the object is inactive, because the zone
    // looks at the field when it is set up.
    void Wire(CollisionEventHandlersBroadcast* b) { _collisionEventHandlersBroadcast = b; }
};

// The zone sits on the parent and its collider on a child. On activation the zone subscribes to
// the broadcaster and tags the child; the lookup later goes from that tag to the parent to find
// the zone.
TEST_F(PhysicsScene, TriggerBoundsTagsItsColliderAndIsFoundFromIt) {
    GameObject* zone = Make("zone");
    GameObject* colliderObject = Make("bounds", Vector3::zero, zone);
    CollisionEventHandlersBroadcast* broadcast = MakeZone(colliderObject);
    zone->SetActive(false);
    auto* bounds = zone->AddComponent<RecordingZone>();
    bounds->Wire(broadcast);
    zone->SetActive(true);
    EXPECT_EQ(colliderObject->tag(), "TriggerBounds");

    GameObject* ball = MakeBall("ball", {5, 0, 0});
    Step();
    ball->transform()->SetPosition({0, 0, 0});
    Step();
    ASSERT_EQ(bounds->entered.size(), 1u);
    EXPECT_EQ(bounds->entered[0], ball->GetComponent<Collider>());

    Utilities::TriggerBounds* found = nullptr;
    // The lookup accepts the object or its collider, and both lead to the same zone.
    EXPECT_TRUE(Utilities::TriggerBounds::TryGetComponentByTag(colliderObject, found));
    EXPECT_EQ(found, bounds);
    EXPECT_TRUE(Utilities::TriggerBounds::TryGetComponentByTag(broadcast->TargetCollider(), found));
    EXPECT_EQ(found, bounds);

    // Destroyed: it leaves the broadcaster, which keeps reporting to nobody.
    Engine::Object::DestroyImmediate(bounds);
    // The ball goes out and comes back in to cause a new enter report after the zone is gone. A
    // handler still subscribed would then be called on a destroyed object.
    ball->transform()->SetPosition({5, 0, 0});
    Step();
    ball->transform()->SetPosition({0, 0, 0});
    Step();
    EXPECT_EQ(broadcast->OnTriggerEnterHandler.Count(), 0u);
}

// Each object misses one condition: untagged has the right parent but no tag, orphan has the tag
// but no parent, taggedChild has a parent without a zone, and grandchild is two levels below the
// zone.
TEST_F(PhysicsScene, TryGetComponentByTagChecksTheTagFirstThenOnlyTheParent) {
    GameObject* zone = Make("zone");
    zone->AddComponent<RecordingZone>();  // no broadcaster: reported, harmless
    GameObject* untagged = Make("untagged", Vector3::zero, zone);
    GameObject* orphan = Make("orphan");
    orphan->SetTag("TriggerBounds");
    GameObject* otherParent = Make("plain");
    GameObject* taggedChild = Make("tagged", Vector3::zero, otherParent);
    taggedChild->SetTag("TriggerBounds");
    GameObject* grandchild = Make("deep", Vector3::zero, Make("mid", Vector3::zero, zone));
    grandchild->SetTag("TriggerBounds");

    // Starts as a non-null value that is never followed, so the null check after the first call
    // shows that a failed lookup clears the result.
    Utilities::TriggerBounds* found = reinterpret_cast<Utilities::TriggerBounds*>(1);
    EXPECT_FALSE(Utilities::TriggerBounds::TryGetComponentByTag(untagged, found));  // parent has one, no tag
    EXPECT_EQ(found, nullptr);
    EXPECT_FALSE(Utilities::TriggerBounds::TryGetComponentByTag(orphan, found));
    EXPECT_FALSE(Utilities::TriggerBounds::TryGetComponentByTag(taggedChild, found));
    EXPECT_FALSE(Utilities::TriggerBounds::TryGetComponentByTag(grandchild, found));  // the parent only
    // A null object gives false. The cast picks the overload, as a bare nullptr would fit both the
    // object and the collider form.
    EXPECT_FALSE(Utilities::TriggerBounds::TryGetComponentByTag(static_cast<const GameObject*>(nullptr), found));
}

TEST_F(PhysicsScene, ClearBoundsLatchesThePlayerAndReportsOneEdge) {
    GameObject* zone = Make("clear");
    auto* broadcast = MakeZone(zone);
    // Switched off after the broadcaster is in place and before the zone component is added, so
    // the reference can be set before the zone wakes and subscribes.
    zone->SetActive(false);
    auto* clear = zone->AddComponent<Utilities::ClearBounds>();
    std::string error;
    ASSERT_TRUE(Engine::Reflection::SetField(clear, "_collisionEventHandlersBroadcast",
                                             nlohmann::json{{"ref", broadcast->GetInstanceID()}}, error))
        << error;
    zone->SetActive(true);

    GameObject* stranger = MakeBall("stranger", {5, 0, 0});
    GameObject* player = MakeBall("player", {-5, 0, 0});
    player->SetTag("Player");
    using Probe = Utilities::ClearBoundsProbe;

    Step();
    // The other ball goes in first and stays for two steps, so an enter report without the
    // "Player" tag is shown to leave the latch alone.
    stranger->transform()->SetPosition({0, 0, 0});
    Step();
    Step();
    EXPECT_FALSE(Probe::IsHitted(*clear));  // not tagged "Player"

    player->transform()->SetPosition({0, 0.1f, 0});
    Step();  // the enter report of this step latches
    EXPECT_TRUE(Probe::IsHitted(*clear));
    EXPECT_FALSE(Probe::IsFlagged(*clear));
    Step();  // the next fixed step sees the rising edge
    EXPECT_TRUE(Probe::IsFlagged(*clear));
    // The player leaves, which must not undo the latch. With the latch still true there is no new
    // rising edge, so the flag stays false in all three steps.
    player->transform()->SetPosition({-5, 0, 0});
    for (int i = 0; i < 3; ++i) {
        Step();
        EXPECT_FALSE(Probe::IsFlagged(*clear)) << "step " << i;
        EXPECT_TRUE(Probe::IsHitted(*clear));  // never cleared
    }
}

// Disabling unsubscribes, and enabling again does not subscribe a second time. A cleared and
// reused zone must not be switched on and off this way, since it would then miss the player.
TEST_F(PhysicsScene, ClearBoundsStopsListeningForGoodOnceDisabled) {
    GameObject* zone = Make("clear");
    auto* broadcast = MakeZone(zone);
    zone->SetActive(false);
    auto* clear = zone->AddComponent<Utilities::ClearBounds>();
    std::string error;
    ASSERT_TRUE(Engine::Reflection::SetField(clear, "_collisionEventHandlersBroadcast",
                                             nlohmann::json{{"ref", broadcast->GetInstanceID()}}, error))
        << error;
    zone->SetActive(true);
    // Shows that activation did subscribe; without this the count of 0 below would prove nothing.
    EXPECT_EQ(broadcast->OnTriggerEnterHandler.Count(), 1u);
    clear->SetEnabled(false);
    clear->SetEnabled(true);
    EXPECT_EQ(broadcast->OnTriggerEnterHandler.Count(), 0u);

    GameObject* player = MakeBall("player", {-5, 0, 0});
    player->SetTag("Player");
    Step();
    // The player does enter, and the broadcaster has nobody to tell, so the latch stays unset.
    player->transform()->SetPosition({0, 0, 0});
    Step();
    Step();
    EXPECT_FALSE(Utilities::ClearBoundsProbe::IsHitted(*clear));
}

TEST_F(PhysicsScene, ZonesWithoutABroadcasterReportTheMissingField) {
    // Must exist before the components are added, because they report while being added to an
    // active object. It collects the messages for the checks below.
    Engine::ScopedMemoryLog log;
    Make("lonely")->AddComponent<Utilities::ClearBounds>();
    Make("empty")->AddComponent<RecordingZone>();
    const auto errors = log->Messages(Engine::LogLevel::Error);
    // One error for each zone, in the order the zones were made. The first is also checked for the
    // name of the empty field, so the message tells both which object and which field to repair.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("lonely"), std::string::npos);
    EXPECT_NE(errors[0].find("_collisionEventHandlersBroadcast"), std::string::npos);
    EXPECT_NE(errors[1].find("empty"), std::string::npos);
}

// The two entry points are called by hand, with no animator involved. The layer number and the
// event text must reach both subscribers unchanged, in the order they subscribed.
TEST_F(PhysicsScene, AnimatorReportsReachEverySubscriberInOrder) {
    auto* broadcast = Make("animated")->AddComponent<Utilities::AnimatorEventHandlersBroadcast>();
    std::vector<std::string> journal;
    broadcast->OnAnimatorIKHandler.Subscribe([&](int layer) { journal.push_back("ik1 " + std::to_string(layer)); });
    broadcast->OnAnimatorIKHandler.Subscribe([&](int layer) { journal.push_back("ik2 " + std::to_string(layer)); });
    broadcast->OnAnimationEventHandler.Subscribe([&](const std::string& t) { journal.push_back("event1 " + t); });
    broadcast->OnAnimationEventHandler.Subscribe([&](const std::string& t) { journal.push_back("event2 " + t); });
    broadcast->OnAnimatorIK(2);
    broadcast->OnAnimationEvent("FootStep");
    EXPECT_EQ(journal, (std::vector<std::string>{"ik1 2", "ik2 2", "event1 FootStep", "event2 FootStep"}));
}

// These strings are the names the components are looked up by, so a changed registration name
// fails here. The trigger zone is registered with its namespace in front, the others without.
TEST(ReflectedTypes, UtilityComponentsAreRegistered) {
    for (const char* name : {"CollisionEventHandlersBroadcast", "CollisionEventHandlersBroadcast2D",
                             "JointEventHandlersBroadcast", "AnimatorEventHandlersBroadcast", "ClearBounds",
                             "Utilities.TriggerBounds", "ServiceLocator"})
        EXPECT_NE(Engine::Reflection::FindType(name), nullptr) << name;
    const Engine::Reflection::TypeInfo* zone = Engine::Reflection::FindType("Utilities.TriggerBounds");
    // Stops before the field lookups, which would go through a null pointer.
    ASSERT_NE(zone, nullptr);
    EXPECT_NE(zone->FindField("_boundsTriggerType"), nullptr);
    EXPECT_NE(zone->FindField("_collisionEventHandlersBroadcast"), nullptr);
}

}  // namespace
