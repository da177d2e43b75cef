// Spawning: where a spawner puts the body it creates (its own parent, its anchor,
// or the parent it is given; at its own position, identity local rotation, unit
// local scale), and the manager's spawning pass (hierarchy order of the spawners,
// the player template for the player spawner, the last player spawner wins, only
// bodies under the mercury root are collected).
#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/assets/Template.h"
#include "liquid/MercurySpawner.h"
#include "liquid/MetaballController.h"
#include "tests/liquid/MercuryTestScene.h"

using namespace MercuryTest;
using nlohmann::json;

namespace {

// Each test places spawners under one Spawners object, then either calls Spawn on a single spawner
// or lets the manager's Initialize run them all, and reads the resulting bodies back from their
// transforms and the manager's lists. The player and the other bodies come from two templates that
// differ in name, and that name is how the tests tell which template a body was made from.
// Spawners, anchor and settings have to be in place before Initialize, since that one call both
// spawns and collects.
std::shared_ptr<Engine::Template> BodyTemplate(const std::string& name) {
    // The template carries a pose that no test expects: position 7, a 45 degree turn and scale 3.
    // A body that kept any part of it would fail the placement checks.
    json t = {{"name", name},
              {"transform", {{"position", {7, 7, 7}}, {"rotation", {0, 45, 0}}, {"scale", {3, 3, 3}}}},
              {"components", json::array({{{"type", "MercuryController"}, {"fields", {{"_needsResetSpeedCount", 0}}}}})}};
    return Engine::Template::FromJson(t, "(" + name + " template)");
}

struct Spawning : MercuryScene {
    std::shared_ptr<Engine::Template> playerTemplate = BodyTemplate("PlayerBody");
    std::shared_ptr<Engine::Template> subTemplate = BodyTemplate("SubBody");
    Engine::GameObject* spawners = nullptr;
    void SetUp() override {
        // The base set-up goes first because it pushes the settings entry that index 0 refers to
        // below and creates the manager that receives the spawners root.
        MercuryScene::SetUp();
        settings->MercurySettingsInfos()[0]._mercuryControllerPlayerTemplate = playerTemplate;
        settings->MercurySettingsInfos()[0]._mercuryControllerSubTemplate = subTemplate;
        spawners = scene.CreateGameObject("Spawners");
        manager->SetSpawnersRoot(spawners);
    }
    MercurySpawner* Spawner(const std::string& name, Engine::Transform* parent, Vector3 position, bool isPlayer) {
        Engine::GameObject* go = scene.CreateGameObject(name);
        go->transform()->SetParent(parent, false);
        // The position is set after parenting and in world space, so a spawner under a moved,
        // turned or scaled parent still stands exactly at the given point.
        go->transform()->SetPosition(position);
        auto* s = go->AddComponent<MercurySpawner>();
        s->SetIsPlayer(isPlayer);
        return s;
    }
    static std::vector<std::string> Names(const std::vector<Engine::Ref<MercuryController>>& bodies) {
        std::vector<std::string> out;
        for (auto& b : bodies) out.push_back(b->gameObject()->name());
        return out;
    }
};

// One row of the parent choice: the two switches on the spawner and the name of the object the
// body must end up under. The name field becomes the test's suffix.
struct ParentCase {
    const char* name;
    bool toParent;
    bool anchor;
    const char* expectedParent;
};

class SpawnParent : public Spawning, public ::testing::WithParamInterface<ParentCase> {};

TEST_P(SpawnParent, PicksTheParentAndPlacesTheBodyAtTheSpawner) {
    const ParentCase& c = GetParam();
    Engine::GameObject* group = scene.CreateGameObject("Group");
    // The group is moved, turned and scaled so that local and world values differ. A body that
    // took the spawner's world position as its local one would not land at (4, 5, 6).
    group->transform()->SetPosition({10, 0, 0});
    group->transform()->SetRotation(Engine::Quaternion::Euler(0, 90, 0));
    group->transform()->SetLocalScale({2, 2, 2});
    Engine::GameObject* anchor = scene.CreateGameObject("Anchor");
    // With the anchor tilted, an identity local rotation is not an identity world rotation. A body
    // that kept its world rotation upright under it would be 30 degrees off in the check below.
    anchor->transform()->SetRotation(Engine::Quaternion::Euler(30, 0, 0));
    Engine::GameObject* given = scene.CreateGameObject("Given");

    MercurySpawner* s = Spawner("Spawner", group->transform(), {4, 5, 6}, false);
    s->SetSpawnToParentEnabled(c.toParent);
    if (c.anchor) s->SetSpawnAnchor(anchor->transform());
    // The second argument is the fallback parent, used when the spawner neither spawns to its own
    // parent nor has an anchor.
    MercuryController* body = s->Spawn(subTemplate, given->transform());
    ASSERT_NE(body, nullptr);
    Engine::Transform* t = body->transform();
    EXPECT_EQ(t->parent()->gameObject()->name(), c.expectedParent);
    const Vector3 p = t->position();
    EXPECT_NEAR(p.x, 4, 1e-4f);
    EXPECT_NEAR(p.y, 5, 1e-4f);
    EXPECT_NEAR(p.z, 6, 1e-4f);
    EXPECT_TRUE(Engine::Quaternion::Angle(t->localRotation(), Engine::Quaternion::identity) < 1e-3f);
    // The unit scale is local, so a body under Group still takes on the group's factor of 2 in the
    // world.
    EXPECT_EQ(t->localScale(), Vector3::one);
}

// The rows fix the precedence: the spawner's own parent beats the anchor, and the anchor beats the
// given parent. The row with both switches on is the one that separates the first two.
INSTANTIATE_TEST_SUITE_P(Mercury, SpawnParent,
                         ::testing::Values(ParentCase{"GivenParent", false, false, "Given"},
                                           ParentCase{"Anchor", false, true, "Anchor"},
                                           ParentCase{"OwnParentEvenWithAnAnchor", true, true, "Group"},
                                           ParentCase{"OwnParent", true, false, "Group"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Spawning, SpawnersRunInHierarchyOrderAndTheLastPlayerWins) {
    // Anchoring to the mercury root puts the spawned bodies where the manager collects them;
    // without it the list below would lack them.
    manager->SetSpawnAnchor(root->transform());
    Spawner("S0", spawners->transform(), {0, 0, 0}, false);
    Engine::GameObject* nested = scene.CreateGameObject("Nested");
    nested->transform()->SetParent(spawners->transform(), false);
    // A level-by-level walk would visit S0, S2, P3 and then P1, giving two SubBody names followed
    // by two PlayerBody names, which the expected list rules out.
    Spawner("P1", nested->transform(), {1, 0, 0}, true);  // pre-order: inside the group, before S2
    Spawner("S2", spawners->transform(), {2, 0, 0}, false);
    Spawner("P3", spawners->transform(), {3, 0, 0}, true);
    MercurySpawner* off = Spawner("Off", spawners->transform(), {4, 0, 0}, false);
    // The inactive spawner yields no body: five spawners exist, but the count below is four.
    off->gameObject()->SetActive(false);
    manager->Initialize();

    // Each spawned body was appended under the mercury root in spawn order.
    EXPECT_EQ(Names(manager->MercuryControllers()),
              (std::vector<std::string>{"SubBody", "PlayerBody", "SubBody", "PlayerBody"}));
    ASSERT_EQ(manager->MercuryCount(), 4);
    // Both player bodies share a name, so the x position is what shows that index 1 came from P1.
    EXPECT_NEAR(manager->MercuryControllers()[1]->transform()->position().x, 1, 1e-5f);
    EXPECT_EQ(manager->PlayerMercuryController(), manager->MercuryControllers()[3].Get());
    EXPECT_EQ(manager->MetaballControllers().size(), 4u);
    // The metaball list holds the same objects in the same order as the mercury list, so an index
    // means the same body in both.
    EXPECT_EQ(manager->MetaballControllers()[2].Get(), manager->MercuryControllers()[2].Get());
}

TEST_F(Spawning, BodiesOutsideTheMercuryRootAreNotCollectedButPlacedOnesAre) {
    // No anchor: spawned bodies go under the manager's own object, outside the root.
    Spawner("P", spawners->transform(), {0, 0, 0}, true);
    MercuryController* placed = Body("Placed", {5, 0, 0});
    manager->Initialize();
    ASSERT_NE(manager->PlayerMercuryController(), nullptr);
    EXPECT_EQ(manager->PlayerMercuryController()->transform()->parent(), managerObject->transform());
    // The player is known to the manager although it is missing from this list, so being the
    // player does not depend on being collected.
    ASSERT_EQ(manager->MercuryControllers().size(), 1u);
    EXPECT_EQ(manager->MercuryControllers()[0].Get(), placed);
}

// The liquid draws at most its capacity of bodies: spawners past it are reported
// once and skipped, players before the others, and of the players the last ones (the
// last is the one played), so a level with a thousand copies of a spawner stays cheap.
struct CapCase {
    const char* name;
    int players, others;
    int playersKept;
};

class SpawnCap : public Spawning, public ::testing::WithParamInterface<CapCase> {};

TEST_P(SpawnCap, SpawnersPastTheCapacityAreReportedAndSkipped) {
    const CapCase& c = GetParam();
    const int capacity = MetaballController::MAX_METABALL_COUNT;
    manager->SetSpawnAnchor(root->transform());
    // Players come first in the hierarchy and spawner i stands at x = i, so a body's position
    // tells which spawner made it.
    for (int i = 0; i < c.players + c.others; ++i)
        Spawner(i < c.players ? "P" : "S", spawners->transform(), {float(i), 0, 0}, i < c.players);
    manager->Initialize();
    const auto names = Names(manager->MercuryControllers());
    // Both rows ask for more bodies than the capacity (42 and 43 spawners), which the exact count
    // and the log message rely on.
    ASSERT_EQ(int(names.size()), capacity);
    EXPECT_EQ(std::count(names.begin(), names.end(), "PlayerBody"), c.playersKept);
    ASSERT_NE(manager->PlayerMercuryController(), nullptr);
    // With 40 players the one played stands at x = 39. Keeping the first players instead of the
    // last would leave a smaller x here.
    EXPECT_NEAR(manager->PlayerMercuryController()->transform()->position().x, float(c.players - 1), 1e-4f);
    EXPECT_TRUE(log->Contains(std::to_string(c.players + c.others) + " blob spawners, more than the " +
                              std::to_string(capacity) + " bodies the liquid can draw; only " +
                              std::to_string(capacity) + " are spawned"));
}

// In the first row both players are kept and the others share what remains of the capacity. In the
// second the players alone fill it, so none of the three others is spawned.
INSTANTIATE_TEST_SUITE_P(Mercury, SpawnCap,
                         ::testing::Values(CapCase{"OthersPastTheCapacity", 2, 40, 2},
                                           CapCase{"PlayersPastTheCapacity", 40, 3,
                                                   MetaballController::MAX_METABALL_COUNT}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Spawning, AnEntryWithoutATemplateIsReportedAndSkipped) {
    // The manager already holds this asset from the set-up, so the template is removed before
    // Initialize reads the entry.
    settings->MercurySettingsInfos()[0]._mercuryControllerSubTemplate = nullptr;
    manager->SetSpawnAnchor(root->transform());
    // The spawner that lacks a template comes before the player's, so the test also shows that the
    // pass carries on after a skipped entry.
    Spawner("S", spawners->transform(), {0, 0, 0}, false);
    Spawner("P", spawners->transform(), {1, 0, 0}, true);
    manager->Initialize();
    EXPECT_EQ(Names(manager->MercuryControllers()), (std::vector<std::string>{"PlayerBody"}));
    EXPECT_TRUE(log->Contains("the Default entry has no _mercuryControllerSubTemplate"));
}

}  // namespace
