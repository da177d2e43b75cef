// Level play with the real level templates: wiring, the progress bar that never
// moves back, the cleared flag one frame after the goal, restarts reported once
// the level has started, the tilt from the UI slider, carriers and camera.
#include "core/StateMachine.h"
#include "engine/assets/Template.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/LineGraphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/CameraController.h"
#include "game/CarrierController.h"
#include "game/Level.h"
#include "game/LevelLook.h"
#include "game/PlayerController.h"
#include "game/StageManager.h"
#include "game/TriggerBounds.h"
#include "game/UIManager.h"
#include "GameTestScene.h"
#include "input/InputController.h"
#include "liquid/MercuryController.h"
#include "liquid/MercuryManager.h"

namespace GameTest {
namespace {

using Game::Level;
using Raymarching::MercuryController;

struct LevelPlay : GameScene {
    Game::UIManager* ui = nullptr;
    Engine::Slider* stage = nullptr;
    Engine::Slider* progress = nullptr;
    Level* level = nullptr;
    Engine::LineGraphic* pullLine = nullptr;
    Game::GameStateMachine machine{Game::GameState::None};
    Utilities::InputController input;

    void Load(const std::string& name) {
        stage = Object("StageSlider")->AddComponent<Engine::Slider>();
        progress = Object("ProgressSlider")->AddComponent<Engine::Slider>();
        GameObject* uiObject = Object("UI");
        uiObject->SetActive(false);
        ui = uiObject->AddComponent<Game::UIManager>();
        ui->SetWidgets(stage, progress, nullptr);
        // A pull line, so that what the level does with it shows.
        pullLine = Object("PullLine")->AddComponent<Engine::LineGraphic>();
        ui->SetPullLine(pullLine, Object("PullFrom")->AddComponent<Engine::RectTransform>(),
                        Object("PullTo")->AddComponent<Engine::RectTransform>());
        uiObject->SetActive(true);
        GameObject* root = Object("LevelRoot");
        GameObject* go = Engine::Instantiate("Levels/" + name, root->transform());
        ASSERT_NE(go, nullptr) << ::testing::PrintToString(log->Messages(Engine::LogLevel::Error));
        level = go->GetComponent<Level>();
        ASSERT_NE(level, nullptr);
        level->InitLevel(ui);
        ASSERT_NE(Core(), nullptr);
    }
    MercuryController* Core() const { return level->GetMercuryManager()->PlayerMercuryController(); }
    void Fixed(int n = 1) {
        for (int i = 0; i < n; ++i) {
            Engine::TimeDriver::BeginFixedStep();
            level->ManualFixedUpdate(machine, input);
            Engine::Physics::Simulate(kFixedStep);
            Engine::TimeDriver::EndFixedStep();
        }
    }
    void Frame() {
        level->ManualUpdate(machine, input);
        level->ManualLateUpdate(machine, input);
        scene.FlushDestroys();
    }
    // Moves the player's blob (its whole liquid stays where it is).
    void Teleport(Vector3 p) {
        Core()->transform()->SetPosition(p);
        Core()->Rigidbody()->SetPosition(p);
        Core()->Rigidbody()->SetVelocity(Vector3::zero);
    }
    Vector3 ZoneCentre(const std::string& name) const {
        for (auto* z : level->gameObject()->GetComponentsInChildren<Game::TriggerBounds>())
            if (z->gameObject()->name() == name) return z->transform()->position();
        ADD_FAILURE() << "no zone " << name;
        return {};
    }
};

TEST(LevelProgress, RunsFromTheStartHeightToTheGoal) {
    struct Case {
        float dive, start, goal, progress;
    };
    // Progress is the height fallen over the height to fall, held within 0 and 1. A dive of 0
    // between 10 and -10 gives 10 / 20 = 0.5, while -30 gives 40 / 20 = 2 and is cut to 1. A dive
    // of 12 lies above the start and is raised to 0.
    const Case cases[] = {
        {10, 10, -10, 0}, {0, 10, -10, 0.5f}, {-10, 10, -10, 1}, {-30, 10, -10, 1}, {12, 10, -10, 0},
        // A goal at the start height (an authoring error): nothing until at or below it.
        {10.5f, 10, 10, 0}, {10, 10, 10, 1},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Level::Progress(c.dive, c.start, c.goal), c.progress) << c.dive << " " << c.start << " " << c.goal;
}

TEST_F(LevelPlay, InitialisingWiresTheLevelAndResetsTheUI) {
    Load("Level01");
    // Halfway is the level position, as the slider covers the tilt from one limit to the other.
    EXPECT_FLOAT_EQ(ui->StageControlsSliderValue(), 0.5f);
    EXPECT_FLOAT_EQ(ui->ProgressValue(), 0.0f);
    EXPECT_TRUE(Core()->IsForceCore());
    // Player controller and mercury manager must hand out the same blob, or control and camera
    // would part from the liquid.
    EXPECT_EQ(level->GetPlayerController()->CoreMercuryController(), Core());
    EXPECT_EQ(level->InitialPlayerPosition(), Core()->InitialPosition());
    EXPECT_FLOAT_EQ(level->CurrentDivingHeight(), Core()->InitialPosition().y);
    ASSERT_NE(level->CameraController(), nullptr);
    auto* camera = dynamic_cast<Game::CameraController*>(level->CameraController());
    // Null here would mean that the level holds another kind of camera controller.
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->IsInitialized());
    // Compared exactly, as no step has moved the camera yet: it sits at the blob's start plus its
    // own offset.
    EXPECT_EQ(camera->CameraStagePosition(), Core()->InitialPosition() + camera->InitialLocalPosition());
    EXPECT_FALSE(ui->IsPullLineShown());
    EXPECT_FALSE(level->IsStartedLevel());
}

TEST_F(LevelPlay, TheProgressBarFollowsTheDiveAndNeverMovesBack) {
    Load("Level01");
    // Both heights come from the loaded template, so the test holds when the level's layout
    // changes.
    const float start = level->InitialPlayerPosition().y;
    const float goal = level->GoalAnchor()->position().y;
    Frame();
    EXPECT_FLOAT_EQ(ui->ProgressValue(), 0.0f);
    Teleport(Vector3(0, (start + goal) / 2.0f, 0));
    Frame();
    EXPECT_NEAR(ui->ProgressValue(), 0.5f, 1e-3f);
    // Up again: the bar keeps its best value.
    Teleport(Vector3(0, start, 0));
    Frame();
    EXPECT_NEAR(ui->ProgressValue(), 0.5f, 1e-3f);
    // One unit below the goal the raw ratio is above 1, so this checks the upper limit too.
    Teleport(Vector3(0, goal - 1.0f, 0));
    Frame();
    EXPECT_FLOAT_EQ(ui->ProgressValue(), 1.0f);
}

TEST_F(LevelPlay, TheGoalBecomesClearedInTheNextFrameStepOnly) {
    Load("Level01");
    Fixed(2);
    Frame();
    Teleport(ZoneCentre("GoalZone"));
    Fixed(2);
    EXPECT_TRUE(level->GetPlayerController()->IsReachedGoal());
    EXPECT_FALSE(level->IsCleared());
    // The player was pulling a carrier when the liquid reached the goal.
    ui->DrawPullLine(Vector3(10, 20, 0), Vector3(300, 400, 0));
    ASSERT_TRUE(ui->IsPullLineShown());
    Frame();
    EXPECT_TRUE(level->IsCleared());
    EXPECT_FALSE(level->IsFailed());
    Frame();
    EXPECT_TRUE(level->IsCleared());
    EXPECT_FALSE(ui->IsPullLineShown());
    Frame();
    EXPECT_FALSE(pullLine->enabled());
}

TEST_F(LevelPlay, ARestartTouchedBeforeTheStartIsReportedOnceStarted) {
    Load("Level04");
    Teleport(ZoneCentre("RestartStrip0"));
    Fixed(2);
    EXPECT_TRUE(level->GetPlayerController()->IsNeededRestart());
    // Seen at once by the fixed steps, without a frame step, but only once started.
    EXPECT_FALSE(level->IsNeededRestart());
    // No step runs between the two checks, so the answer has to change with the started state
    // alone.
    level->StartLevel();
    EXPECT_TRUE(level->IsNeededRestart());
    EXPECT_FALSE(level->IsCleared());
}

TEST_F(LevelPlay, TheUISliderTiltsEveryFloorOfTheStage) {
    Load("Level01");
    const auto& controllers = level->GetStageManager()->StageControllers();
    ASSERT_EQ(controllers.size(), 3u);
    for (auto& c : controllers) EXPECT_TRUE(c->AnchorRigidbody()->isKinematic());
    // Full right turns the floors clockwise, which is a negative angle about Z.
    stage->SetValue(1.0f);
    Fixed(60);
    for (auto& c : controllers) EXPECT_LT(ZAngle(c->AnchorRigidbody()->rotation()), -20.0f);
    stage->SetValue(0.0f);
    // Twice the steps of the first turn, because the floors now swing from below -20 to above 20
    // degrees.
    Fixed(120);
    for (auto& c : controllers) EXPECT_GT(ZAngle(c->AnchorRigidbody()->rotation()), 20.0f);
}

TEST_F(LevelPlay, CarriersAreCollectedAndPreparedAtInitialisation) {
    Load("Level05");
    const auto& carriers = level->AllCarrierControllers();
    ASSERT_EQ(carriers.size(), 3u);
    for (auto& c : carriers) {
        // An empty list would let the loop below pass without checking a body.
        ASSERT_FALSE(c->Rigidbodies().empty());
        for (auto& body : c->Rigidbodies())
            EXPECT_EQ(body->collisionDetectionMode(), Engine::CollisionDetectionMode::Continuous);
        EXPECT_EQ(c->gameObject()->layer(), 8);
    }
    // The fixed pass clears the controlled flag of every carrier.
    carriers[0]->Move(Vector3(10, 0, 0));
    // Checked before the pass as well, since a flag that Move never raised would also read false
    // afterwards.
    EXPECT_TRUE(carriers[0]->IsControlled());
    Fixed();
    EXPECT_FALSE(carriers[0]->IsControlled());
}

TEST_F(LevelPlay, TheCameraFollowsTheJoinedLiquidAfterItsDelay) {
    Load("Level01");
    auto* camera = dynamic_cast<Game::CameraController*>(level->CameraController());
    const Vector3 before = camera->CameraStagePosition();
    Teleport(Core()->InitialPosition() + Vector3(0, -8, 0));
    // Five steps are 0.1 s, still within the delay, so the camera must not have crept at all.
    Fixed(5);
    EXPECT_EQ(camera->CameraStagePosition(), before);
    Fixed(60);
    Frame();
    // The blob dropped by 8 units; asking for only 2 leaves the smoothing free to be tuned.
    EXPECT_LT(camera->CameraStagePosition().y, before.y - 2.0f);
}

// With a second blob hanging on the player's, the camera chases the average of the
// joined liquid (not the player's blob alone), and each frame's late step puts the
// camera where its chase has got to.
TEST_F(LevelPlay, TheCameraChasesTheJoinedAverageAndIsPlacedEveryFrame) {
    Load("Level02");
    auto* camera = dynamic_cast<Game::CameraController*>(level->CameraController());
    ASSERT_NE(camera, nullptr);
    MercuryController* other = nullptr;
    for (auto& m : level->GetMercuryManager()->MercuryControllers())
        if (m.Get() && m.Get() != Core()) other = m.Get();
    ASSERT_NE(other, nullptr);
    const Vector3 beside = Core()->WorldPosition() + Vector3(1.0f, 0, 0);
    other->transform()->SetPosition(beside);
    other->Rigidbody()->SetPosition(beside);
    const auto cameras = level->gameObject()->GetComponentsInChildren<Engine::Camera>();
    ASSERT_EQ(cameras.size(), 1u);
    Fixed();
    Frame();
    const float startY = cameras[0]->transform()->position().y;
    for (int i = 0; i < 70; ++i) {
        Fixed();
        Frame();
    }
    ASSERT_EQ(Core()->AllConnectedOtherMercuryControllersCount(), 1);
    const Vector3 average = Core()->GetConnectedAvgPosition();
    // The pair turns about its middle: the player's blob is well off the average.
    ASSERT_GT(std::abs(Core()->WorldPosition().x - average.x), 0.1f);
    EXPECT_NEAR(camera->TargetStagePosition().x, average.x + camera->InitialLocalPosition().x, 0.02f);
    // The camera has come down with the liquid and stands where the chase is, at the
    // height the level's framing gives for it.
    const Vector3 placed = cameras[0]->transform()->position();
    const Vector3 chase = camera->CameraStagePosition();
    auto* framing = cameras[0]->gameObject()->GetComponent<Game::StageFraming>();
    ASSERT_NE(framing, nullptr);
    EXPECT_LT(placed.y, startY - 0.5f);
    EXPECT_NEAR(placed.y, framing->FramedHeight(chase, chase - camera->InitialLocalPosition(), camera->LatestTarget()),
                1e-4f);
    EXPECT_NEAR(placed.z, chase.z, 1e-4f);
}

// Every shipped level: the player's liquid dropped into the goal and left to settle
// fills the progress bar, because the goal anchor sits no higher than the centre of
// a blob resting in the basin.
struct GoalProgress : LevelPlay, ::testing::WithParamInterface<std::string> {};

TEST_P(GoalProgress, TheBarIsFullOnceTheLiquidRestsInTheBasin) {
    Load(GetParam());
    const Vector3 anchor = level->GoalAnchor()->position();
    level->StartLevel();
    Teleport(anchor + Vector3(0, 1.0f, 0));
    for (int i = 0; i < 150; ++i) {
        Fixed();
        Frame();
    }
    EXPECT_TRUE(level->IsCleared());
    EXPECT_LT(Core()->WorldPosition().y, anchor.y + 0.01f) << "the centre at rest, against the anchor at " << anchor.y;
    EXPECT_FLOAT_EQ(ui->ProgressValue(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, GoalProgress,
                         ::testing::Values("Level01", "Level02", "Level03", "Level04", "Level05", "Level06",
                                           "Level07", "Level08", "Level09", "Level10", "Level11", "Level12"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace GameTest
