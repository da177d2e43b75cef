// The pointer snapshot over frames of scripted input: press, hold, release and
// cancel cycles on the touch path and on the mouse path, the first update, the
// normalised values against the screen size, and the real frame loop.
#include "input/InputController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/scene/Scene.h"

namespace {

using Engine::Input;
using Engine::ScriptedInput;
using Engine::Vector3;
using Utilities::InputController;

// The tolerance applies to each component. From 128 upward neighbouring floats lie more than 1e-5
// apart, so larger pixel values have to match exactly and only fractions and small values get any
// slack.
void ExpectVec(Vector3 actual, Vector3 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// The five edge states as letters: Pressed, Down, Move, Released, Up.
std::string States(const InputController& c) {
    // Letters are appended in a fixed order, so a whole frame compares as one string: "PD" on the
    // press frame, "DM" while held, "RU" on the release frame and "U" when idle.
    std::string s;
    if (c.IsPressed()) s += 'P';
    if (c.IsDown()) s += 'D';
    if (c.IsMove()) s += 'M';
    if (c.IsReleased()) s += 'R';
    if (c.IsUp()) s += 'U';
    return s;
}

// A headless application on a 1080 x 1920 screen without subsystems: each
// frame the test queues the script's events, samples the input and updates
// the controller, as the game's root component does first thing in a frame.
class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Log::SetStderrEnabled(false);
        Engine::AppSettings s;
        s.headless = true;
        s.subsystems = {"none"};
        s.width = 1080;
        s.height = 1920;
        s.dataDir = ::testing::TempDir() + "mercury-input-test";
        std::string error;
        ASSERT_TRUE(app.Initialize(s, error)) << error;
        // Input is reached through static calls, so its state is not tied to the fixture object.
        // Resetting it here and in TearDown keeps touches or buttons held by one test from showing
        // up in the next.
        Input::Reset();
    }
    void TearDown() override { Input::Reset(); }

    void Play(const char* text) {
        std::string error;
        ASSERT_TRUE(script.LoadText(text, "test", error)) << error;
        // Starting at 0 lines the script up with the fixture's counter: an event written for frame
        // 1 arrives in the first call of Frame().
        script.Start(0);
    }
    // Runs frame `frame` (1-based) of the script.
    void Frame() {
        // The order matters. The counter goes up first because script frames begin at 1, the
        // events are queued before Input samples them, and the controller reads Input last.
        // Updating the controller before the sample would show every event one frame late.
        ++frame;
        script.QueueFrame(frame);
        Input::Sample(1.0f / 60.0f);
        controller.ManualUpdate();
    }
    // Runs n frames and returns the states of each.
    std::vector<std::string> Frames(int n) {
        // Only the states are kept for each frame. Position checks that follow a call therefore
        // see the values of its last frame.
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) {
            Frame();
            out.push_back(States(controller));
        }
        return out;
    }

    Engine::Application app;
    ScriptedInput script;
    // It sits on no game object, so it advances only when Frame() calls ManualUpdate().
    InputController controller;
    int64_t frame = 0;
};

TEST_F(ControllerTest, ValuesBeforeTheFirstUpdate) {
    // Not even IsUp is set yet; it takes one update without input to get "U".
    EXPECT_EQ(States(controller), "");
    // The z of 0.5 tells this starting value from a sampled one, since sampling a position sets z
    // to 0.
    ExpectVec(controller.NormalizedInputPosition(), {0.5f, 0.5f, 0.5f}, "normalized");
    ExpectVec(controller.InputPosition(), Vector3::zero, "input");
    ExpectVec(controller.NormalizedCentroidInputPosition(), Vector3::zero, "centroid");
    EXPECT_EQ(controller.InputForwardAxis(), 0.0f);
    EXPECT_EQ(controller.eventCamera(), nullptr);
    // A raycaster that finds nothing and, on no object, is never one of the running modules.
    std::vector<Engine::RaycastResult> results;
    controller.Raycast(Engine::PointerEventData(), results);
    EXPECT_TRUE(results.empty());
    for (Engine::BaseRaycaster* module : Engine::BaseRaycaster::All()) EXPECT_NE(module, &controller);
}

TEST_F(ControllerTest, TouchCycleOverFrames) {
    // Frame by frame this gives U, PD, DM, DM, DM, RU, U, U. Frame 3 has no event and the touch
    // stays held; the touch ends on frame 5 but the release is reported on frame 6.
    Play(
        "2 pointer down 100 200\n"
        "4 pointer move 154 180\n"
        "5 pointer up 160 190\n");

    Frame();  // nothing down: up, but no release on the first update
    EXPECT_EQ(States(controller), "U");
    ExpectVec(controller.NormalizedInputPosition(), {0.5f, 0.5f, 0.5f}, "nothing sampled yet");

    Frame();  // press
    EXPECT_EQ(States(controller), "PD");
    ExpectVec(controller.InputPosition(), {100, 200, 0}, "press input");
    ExpectVec(controller.PressedPosition(), {100, 200, 0}, "press position");
    ExpectVec(controller.NormalizedInputPosition(), {100.0f / 1080, 200.0f / 1920, 0}, "press normalized");
    // The centroid form maps the 0 to 1 range onto -1 to 1 with the screen centre at 0: x is 100 /
    // 1080 * 2 - 1, about -0.81, and y is 200 / 1920 * 2 - 1, about -0.79.
    ExpectVec(controller.NormalizedCentroidInputPosition(), {100.0f / 1080 * 2 - 1, 200.0f / 1920 * 2 - 1, 0},
              "press centroid");
    // The input position has just gone from zero to (100, 200), yet a press must not count as
    // motion, so every difference starts at zero.
    for (auto [v, name] : {std::pair{controller.DeltaInputPosition(), "delta"},
                           std::pair{controller.DiffPressedInputPosition(), "diff"},
                           std::pair{controller.Direction(), "direction"},
                           std::pair{controller.DeltaInputPositionNormalizedScreen(), "delta normalized"},
                           std::pair{controller.DiffPressedInputPositionNormalizedScreen(), "diff normalized"}})
        ExpectVec(v, Vector3::zero, std::string("press ") + name);
    // The axes are 0 on the press frame and become 1 or -1 only once the touch is held, even if it
    // has not moved.
    EXPECT_EQ(controller.InputForwardAxis(), 0.0f);
    EXPECT_EQ(controller.InputRightAxis(), 0.0f);

    Frame();  // held without moving
    EXPECT_EQ(States(controller), "DM");
    ExpectVec(controller.DeltaInputPosition(), Vector3::zero, "still delta");
    ExpectVec(controller.DeltaDirection(), Vector3::zero, "still delta direction");
    ExpectVec(controller.Direction(), Vector3::zero, "at the press point");
    EXPECT_EQ(controller.InputForwardAxis(), 1.0f);  // 0 counts as non-negative
    EXPECT_EQ(controller.InputRightAxis(), 1.0f);
    ExpectVec(controller.BeforeInputPosition(), {100, 200, 0}, "still before");

    Frame();  // held, moved 54 px right and 20 px down
    EXPECT_EQ(States(controller), "DM");
    ExpectVec(controller.BeforeInputPosition(), {100, 200, 0}, "moved before");
    ExpectVec(controller.DeltaInputPosition(), {54, -20, 0}, "moved delta");
    // Each component is divided by its own screen dimension: 54 / 1080 = 0.05 and -20 / 1920 is
    // about -0.0104.
    ExpectVec(controller.DeltaInputPositionNormalizedScreen(), {0.05f, -20.0f / 1920, 0}, "moved delta normalized");
    ExpectVec(controller.DiffPressedInputPosition(), {54, -20, 0}, "moved diff");
    ExpectVec(controller.DiffPressedInputPositionNormalizedScreen(), {0.05f, -20.0f / 1920, 0}, "moved diff norm");
    ExpectVec(controller.Direction(), Vector3(54, -20, 0).Normalized(), "moved direction");
    ExpectVec(controller.DeltaDirection(), Vector3(54, -20, 0).Normalized(), "moved delta direction");
    // The forward axis takes the sign of the vertical offset from the press point (-20) and the
    // right axis that of the horizontal one (54).
    EXPECT_EQ(controller.InputForwardAxis(), -1.0f);
    EXPECT_EQ(controller.InputRightAxis(), 1.0f);

    Frame();  // the touch ended this frame: still down and held, position sampled
    EXPECT_EQ(States(controller), "DM");
    ExpectVec(controller.InputPosition(), {160, 190, 0}, "lift-off");
    ExpectVec(controller.BeforeInputPosition(), {154, 180, 0}, "lift-off before");
    // The two differences have different bases: delta is taken from the previous frame, (160 -
    // 154, 190 - 180), and diff from the press point, (160 - 100, 190 - 200). Their y signs can
    // disagree, as here.
    ExpectVec(controller.DeltaInputPosition(), {6, 10, 0}, "lift-off delta");
    ExpectVec(controller.DiffPressedInputPosition(), {60, -10, 0}, "lift-off diff");

    Frame();  // released: nothing sampled
    EXPECT_EQ(States(controller), "RU");
    ExpectVec(controller.InputPosition(), {160, 190, 0}, "stays at lift-off");
    ExpectVec(controller.PressedPosition(), {100, 200, 0}, "press position kept");
    // A release clears only part of the snapshot. The delta, the direction and the axes go to
    // zero, while the positions and the delta direction keep their last held values, so a reader
    // of those must check the state as well.
    ExpectVec(controller.DeltaInputPosition(), Vector3::zero, "released delta");
    ExpectVec(controller.Direction(), Vector3::zero, "released direction");
    ExpectVec(controller.DeltaDirection(), Vector3(6, 10, 0).Normalized(), "last held delta direction kept");
    ExpectVec(controller.BeforeInputPosition(), {154, 180, 0}, "before kept");
    EXPECT_EQ(controller.InputForwardAxis(), 0.0f);
    EXPECT_EQ(controller.InputRightAxis(), 0.0f);

    // The release lasts a single frame; after it only "U" remains.
    EXPECT_EQ(Frames(2), (std::vector<std::string>{"U", "U"}));
}

TEST_F(ControllerTest, TouchBeginningOnTheFirstUpdateIsAPress) {
    Play("1 pointer down 10 20\n");
    Frame();
    // A press needs no earlier frame in the up state, whereas a release does need an earlier held
    // one.
    EXPECT_EQ(States(controller), "PD");
    ExpectVec(controller.PressedPosition(), {10, 20, 0}, "press");
}

TEST_F(ControllerTest, RepeatedCyclesEachPressAndReleaseOnce) {
    Play(
        "1 pointer down 10 10\n"
        "2 pointer up 10 10\n"
        "4 pointer down 30 30\n"
        "6 pointer up 40 40\n");
    // On the touch path a release trails the up event by one frame: up on 2 gives R on 3, and up
    // on 6 gives R on 7. The press on frame 4 directly follows the first release without an idle
    // frame between them.
    EXPECT_EQ(Frames(8), (std::vector<std::string>{"PD", "DM", "RU", "PD", "DM", "DM", "RU", "U"}));
    ExpectVec(controller.PressedPosition(), {30, 30, 0}, "second press");
}

TEST_F(ControllerTest, CancelledFirstTouchEndsThePressEvenWithOtherTouches) {
    Play(
        "1 touch 0 began 10 10\n"
        "1 touch 1 began 500 600\n"
        "3 touch 0 cancelled 20 20\n");
    // Unlike a touch that ends, a cancelled one is released on the very frame of the cancel, here
    // frame 3.
    EXPECT_EQ(Frames(3), (std::vector<std::string>{"PD", "DM", "RU"}));
    // The cancel samples nothing.
    ExpectVec(controller.InputPosition(), {10, 10, 0}, "kept");
    // Touch 1 moves to index 0 on the next frame: a new press there.
    Frame();
    EXPECT_EQ(States(controller), "PD");
    ExpectVec(controller.InputPosition(), {500, 600, 0}, "other finger");
}

TEST_F(ControllerTest, OtherTouchesNeverCount) {
    Play(
        "1 touch 0 began 10 10\n"
        "2 touch 1 began 900 900\n"
        "3 touch 1 moved 950 950\n"
        "4 touch 1 ended 950 950\n");
    // Touch 0 gets no events after frame 1 but keeps index 0, so it counts as held through all
    // five frames while touch 1 comes and goes.
    EXPECT_EQ(Frames(5), (std::vector<std::string>{"PD", "DM", "DM", "DM", "DM"}));
    ExpectVec(controller.InputPosition(), {10, 10, 0}, "first touch only");
    ExpectVec(controller.DiffPressedInputPosition(), Vector3::zero, "no motion");
}

TEST_F(ControllerTest, FirstTouchReplacedByAnotherFingerJumps) {
    Play(
        "1 touch 0 began 100 100\n"
        "1 touch 1 began 400 700\n"
        "2 touch 0 ended 100 100\n");
    // The ended touch still counts as down on frame 2, and by frame 3 index 0 is occupied again.
    // With no up frame in between there is neither a release nor a new press, and the press
    // position stays at (100, 100).
    EXPECT_EQ(Frames(3), (std::vector<std::string>{"PD", "DM", "DM"}));
    // Frame 3: touch 0 is gone, touch 1 is at index 0 and nothing counted as up.
    ExpectVec(controller.DeltaInputPosition(), {300, 600, 0}, "the whole jump");
    ExpectVec(controller.DiffPressedInputPosition(), {300, 600, 0}, "from the first press");
}

TEST_F(ControllerTest, MousePathReleasesOnTheButtonUpFrameWithItsPosition) {
    Play(
        "1 mouse move 5 5\n"
        "2 mouse down 0 50 60\n"
        "3 mouse move 80 60\n"
        "4 mouse up 0 90 70\n"
        "5 mouse move 200 200\n");
    // The states expected below belong to the mouse path, so the test stops here if Input reports
    // no mouse.
    ASSERT_TRUE(Input::mousePresent());
    EXPECT_EQ(Frames(2), (std::vector<std::string>{"U", "PD"}));
    ExpectVec(controller.InputPosition(), {50, 60, 0}, "mouse press");
    Frame();
    EXPECT_EQ(States(controller), "DM");
    ExpectVec(controller.DeltaInputPosition(), {30, 0, 0}, "mouse drag");
    Frame();
    // With the touch path this frame would still be "DM"; the mouse button reports its release at
    // once.
    EXPECT_EQ(States(controller), "RU");
    ExpectVec(controller.InputPosition(), {90, 70, 0}, "button-up frame samples the mouse");
    ExpectVec(controller.NormalizedInputPosition(), {90.0f / 1080, 70.0f / 1920, 0}, "button-up normalized");
    Frame();  // moving with the button up samples nothing
    EXPECT_EQ(States(controller), "U");
    ExpectVec(controller.InputPosition(), {90, 70, 0}, "not sampled while up");
}

TEST_F(ControllerTest, OtherMouseButtonsNeverCount) {
    Play(
        "1 mouse down 1 50 60\n"
        "2 mouse up 1 50 60\n");
    // Button 1 goes down and up without leaving the idle state; the press in the mouse test above
    // uses button 0.
    EXPECT_EQ(Frames(3), (std::vector<std::string>{"U", "U", "U"}));
    ExpectVec(controller.NormalizedInputPosition(), {0.5f, 0.5f, 0.5f}, "never sampled");
}

TEST_F(ControllerTest, ScreenSizeIsReadAtEveryUpdate) {
    Play(
        "1 pointer down 100 100\n"
        "2 pointer move 154 100\n"
        "3 pointer move 208 100\n");
    Frames(2);
    EXPECT_NEAR(controller.DeltaInputPositionNormalizedScreen().x, 0.05f, 1e-6f);
    // The resize falls between two updates and the script's pixel coordinates are not rescaled.
    // The same 54 px step is therefore 54 / 1080 = 0.05 before it and 54 / 540 = 0.1 after it.
    app.platform().SetSize(540, 960);
    Frame();
    EXPECT_NEAR(controller.DeltaInputPositionNormalizedScreen().x, 0.1f, 1e-6f);
    // The press position is kept in pixels and divided by the current width, so the whole drag of
    // 208 - 100 = 108 px becomes 0.2, including the part made on the larger screen.
    EXPECT_NEAR(controller.DiffPressedInputPositionNormalizedScreen().x, 108.0f / 540, 1e-6f);
    ExpectVec(controller.NormalizedCentroidInputPosition(), {208.0f / 540 * 2 - 1, 100.0f / 960 * 2 - 1, 0},
              "centroid on the new size");
}

TEST_F(ControllerTest, HeldBackAtThePressPointPointsNowhereWithPositiveAxes) {
    Play(
        "1 pointer down 300 300\n"
        "2 pointer move 250 350\n"
        "3 pointer move 300 300\n");
    Frames(2);
    // The offset from the press point is (-50, 50), hence right -1 and forward 1.
    EXPECT_EQ(controller.InputRightAxis(), -1.0f);
    EXPECT_EQ(controller.InputForwardAxis(), 1.0f);
    Frame();
    ExpectVec(controller.Direction(), Vector3::zero, "back at the press point");
    // The last step was (50, -50), which would make the forward axis -1 if it followed the delta.
    // It follows the offset from the press point, which is zero again and counts as positive.
    EXPECT_EQ(controller.InputForwardAxis(), 1.0f);
    EXPECT_EQ(controller.InputRightAxis(), 1.0f);
    ExpectVec(controller.DeltaDirection(), Vector3(50, -50, 0).Normalized(), "moving back");
}

// The controller driven by a component of the scene inside the real frame loop,
// with the input subsystem replaying the script.
class Driver : public Engine::Behaviour {
public:
    InputController controller;
    std::vector<std::string> states;
    // The states are recorded right after the update, which gives one entry for each frame the
    // loop runs.
    void Update() override {
        controller.ManualUpdate();
        states.push_back(States(controller));
    }
};

TEST(ControllerInTheLoop, FollowsTheScriptedInputFrameByFrame) {
    Engine::Log::SetStderrEnabled(false);
    Engine::Application app;
    Engine::AppSettings s;
    s.headless = true;
    s.subsystems = {"InputSubsystem"};
    s.dataDir = ::testing::TempDir() + "mercury-input-loop-test";
    std::string error;
    ASSERT_TRUE(app.Initialize(s, error)) << error;
    app.ResetScene();
    Driver* driver = app.scene().CreateGameObject("driver")->AddComponent<Driver>();
    auto script = std::make_shared<ScriptedInput>();
    ASSERT_TRUE(script->LoadText("2 pointer down 270 480\n3 pointer move 297 480\n5 pointer up 297 480\n", "loop",
                                 error))
        << error;
    // Passing the current frame count makes the script's frames relative to now, so its frame 1 is
    // the first RunFrame below whatever the engine has counted so far.
    ScriptedInput::Play(script, Engine::Time::frameCount());
    for (int i = 0; i < 7; ++i) app.RunFrame();
    // The touch ends on frame 5 and is released on frame 6, the same one-frame delay as with the
    // hand-driven controller.
    EXPECT_EQ(driver->states, (std::vector<std::string>{"U", "PD", "DM", "DM", "DM", "RU", "U"}));
    // Released on the last frames: no difference from the press point any more.
    EXPECT_NEAR(driver->controller.DiffPressedInputPositionNormalizedScreen().x, 0.0f, 1e-6f);
    ExpectVec(driver->controller.InputPosition(), {297, 480, 0}, "lift-off");
    app.Shutdown();
}

}  // namespace
