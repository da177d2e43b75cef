// The screen-input utilities: the finger cursor over scripted pointer frames and
// its key toggle and fades, the hidden tap command's sliding window and edges,
// the full-screen pointer catcher, and the ray casts into the UI and the physics scene.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "../engine/ui/UiTestScene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "input/FingerCursor.h"
#include "input/FullScreenInputHandler.h"
#include "input/HiddenCommand.h"
#include "input/ScreenRaycasts.h"
#include "scene/UIFaders.h"

namespace {

using namespace Engine;

// A headless application with input and UI on a screen of the given size.
struct ScreenFixture : ::testing::Test {
    Application app;
    Canvas* canvas = nullptr;
    // SetUp reads this list and Size() through virtual calls before the application starts, so a
    // derived fixture changes subsystems or screen by overriding them, with no SetUp of its own.
    virtual std::vector<std::string> Subsystems() const { return {"InputSubsystem", "UISubsystem"}; }
    virtual Vector2Int Size() const { return {540, 960}; }
    void SetUp() override {
        Log::SetStderrEnabled(false);
        AppSettings s;
        s.headless = true;
        s.subsystems = Subsystems();
        // The process id in the path keeps test processes that run side by side from sharing one
        // data directory.
        s.dataDir = ::testing::TempDir() + "mercury-screen-input-test-" + std::to_string(::getpid());
        s.width = Size().x;
        s.height = Size().y;
        std::string error;
        // A failure here leaves SetUp at once; gtest then skips the test body but still calls
        // TearDown.
        ASSERT_TRUE(app.Initialize(s, error)) << error;
        app.ResetScene();
        // Tweens are reached through static calls, not through the app object, so they are cleared
        // here to keep one test's animations out of the next.
        Tweens::KillAll();
        canvas = uitest::MakeCanvas();
        Canvas::SetScreenSize(Size().x, Size().y);
        Canvas::ForceUpdateCanvases();
    }
    void TearDown() override {
        // Script playback is static as well and is ended before the application it feeds shuts
        // down.
        ScriptedInput::Stop();
        app.Shutdown();
    }
    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) app.RunFrame();
    }
    void Start(const std::string& script) {
        auto s = std::make_shared<ScriptedInput>();
        std::string error;
        ASSERT_TRUE(s->LoadText(script, "test-input", error)) << error;
        // Script frame numbers count from the current frame: an event marked 1 is seen by the
        // first Frames() call after Start, however many frames have run before.
        ScriptedInput::Play(s, Time::frameCount());
    }
};

// ---- FingerCursor ----

struct FingerTest : ScreenFixture {
    // An overlay canvas with the finger root, two finger images and a fader.
    Utilities::FingerCursor* Make(bool enableOnAwake) {
        overlay = uitest::MakeCanvas("Overlay", 1000);
        root = uitest::Child(overlay->gameObject(), "Finger");
        root->GetComponent<RectTransform>()->SetSizeDelta({120, 120});
        group = root->AddComponent<CanvasGroup>();
        cursor = uitest::MakeImage(root, "Cursor", {0, 0}, {120, 120});
        tap = uitest::MakeImage(root, "Tap", {0, 0}, {120, 120});
        auto* holder = GameObject::Create("FingerCursor");
        // The holder stays inactive while its components are added and wired, because activation
        // is what applies _enableOnAwake. Activated earlier, the cursor would start without its
        // root, fader and images.
        holder->SetActive(false);
        fader = holder->AddComponent<Utilities::CanvasGroupFader>();
        fader->SetGroup(group);
        auto* f = holder->AddComponent<Utilities::FingerCursor>();
        f->_fingerRoot = root->GetComponent<RectTransform>();
        f->_canvasGroupFader = fader;
        f->_cursorFinger = cursor;
        f->_tapFinger = tap;
        f->_enableOnAwake = enableOnAwake;
        holder->SetActive(true);
        return f;
    }
    // "C" cursor finger shown, "T" tapping finger shown, "-" the whole finger hidden.
    std::string Shown() const {
        // The root is tested in the whole hierarchy first, since the two images keep their own
        // active flags while it is hidden. Both images on would read "CT" and neither would read
        // as an empty string, so a wrong mix fails the comparison too.
        if (!root->activeInHierarchy()) return "-";
        return std::string(cursor->gameObject()->activeSelf() ? "C" : "") + (tap->gameObject()->activeSelf() ? "T" : "");
    }
    Canvas* overlay = nullptr;
    GameObject* root = nullptr;
    CanvasGroup* group = nullptr;
    Image* cursor = nullptr;
    Image* tap = nullptr;
    Utilities::CanvasGroupFader* fader = nullptr;
};

TEST_F(FingerTest, FollowsAScriptedDragAndTapsWhileThePointerIsDown) {
    Make(true);
    // The finger sits right on the pointer, so images that took ray casts would be hit in place of
    // the UI beneath them.
    EXPECT_FALSE(cursor->raycastTarget());
    EXPECT_FALSE(tap->raycastTarget());
    EXPECT_EQ(Shown(), "C");
    Start("1 pointer move 100 200\n"
          "2 pointer down 100 200\n"
          "3 pointer move 150 260\n"
          "4 pointer move 300 500\n"
          "5 pointer up 300 500\n"
          "7 pointer move 420 40\n");
    struct Frame {
        Vector2 at;
        const char* shown;
    };
    // Pixels on a 540 x 960 screen whose canvases are laid out at half scale: the
    // finger's pivot lands on the pointer itself.
    const Frame frames[] = {{{100, 200}, "C"}, {{100, 200}, "T"}, {{150, 260}, "T"}, {{300, 500}, "T"},
                            {{300, 500}, "C"}, {{300, 500}, "C"}, {{420, 40}, "C"}};
    // Entry i holds the state after script frame i + 1. Frame 6 has no event, so its entry repeats
    // frame 5 and checks that the finger stays where it was.
    for (size_t i = 0; i < std::size(frames); ++i) {
        Frames();
        // The layout is rebuilt before the positions are compared, so a move that the next layout
        // pass would undo shows up as a wrong position.
        Canvas::ForceUpdateCanvases();
        EXPECT_EQ(Shown(), frames[i].shown) << "frame " << i + 1;
        EXPECT_LE((Vector2(root->transform()->position()) - frames[i].at).Magnitude(), 1e-3f) << "frame " << i + 1;
        // Laid out again, the rectangle keeps the place (the move is adopted by the layout).
        EXPECT_LE((Vector2(cursor->transform()->position()) - frames[i].at).Magnitude(), 1e-3f) << "frame " << i + 1;
    }
}

TEST_F(FingerTest, StartsHiddenWhenAskedAndTheSpaceKeyTogglesIt) {
    auto* f = Make(false);
    EXPECT_EQ(Shown(), "-");
    EXPECT_FALSE(f->IsCursorEnabled());
    Start("1 pointer move 50 60\n"
          "2 key down Space\n"
          "3 key up Space\n"
          "4 pointer down 80 90\n"
          "6 key down Space\n"
          "7 key up Space\n"
          "8 pointer move 200 200\n");
    // Runs frames 1 and 2, up to and including the key press.
    Frames(2);
    EXPECT_EQ(Shown(), "-") << "a key press alone does nothing; its release toggles";
    Frames();  // frame 3: released
    EXPECT_TRUE(f->IsCursorEnabled());
    EXPECT_EQ(Shown(), "C");
    Frames();  // frame 4: down
    EXPECT_EQ(Shown(), "T");
    EXPECT_EQ(Vector2(root->transform()->position()), Vector2(80, 90));
    // Runs frames 5 to 7: the pointer is still down, the key goes down on 6, and its release on 7
    // hides the finger.
    Frames(3);  // frame 7: off again
    EXPECT_EQ(Shown(), "-");
    Frames();   // frame 8: a hidden cursor does not follow
    EXPECT_EQ(Vector2(root->transform()->position()), Vector2(80, 90));
}

TEST_F(FingerTest, FadesThroughItsFader) {
    auto* f = Make(true);
    f->FadeOut();
    // The fade advances with the frames, so the test runs plenty of them and checks only the end
    // state, not the fade's length.
    Frames(40);
    EXPECT_EQ(group->alpha(), 0.0f);
    EXPECT_FALSE(root->activeSelf()) << "a finished fade-out hides the finger";
    f->FadeIn();
    EXPECT_TRUE(root->activeSelf());
    Frames(40);
    EXPECT_EQ(group->alpha(), 1.0f);
}

TEST_F(FingerTest, AFaderThatDoesNotFadeIsReported) {
    // Created before the component, so that it catches the message whether it is logged on
    // activation or on the first fade.
    ScopedMemoryLog log;
    auto* holder = GameObject::Create("Bad");
    holder->SetActive(false);
    auto* f = holder->AddComponent<Utilities::FingerCursor>();
    // The field takes a Transform here and a CanvasGroupFader in Make, so whether the component
    // can fade is only found out at run time.
    f->_canvasGroupFader = holder->transform();
    holder->SetActive(true);
    f->FadeIn();  // nothing to do, no crash
    EXPECT_TRUE(log->Contains("[FingerCursor] Bad: _canvasGroupFader (a Transform) does not fade"));
}

// ---- HiddenCommand ----

struct HiddenCommandTest : ScreenFixture {
    // Three columns and three rows give cells of 300 x 500 pixels, which keeps the cell centres on
    // whole pixels.
    Vector2Int Size() const override { return {900, 1500}; }
    Pelor::HiddenCommand* Make(const std::string& password) {
        auto* go = GameObject::Create("Hidden");
        go->SetActive(false);
        auto* h = go->AddComponent<Pelor::HiddenCommand>();
        h->password = password;
        // The password is in place before activation; the blank window that Word() starts with has
        // the password's length.
        go->SetActive(true);
        h->SetOnMatch([this] { ++matches; });
        return h;
    }
    // One press and its release, as the event system sees them (click-eligible while held).
    static void Tap(Pelor::HiddenCommand* h, Vector2 at, int heldFrames = 1) {
        // A tap is counted from the change of eligibleForClick, not from the position alone. The
        // calls therefore run through false, true for heldFrames calls, and false again; without
        // the last one the next Tap would look like the same press going on.
        std::vector<RaycastResult> results;
        PointerEventData data;
        data.position = at;
        h->Raycast(data, results);  // the press frame: not yet eligible
        data.eligibleForClick = true;
        for (int i = 0; i < heldFrames; ++i) h->Raycast(data, results);
        data.eligibleForClick = false;
        h->Raycast(data, results);  // released
        EXPECT_TRUE(results.empty()) << "never adds a hit";
    }
    // The centre of keypad cell `digit` on the 900 x 1500 screen.
    static Vector2 Cell(int digit) {
        // Digits run left to right and then upwards, with y growing from the bottom of the screen.
        // Digit 6 gives i = 5, column 2, row 1, and so the point (750, 750).
        const int i = digit - 1;
        return {150.0f + 300.0f * float(i % 3), 250.0f + 500.0f * float(i / 3)};
    }
    // Counts over the whole test and is not reset between cases, so the expected values in the
    // tables are running totals.
    int matches = 0;
};

TEST_F(HiddenCommandTest, TheWindowOfRecentTapsMatchesOnceWhateverCameBefore) {
    auto* h = Make("7913");
    EXPECT_EQ(h->Word(), "    ");
    struct Case {
        std::vector<int> taps;
        int matches;
        const char* word;
    };
    const Case cases[] = {
        {{7, 9, 1, 3}, 1, "7913"},
        {{5, 5, 7, 9, 1, 3}, 2, "7913"},     // earlier taps never need clearing
        {{3}, 2, "9133"},                    // one more tap slides the window on
        {{7, 9, 1, 2}, 2, "7912"},
        {{1, 3, 7, 9, 1, 3}, 3, "7913"},
    };
    // All cases share one command, so each starts from the window the previous one left. After
    // "7913" the single tap 3 drops the 7 and gives "9133", which leaves the total at 2.
    for (const auto& c : cases) {
        for (int d : c.taps) Tap(h, Cell(d));
        EXPECT_EQ(matches, c.matches);
        EXPECT_EQ(h->Word(), c.word);
    }
}

TEST_F(HiddenCommandTest, AHeldPressCountsOnceAndEdgeOrNegativeTapsAreIgnored) {
    auto* h = Make("5");
    Tap(h, Cell(5), 10);
    EXPECT_EQ(matches, 1) << "ten frames held are one tap";
    struct Case {
        Vector2 at;
        const char* what;
    };
    // The valid range excludes the far edges: 900 / 300 is column 3 and 1500 / 500 is row 3, both
    // past the last index 2. Negative points need their own check, because -0.5 / 500 cut to an
    // integer is 0 and would pass as the bottom row.
    for (const Case c : {Case{{900, 700}, "right edge (column 3)"}, Case{{450, 1500}, "top edge (row 3)"},
                         Case{{-1, 700}, "left of the screen"}, Case{{450, -0.5f}, "below the screen"}}) {
        Tap(h, c.at);
        EXPECT_EQ(h->Word(), "5") << c.what;
    }
    // 899.9 / 300 and 1499.9 / 500 both cut down to 2, and 2 * 3 + 2 + 1 is 9.
    Tap(h, {899.9f, 1499.9f});  // the last pixel is cell 9
    EXPECT_EQ(h->Word(), "9");
    Tap(h, {0, 0});
    EXPECT_EQ(h->Word(), "1");
    EXPECT_EQ(matches, 1);
}

TEST_F(HiddenCommandTest, AnEmptyPasswordNeverMatches) {
    auto* h = Make("");
    // With no password the window has length zero, so taps leave Word() empty. An empty window
    // equals an empty password, which must still not count as a match.
    for (int d : {1, 2, 3}) Tap(h, Cell(d));
    EXPECT_EQ(matches, 0);
    EXPECT_EQ(h->Word(), "");
}

TEST_F(HiddenCommandTest, ScriptedTapsThroughTheEventSystem) {
    // Here the event system drives the command's Raycast from the scripted pointer, where the
    // other tests call it by hand.
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    auto* h = Make("159");
    std::string script;
    int frame = 1;
    // Each tap is held for three frames and followed by three free ones: down on 1, 7, 13 and 19,
    // up on 4, 10, 16 and 22. The leading 3 is a stray tap that slides out of the three-digit
    // window, from "315" to "159".
    for (int d : {3, 1, 5, 9}) {
        const Vector2 p = Cell(d);
        script += std::to_string(frame) + " pointer down " + std::to_string(int(p.x)) + " " + std::to_string(int(p.y)) + "\n";
        script += std::to_string(frame + 3) + " pointer up " + std::to_string(int(p.x)) + " " + std::to_string(int(p.y)) + "\n";
        frame += 6;
    }
    Start(script);
    // After the loop frame is 25, so 27 frames run and the last release on 22 is well past.
    Frames(frame + 2);
    EXPECT_EQ(matches, 1);
    EXPECT_EQ(h->Word(), "159");
}

// ---- FullScreenInputHandler ----

struct FullScreenTest : ScreenFixture {
    Vector2Int Size() const override { return {1080, 1920}; }
};

TEST_F(FullScreenTest, EveryOnScreenPointerHitsTheReceiverInFrontOfTheCamera) {
    auto* camGo = GameObject::Create("Camera");
    auto* cam = camGo->AddComponent<Camera>();
    camGo->transform()->SetPosition({0, 1, -5});
    camGo->transform()->SetEulerAngles({0, 90, 0});  // looks along +x
    auto* receiver = GameObject::Create("Receiver");
    auto* h = GameObject::Create("Handler")->AddComponent<Pelor::FullScreenInputHandler>();
    h->attachedCamera = cam;
    h->receiver = receiver;
    h->distanceFromCamera = 3;
    EXPECT_EQ(h->eventCamera(), cam);

    // The handler must append to the list and leave earlier hits in place. Its own hit is the
    // third entry, and its index is the list's size before the append, 2.
    std::vector<RaycastResult> results(2);  // two hits of other modules before it
    PointerEventData data;
    data.position = {540, 960};
    h->Raycast(data, results);
    ASSERT_EQ(results.size(), 3u);
    const RaycastResult& r = results.back();
    EXPECT_EQ(r.gameObject.Get(), receiver);
    EXPECT_EQ(r.module.Get(), h);
    EXPECT_EQ(r.distance, 3.0f);
    EXPECT_EQ(r.index, 2.0f);
    // The hit lies distanceFromCamera along the view direction: (0, 1, -5) plus 3 times (1, 0, 0)
    // is (3, 1, -5). The normal points back at the camera, along -x.
    EXPECT_LE((r.worldPosition - Vector3(3, 1, -5)).Magnitude(), 1e-5f);
    EXPECT_LE((r.worldNormal - Vector3(-1, 0, 0)).Magnitude(), 1e-5f);
    EXPECT_EQ(r.screenPosition, Vector2(540, 960));
    EXPECT_EQ(h->ScreenPosition(), Vector2(540, 960));
    EXPECT_NEAR(h->NormalizedScreenPosition().x, 0.5f, 1e-6f);
    // Both axes are divided by the screen width, which keeps the aspect ratio: the middle of the
    // screen has y = 960 / 1080, about 0.889, and not 0.5.
    EXPECT_NEAR(h->NormalizedScreenPosition().y, 960.0f / 1080.0f, 1e-6f);

    struct Case {
        Vector2 at;
        bool hits;
    };
    // Zero is on the screen while the width and height themselves are not, so 1079.5 still hits
    // and 1080 does not.
    for (const Case c : {Case{{1080, 10}, false}, Case{{10, 1920}, false}, Case{{-0.1f, 10}, false},
                         Case{{10, -1}, false}, Case{{1079.5f, 1919.5f}, true}, Case{{0, 0}, true}}) {
        std::vector<RaycastResult> out;
        data.position = c.at;
        // Taken afresh for each case, as a hit moves the stored position and a miss must leave the
        // one from the last hit.
        const Vector2 before = h->ScreenPosition();
        h->Raycast(data, out);
        EXPECT_EQ(out.size(), c.hits ? 1u : 0u) << c.at.x << ", " << c.at.y;
        EXPECT_EQ(h->ScreenPosition(), c.hits ? c.at : before) << "an off-screen pointer changes nothing";
    }
    h->receiver = nullptr;
    std::vector<RaycastResult> none;
    data.position = {5, 5};
    h->Raycast(data, none);
    EXPECT_TRUE(none.empty()) << "no receiver, no hit on nothing";
}

// ---- ray casts ----

TEST_F(FullScreenTest, IsHitGUIAsksEveryRaycasterOfTheCurrentEventSystem) {
    uitest::MakeImage(canvas->gameObject(), "Button", {0, 0}, {200, 200});  // centre of the screen
    Canvas::ForceUpdateCanvases();
    EXPECT_TRUE(Utilities::EventSystemsUtilities::IsHitGUI({540, 960, 0}));
    // This point is 90 pixels right of and above the centre, still within the button; the z of 7
    // makes no difference to the result.
    EXPECT_TRUE(Utilities::EventSystemsUtilities::IsHitGUI({630, 1050, 7}));
    EXPECT_FALSE(Utilities::EventSystemsUtilities::IsHitGUI({100, 100, 0}));
}

struct PhysicsRayTest : ScreenFixture {
    // The ray cast needs colliders in a running physics scene, which the base fixture does not
    // start.
    std::vector<std::string> Subsystems() const override { return {"InputSubsystem", "PhysicsSubsystem", "UISubsystem"}; }
};

TEST_F(PhysicsRayTest, TryHitRayFindsTheObjectUnderTheScreenPoint) {
    auto* camGo = GameObject::Create("Camera");
    auto* cam = camGo->AddComponent<Camera>();
    camGo->transform()->SetPosition({0, 0, -10});
    auto* near = GameObject::Create("Near");
    near->AddComponent<BoxCollider>();
    near->transform()->SetPosition({0, 0, 0});
    auto* far = GameObject::Create("Far");
    // A wide wall 50 units behind the near box: it fills the view around that box, so a ray that
    // misses the box still hits something.
    far->AddComponent<BoxCollider>()->SetSize({200, 200, 1});
    far->transform()->SetPosition({0, 0, 50});
    // A frame runs after each change to the scene, here and below, so that physics has taken it up
    // before the next cast.
    Frames();
    // The screen's centre looks straight along +z through both boxes, and the nearer one wins. The
    // point (20, 20) is close to a corner, passes the small box and reaches the wall.
    EXPECT_EQ(Utilities::CameraToInputRaycaster::TryHitRay(cam, {270, 480, 0}), near->transform());
    EXPECT_EQ(Utilities::CameraToInputRaycaster::TryHitRay(cam, {20, 20, 0}), far->transform());
    near->SetLayer(2);  // the ignore-ray-cast layer is not among the default layers
    Frames();
    EXPECT_EQ(Utilities::CameraToInputRaycaster::TryHitRay(cam, {270, 480, 0}), far->transform());
    EXPECT_EQ(Utilities::CameraToInputRaycaster::TryHitRay(nullptr, {270, 480, 0}), nullptr);
    // With the wall inactive and the near box away from this ray, nothing is left to hit and the
    // result is null.
    far->SetActive(false);
    Frames();
    EXPECT_EQ(Utilities::CameraToInputRaycaster::TryHitRay(cam, {20, 20, 0}), nullptr);
}

}  // namespace
