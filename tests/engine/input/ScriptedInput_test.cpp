// Scripted input files: reading (with errors naming the file and line), replay
// through the input subsystem frame by frame, and the same run on a second replay.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"

using namespace Engine;

namespace {

// Feeds text scripts of the form "FRAME ACTION ARGS" to ScriptedInput and checks what the parser
// rejects and what the game then reads from Input. The parsing tests need no application. The
// replay tests start a headless Application with the input subsystem, hand it a loaded script,
// step it frame by frame and compare the state after each step with values worked out by hand.
// Script frames count from 1, relative to the frame count at which the replay starts. Registered
// commands and command line options are shared by the whole process, so they outlive the test that
// sets them.
struct BadScript {
    const char* text;
    const char* error;  // expected part of the message
};

TEST(ScriptedInputTest, ReadingErrorsNameTheLine) {
    const std::vector<BadScript> cases = {
        {"0 pointer down 1 2", "test.txt:1: expected a frame number of at least 1"},
        {"# header\nx pointer down 1 2", "test.txt:2: expected a frame number"},
        {"3", "test.txt:1: expected an action after the frame number"},
        {"3 jump", "test.txt:1: unknown action \"jump\""},
        {"3 pointer down 1", "test.txt:1: expected pointer down|move|up X Y"},
        {"3 pointer press 1 2", "test.txt:1: expected pointer down|move|up X Y, got \"press\""},
        {"3 pointer down 1 y", "test.txt:1: expected a number for Y, got \"y\""},
        {"3 pointer down 5x% 1", "test.txt:1: expected a number for X, got \"5x\""},
        {"3 mouse move 10 %", "test.txt:1: expected a number for Y, got \"\""},
        {"3 pointer down 3e38% 1", "test.txt:1: expected a number for X, got \"3e38%\" (too large)"},
        {"\n\n3 touch -1 began 1 2", "test.txt:3: expected a finger id"},
        {"3 touch 0 pressed 1 2", "got the phase \"pressed\""},
        {"3 key down Hyper", "test.txt:1: unknown key \"Hyper\""},
        {"3 mouse down 9 1 1", "expected a mouse button from 0 to 7"},
        {"3 mouse delta 5", "expected mouse down|up BUTTON X Y, mouse move X Y, mouse delta DX DY [FRAMES]"},
        {"3 mouse delta 5 x", "expected a number for DY, got \"x\""},
        {"3 mouse delta 5 5 0", "expected FRAMES, a whole number from 1 to 100000"},
        {"3 gamepad axis LeftX 2", "a gamepad axis value lies between -1 and 1"},
        {"3 gamepad down Z", "unknown gamepad button \"Z\""},
    };
    for (auto& c : cases) {
        ScriptedInput s;
        std::string error;
        EXPECT_FALSE(s.LoadText(c.text, "test.txt", error)) << c.text;
        // A substring search, because some entries leave out the "test.txt:1:" prefix.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
        // A rejected text leaves no lines behind in the script.
        EXPECT_EQ(s.lineCount(), 0u);
    }
}

TEST(ScriptedInputTest, CommentsBlankLinesAndOrder) {
    ScriptedInput s;
    std::string error;
    // Five physical lines hold three actions. The frames are out of order and one line ends in
    // CRLF; neither is an error.
    ASSERT_TRUE(s.LoadText("# a comment\n\n5 key down A   # trailing comment\n2 key down B\r\n5 key up A\n", "t", error))
        << error;
    EXPECT_EQ(s.lineCount(), 3u);
    EXPECT_EQ(s.lastFrame(), 5);

    std::string missing;
    EXPECT_FALSE(s.LoadFile("/nonexistent/input.txt", missing));
    EXPECT_NE(missing.find("/nonexistent/input.txt"), std::string::npos);
}

// Records what the game would see each frame.
std::string Snapshot() {
    // The digits after m and k are down, held, up, so m110 is a fresh press and m001 a release. A
    // touch prints as id:phase@position, where the expected strings show 0 for began, 1 moved, 2
    // unmoved and 3 ended. Changing this format breaks the literal strings in the tests below.
    std::ostringstream o;
    o << Time::frameCount() << ": m" << Input::GetMouseButtonDown(0) << Input::GetMouseButton(0)
      << Input::GetMouseButtonUp(0) << " @" << Input::mousePosition().x << "," << Input::mousePosition().y;
    for (auto& t : Input::touches())
        o << " t" << t.fingerId << ":" << int(t.phase) << "@" << t.position.x << "," << t.position.y;
    o << " k" << Input::GetKeyDown(KeyCode::Space) << Input::GetKey(KeyCode::Space) << Input::GetKeyUp(KeyCode::Space);
    o << " h" << Input::GetAxis("Horizontal");
    return o.str();
}

struct ReplayTest : ::testing::Test {
    void SetUp() override { Log::SetStderrEnabled(false); }
    // Plays the script in a new Application and returns one snapshot per frame, so seen[i] belongs
    // to script frame i + 1. The frame count must reach the script's last action, or the
    // finished() check fails.
    std::vector<std::string> Run(const std::string& script, int frames) {
        Application app;
        AppSettings s;
        s.headless = true;
        s.subsystems = {"InputSubsystem"};
        s.dataDir = ::testing::TempDir() + "mercury-input-test";
        std::string error;
        // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and cannot
        // be used in a function that returns one.
        EXPECT_TRUE(app.Initialize(s, error)) << error;
        app.ResetScene();
        auto play = std::make_shared<ScriptedInput>();
        EXPECT_TRUE(play->LoadText(script, "replay.txt", error)) << error;
        // The current frame count is the origin, which makes the next RunFrame the script's frame
        // 1.
        ScriptedInput::Play(play, Time::frameCount());
        std::vector<std::string> seen;
        for (int i = 0; i < frames; ++i) {
            app.RunFrame();
            seen.push_back(Snapshot());
        }
        EXPECT_TRUE(play->finished());
        app.Shutdown();
        return seen;
    }
};

// The frame 4 line stands before the frame 3 lines to show that file order does not decide timing.
// Touch 2 begins and ends on the same frame, and RightArrow is never released.
const char* kScript =
    "1 pointer down 100 200\n"
    "2 pointer move 120 210\n"
    "4 pointer up 130 220\n"
    "3 key down Space\n"
    "3 key down RightArrow\n"
    "5 key up Space\n"
    "6 touch 2 began 50 60\n"
    "6 touch 2 ended 50 60\n";

TEST_F(ReplayTest, ActionsArriveOnTheirFrames) {
    auto seen = Run(kScript, 8);
    ASSERT_EQ(seen.size(), 8u);
    // One pointer action shows up both as mouse button 0 and as touch 0.
    EXPECT_EQ(seen[0], "1: m110 @100,200 t0:0@100,200 k000 h0");
    EXPECT_EQ(seen[1], "2: m010 @120,210 t0:1@120,210 k000 h0");
    // No pointer action falls on frame 3, so the touch is reported as unmoved. The held arrow key
    // raises the axis by 0.05 a frame from here, reaching 0.3 on frame 8.
    EXPECT_EQ(seen[2], "3: m010 @120,210 t0:2@120,210 k110 h0.05");
    EXPECT_EQ(seen[3], "4: m001 @130,220 t0:3@130,220 k010 h0.1");
    EXPECT_EQ(seen[4], "5: m000 @130,220 k001 h0.15");
    EXPECT_EQ(seen[5], "6: m000 @130,220 t2:0@50,60 k000 h0.2");
    // The end of touch 2 was scripted for frame 6 but is seen one frame later, so that the game
    // gets to see the touch begin.
    EXPECT_EQ(seen[6], "7: m000 @130,220 t2:3@50,60 k000 h0.25");
    EXPECT_EQ(seen[7], "8: m000 @130,220 k000 h0.3");
}

TEST_F(ReplayTest, PercentPositionsAreFractionsOfTheScreen) {
    // The replay's screen is 540 x 960.
    auto seen = Run("1 pointer down 50% 25%\n2 pointer move 100% 0%\n3 pointer up 12.5 75%\n", 3);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], "1: m110 @270,240 t0:0@270,240 k000 h0");
    // 100% maps to the full width, 540, not to the last pixel.
    EXPECT_EQ(seen[1], "2: m010 @540,0 t0:1@540,0 k000 h0");
    // Units may be mixed within a line: 12.5 without a percent sign is taken as pixels, while 75%
    // of 960 is 720.
    EXPECT_EQ(seen[2], "3: m001 @12.5,720 t0:3@12.5,720 k000 h0");
}

TEST_F(ReplayTest, ReplayingTwiceGivesTheSameRun) {
    auto first = Run(kScript, 10);
    auto second = Run(kScript, 10);
    // The snapshots include the frame count, so equality also needs the second application to
    // count from the same start.
    EXPECT_EQ(first, second);
}

TEST_F(ReplayTest, CommandsOfOtherLayersExpandOverFrames) {
    // A command that presses a key now and releases it two frames later.
    ScriptedInput::Command tap;
    // Receives the arguments after the command's name. Its message comes back from LoadText with
    // the file and line put in front.
    tap.check = [](const ScriptedInput::Args& a, std::string& error) {
        if (a.size() == 1 && ParseKeyCode(a[0])) return true;
        error = "expected tap KEY";
        return false;
    };
    // The first member of each event is an offset from the line's own frame: for "2 tap Space" the
    // press lands on frame 2 and the release on frame 4. The parse result is dereferenced
    // untested, which relies on check having accepted the same arguments.
    tap.expand = [](const ScriptedInput::Args& a, std::vector<ScriptedEvent>& out, std::string&) {
        out.push_back({0, InputEvent::KeyDown(*ParseKeyCode(a[0]))});
        out.push_back({2, InputEvent::KeyUp(*ParseKeyCode(a[0]))});
        return true;
    };
    // Registration is static, so it serves both the script made inside Run and the separate one
    // below. It has to come before the text is loaded.
    ScriptedInput::RegisterCommand("tap", tap);
    auto seen = Run("2 tap Space\n", 5);
    EXPECT_NE(seen[1].find("k110"), std::string::npos) << seen[1];
    EXPECT_NE(seen[2].find("k010"), std::string::npos) << seen[2];
    EXPECT_NE(seen[3].find("k001"), std::string::npos) << seen[3];
    std::string error;
    ScriptedInput bad;
    EXPECT_FALSE(bad.LoadText("1 tap 5 6", "x", error));
    EXPECT_NE(error.find("x:1: expected tap KEY"), std::string::npos) << error;
}

TEST_F(ReplayTest, MouseDeltaMovesTheRawMouseOverItsFrames) {
    // "Mouse X"/"Mouse Y" are the frame's motion times 0.1; the position stays.
    Application app;
    AppSettings s;
    s.headless = true;
    s.subsystems = {"InputSubsystem"};
    s.dataDir = ::testing::TempDir() + "mercury-input-test";
    std::string error;
    ASSERT_TRUE(app.Initialize(s, error)) << error;
    app.ResetScene();
    auto play = std::make_shared<ScriptedInput>();
    // The first delta is split evenly over frames 2 to 5, giving (10, -5) a frame and axes of (1,
    // -0.5). The second has no FRAMES and lands whole on frame 3, where the two add up: (-5 + 100)
    // * 0.1 = 9.5.
    ASSERT_TRUE(play->LoadText("1 mouse move 10 10\n2 mouse delta 40 -20 4\n3 mouse delta 0 100\n", "delta.txt", error))
        << error;
    ScriptedInput::Play(play, Time::frameCount());
    std::vector<std::pair<float, float>> axes;
    // Two frames more than the script uses, to see the axes fall back to zero.
    for (int i = 0; i < 7; ++i) {
        app.RunFrame();
        axes.push_back({Input::GetAxisRaw("Mouse X"), Input::GetAxisRaw("Mouse Y")});
        EXPECT_EQ(Input::mousePosition(), Vector3(10, 10, 0)) << "frame " << i + 1;
    }
    // Shut down before the ASSERT below, which would leave the test early on failure.
    app.Shutdown();
    const std::vector<std::pair<float, float>> expected = {{1, 1},  {1, -0.5f}, {1, 9.5f}, {1, -0.5f},
                                                           {1, -0.5f}, {0, 0}, {0, 0}};
    // Frame 1 moves the mouse from (0, 0) to (10, 10): one unit on each axis.
    ASSERT_EQ(axes.size(), expected.size());
    for (size_t i = 0; i < axes.size(); ++i) {
        EXPECT_NEAR(axes[i].first, expected[i].first, 1e-5) << "frame " << i + 1;
        EXPECT_NEAR(axes[i].second, expected[i].second, 1e-5) << "frame " << i + 1;
    }
}

TEST_F(ReplayTest, TheInputOptionLoadsTheFileAndRejectsABadOne) {
    const std::string dir = ::testing::TempDir();
    {
        // Each temporary stream is destroyed at the end of its statement, so the file is flushed
        // and closed before Initialize reads it.
        std::ofstream(dir + "good-input.txt") << "1 key down Space\n";
        std::ofstream(dir + "bad-input.txt") << "1 key down Space\n2 wiggle\n";
    }
    for (const auto& [file, ok] : std::vector<std::pair<std::string, bool>>{{"good-input.txt", true},
                                                                             {"bad-input.txt", false}}) {
        CommandLine::Clear();
        // Must be set before Initialize, which loads the script and fails if a line is bad, even
        // though the line before it is valid.
        CommandLine::Set("--input", dir + file);
        Application app;
        AppSettings s;
        s.headless = true;
        s.subsystems = {"InputSubsystem"};
        s.dataDir = dir + "mercury-input-test";
        std::string error;
        bool initialized = app.Initialize(s, error);
        EXPECT_EQ(initialized, ok) << file << ": " << error;
        if (ok) {
            app.ResetScene();
            // No call to Play here: the option alone starts the replay, and its frame 1 is the
            // first frame run.
            app.RunFrame();
            EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
        } else {
            EXPECT_NE(error.find("bad-input.txt:2: unknown action \"wiggle\""), std::string::npos) << error;
        }
        app.Shutdown();
    }
    // Keeps the --input option from reaching applications started by later tests.
    CommandLine::Clear();
}

}  // namespace
