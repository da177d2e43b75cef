// Stage tilt: the slider-to-angle mapping, the time-scaled chaser, the per-step
// rotation of the stage bodies, and the editor aids for stairs and pillars.
#include <cmath>

#include "GameTestScene.h"
#include <nlohmann/json.hpp>

#include "engine/assets/Template.h"
#include "engine/render/Renderer.h"
#include "game/StageManager.h"

namespace GameTest {
namespace {

using Game::StageController;
using Game::StageManager;

// A slider value is mapped to a target angle, the manager moves its smoothed angle towards that
// target, and each stage controller turns its body towards the negative of the smoothed angle. The
// tests follow this path one stage at a time by choosing the two rates. The manager has to be
// initialised before it is driven, and its fixed update is called by hand ahead of each physics
// step. The last tests cover the stairs and pillar components, which need no manager.
struct AngleCase {
    float slider;
    float limit;
    float angle;
};

TEST(StageTargetAngle, MapsTheSliderOntoPlusMinusTheLimit) {
    // The angle is (2 x slider - 1) x limit, with the slider first held within 0 and 1. So 0.25
    // gives -0.5 x 45 = -22.5, and 1.5 counts as 1 and gives 45.
    const AngleCase cases[] = {
        {0.0f, 45.0f, -45.0f}, {0.5f, 45.0f, 0.0f},  {1.0f, 45.0f, 45.0f},   {0.25f, 45.0f, -22.5f},
        {-0.5f, 45.0f, -45.0f}, {1.5f, 45.0f, 45.0f}, {-100.0f, 30.0f, -30.0f}, {0.75f, 30.0f, 15.0f},
    };
    for (const AngleCase& c : cases)
        EXPECT_FLOAT_EQ(StageManager::TargetAngle(c.slider, c.limit), c.angle) << "slider " << c.slider;
}

struct StageTilt : GameScene {
    StageManager* manager = nullptr;
    GameObject* stage = nullptr;

    // A stage manager with one stage body (a floor plank) under it.
    void Build(float slerpRate, float chaserMultiplier = 0.1f) {
        GameObject* root = Object("Stage");
        manager = root->AddComponent<StageManager>();
        manager->SetRotationSlerpRate(slerpRate);
        manager->SetAngleChaserDeltaMultiplier(chaserMultiplier);
        stage = Box("Floor", Vector3(0, 0, 0), Vector3(10, 0.5f, 2), true, root);
        // The controller sits on the plank, below the manager, which is where Initialize finds it.
        stage->AddComponent<StageController>();
    }
    Engine::Rigidbody* Body() const { return stage->GetComponent<Engine::Rigidbody>(); }
};

TEST_F(StageTilt, InitializeMakesTheBodyKinematicWithoutGravityAndStartsLevel) {
    Build(0.1f);
    // Made dynamic on purpose, so the check below proves that Initialize changes it.
    Body()->SetIsKinematic(false);
    manager->Initialize();
    ASSERT_EQ(manager->StageControllers().size(), 1u);
    EXPECT_TRUE(Body()->isKinematic());
    EXPECT_FALSE(Body()->useGravity());
    EXPECT_EQ(manager->CurrentAngle(), 0.0f);
    // The slider's start value keeps the stage level.
    for (int i = 0; i < 20; ++i) {
        manager->ManualFixedUpdate(0.5f);
        Step();
    }
    EXPECT_NEAR(ZAngle(Body()->rotation()), 0.0f, 1e-4f);
}

TEST_F(StageTilt, TheChaserCoversItsMultiplierTimesTheStepPerStep) {
    Build(1.0f, 0.1f);
    manager->Initialize();
    // The step is opened and closed without simulating, because only the manager's own angle is
    // looked at here.
    Engine::TimeDriver::BeginFixedStep();
    manager->ManualFixedUpdate(1.0f);
    Engine::TimeDriver::EndFixedStep();
    // 45 degrees x 0.1 x 0.02 s.
    EXPECT_NEAR(manager->CurrentAngle(), 45.0f * 0.1f * 0.02f, 1e-5f);
    Engine::TimeDriver::BeginFixedStep();
    manager->ManualFixedUpdate(1.0f);
    Engine::TimeDriver::EndFixedStep();
    // Each step covers a share of what is left, not of the whole. The first gives 45 x 0.002 =
    // 0.09, and the second adds 44.91 x 0.002 = 0.08982.
    const float first = 45.0f * 0.002f;
    EXPECT_NEAR(manager->CurrentAngle(), first + (45.0f - first) * 0.002f, 1e-5f);
}

TEST_F(StageTilt, SliderRightTurnsTheBodyClockwiseTowardsMinusTheAngle) {
    // Rate 1: the body follows the smoothed angle exactly.
    Build(1.0f, 10.0f);
    manager->Initialize();
    // With a multiplier of 10 the share per step is 10 x 0.02 = 0.2. After 30 steps 0.8 to the
    // power of 30, about 0.1 percent, is left, so the angle is close to 45.
    for (int i = 0; i < 30; ++i) {
        manager->ManualFixedUpdate(1.0f);
        Step();
        EXPECT_NEAR(ZAngle(Body()->rotation()), -manager->CurrentAngle(), 1e-3f) << "step " << i;
    }
    EXPECT_GT(manager->CurrentAngle(), 30.0f);
    EXPECT_LT(ZAngle(Body()->rotation()), -30.0f);
}

TEST_F(StageTilt, ARateOfZeroNeverMovesTheBody) {
    Build(0.0f, 10.0f);
    manager->Initialize();
    for (int i = 0; i < 30; ++i) {
        manager->ManualFixedUpdate(0.0f);
        Step();
    }
    // The smoothed angle has moved on as usual; the rate of zero holds back only the body.
    EXPECT_LT(manager->CurrentAngle(), -30.0f);
    EXPECT_NEAR(ZAngle(Body()->rotation()), 0.0f, 1e-5f);
}

TEST_F(StageTilt, APartialRateLagsBehindTheSmoothedAngle) {
    Build(0.1f, 10.0f);
    manager->Initialize();
    for (int i = 0; i < 10; ++i) {
        manager->ManualFixedUpdate(1.0f);
        Step();
    }
    // The sign is turned so that the body can be compared with the manager's angle directly.
    const float body = -ZAngle(Body()->rotation());
    EXPECT_GT(body, 0.5f);
    // After 10 steps the smoothed angle is about 40 degrees, and the body must still be at least
    // one degree behind it.
    EXPECT_LT(body, manager->CurrentAngle() - 1.0f);
}

TEST_F(StageTilt, ABallOnTheFloorRollsTowardsTheLowerSide) {
    struct Case {
        float slider;
        float sign;
    };
    // The sign lets both directions share one check: slider right lowers the side of positive x,
    // slider left the other.
    for (Case c : {Case{1.0f, +1.0f}, Case{0.0f, -1.0f}}) {
        // Each case starts from an empty scene; Build then replaces the fixture's pointers to the
        // old objects.
        scene.Clear();
        Build(0.2f, 5.0f);
        // The plank reaches up to 0.25 and the radius is 0.5, so at 0.75 the ball just rests on it
        // and does not drop first.
        GameObject* ball = Object("Ball", Vector3(0, 0.75f, 0));
        ball->AddComponent<Engine::Rigidbody>();
        ball->AddComponent<Engine::SphereCollider>()->SetRadius(0.5f);
        manager->Initialize();
        for (int i = 0; i < 60; ++i) {
            manager->ManualFixedUpdate(c.slider);
            Step();
        }
        EXPECT_GT(c.sign * ball->transform()->position().x, 0.5f) << "slider " << c.slider;
    }
}

TEST_F(StageTilt, AControllerWithoutAnchorTakesTheFirstBodyOfItsHierarchy) {
    GameObject* holder = Object("Holder");
    auto* controller = holder->AddComponent<StageController>();
    GameObject* first = Box("First", Vector3(0, 0, 0), Vector3::one, true, holder);
    // A second body, so that the choice of the first one can be told from any other.
    Box("Second", Vector3(0, 2, 0), Vector3::one, true, holder);
    controller->Initialize();
    EXPECT_EQ(controller->AnchorRigidbody(), first->GetComponent<Engine::Rigidbody>());
    EXPECT_TRUE(controller->IsInitialized());
}

TEST_F(StageTilt, AnUninitialisedControllerDoesNothing) {
    GameObject* floor = Box("Floor", Vector3::zero, Vector3(4, 0.5f, 1));
    auto* controller = floor->AddComponent<StageController>();
    // At rate 1 an initialised controller would follow the angle fully, so any movement would be
    // plain to see.
    controller->ManualFixedUpdate(30.0f, 1.0f);
    Step();
    EXPECT_NEAR(ZAngle(floor->GetComponent<Engine::Rigidbody>()->rotation()), 0.0f, 1e-5f);
}

TEST_F(StageTilt, StairsShowTheirFirstCountChildren) {
    struct Case {
        int count;
        std::vector<bool> active;
    };
    // 20 is more than there are children: all of them are shown, and the count must not lead past
    // the last one.
    for (const Case& c : {Case{0, {false, false, false}}, Case{2, {true, true, false}}, Case{20, {true, true, true}}}) {
        scene.Clear();
        GameObject* root = Object("Stairs");
        for (int i = 0; i < 3; ++i) Object("Step" + std::to_string(i), Vector3(float(i), 0, 0), root);
        GameObject* holder = Object("Controller");
        auto* stairs = holder->AddComponent<Game::StairsController>();
        std::string error;
        // The root is set by field name through reflection, as a reference by instance id, the way
        // a template would fill it.
        ASSERT_TRUE(Engine::Reflection::SetField(stairs, "_stairsRoot", {{"ref", root->GetInstanceID()}}, error)) << error;
        stairs->SetStairsCount(c.count);
        // Called by hand, as no editor is running here to do it after a change.
        stairs->OnValidate();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(root->transform()->GetChild(i)->gameObject()->activeSelf(), c.active[size_t(i)])
                << "count " << c.count << " step " << i;
    }
}

TEST_F(StageTilt, AnInvisiblePillarKeepsItsCollider) {
    // Built from a template, so the fields are set before the creation step runs.
    const nlohmann::json pillar = {
        {"name", "Pillar"},
        {"components",
         {{{"type", "BoxCollider"}, {"fields", {{"size", {1, 4, 1}}}}},
          {{"type", "MeshRenderer"}, {"id", 2}},
          {{"type", "PillarController"}, {"fields", {{"_meshRenderer", {{"ref", 2}}}, {"_visibleOnAwake", false}}}}}}};
    // The pillar's reference 2 points at the component with id 2 in the same template, its mesh
    // renderer.
    auto tmpl = Engine::Template::FromJson(pillar, "pillar");
    GameObject* go = Engine::Instantiate(*tmpl);
    ASSERT_NE(go, nullptr) << ::testing::PrintToString(log->Messages(Engine::LogLevel::Error));
    EXPECT_FALSE(go->GetComponent<Engine::MeshRenderer>()->enabled());
    // Only the drawing is switched off; the pillar must still block what runs into it.
    EXPECT_TRUE(go->GetComponent<Engine::BoxCollider>()->enabled());
}

}  // namespace
}  // namespace GameTest
