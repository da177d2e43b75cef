// The sample scenes of the UI, input, spline and line-mover utilities, loaded and played with
// their own scripted input (as `mercury --scene Samples/NAME --input ...` does),
// without drawing: each loads without an error and ends in the state its script
// is meant to leave.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "collections/BezierSpline.h"
#include "input/FingerCursor.h"
#include "scene/LineMover.h"
#include "scene/UIHelpers.h"

using namespace Engine;

namespace {

// Each test runs once per screen size in GetParam(). Load starts a headless application, opens the
// scene and starts its input script at the current frame, so the numbers given to Frames add up to
// a position in that script: after Frames(60) and Frames(170) the checks look at frame 230.
// TearDown then fails the test if anything was logged as an error along the way.
struct SampleTest : ::testing::TestWithParam<Vector2Int> {
    Application app;
    ScopedMemoryLog log;

    // The return type has to stay void, because ASSERT_TRUE leaves the function with a bare
    // return.
    void Load(const std::string& scene) {
        Log::SetStderrEnabled(false);
        AppSettings s;
        s.headless = true;
        s.width = GetParam().x;
        s.height = GetParam().y;
        s.subsystems = {"AssetLoading", "InputSubsystem", "PhysicsSubsystem", "UISubsystem"};
        // The process id keeps test processes that run at the same time out of each other's data
        // directory.
        s.dataDir = ::testing::TempDir() + "mercury-samples-test-" + std::to_string(::getpid());
        std::string error;
        ASSERT_TRUE(app.Initialize(s, error)) << error;
        ASSERT_TRUE(app.LoadScene("Samples/" + scene, error)) << error;
        auto script = std::make_shared<ScriptedInput>();
        ASSERT_TRUE(script->LoadFile(std::string(MERCURY_SOURCE_DIR) + "/assets/Scenes/Samples/" + scene + ".input", error))
            << error;
        ScriptedInput::Play(script, Time::frameCount());
    }
    void TearDown() override {
        ScriptedInput::Stop();
        app.Shutdown();
        // Checked after Shutdown, so errors logged while shutting down count too. The streamed
        // message is evaluated only when the expectation fails, so front() is not reached on an
        // empty list.
        EXPECT_TRUE(log->Messages(LogLevel::Error).empty()) << log->Messages(LogLevel::Error).front();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) app.RunFrame();
    }
    // Searches inactive objects as well, which the checks on hidden cards and faded objects depend
    // on. Returns null when no object has the name.
    static GameObject* Find(const char* name) {
        GameObject* found = nullptr;
        for (GameObject* root : Scene::Active()->roots())
            root->VisitPreOrder(true, [&](const GameObject* go) {
                if (go->name() == name) found = const_cast<GameObject*>(go);
                return found == nullptr;
            });
        return found;
    }
};

TEST_P(SampleTest, ScreenInputOpensTheSecretAndFadesTheFingerOutAndIn) {
    Load("ScreenInput");
    GameObject* finger = Find("Finger");
    ASSERT_NE(finger, nullptr);
    Frames(60);  // mid-drag
    EXPECT_TRUE(Find("Tap")->activeSelf()) << "the tapping finger while the pointer is down";
    const Vector2 at(finger->transform()->position());
    // Dividing by the screen size lets one expected value serve both sizes: 0.75 is pixel 405 on a
    // width of 540 and pixel 810 on 1080.
    EXPECT_NEAR(at.x / float(GetParam().x), 0.75f, 0.01f);  // the drag's end
    EXPECT_NEAR(at.y / float(GetParam().y), 0.58f, 0.01f);
    Frames(170);  // the code is in; the fade-out has run
    EXPECT_TRUE(Find("Secret")->activeSelf());
    EXPECT_EQ(Find("Secret")->GetComponent<CanvasGroup>()->alpha(), 1.0f);
    EXPECT_FALSE(finger->activeSelf()) << "faded out";
    Frames(80);
    EXPECT_TRUE(finger->activeSelf());
    EXPECT_EQ(finger->GetComponent<CanvasGroup>()->alpha(), 1.0f);
    EXPECT_TRUE(Find("Cursor")->activeSelf());
}

TEST_P(SampleTest, UIFadersEndsWithTheGroupHiddenTheToggleOnAndTwoCards) {
    Load("UIFaders");
    Frames(60);
    EXPECT_FALSE(Find("Faded In Badge")->activeSelf()) << "the fade-out's event hid the badge";
    Frames(100);
    EXPECT_TRUE(Find("Faded In Badge")->activeSelf()) << "shown again, and kept through the cut-short fade-out";
    // Frame 380 of the script, counted from Load.
    Frames(220);
    EXPECT_FALSE(Find("Faded Group")->activeSelf());
    EXPECT_EQ(Find("Read-out")->GetComponent<Text>()->text(), "Volume: 8");
    EXPECT_TRUE(Find("Card 1")->activeSelf());
    EXPECT_TRUE(Find("Card 2")->activeSelf());
    EXPECT_FALSE(Find("Card 3")->activeSelf());
    auto* toggle = Find("Faders")->GetComponent<Utilities::UIToggleButton>();
    EXPECT_TRUE(toggle->IsOn());
    // The sprite must be the toggle's own "on" picture, so the image has followed the state and
    // not just the flag.
    EXPECT_EQ(Find("Toggle")->GetComponent<Image>()->sprite(), toggle->_onTexture);
    EXPECT_TRUE(Find("Bubble")->activeSelf()) << "the second bubble is still up";
    Frames(50);
    EXPECT_FALSE(Find("Bubble")->activeSelf()) << "and has faded";
}

TEST_P(SampleTest, SplinesEndsAsItStartedAfterItsFourDrags) {
    Load("Splines");
    auto* spline = Find("Spline")->GetComponent<Utilities::BezierSpline>();
    // A copy, since the drags change spline->points in place and the later checks need the
    // original positions.
    const std::vector<Vector3> start = spline->points;
    EXPECT_EQ(Find("Decorations")->transform()->childCount(), 14);
    Frames(60);  // the free handle held away
    // Points 2 and 4 are the two handles of joint 3. With a free joint, moving 4 must leave 2
    // exactly where it was, hence the comparison without tolerance.
    EXPECT_GT((spline->GetControlPoint(4) - start[4]).Magnitude(), 0.5f);
    EXPECT_EQ(spline->GetControlPoint(2), start[2]);
    Frames(110);  // the aligned handle held away: its partner turned, same length
    EXPECT_GT((spline->GetControlPoint(5) - start[5]).Magnitude(), 0.5f);
    // Points 5 and 7 are the handles of joint 6. Dragging 5 may change the direction of 7 but not
    // its distance from the joint, so lengths are compared, not positions.
    EXPECT_NEAR((spline->GetControlPoint(7) - spline->GetControlPoint(6)).Magnitude(),
                (start[7] - start[6]).Magnitude(), 1e-3f);
    Frames(250);
    // By frame 420 each point must be back near its start; the small tolerance is there because
    // pointer drags, not an assignment, bring the points back.
    for (size_t i = 0; i < start.size(); ++i)
        EXPECT_LE((spline->points[i] - start[i]).Magnitude(), 0.03f) << "point " << i;
}

// The script's finger draws an S over most of the screen (a fifth to four fifths
// across, a fifth to three quarters up); the path on the sand must lie under it on
// every screen size, and the ball must roll it to the end.
TEST_P(SampleTest, LineMoverDrawsThePathUnderTheFingerAndTheBallArrives) {
    Load("LineMover");
    auto* mover = Find("Path")->GetComponent<Utilities::LineMover>();
    Frames(70);  // the drag is over
    ASSERT_GT(mover->TargetLine()->PositionCount(), 10);
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    // The minimums start at the top of the 0 to 1 screen range and the maximums at the bottom, so
    // the first on-screen point replaces them.
    float minX = 1, maxX = 0, minY = 1, maxY = 0;
    for (const Vector3& p : mover->TargetLine()->GetLinePositions()) {
        const Vector3 s = camera->WorldToScreenPoint(p);
        minX = std::min(minX, s.x / float(GetParam().x)), maxX = std::max(maxX, s.x / float(GetParam().x));
        minY = std::min(minY, s.y / float(GetParam().y)), maxY = std::max(maxY, s.y / float(GetParam().y));
    }
    // The bounds leave 0.04 of the screen on either side, so the left edge may lie from 0.15 to
    // 0.23 where the script's finger reaches 0.2.
    EXPECT_NEAR(minX, 0.19f, 0.04f);
    EXPECT_NEAR(maxX, 0.81f, 0.04f);
    EXPECT_NEAR(minY, 0.21f, 0.04f);
    EXPECT_NEAR(maxY, 0.75f, 0.04f);
    // The drag has ended but the ball is still on its way; the 400 frames that follow give it time
    // to finish.
    EXPECT_TRUE(mover->IsMoving());
    Frames(400);
    EXPECT_TRUE(mover->IsArrived());
    const auto points = mover->TargetLine()->GetLinePositions();
    EXPECT_LE((mover->CurrentMovedPosition() - points.back()).Magnitude(), 1e-4f);
}

// Both sizes have the same 9:16 shape at twice the scale, so a result that depends on raw pixels
// differs between them. The name generator joins the numbers with "x" because a test name may hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Screens, SampleTest, ::testing::Values(Vector2Int{540, 960}, Vector2Int{1080, 1920}),
                         [](const ::testing::TestParamInfo<Vector2Int>& info) {
                             return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

}  // namespace
