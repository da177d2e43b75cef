// Level zones with real mercury bodies and real trigger contacts: goal and restart
// zones seen by the player controller, tags and the zone search, and division
// zones detaching, locking and resizing the blobs that enter.
#include "core/CollisionEventHandlersBroadcast.h"
#include "engine/physics/BoxCollider.h"
#include "game/CarrierController.h"
#include "game/GameEvents.h"
#include "game/PlayerController.h"
#include "game/TriggerBounds.h"
#include "tests/liquid/MercuryTestScene.h"

namespace GameTest {
namespace {

using Game::TriggerBounds;
using Game::TriggerBoundsType;
using MercuryTest::MercuryScene;
using Raymarching::MercuryController;
using Engine::Vector3;

constexpr float kTouch = 1.2f;  // centres this close make two bodies' bounds touch
const Vector3 kFar{30, 0, 0};
const Vector3 kZoneAt{0, -20, 0};

struct Zones : MercuryScene {
    // A zone like the level templates have it: the zone component on a root, the
    // tagged trigger box and its broadcaster on a child.
    template <class Z>
    Z* Zone(const std::string& name, Vector3 at, Vector3 size = {4, 4, 4}, const char* tag = "TriggerBounds") {
        Engine::GameObject* root = scene.CreateGameObject(name);
        root->transform()->SetPosition(at);
        Engine::GameObject* bounds = scene.CreateGameObject(name + "Bounds");
        bounds->transform()->SetParent(root->transform(), false);
        bounds->SetTag(tag);
        auto* box = bounds->AddComponent<Engine::BoxCollider>();
        box->SetSize(size);
        box->SetIsTrigger(true);
        auto* broadcast = bounds->AddComponent<Utilities::CollisionEventHandlersBroadcast>();
        root->SetActive(false);
        Z* zone = root->AddComponent<Z>();
        zone->SetBroadcast(broadcast);
        root->SetActive(true);
        return zone;
    }
    Game::PlayerController* Controller(MercuryController* core) {
        auto* pc = scene.CreateGameObject("Player Controller")->AddComponent<Game::PlayerController>();
        pc->Initialize(nullptr, core, core->GetComponent<Game::CarrierController>());
        return pc;
    }
};

TEST_F(Zones, TheZonesTakeTheirTypeWhenCreated) {
    EXPECT_EQ(Zone<Game::GoalTriggerBounds>("Goal", kFar)->Type(), TriggerBoundsType::Goal);
    EXPECT_EQ(Zone<Game::RestartTriggerBounds>("Restart", kFar * 2)->Type(), TriggerBoundsType::Restart);
    EXPECT_EQ(Zone<Game::DivisionTriggerBounds>("Division", kFar * 3)->Type(), TriggerBoundsType::DivisionMercury);
}

TEST_F(Zones, TheSearchNeedsTheTagAndFindsTheZoneOnAnAncestor) {
    auto* goal = Zone<Game::GoalTriggerBounds>("Goal", kFar);
    auto* untagged = Zone<Game::GoalTriggerBounds>("Untagged", kFar * 2, {4, 4, 4}, "Untagged");
    TriggerBounds* found = nullptr;
    Engine::Collider* tagged = goal->transform()->GetChild(0)->gameObject()->GetComponent<Engine::Collider>();
    EXPECT_TRUE(TriggerBounds::TryGetComponent(tagged, found));
    EXPECT_EQ(found, goal);
    Engine::Collider* plain = untagged->transform()->GetChild(0)->gameObject()->GetComponent<Engine::Collider>();
    EXPECT_FALSE(TriggerBounds::TryGetComponent(plain, found));
    EXPECT_EQ(found, nullptr);

    // A zone on a child of the tagged object is not found.
    Engine::GameObject* parent = scene.CreateGameObject("TaggedParent");
    parent->SetTag("TriggerBounds");
    auto* box = parent->AddComponent<Engine::BoxCollider>();
    box->SetIsTrigger(true);
    Engine::GameObject* child = scene.CreateGameObject("ZoneChild");
    child->transform()->SetParent(parent->transform(), false);
    child->AddComponent<Game::GoalTriggerBounds>();
    EXPECT_FALSE(TriggerBounds::TryGetComponent(box, found));
}

TEST_F(Zones, ThePlayerLatchesGoalAndRestartWhenItsCoreTouchesThem) {
    struct Case {
        const char* zone;
        bool goal, restart;
    };
    for (Case c : {Case{"Goal", true, false}, Case{"Restart", false, true}, Case{"Division", false, false},
                   Case{"Untagged", false, false}}) {
        scene.Clear();
        SetUp();
        MercuryController* player = Player({0, 0, 0});
        const std::string z = c.zone;
        if (z == "Goal") Zone<Game::GoalTriggerBounds>("Zone", kZoneAt);
        if (z == "Restart") Zone<Game::RestartTriggerBounds>("Zone", kZoneAt);
        if (z == "Division") Zone<Game::DivisionTriggerBounds>("Zone", kZoneAt);
        if (z == "Untagged") Zone<Game::GoalTriggerBounds>("Zone", kZoneAt, {4, 4, 4}, "Untagged");
        manager->Initialize();
        auto* pc = Controller(player);
        Step();
        EXPECT_FALSE(pc->IsReachedGoal());
        Teleport(player, kZoneAt);
        Step(2);
        EXPECT_EQ(pc->IsReachedGoal(), c.goal) << c.zone;
        EXPECT_EQ(pc->IsNeededRestart(), c.restart) << c.zone;
        // Leaving does not clear the flags.
        Teleport(player, kFar);
        Step(3);
        EXPECT_EQ(pc->IsReachedGoal(), c.goal) << c.zone;
        EXPECT_EQ(pc->IsNeededRestart(), c.restart) << c.zone;
        EXPECT_FALSE(pc->CurrentSelectingInfo().has_value());
    }
}

// Two blobs hanging on the player enter a division zone with it.
struct Division : Zones {
    MercuryController* player = nullptr;
    MercuryController* a = nullptr;
    MercuryController* b = nullptr;
    Game::DivisionTriggerBounds* zone = nullptr;
    void Enter(float scale) {
        player = Player({0, 0, 0});
        a = Body("A", {kTouch, 0, 0});
        b = Body("B", {-kTouch, 0, 0});
        zone = Zone<Game::DivisionTriggerBounds>("Division", kZoneAt, {8, 4, 4});
        zone->SetScaleMultiplier(scale);
        manager->Initialize();
        Step(2);
        MercuryTest::ExpectAttached(a, player);
        MercuryTest::ExpectAttached(b, player);
        for (MercuryController* m : {player, a, b}) Teleport(m, kZoneAt + m->transform()->position());
        Step(1);
    }
};

TEST_F(Division, JoinedBlobsThatEnterAreDetachedLockedAndResized) {
    Enter(0.5f);
    for (MercuryController* m : {a, b}) {
        SCOPED_TRACE(m->gameObject()->name());
        EXPECT_TRUE(m->IsCore());
        EXPECT_TRUE(m->IsLock());
        EXPECT_TRUE(Logged("[MercuryController.DetachMercuryController] name: " + m->gameObject()->name()));
        bool logged = false;
        for (auto& line : log->Messages(Engine::LogLevel::Info))
            logged = logged ||
                     line == "[DivisionTriggerBounds.OnTriggerEnterHandler] mercuryController: " + m->gameObject()->name();
        EXPECT_TRUE(logged);
    }
    // The player's blob is never detached or locked, only resized.
    EXPECT_TRUE(player->IsCore());
    EXPECT_FALSE(player->IsLock());
    // Away from the player the two stay apart although they touch: both are locked.
    // (The player leaves before its next fixed step could pull them back in.)
    Teleport(player, kZoneAt + kFar);
    Engine::Physics::Simulate(MercuryTest::kFixedStep);
    Step(200);
    EXPECT_TRUE(a->IsCore());
    EXPECT_TRUE(b->IsCore());
    for (MercuryController* m : {a, b}) EXPECT_NEAR(m->ScaleMultiplier(), 0.5f, 0.02f);
    // Out of the zone: still cores of their own, so still locked; the size comes back.
    for (MercuryController* m : {a, b}) Teleport(m, m->transform()->position() + kFar * 3);
    Step(200);
    for (MercuryController* m : {a, b}) {
        EXPECT_TRUE(m->IsLock()) << m->gameObject()->name();
        EXPECT_TRUE(m->IsCore()) << m->gameObject()->name();
        EXPECT_NEAR(m->ScaleMultiplier(), 1.0f, 0.02f);
    }
}

TEST_F(Division, ThePlayerGathersThemAgainAndLeavingTheZoneUnlocksThem) {
    // The game hears every join and split (two blobs join, split, and join again).
    Game::GameEvents::JoinForwarding forwarding;
    std::vector<std::string> heard;
    auto joined = Game::GameEvents::BlobJoined.Subscribe([&](Vector3) { heard.push_back("joined"); });
    auto split = Game::GameEvents::MercurySplit.Subscribe([&](Vector3) { heard.push_back("split"); });
    Enter(0.75f);
    // Still touching the player: its fixed step pulls the locked blobs back in.
    Step(1);
    MercuryTest::ExpectAttached(a, player);
    MercuryTest::ExpectAttached(b, player);
    Game::GameEvents::BlobJoined.Unsubscribe(joined);
    Game::GameEvents::MercurySplit.Unsubscribe(split);
    EXPECT_EQ(heard, (std::vector<std::string>{"joined", "joined", "split", "split", "joined", "joined"}));
    EXPECT_TRUE(a->IsLock());
    // Inside, every blob takes the zone's size, the player's too (it is only never detached).
    Step(200);
    for (MercuryController* m : {player, a, b}) EXPECT_NEAR(m->ScaleMultiplier(), 0.75f, 0.02f) << m->gameObject()->name();
    // Leaving together: attached blobs are unlocked on the way out.
    for (MercuryController* m : {player, a, b}) Teleport(m, m->transform()->position() + kFar);
    Step(200);
    for (MercuryController* m : {a, b}) {
        EXPECT_FALSE(m->IsLock()) << m->gameObject()->name();
        EXPECT_NEAR(m->ScaleMultiplier(), 1.0f, 0.02f);
    }
    EXPECT_NEAR(player->ScaleMultiplier(), 1.0f, 0.02f);
}

TEST_F(Zones, ADivisionZoneWithMultiplierOneOnlyDetachesAndLocks) {
    MercuryController* player = Player({0, 0, 0});
    MercuryController* a = Body("A", {kTouch, 0, 0});
    Zone<Game::DivisionTriggerBounds>("Division", kZoneAt, {8, 4, 4});
    manager->Initialize();
    Step(2);
    MercuryTest::ExpectAttached(a, player);
    Teleport(player, kZoneAt);
    Teleport(a, kZoneAt + Vector3(kTouch, 0, 0));
    Step(1);
    EXPECT_TRUE(a->IsLock());
    EXPECT_TRUE(a->IsCore());
    Step(100);
    EXPECT_NEAR(a->ScaleMultiplier(), 1.0f, 1e-4f);
    EXPECT_NEAR(player->ScaleMultiplier(), 1.0f, 1e-4f);
}

TEST_F(Zones, ThePlayerControllerBuildsItsLayerMask) {
    MercuryController* player = Player({0, 0, 0});
    manager->Initialize();
    auto* pc = scene.CreateGameObject("PC")->AddComponent<Game::PlayerController>();
    pc->SetPhysicsLayerMasks({8, 9});
    pc->Initialize(nullptr, player, nullptr);
    EXPECT_EQ(pc->PhysicsLayerMask(), 768u);
    EXPECT_EQ(pc->CoreMercuryController(), player);
    EXPECT_EQ(pc->ConnectedCount(), 0);
}

}  // namespace
}  // namespace GameTest
