// The per-frame input snapshot: mouse, touches, keys, axes and the gamepad, fed
// by queued events exactly as the platform and the scripted input feed them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"

using namespace Engine;

namespace {

// Hand-made events go into the static Input state, and the cases check what a game would read in
// that frame. A call to Frame queues events and samples once; the queries after it describe that
// sample until the next one. Press and release edges last a single sample, so an event that would
// hide an edge waits in the queue, with everything behind it, for a later sample. The state is
// shared by the whole process, so the fixture resets it before and after each case. The
// KeyCodeTest cases need no samples and check the name tables behind parsing and templates.
struct InputTest : ::testing::Test {
    void SetUp() override {
        Log::SetStderrEnabled(false);
        Input::Reset();
    }
    void TearDown() override { Input::Reset(); }
    // Queues the events and samples one frame of `dt` seconds.
    static void Frame(std::vector<InputEvent> events = {}, float dt = 1.0f / 60.0f) {
        // Queueing alone changes no answer; the order of the list is the order in which Sample
        // takes the events.
        for (auto& e : events) Input::QueueEvent(e);
        Input::Sample(dt);
    }
};

// The events before one sample and the state of button 0 after it. On the frame of a press both
// down and held are true; on the frame of a release held is already false.
struct MouseFrame {
    std::vector<InputEvent> events;
    bool down, held, up;
    Vector2 position;
};

TEST_F(InputTest, MouseButtonEdgesAcrossFrames) {
    const Vector2 a(10, 20), b(30, 40);
    // The rows build on each other: button and position carry over from one to the next, so a row
    // cannot be moved or removed alone.
    const std::vector<MouseFrame> frames = {
        {{}, false, false, false, {0, 0}},
        {{InputEvent::MouseMove(a)}, false, false, false, a},
        {{InputEvent::MouseDown(0, a)}, true, true, false, a},
        {{}, false, true, false, a},
        {{InputEvent::MouseMove(b)}, false, true, false, b},
        {{InputEvent::MouseUp(0, b)}, false, false, true, b},
        {{}, false, false, false, b},
        // A click quicker than a frame: the press shows now, the release next frame.
        {{InputEvent::MouseDown(0, a), InputEvent::MouseUp(0, a)}, true, true, false, a},
        {{}, false, false, true, a},
        {{}, false, false, false, a},
    };
    for (size_t i = 0; i < frames.size(); ++i) {
        Frame(frames[i].events);
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(Input::GetMouseButtonDown(0), frames[i].down);
        EXPECT_EQ(Input::GetMouseButton(0), frames[i].held);
        EXPECT_EQ(Input::GetMouseButtonUp(0), frames[i].up);
        EXPECT_EQ(Vector2(Input::mousePosition()), frames[i].position);
        EXPECT_FALSE(Input::GetMouseButton(1)) << "the secondary button never moved";
    }
    // The events put off by the quick click have all been used up by now.
    EXPECT_EQ(Input::pendingEventCount(), 0u);
}

TEST_F(InputTest, DoubleClickInOneFrameIsSpreadOverFourFrames) {
    // Each of the four events needs a frame of its own to be seen, so three of them wait and one
    // is taken by each following sample.
    Frame({InputEvent::MouseDown(0, {}), InputEvent::MouseUp(0, {}), InputEvent::MouseDown(0, {}),
           InputEvent::MouseUp(0, {})});
    std::vector<std::string> seen;
    for (int i = 0; i < 5; ++i) {
        // Read before the next Frame, because the call above has already taken the first sample.
        // Each entry lists the edges, then h for held or a dash: "Dh" is a press, "U-" a release.
        seen.push_back(std::string(Input::GetMouseButtonDown(0) ? "D" : "") + (Input::GetMouseButtonUp(0) ? "U" : "") +
                       (Input::GetMouseButton(0) ? "h" : "-"));
        Frame();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Dh", "U-", "Dh", "U-", "-"}));
}

// State expected after one sample. The delta is measured from the position of the sample before,
// so a touch that has just begun has none.
struct TouchExpect {
    int count;
    TouchPhase phase;  // of touch 0 (when count > 0)
    Vector2 position;
    Vector2 delta;
};

TEST_F(InputTest, TouchPhasesAcrossFrames) {
    // The rows are consecutive frames of one history. A finger that lifts still counts for that
    // frame, with its last motion (110 to 115 gives a delta of 5), and is gone in the next.
    const std::vector<std::pair<std::vector<InputEvent>, TouchExpect>> frames = {
        {{InputEvent::TouchAt(0, TouchPhase::Began, {100, 200})}, {1, TouchPhase::Began, {100, 200}, {0, 0}}},
        {{}, {1, TouchPhase::Stationary, {100, 200}, {0, 0}}},
        {{InputEvent::TouchAt(0, TouchPhase::Moved, {110, 190})}, {1, TouchPhase::Moved, {110, 190}, {10, -10}}},
        // A move to the same place is no move.
        {{InputEvent::TouchAt(0, TouchPhase::Moved, {110, 190})}, {1, TouchPhase::Stationary, {110, 190}, {0, 0}}},
        {{InputEvent::TouchAt(0, TouchPhase::Ended, {115, 190})}, {1, TouchPhase::Ended, {115, 190}, {5, 0}}},
        {{}, {0, TouchPhase::Began, {}, {}}},
        // Down and up within one frame: Began now, Ended on the next frame.
        {{InputEvent::TouchAt(3, TouchPhase::Began, {5, 5}), InputEvent::TouchAt(3, TouchPhase::Ended, {5, 5})},
         {1, TouchPhase::Began, {5, 5}, {0, 0}}},
        {{}, {1, TouchPhase::Ended, {5, 5}, {0, 0}}},
        {{}, {0, TouchPhase::Began, {}, {}}},
        // Cancelled ends a touch like a lift.
        {{InputEvent::TouchAt(1, TouchPhase::Began, {1, 1})}, {1, TouchPhase::Began, {1, 1}, {0, 0}}},
        {{InputEvent::TouchAt(1, TouchPhase::Canceled, {1, 1})}, {1, TouchPhase::Canceled, {1, 1}, {0, 0}}},
        {{}, {0, TouchPhase::Began, {}, {}}},
    };
    for (size_t i = 0; i < frames.size(); ++i) {
        Frame(frames[i].first);
        SCOPED_TRACE("frame " + std::to_string(i));
        const TouchExpect& x = frames[i].second;
        ASSERT_EQ(Input::touchCount(), x.count);
        // Without touches there is no index 0 to read, and the phase in such a row is only a
        // filler.
        if (x.count == 0) continue;
        Touch t = Input::GetTouch(0);
        EXPECT_EQ(int(t.phase), int(x.phase));
        EXPECT_EQ(t.position, x.position);
        EXPECT_EQ(t.deltaPosition, x.delta);
    }
}

// An event that must wait holds back everything queued after it, and what waited is
// applied before what is queued later, in the order it came.
TEST_F(InputTest, WaitingEventsKeepTheirOrderAheadOfLaterOnes) {
    // The lift of finger 3 has to wait so that its Began is seen for a frame. Finger 4 could start
    // at once, but it stands behind the lift and waits too.
    Frame({InputEvent::TouchAt(3, TouchPhase::Began, {5, 5}), InputEvent::TouchAt(3, TouchPhase::Ended, {6, 5}),
           InputEvent::TouchAt(4, TouchPhase::Began, {50, 50})});
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(Input::pendingEventCount(), 2u) << "the lift of finger 3 and the touch of finger 4 wait";
    // This move joins the queue behind the two waiting events. One sample can take all three,
    // since the lift and the touch belong to different fingers.
    Frame({InputEvent::TouchAt(4, TouchPhase::Moved, {60, 40})});
    EXPECT_EQ(Input::pendingEventCount(), 0u);
    ASSERT_EQ(Input::touchCount(), 2);
    const Touch a = Input::GetTouch(0), b = Input::GetTouch(1);
    EXPECT_EQ(a.fingerId, 3);
    EXPECT_EQ(int(a.phase), int(TouchPhase::Ended));
    EXPECT_EQ(a.position, Vector2(6, 5));
    EXPECT_EQ(b.fingerId, 4);
    EXPECT_EQ(int(b.phase), int(TouchPhase::Began)) << "its move, queued later, came after its touch";
    // A move in the same frame as the touch updates the position but leaves the phase at Began.
    EXPECT_EQ(b.position, Vector2(60, 40));
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 4);
    EXPECT_EQ(int(Input::GetTouch(0).phase), int(TouchPhase::Stationary));
}

TEST_F(InputTest, TouchesKeepTheOrderOfFirstContact) {
    Frame({InputEvent::TouchAt(5, TouchPhase::Began, {1, 1})});
    Frame({InputEvent::TouchAt(2, TouchPhase::Began, {2, 2})});
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 5);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 2);
    EXPECT_EQ(int(Input::GetTouch(0).phase), int(TouchPhase::Stationary));
    EXPECT_EQ(int(Input::GetTouch(1).phase), int(TouchPhase::Began));
    Frame({InputEvent::TouchAt(5, TouchPhase::Ended, {1, 1})});
    // The lifted finger is still listed in the frame of its lift; it takes one more sample to drop
    // it.
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 2) << "the remaining finger moves to index 0";

    ScopedMemoryLog log;
    // A bad index gives an empty touch and a log entry. Its fingerId of 0 is also the id of a real
    // finger, so callers have to check touchCount() first.
    Touch none = Input::GetTouch(4);
    EXPECT_EQ(none.fingerId, 0);
    EXPECT_TRUE(log->Contains("[Input.GetTouch] index 4 is out of range (touch count 1)"));
}

TEST_F(InputTest, KeysAndTheirAxes) {
    // At 3 units a second, a frame of 0.1 s moves a smoothed axis by 0.3, which gives the steps
    // below.
    const float dt = 0.1f;
    Frame({InputEvent::KeyDown(KeyCode::D)}, dt);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::D));
    EXPECT_TRUE(Input::GetKey(KeyCode::D));
    EXPECT_TRUE(Input::anyKeyDown());
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.3f, 1e-6f) << "3 units a second";
    Frame({}, dt);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::D));
    EXPECT_TRUE(Input::GetKey(KeyCode::D));
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.6f, 1e-6f);
    // Reversing snaps through rest: left arrow held with D released.
    Frame({InputEvent::KeyUp(KeyCode::D), InputEvent::KeyDown(KeyCode::LeftArrow)}, dt);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::D));
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), -1.0f);
    // The value was 0.6 and drops to 0 before the step of 0.3 is taken; without that snap it would
    // read 0.3.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.3f, 1e-6f);
    // Both directions held cancel out; the smoothed value falls back.
    Frame({InputEvent::KeyDown(KeyCode::RightArrow)}, dt);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
    // From -0.3 one step of 0.3 back towards the raw value of 0 ends exactly at rest.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.0f, 1e-6f);
    Frame({InputEvent::KeyUp(KeyCode::RightArrow), InputEvent::KeyUp(KeyCode::LeftArrow),
           InputEvent::KeyDown(KeyCode::W)},
          dt);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 1.0f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
    // The axis already stands at 0.3 and reaches 1 within three of these frames; the others show
    // that it stays there.
    for (int i = 0; i < 10; ++i) Frame({}, dt);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1.0f) << "saturates at the raw value";
    Frame({InputEvent::KeyUp(KeyCode::W)}, dt);
    // Releasing the key sets the raw value to 0 at once, but the smoothed one walks back: 1 - 0.3
    // = 0.7. It is therefore not zero although no key is held.
    EXPECT_NEAR(Input::GetAxis("Vertical"), 0.7f, 1e-6f);
    EXPECT_FALSE(Input::anyKey());
}

TEST_F(InputTest, MouseAxesFollowTheMotionOfTheFrame) {
    // Gives the pointer a known starting point, from which the next frame's motion is measured.
    Frame({InputEvent::MouseMove({100, 100})});
    Frame({InputEvent::MouseMove({120, 90}), InputEvent::MouseMove({130, 95})});
    // The moves of a frame add up and are scaled by 0.1: x goes from 100 to 130, giving 3, and y
    // from 100 to 95, giving -0.5.
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse X"), 3.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -0.5f);
    InputEvent rel;
    // Relative motion carries only a delta. It feeds the same axes at the same scale, -40 giving
    // -4.
    rel.type = InputEvent::Type::MouseRelative;
    rel.delta = {-40, 10};
    Frame({rel});
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), -4.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), 1.0f);
    EXPECT_EQ(Vector2(Input::mousePosition()), Vector2(130, 95)) << "relative motion keeps the position";
    Frame();
    // Mouse axes are not smoothed like the key axes: a frame without motion reads zero straight
    // away.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0f);
}

TEST_F(InputTest, UnknownAxisLogsOnceAndReadsZero) {
    ScopedMemoryLog log;
    EXPECT_EQ(Input::GetAxis("Jump"), 0.0f);
    EXPECT_EQ(Input::GetAxisRaw("Jump"), 0.0f);
    int n = 0;
    // Adds 1 for each error that names the axis. Two queries through two different functions must
    // leave a single entry.
    for (auto& m : log->Messages(LogLevel::Error)) n += m.find("unknown axis \"Jump\"") != std::string::npos;
    EXPECT_EQ(n, 1);
}

TEST_F(InputTest, GamepadStickButtonsAndAxes) {
    EXPECT_FALSE(Input::gamepadConnected());
    InputEvent connect;
    connect.type = InputEvent::Type::GamepadConnected;
    // The connection comes first in the list, ahead of the stick and button events that depend on
    // it.
    Frame({connect, InputEvent::GamepadAxisMove(GamepadAxis::LeftX, 0.1f),
           InputEvent::GamepadAxisMove(GamepadAxis::LeftY, 0.8f), InputEvent::GamepadButtonDown(GamepadButton::A)});
    EXPECT_TRUE(Input::gamepadConnected());
    EXPECT_EQ(Input::gamepadLeftStick(), Vector2(0, 0.8f)) << "x lies inside the dead zone";
    // The stick value passes through unscaled: 0.8 stays 0.8 outside the dead zone.
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 0.8f);
    EXPECT_TRUE(Input::GetGamepadButtonDown(GamepadButton::A));
    // A key pushed further than the stick wins the axis.
    Frame({InputEvent::KeyDown(KeyCode::S)});
    // S gives -1, which is larger in size than the stick's 0.8. The two are not added, which would
    // give -0.2.
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), -1.0f);
    EXPECT_FALSE(Input::GetGamepadButtonDown(GamepadButton::A));
    EXPECT_TRUE(Input::GetGamepadButton(GamepadButton::A));
    InputEvent gone;
    gone.type = InputEvent::Type::GamepadDisconnected;
    // S is released in the same frame, so the zero below shows that the stick's 0.8 went away with
    // the pad.
    Frame({InputEvent::KeyUp(KeyCode::S), gone});
    EXPECT_FALSE(Input::gamepadConnected());
    EXPECT_TRUE(Input::GetGamepadButtonUp(GamepadButton::A)) << "unplugging releases the held buttons";
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.0f);
}

TEST_F(InputTest, CursorLockIsKeptForThePlatform) {
    EXPECT_EQ(Input::cursorLockState(), CursorLockMode::None);
    Input::SetCursorLockState(CursorLockMode::Locked);
    // Lock state and visibility are stored separately and read back at once, with no sample in
    // between.
    Input::SetCursorVisible(false);
    EXPECT_EQ(Input::cursorLockState(), CursorLockMode::Locked);
    EXPECT_FALSE(Input::cursorVisible());
}

TEST(KeyCodeTest, NamesReadBack) {
    // Value 0 is left out. The others below Count each need a name of their own: if two shared
    // one, it would parse back to only one of them and the other would fail here.
    for (int k = 1; k < int(KeyCode::Count); ++k) {
        auto name = KeyCodeName(KeyCode(k));
        auto back = ParseKeyCode(name);
        ASSERT_TRUE(back.has_value()) << name;
        EXPECT_EQ(int(*back), k) << name;
    }
    // Parsing ignores case, as "space" and "lefty" show; an unknown name gives an empty optional
    // rather than a default key.
    EXPECT_EQ(ParseKeyCode("space"), KeyCode::Space);
    EXPECT_FALSE(ParseKeyCode("Hyper").has_value());
    EXPECT_EQ(ParseGamepadAxis("lefty"), GamepadAxis::LeftY);
    EXPECT_EQ(ParseGamepadButton("DPadLeft"), GamepadButton::DPadLeft);
}

}  // namespace

namespace {

TEST(KeyCodeTest, KeyFieldsReadTheirNamesInTemplates) {
    // Templates find an enum through its registered type. A lookup that fails gives a null
    // pointer, hence the fatal checks before each pointer is used.
    const auto* info = Reflection::FindEnum(typeid(KeyCode));
    ASSERT_NE(info, nullptr);
    const int64_t* v = info->ValueOf("LeftArrow");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(KeyCode(*v), KeyCode::LeftArrow);
    ASSERT_NE(info->NameOf(int64_t(KeyCode::Space)), nullptr);
    // The same table also works in reverse, from value to name, with the spelling used in
    // templates.
    EXPECT_EQ(*info->NameOf(int64_t(KeyCode::Space)), "Space");
    ASSERT_NE(Reflection::FindEnum(typeid(CursorLockMode)), nullptr);
    EXPECT_NE(Reflection::FindEnum(typeid(GamepadButton))->ValueOf("DPadUp"), nullptr);
}

}  // namespace
