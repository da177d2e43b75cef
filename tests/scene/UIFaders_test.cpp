// The faders' opacity over time (tween easing, panel curve), interrupted fades,
// completion events and scene-bound calls, and waiting on a fade in a sequence.
#include <nlohmann/json.hpp>

#include "SceneUiFixture.h"
#include "engine/assets/Template.h"
#include "scene/UIFaders.h"

using namespace scenetest;
using Utilities::CanvasGroupFader;
using Utilities::UIPanelFader;

namespace {

// Builds a panel with a CanvasGroup and a fader that drives it, and counts the completion events
// in fadedIn and fadedOut. A frame lasts 0.02 s, so a half-second fade takes 25 frames; the frame
// counts in the tests are chosen just before, at or well past that end.
struct FaderTest : SceneUiFixture {
    void SetUp() override {
        SceneUiFixture::SetUp();
        panel = uitest::Child(canvas->gameObject(), "Panel");
        group = panel->AddComponent<CanvasGroup>();
        // The fader sits on the canvas and not on the panel, so it stays active when a finished
        // fade-out deactivates the panel.
        fader = canvas->gameObject()->AddComponent<CanvasGroupFader>();
        fader->SetGroup(group);
        fader->OnFadeInCallback().AddListener([this] { ++fadedIn; });
        fader->OnFadeOutCallback().AddListener([this] { ++fadedOut; });
    }
    GameObject* panel = nullptr;
    CanvasGroup* group = nullptr;
    CanvasGroupFader* fader = nullptr;
    int fadedIn = 0, fadedOut = 0;
};

TEST_F(FaderTest, FadeInFollowsItsEaseFromTheCurrentOpacity) {
    struct Case {
        Ease ease;
        float duration;
        float from;
    };
    // At 0.02 s a frame the cases last 25, 20 and 50 frames; the last starts half opaque.
    for (const Case c : {Case{Ease::OutCubic, 0.5f, 0.0f}, Case{Ease::Linear, 0.4f, 0.0f}, Case{Ease::InQuad, 1.0f, 0.5f}}) {
        fader->Hide();
        // Has to follow Hide, which sets the opacity to 0 and would wipe out the case's starting
        // value.
        group->SetAlpha(c.from);
        fadedIn = 0;
        fader->SetDurations(c.duration, 0.5f);
        fader->SetEases(c.ease, Ease::OutCubic);
        fader->FadeIn();
        EXPECT_TRUE(panel->activeSelf()) << "activated at once";
        EXPECT_FLOAT_EQ(group->alpha(), c.from);
        // Rounded, since the float quotient can fall just under a whole number and a plain cast
        // would then drop the last frame.
        const int frames = int(std::lround(c.duration / kDt));
        for (int k = 1; k <= frames; ++k) {
            Frames();
            // The ease covers only the distance left to 1. InQuad from 0.5 at frame 25 of 50 gives
            // 0.5 + 0.5 * 0.25 = 0.625.
            const float expected = c.from + (1 - c.from) * EaseValue(c.ease, float(k) * kDt / c.duration);
            EXPECT_NEAR(group->alpha(), expected, 1e-4f) << EaseName(c.ease) << " frame " << k;
            // The event must come in the very frame that reaches full opacity, neither earlier nor
            // later.
            EXPECT_EQ(fadedIn, k == frames ? 1 : 0) << EaseName(c.ease) << " frame " << k;
        }
        EXPECT_EQ(group->alpha(), 1.0f);
        Frames(3);
        EXPECT_EQ(fadedIn, 1) << "once";
    }
}

TEST_F(FaderTest, FadeOutEndsInactiveAfterItsEvent) {
    fader->Show();
    bool activeAtEvent = false;
    // The listener holds a reference to a local variable, so no fade-out may complete once this
    // test body has returned.
    fader->OnFadeOutCallback().AddListener([&] { activeAtEvent = panel->activeSelf(); });
    fader->FadeOut();
    // One frame short of the 25 the fade takes. OutCubic leaves an opacity of only about 0.00006
    // here, so it is the active panel and the zero count that show the fade is still running.
    Frames(24);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_NEAR(group->alpha(), 1 - EaseValue(Ease::OutCubic, 24 * kDt / 0.5f), 1e-4f);
    EXPECT_EQ(fadedOut, 0);
    Frames();
    EXPECT_EQ(fadedOut, 1);
    EXPECT_TRUE(activeAtEvent) << "the event runs before the object is deactivated";
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(group->alpha(), 0.0f);
}

TEST_F(FaderTest, AFadeInCutsAFadeOutShortWithoutItsCompletion) {
    fader->Show();
    fader->FadeOut();
    // Ten of 25 frames, where the eased opacity is down to about 0.6 cubed, or 0.216.
    Frames(10);
    const float mid = group->alpha();
    EXPECT_LT(mid, 1.0f);
    fader->FadeIn();
    // Longer than the new fade-in and than the 15 frames the old fade-out had left, so a
    // completion that survived the interruption would show up.
    Frames(40);
    EXPECT_EQ(fadedOut, 0) << "the fade-out's event never runs";
    EXPECT_TRUE(panel->activeSelf()) << "and the object is not deactivated";
    EXPECT_EQ(fadedIn, 1);
    EXPECT_EQ(group->alpha(), 1.0f);
}

TEST_F(FaderTest, ShowHideAndDisablingKillTheFade) {
    fader->Hide();
    fader->FadeIn();
    Frames(5);
    fader->Hide();
    EXPECT_EQ(group->alpha(), 0.0f);
    EXPECT_FALSE(panel->activeSelf());
    // The killed fade had 20 frames left; 40 would let it finish if it were still running.
    Frames(40);
    EXPECT_EQ(group->alpha(), 0.0f) << "the killed fade does not go on";
    EXPECT_EQ(fadedIn, 0);

    fader->FadeIn();
    Frames(5);
    // Disabling must freeze the opacity where it is, unlike Hide, which drops it to 0.
    const float at = group->alpha();
    fader->SetEnabled(false);
    Frames(40);
    EXPECT_EQ(group->alpha(), at);
    EXPECT_EQ(fadedIn, 0);
    fader->SetEnabled(true);
    fader->Show();
    EXPECT_EQ(group->alpha(), 1.0f);
    EXPECT_TRUE(panel->activeSelf());
}

// Starts a fader's sequence and records when it ends.
class SequenceRunner : public Behaviour {
public:
    bool done = false;
    // The co_await suspends this sequence until the fade's own sequence ends, so done turns true
    // only after the fade is complete.
    Sequence Run(CanvasGroupFader* f, bool in) {
        if (in)
            co_await f->FadeInBySequence();
        else
            co_await f->FadeOutBySequence();
        done = true;
    }
};

TEST_F(FaderTest, SequencesWaitForTheFadeWithTheDefaultEase) {
    fader->Hide();
    fader->SetEases(Ease::Linear, Ease::Linear);  // not used by the sequences
    auto* runner = canvas->gameObject()->AddComponent<SequenceRunner>();
    runner->StartSequence(runner->Run(fader, true));
    EXPECT_TRUE(panel->activeSelf());
    Frames(12);
    // Frame 12 is 0.48 of the way, where OutQuad gives 1 - 0.52 * 0.52 = 0.7296. The Linear ease
    // set above would give 0.48, so the two cannot be confused.
    EXPECT_NEAR(group->alpha(), EaseValue(Ease::OutQuad, 12 * kDt / 0.5f), 1e-4f);
    EXPECT_FALSE(runner->done);
    // Makes 26 frames in all, one more than the fade needs, which leaves room for the waiting
    // sequence to resume.
    Frames(14);
    EXPECT_TRUE(runner->done);
    EXPECT_EQ(fadedIn, 1);
    // Cleared because the same runner is used again, and a leftover true would hide a fade-out
    // that never ended.
    runner->done = false;
    runner->StartSequence(runner->Run(fader, false));
    Frames(26);
    EXPECT_TRUE(runner->done);
    EXPECT_EQ(fadedOut, 1);
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(FaderTest, SceneBoundCallsRunFromATemplate) {
    // Keeps the messages in memory so that the warning about the unknown action can be read at the
    // end.
    ScopedMemoryLog log;
    // A button whose click fades the panel in; the fade-in's end deactivates a badge and
    // calls an action the panel does not have.
    const nlohmann::json tmpl = {
        {"name", "Root"},
        {"children",
         {{{"name", "Panel"},
           {"id", 1},
           {"active", false},
           {"components", {{{"type", "RectTransform"}}, {{"type", "CanvasGroup"}, {"id", 2}, {"fields", {{"alpha", 0}}}}}}},
          {{"name", "Badge"}, {"id", 3}},
          {{"name", "Fader"},
           {"components",
            {{{"type", "CanvasGroupFader"},
              {"id", 4},
              {"fields",
               {{"_canvasGroup", {{"ref", 2}}},
                {"_fadeInDuration", 0.1},
                {"_onFadeInCallback",
                 {{"calls",
                   {{{"target", {{"ref", 3}}}, {"action", "SetActive"}, {"argument", "false"}},
                    {{"target", {{"ref", 2}}}, {"action", "Wobble"}}}}}}}}}}}},
          {{"name", "Button"},
           {"components",
            {{{"type", "RectTransform"}},
             {{"type", "Image"}},
             {{"type", "Button"}, {"fields", {{"onClick", {{"calls", {{{"target", {{"ref", 4}}}, {"action", "FadeIn"}}}}}}}}}}}}}}};
    // The numeric ids in the template tie the parts together: the button's click calls FadeIn on
    // 4, whose group is 2, and the end of that fade calls SetActive on 3 and then Wobble on 2.
    GameObject* root = Instantiate(*Template::FromJson(tmpl, "faders-test"), canvas->transform());
    // The log is tested for emptiness first because back() on an empty list is undefined.
    ASSERT_NE(root, nullptr) << (log->Messages().empty() ? "" : log->Messages().back());
    auto* button = root->transform()->Find("Button")->gameObject()->GetComponent<Button>();
    GameObject* target = root->transform()->Find("Panel")->gameObject();
    GameObject* badge = root->transform()->Find("Badge")->gameObject();
    PointerEventData click;
    button->OnPointerClick(click);
    EXPECT_TRUE(target->activeSelf());
    // The template's 0.1 s fade takes exactly five frames, so its completion calls have run by
    // now.
    Frames(5);
    EXPECT_EQ(target->GetComponent<CanvasGroup>()->alpha(), 1.0f);
    EXPECT_FALSE(badge->activeSelf());
    EXPECT_TRUE(log->Contains("[SceneEvent] Panel: no action \"Wobble\" on CanvasGroup"));
}

struct PanelFaderTest : SceneUiFixture {};

TEST_F(PanelFaderTest, AlphaFollowsTheCurveOverFixedSteps) {
    Image* image = uitest::MakeImage(canvas->gameObject(), "Panel", {0, 0}, {200, 200}, Color(0.2f, 0.4f, 0.6f, 0.9f));
    auto* holder = uitest::Child(canvas->gameObject(), "Fader");
    // Inactive while its fields are filled in, because the fader hides the image and records its
    // colour when it is created, and needs _panelImage for that.
    holder->SetActive(false);
    auto* f = holder->AddComponent<UIPanelFader>();
    f->_panelImage = image;
    f->_fromAlpha = 0.2f;
    f->_toAlpha = 0.8f;
    f->_fadeDuration = 0.2f;
    // Rises to 1.5 (clamped to 1) at half time and holds.
    f->_fadeAnimationCurve = AnimationCurve::Linear(0, 0, 0.5f, 1.5f);
    holder->SetActive(true);
    EXPECT_FALSE(image->enabled()) << "hidden when created";
    EXPECT_EQ(f->_defaultColor, Color(0.2f, 0.4f, 0.6f, 0.9f));
    // Time passing alone must not start a fade; only BeginAnimation does.
    Frames(3);
    EXPECT_FALSE(f->IsFading());

    f->BeginAnimation();
    EXPECT_TRUE(image->enabled());
    EXPECT_FLOAT_EQ(image->color().a, 0.9f) << "starts from the default colour";
    // Ten steps of 0.02 s fill the 0.2 s, and the curve rises by 0.3 a step: step 1 gives 0.2 +
    // 0.6 * 0.3 = 0.38. Step 4 would reach 1.2, is clamped to 1 and gives 0.8, which then holds.
    const float expected[] = {0.2f + 0.6f * 0.3f, 0.2f + 0.6f * 0.6f, 0.2f + 0.6f * 0.9f, 0.8f, 0.8f,
                              0.8f, 0.8f, 0.8f, 0.8f, 0.8f};
    for (int k = 0; k < 10; ++k) {
        Frames();
        EXPECT_NEAR(image->color().a, expected[k], 1e-4f) << "step " << k + 1;
        EXPECT_EQ(image->color().r, 0.2f);
        // Step 10 lands on the end of the fade, so IsFading is left unchecked there and tested two
        // frames later.
        if (k < 9) {
            EXPECT_TRUE(f->IsFading()) << "step " << k + 1;
        }
    }
    Frames(2);
    EXPECT_FALSE(f->IsFading()) << "idle once the fade has run its time";
    EXPECT_NEAR(image->color().a, 0.8f, 1e-6f);
    EXPECT_TRUE(image->enabled()) << "stays shown";
    // Init returns the panel to its hidden state, as at creation.
    f->Init();
    EXPECT_FALSE(image->enabled());
}

}  // namespace
