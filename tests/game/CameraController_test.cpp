// The level camera: the offset kept from the template, the begin delay, the two
// smoothing stages, the no-resurfacing rule and the sideways lock.
#include "GameTestScene.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "game/CameraController.h"
#include "game/LevelLook.h"

namespace GameTest {
namespace {

using Game::CameraController;

// Each test calls Build itself with its own settings; until then the three pointers are null. The
// start position differs from the level's place, so a check can tell where the template put the
// camera from where following puts it.
struct LevelCamera : GameScene {
    GameObject* level = nullptr;
    GameObject* cameraObject = nullptr;
    CameraController* controller = nullptr;
    const Vector3 offset{0.0f, 2.0f, -10.0f};
    const Vector3 start{1.0f, 20.0f, 0.0f};

    // A level object at (5, 0, 0) holding a camera rig whose camera sits at `offset`
    // under it; the controller is initialised with the start position.
    void Build(int delay = 10, bool lockX = false, bool noResurfacing = false) {
        // The rig shares the level's position, so the camera's local position equals `offset`
        // under either parent and survives the move from the rig to the level.
        level = Object("Level", Vector3(5, 0, 0));
        GameObject* rig = Object("CameraRig", Vector3(5, 0, 0), level);
        cameraObject = Object("Camera", Vector3(5, 0, 0) + offset, rig);
        auto* camera = cameraObject->AddComponent<Engine::Camera>();
        controller = rig->AddComponent<CameraController>();
        controller->SetCameraComponent(camera);
        controller->SetBeginUpdateDelayCount(delay);
        controller->SetLockX(lockX);
        controller->SetResurfacingDisabled(noResurfacing);
        controller->Initialize(level->transform(), start);
    }
    Vector3 CameraPosition() const { return cameraObject->transform()->position(); }
    // A round is one fixed step and then one late update, so both smoothing stages have advanced
    // once by the time a test reads the camera's position.
    void FixedAndLate(Vector3 target, int n = 1) {
        for (int i = 0; i < n; ++i) {
            controller->ManualFixedUpdate(target);
            controller->ManualLateUpdate();
        }
    }
};

// Compares axis by axis, not by distance. The checks are non-fatal, so a single call can report
// several axes.
void ExpectNear(Vector3 a, Vector3 b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(LevelCamera, InitialiseKeepsTheTemplateOffsetAndMovesUnderTheLevel) {
    Build();
    ExpectNear(controller->InitialLocalPosition(), offset);
    EXPECT_EQ(cameraObject->transform()->parent(), level->transform());
    ExpectNear(CameraPosition(), Vector3(5, 0, 0) + offset);  // world position kept
    // The stage already stands at (1, 22, -10) while the camera object is still at (5, 2, -10);
    // only the updates bring the two together.
    ExpectNear(controller->CameraStagePosition(), start + offset);
    ASSERT_FALSE(Infos("[CameraController.Initialize]").empty());
    EXPECT_EQ(Infos("[CameraController.Initialize]")[0],
              "[CameraController.Initialize] _initialOffset: (0.00, 2.00, -10.00), camera position: (5.00, 2.00, -10.00), "
              "target: (1.00, 20.00, 0.00)");
}

TEST_F(LevelCamera, WaitsNineStepsAndFollowsFromTheTenth) {
    Build(10);
    const Vector3 away = start + Vector3(0, -10, 0);
    for (int i = 1; i <= 9; ++i) {
        FixedAndLate(away);
        // The wait holds back the following, not the placing: from the first round the camera is
        // at the start position plus the offset, no longer at its template position.
        ExpectNear(CameraPosition(), start + offset);
    }
    FixedAndLate(away);
    // One step through both stages covers a hundredth of the 10 unit drop, 0.1, so a margin of
    // 0.05 separates following from rounding noise.
    EXPECT_LT(CameraPosition().y, start.y + offset.y - 0.05f);
}

TEST_F(LevelCamera, ADelayOfZeroOrOneFollowsAtTheFirstStep) {
    for (int delay : {0, 1, -3}) {
        // Removes the objects of the previous delay; Build then points the fixture at the new
        // ones.
        scene.Clear();
        Build(delay);
        FixedAndLate(start + Vector3(0, -10, 0));
        EXPECT_LT(CameraPosition().y, start.y + offset.y - 0.05f) << "delay " << delay;
    }
}

TEST_F(LevelCamera, TwoStagesCoverATenthAndAHundredthOfAJump) {
    Build(0);
    const Vector3 jump{4.0f, -8.0f, 0.0f};
    FixedAndLate(start + jump);
    ExpectNear(controller->TargetStagePosition(), start + offset + jump * 0.1f);
    ExpectNear(CameraPosition(), start + offset + jump * 0.01f);
    // The remaining gap shrinks by about a tenth per round, so 400 rounds leave practically
    // nothing; the wider tolerance allows for float rounding near the goal.
    FixedAndLate(start + jump, 400);
    ExpectNear(CameraPosition(), start + offset + jump, 1e-3f);
}

TEST_F(LevelCamera, EachStageChasesWithItsOwnMultiplier) {
    Build(0);
    controller->SetChaserMultipliers(0.5f, 0.2f);
    const Vector3 jump{4.0f, -8.0f, 0.0f};
    FixedAndLate(start + jump);
    ExpectNear(controller->TargetStagePosition(), start + offset + jump * 0.5f);
    ExpectNear(CameraPosition(), start + offset + jump * (0.5f * 0.2f));
    FixedAndLate(start + jump);
    // Target stage: 0.75 of the jump; the camera closes 0.2 of its gap to it.
    ExpectNear(controller->TargetStagePosition(), start + offset + jump * 0.75f);
    // The camera was at 0.1 of the jump and the target stage is now at 0.75, so it moves to 0.1 +
    // 0.2 * 0.65 = 0.23 of the jump.
    ExpectNear(CameraPosition(), start + offset + jump * (0.1f + 0.2f * (0.75f - 0.1f)));
}

TEST_F(LevelCamera, WithoutResurfacingTheCameraOnlyFollowsDownAndSideways) {
    Build(0, false, true);
    FixedAndLate(start + Vector3(0, -5, 0), 300);
    // After 300 rounds this is about 17: the start height 20, less the fall of 5, plus the offset
    // of 2.
    const float low = CameraPosition().y;
    // The blob bounces up and sideways: the height stays, x follows.
    FixedAndLate(start + Vector3(3, 2, 0), 300);
    EXPECT_NEAR(CameraPosition().y, low, 1e-3f);
    // The offset has no x part, so the camera settles right above the target's x of 4.
    EXPECT_NEAR(CameraPosition().x, start.x + 3.0f, 1e-2f);
}

TEST_F(LevelCamera, LockXKeepsTheCameraSidewaysWhereTheTemplatePutIt) {
    Build(0, true);
    FixedAndLate(start + Vector3(6, -3, 0), 300);
    // Local x 0 under the level is world x 5, while the target has gone to x 7; height is still
    // followed, as the next check shows.
    EXPECT_NEAR(cameraObject->transform()->localPosition().x, offset.x, 1e-4f);
    EXPECT_LT(CameraPosition().y, start.y + offset.y - 2.0f);
}

TEST_F(LevelCamera, TheCameraNeverTurns) {
    Build(5);
    // The tilt is applied after Initialize, so an update has to undo it. With a delay of 5 the
    // single round still falls within the wait, which must not postpone the reset.
    cameraObject->transform()->SetLocalRotation(Quaternion::Euler(0, 0, 30));
    FixedAndLate(start);
    EXPECT_NEAR(Quaternion::Angle(cameraObject->transform()->localRotation(), Quaternion::identity), 0.0f, 1e-3f);
}

// With a StageFraming on the camera (a portrait window, no bands: the play area is
// the whole screen) the lens fits the stage's width, the followed point is drawn at
// 60 % of the height, and a blob falling faster than the smoothing follows stays
// out of the lowest 15 % of the screen.
TEST_F(LevelCamera, AFramedCameraDrawsTheLiquidWhereThePlayAreaWantsItAndNeverLosesIt) {
    Build(0);
    auto* camera = cameraObject->GetComponent<Engine::Camera>();
    camera->targetTexture = std::make_shared<Engine::RenderTexture>(540, 960);
    // Same size as the render texture, so screen points and the expected pixel values below use
    // one scale.
    Engine::Canvas::SetScreenSize(540, 960);
    auto* framing = cameraObject->AddComponent<Game::StageFraming>();
    framing->SetCamera(camera);
    FixedAndLate(start);
    const Vector3 p = camera->WorldToScreenPoint(start);
    EXPECT_NEAR(p.y, 0.6f * 960, 1.0f);
    // These points lie 10.9 units apart in the plane of the liquid, which makes about 49.5 pixels
    // a unit across 540 pixels.
    const Vector3 left = camera->WorldToScreenPoint({start.x - 5.45f, start.y, 0});
    const Vector3 right = camera->WorldToScreenPoint({start.x + 5.45f, start.y, 0});
    EXPECT_NEAR(right.x - left.x, 540.0f, 1.0f) << "the stage's width fills the window's";
    float lowest = 960;
    for (int i = 1; i <= 40; ++i) {
        // At 0.8 units a step, two stages closing a tenth each would trail by up to about 14
        // units. From 60 % of the height down to 15 % there is room for only about 8.7, so
        // smoothing alone would lose the blob.
        const Vector3 falling = start + Vector3(0, -0.8f * float(i), 0);
        FixedAndLate(falling);
        lowest = std::min(lowest, camera->WorldToScreenPoint(falling).y);
    }
    EXPECT_GE(lowest, 0.15f * 960 - 1.0f) << "the falling blob left the kept part of the screen";
    EXPECT_LT(lowest, 0.3f * 960) << "the smoothing lags a fast fall (the hard limit is what held it)";
}

TEST_F(LevelCamera, NothingMovesBeforeInitialise) {
    GameObject* go = Object("Camera", offset);
    auto* camera = go->AddComponent<Engine::Camera>();
    auto* c = go->AddComponent<CameraController>();
    c->SetCameraComponent(camera);
    // The target differs from the camera's position on each axis, so following along any of them
    // would show.
    c->ManualFixedUpdate(Vector3(9, 9, 9));
    c->ManualLateUpdate();
    ExpectNear(go->transform()->position(), offset);
}

}  // namespace
}  // namespace GameTest
