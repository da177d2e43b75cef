// The running character: preparation, the two modes of its body, steering from
// scripted pointer drags, damage; and the radial force broadcaster.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>

#include "core/CollisionEventHandlersBroadcast.h"
#include "engine/app/Application.h"
#include "engine/assets/Template.h"
#include "engine/core/Diagnostics.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "game/Character.h"
#include "game/ForceBroadcaster.h"
#include "input/InputController.h"
#include "physics/RagdollController.h"

namespace {

using namespace Engine;
using Game::Character;

// A headless application on a 1000 x 2000 screen without subsystems, and a
// character from a small template: a bounds body with its broadcaster, and a
// two-bone ragdoll.
class CharacterTest : public ::testing::Test {
protected:
    // Input and physics settings are static and outlive a test, so they are reset here before
    // anything uses them. A failed ASSERT in SetUp makes gtest skip the test body, though TearDown
    // still runs.
    void SetUp() override {
        Log::SetStderrEnabled(false);
        AppSettings s;
        s.headless = true;
        s.subsystems = {"none"};
        s.width = width;
        s.height = height;
        s.dataDir = ::testing::TempDir() + "mercury-character-test";
        std::string error;
        ASSERT_TRUE(app.Initialize(s, error)) << error;
        app.ResetScene();
        Input::Reset();
        Physics::ResetSettings();
    }
    void TearDown() override {
        Input::Reset();
        app.Shutdown();
    }
    // The multipliers are the share of the gap to the target speed closed in one Move: 1 snaps to
    // the target, 0.5 goes half way, 0 leaves the speed as it is.
    Character* Build(float sideMultiplier, float forwardMultiplier = 1) {
        auto bone = [](const char* name, int id, double y, nlohmann::json children) {
            return nlohmann::json{{"name", name}, {"transform", {{"position", {0, y, 0}}}},
                                  {"components", {{{"type", "Rigidbody"}, {"id", id}},
                                                  {{"type", "SphereCollider"}, {"fields", {{"radius", 0.1}}}}}},
                                  {"children", children}};
        };
        // A "ref" names the component carrying the same "id" in this template: 10 the ragdoll
        // controller, 11 the hips' body, 20 the bounds body, 21 its broadcaster. Change an id and
        // its references together.
        nlohmann::json t = {
            {"name", "Runner"},
            {"components",
             {{{"type", "Character"},
               {"fields",
                {{"_ragdollController", {{"ref", 10}}},
                 {"_boundsCollisionEventHandlersBroadcast", {{"ref", 21}}},
                 {"_boundsRigidbody", {{"ref", 20}}},
                 {"_hitPoint", 10},
                 {"_moveForwardChaserDeltaMultiplier", forwardMultiplier},
                 {"_moveForwardSpeed", 3},
                 {"_moveSideChaserDeltaMultiplier", sideMultiplier},
                 {"_moveSideSpeed", 10}}}}}},
            {"children",
             {{{"name", "Bounds"},
               {"components",
                {{{"type", "Rigidbody"}, {"id", 20}, {"fields", {{"useGravity", false}}}},
                 {{"type", "CapsuleCollider"}},
                 {{"type", "CollisionEventHandlersBroadcast"}, {"id", 21}}}}},
              {{"name", "Skeleton"},
               {"components", {{{"type", "RagdollController"}, {"id", 10}, {"fields", {{"_rootRigidbody", {{"ref", 11}}}}}}}},
               {"children", {bone("Hips", 11, 1, {bone("Head", 12, 0.6, nlohmann::json::array())})}}}}}};
        GameObject* go = Instantiate(Template::FromJson(t));
        // An ASSERT needs a function returning void, so a failed instantiation is recorded here
        // and null is returned.
        EXPECT_NE(go, nullptr);
        return go ? go->GetComponent<Character>() : nullptr;
    }
    void Play(const char* text) {
        std::string error;
        ASSERT_TRUE(script.LoadText(text, "test", error)) << error;
        script.Start(0);
    }
    // One frame: the script's events, sampling, the controller, then the character's step.
    void Frame(Character* c, float limit = 100) {
        // Counted up before queueing, so the first call plays the script lines numbered 1.
        ++frame;
        script.QueueFrame(frame);
        // Each step reads what the one before it produced; calling Move earlier would steer by the
        // previous frame's pointer.
        Input::Sample(1.0f / 60.0f);
        input.ManualUpdate();
        c->Move(input, limit);
    }
    // On a screen 1000 wide, a 10 pixel move is 0.01 of the width, the measure the steering
    // threshold uses. A derived fixture may change both before calling SetUp.
    int width = 1000, height = 2000;  // the screen, in pixels
    Application app;
    ScriptedInput script;
    Utilities::InputController input;
    int64_t frame = 0;
};

TEST_F(CharacterTest, PrepareStartsAtFullForwardSpeedWithTheBoundsBodyAndRagdollOff) {
    Character* c = Build(0);
    c->Prepare();
    // Read before any Move: Prepare itself sets the template's forward speed, with no run-up
    // through the chaser.
    EXPECT_FLOAT_EQ(c->ForwardSpeedNow(), 3);
    EXPECT_FLOAT_EQ(c->SideSpeedNow(), 0);
    auto* bounds = c->BoundsRigidbody()->GetComponent<Collider>();
    EXPECT_TRUE(bounds->enabled());
    EXPECT_FALSE(bounds->isTrigger());
    auto* ragdoll = c->GetRagdollController();
    EXPECT_EQ(ragdoll->Rigidbodies().size(), 2u);
    for (const auto& b : ragdoll->Rigidbodies()) EXPECT_TRUE(b->isKinematic());
    EXPECT_EQ(c->RootRigidbody(), ragdoll->Rigidbodies()[0].Get());
    // Ragdoll on: the bounds collider goes off and the bones fall.
    c->EnabledRagdoll(true, false);
    EXPECT_FALSE(bounds->enabled());
    for (const auto& b : ragdoll->Rigidbodies()) EXPECT_FALSE(b->isKinematic());
    // With the ragdoll off the bounds collider is on again, and the second argument makes it a
    // trigger instead of the solid collider that Prepare leaves.
    c->EnabledRagdoll(false, true);
    EXPECT_TRUE(bounds->enabled());
    EXPECT_TRUE(bounds->isTrigger());
}

TEST_F(CharacterTest, SteersFromDragsAboveTheThresholdOnly) {
    Character* c = Build(1);  // the side speed snaps to its target
    c->Prepare();
    // A drag is measured from the previous frame's point, not from the press: 540 to 600 counts as
    // 0.06, although the pointer is 0.1 from where it went down. Going back to 540 steers left
    // even though that is still right of the press.
    Play(
        "1 pointer down 500 1000\n"
        "2 pointer move 540 1000\n"   // 0.04 screen widths: below the 0.05 threshold
        "3 pointer move 600 1000\n"   // 0.06: steers right
        "4 pointer move 540 1000\n"   // -0.06: steers left
        "5 pointer up 540 1000\n");
    Frame(c);
    EXPECT_FLOAT_EQ(c->SideSpeedNow(), 0);
    Frame(c);
    EXPECT_FLOAT_EQ(c->SideSpeedNow(), 0) << "0.04 does not steer";
    Frame(c);
    // 0.06 of the width times the side speed of 10 gives 0.6, reached at once because the
    // multiplier is 1.
    EXPECT_NEAR(c->SideSpeedNow(), 0.6f, 1e-5f);
    EXPECT_NEAR(c->BoundsRigidbody()->velocity().x, 0.6f, 1e-5f);
    EXPECT_NEAR(c->BoundsRigidbody()->velocity().z, 3.0f, 1e-5f);
    EXPECT_FLOAT_EQ(c->BoundsRigidbody()->velocity().y, 0);
    Frame(c);
    EXPECT_NEAR(c->SideSpeedNow(), -0.6f, 1e-5f);
    Frame(c);
    EXPECT_FLOAT_EQ(c->SideSpeedNow(), 0) << "pointer up";
}

TEST_F(CharacterTest, SideSpeedIsClampedAndDecaysThroughTheChaserWhenThePointerIsUp) {
    Character* c = Build(0.5f);
    c->Prepare();
    Play(
        "1 pointer down 500 1000\n"
        "2 pointer move 800 1000\n"   // 0.3 screen widths: target 3, limited to 1
        "3 pointer up 800 1000\n");
    // The first frame only presses the pointer, so the speed is still 0 when the move arrives in
    // the second.
    Frame(c, 1.0f);
    Frame(c, 1.0f);
    EXPECT_NEAR(c->SideSpeedNow(), 0.5f, 1e-5f) << "half way to the limit of 1";
    Frame(c, 1.0f);
    // With the pointer up the target is 0, and a multiplier of 0.5 halves the speed each frame:
    // 0.5, 0.25, 0.125.
    EXPECT_NEAR(c->SideSpeedNow(), 0.25f, 1e-5f);
    Frame(c, 1.0f);
    EXPECT_NEAR(c->SideSpeedNow(), 0.125f, 1e-5f);
    c->StopMove();
    EXPECT_EQ(c->BoundsRigidbody()->velocity(), Vector3::zero);
    c->SetBoundsGravity(true);
    EXPECT_TRUE(c->BoundsRigidbody()->useGravity());
}

// The running sample's own script, on the screens it is played on (the portrait
// phone screen and the headless default): each of its two drags steers, right
// and then left, on every frame the pointer moves.
class ShippedScript : public CharacterTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    void SetUp() override {
        // The size must be set before the base SetUp, which hands it to the application.
        width = GetParam().first;
        height = GetParam().second;
        CharacterTest::SetUp();
    }
};

TEST_P(ShippedScript, TheRunningSamplesDragsSteerRightThenLeft) {
    Character* c = Build(1);  // the side speed snaps to its target
    c->Prepare();
    std::ifstream file(std::string(MERCURY_SOURCE_DIR) + "/assets/Scenes/Samples/RunningCharacter.input");
    std::stringstream text;
    text << file.rdbuf();
    // A file that could not be opened also reads as empty, so this stops the test here instead of
    // at puzzling counts later.
    ASSERT_FALSE(text.str().empty());
    Play(text.str().c_str());
    int right = 0, left = 0;
    for (int i = 1; i <= 170; ++i) {
        Frame(c);
        // With a multiplier of 1 the speed falls back to 0 on a frame that does not steer, so
        // these counts are the numbers of steering frames.
        if (c->SideSpeedNow() > 0) ++right;
        if (c->SideSpeedNow() < 0) ++left;
        // The totals alone would not show the order of the drags; by frame 80 no left steering may
        // have happened.
        if (i == 80) {
            EXPECT_EQ(left, 0) << "the first drag goes right";
        }
    }
    EXPECT_EQ(right, 15) << "one frame each for the fifteen moves to the right";
    EXPECT_EQ(left, 15) << "and the fifteen to the left";
}

INSTANTIATE_TEST_SUITE_P(Screens, ShippedScript,
                         ::testing::Values(std::pair<int, int>{1080, 1920}, std::pair<int, int>{540, 960}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, hence the
                             // plain "x" between the sizes.
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

// The template starts with 10 hit points: a hit of 4 leaves 6, and a hit of 100 stops at 0 instead
// of -94.
TEST_F(CharacterTest, DamageNeverLeavesHitPointsBelowZero) {
    Character* c = Build(0);
    Utilities::DamageData hit;
    hit.Damage = 4;
    c->AnyDamage(hit);
    EXPECT_FLOAT_EQ(c->HitPoint(), 6);
    hit.Damage = 100;
    c->AnyDamage(hit);
    EXPECT_FLOAT_EQ(c->HitPoint(), 0);
    // Goes below zero without a hit, so that TrimHitPoint is checked apart from AnyDamage.
    c->SetHitPoint(-3);
    c->TrimHitPoint();
    EXPECT_FLOAT_EQ(c->HitPoint(), 0);
}

TEST_F(CharacterTest, BoundsReportsAreRelayedUntilTheCharacterGoes) {
    Character* c = Build(0);
    c->Prepare();
    auto* broadcast = c->transform()->Find("Bounds")->GetComponent<Utilities::CollisionEventHandlersBroadcast>();
    int relayed = 0;
    c->OnTriggerEnterBoundsHandler.Subscribe([&](Collider*, Collider* own) {
        EXPECT_EQ(own, broadcast->TargetCollider());
        ++relayed;
    });
    // Invoking the handler directly stands in for a physics contact; there is no other collider,
    // so null is passed for it.
    broadcast->OnTriggerEnterHandler.Invoke(nullptr, broadcast->TargetCollider());
    EXPECT_EQ(relayed, 1);
    // Destroys only the Character component. The Bounds child and its broadcaster live on, so the
    // second report is really sent and the unchanged count shows that the relay has ended. `c`
    // must not be used after this.
    Object::DestroyImmediate(c);
    broadcast->OnTriggerEnterHandler.Invoke(nullptr, broadcast->TargetCollider());
    EXPECT_EQ(relayed, 1);
}

TEST(ForceBroadcaster, SendsToEverySubscriberInOrder) {
    Game::ForceBroadcaster b;
    Game::RadialForceData data;
    data.ForcePower = 50;
    b.SendRadialForce(data);  // nobody listens: nothing happens
    std::string journal;
    ENGINE_STRING_CONCAT_WARNINGS_OFF
    b.OnReceivedRadialForce.Subscribe([&](const Game::RadialForceData& d) { journal += "a" + std::to_string(int(d.ForcePower)); });
    ENGINE_STRING_CONCAT_WARNINGS_ON
    b.OnReceivedRadialForce.Subscribe([&](const Game::RadialForceData&) { journal += "b"; });
    b.SendRadialForce(data);
    // "a" comes first because it subscribed first, and 50 shows that the data arrived. Each letter
    // appears once, as the send before subscribing was not kept for later listeners.
    EXPECT_EQ(journal, "a50b");
}

}  // namespace
