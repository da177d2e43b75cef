// Tweens: the easing set, reaching the end value at the duration and calling back
// once, killing without completing, targets, delays, and waiting in a sequence.
#include <cmath>

#include "UiTestScene.h"

using namespace uitest;

namespace {

struct EaseCase {
    Ease ease;
    float half;  // value at t = 0.5
};

TEST(EaseTest, CurvesStartAtZeroEndAtOneAndPassTheirMidpoints) {
    // The back curve is 2.70158 t³ - 1.70158 t², which at 0.5 is 0.3377 - 0.4254 = -0.0877: it
    // dips below zero before it rises. The Out form mirrors it to 1.0877.
    const float backIn = 2.70158f * 0.125f - 1.70158f * 0.25f;
    // Each Out curve is its In curve turned round, so their midpoints add up to 1, and the InOut
    // curves pass through 0.5 by symmetry. For the elastic pair the sine works out at 0.5, giving
    // -1/64 and 1 + 1/64.
    const EaseCase cases[] = {
        {Ease::Linear, 0.5f},       {Ease::InQuad, 0.25f},        {Ease::OutQuad, 0.75f},
        {Ease::InOutQuad, 0.5f},    {Ease::InCubic, 0.125f},      {Ease::OutCubic, 0.875f},
        {Ease::InOutCubic, 0.5f},   {Ease::InQuart, 0.0625f},     {Ease::OutQuart, 0.9375f},
        {Ease::InOutQuart, 0.5f},   {Ease::InQuint, 0.03125f},    {Ease::OutQuint, 0.96875f},
        {Ease::InOutQuint, 0.5f},   {Ease::InSine, 1 - std::cos(3.14159265f / 4)},
        {Ease::OutSine, std::sin(3.14159265f / 4)},               {Ease::InOutSine, 0.5f},
        {Ease::InExpo, 1.0f / 32},  {Ease::OutExpo, 1 - 1.0f / 32}, {Ease::InOutExpo, 0.5f},
        {Ease::InCirc, 1 - std::sqrt(0.75f)},                     {Ease::OutCirc, std::sqrt(0.75f)},
        {Ease::InOutCirc, 0.5f},    {Ease::InBack, backIn},       {Ease::OutBack, 1 - backIn},
        {Ease::InOutBack, 0.5f},    {Ease::InElastic, -1.0f / 32 * std::sin((5 - 10.75f) * 2 * 3.14159265f / 3)},
        {Ease::OutElastic, 1 + 1.0f / 32 * std::sin((5 - 0.75f) * 2 * 3.14159265f / 3)},
        {Ease::InOutElastic, 0.5f}, {Ease::InBounce, 1 - 0.765625f}, {Ease::OutBounce, 0.765625f},
        {Ease::InOutBounce, 0.5f},
    };
    // Only the number of rows is compared, so a new Ease value fails here until it gets a row of
    // its own.
    ASSERT_EQ(std::size(cases), size_t(kEaseCount)) << "every curve is checked";
    for (auto& c : cases) {
        const std::string name(EaseName(c.ease));
        // The ends are compared exactly, as a tween must land on its end value without a rounding
        // error.
        EXPECT_EQ(EaseValue(c.ease, 0), 0.0f) << name;
        EXPECT_EQ(EaseValue(c.ease, 1), 1.0f) << name;
        EXPECT_EQ(EaseValue(c.ease, -3), 0.0f) << name << " clamps below";
        EXPECT_EQ(EaseValue(c.ease, 7), 1.0f) << name << " clamps above";
        EXPECT_NEAR(EaseValue(c.ease, 0.5f), c.half, 2e-5f) << name;
        // Continuous at the ends: close to the end values just inside them.
        EXPECT_NEAR(EaseValue(c.ease, 1e-6f), 0.0f, 0.01f) << name;
        // The margin leaves room for curves that are steep or not quite closed at an end: a
        // circular curve is already about 0.0014 away from its end value at a millionth of the
        // time, and an exponential one about 0.001.
        EXPECT_NEAR(EaseValue(c.ease, 1 - 1e-6f), 1.0f, 0.01f) << name;
        EXPECT_EQ(ParseEase(name), c.ease);
    }
    // Names are matched without regard to case, and an unknown name gives an empty optional rather
    // than some default curve.
    EXPECT_EQ(ParseEase("outcubic"), Ease::OutCubic);
    EXPECT_FALSE(ParseEase("Wobbly").has_value());
}

// The running tweens are shared by the whole process, and the tests' lambdas hold references to
// local variables. Clearing the list after each test keeps a left-over tween from writing to
// variables that are gone. The locals have already ended when TearDown runs, so KillAll must not
// set values or call back.
struct TweenTest : ::testing::Test {
    void SetUp() override { Tweens::KillAll(); }
    void TearDown() override { Tweens::KillAll(); }
    // Passes the same step as game time and as unscaled time, so both kinds of tween advance
    // alike.
    static void Step(int frames, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < frames; ++i) Tweens::Update(dt, dt);
    }
};

TEST_F(TweenTest, ReachesTheEndValueAtItsDurationWithItsEaseAndCallsBackOnce) {
    for (Ease ease : {Ease::Linear, Ease::OutCubic, Ease::InOutBack, Ease::OutBounce}) {
        float value = 2;
        int calls = 0;
        float valueAtCallback = 0;
        // The start value comes from the getter, here 2, so the tween covers a distance of 8 to
        // reach 10.
        Tween t = Tween::To([&] { return value; }, [&](float v) { value = v; }, 10, 0.5f)
                      .SetEase(ease)
                      .OnComplete([&] {
                          ++calls;
                          valueAtCallback = value;
                      });
        Step(15);  // 0.25 s: half way in time
        // For example, Linear stands at 6 after half the time, and OutCubic at 2 + 8 × 0.875 = 9.
        EXPECT_NEAR(value, 2 + 8 * EaseValue(ease, 0.5f), 1e-4f) << EaseName(ease);
        EXPECT_TRUE(t.IsActive());
        EXPECT_NEAR(t.elapsed(), 0.25f, 1e-5f);
        Step(14);
        EXPECT_EQ(calls, 0) << "not yet at 29 frames";
        EXPECT_TRUE(t.IsActive());
        // Thirty float steps of 1/60 need not add up to exactly 0.5, yet the tween has to end on
        // this frame and not one later. The value is then compared exactly, so it must be the end
        // value itself and not a sum close to it.
        Step(1);  // 30 frames: 0.5 s
        EXPECT_EQ(value, 10.0f) << EaseName(ease);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(valueAtCallback, 10.0f) << "the end value is set before the callback";
        EXPECT_FALSE(t.IsActive());
        Step(30);
        EXPECT_EQ(calls, 1) << "once";
    }
    // Finished tweens have to leave the list, or the four rounds would still be counted here.
    EXPECT_EQ(Tweens::activeCount(), 0u);
}

TEST_F(TweenTest, AKilledTweenDoesNotCallBack) {
    float value = 0;
    int calls = 0;
    Tween t = Tween::To([&] { return value; }, [&](float v) { value = v; }, 1, 1).SetEase(Ease::Linear).OnComplete([&] {
        ++calls;
    });
    Step(30);
    // Without an argument the tween is dropped where it stands, at 30 of 60 frames, with neither
    // the end value nor the callback.
    t.Kill();
    const float held = value;
    EXPECT_NEAR(held, 0.5f, 1e-4f);
    Step(60);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(value, held) << "stays where it was killed";
    EXPECT_FALSE(t.IsActive());
    t.Kill();  // a second kill does nothing

    // Kill(true) completes: end value and callback.
    Tween u = Tween::To([&] { return value; }, [&](float v) { value = v; }, 3, 1).OnComplete([&] { ++calls; });
    // No update has run for this tween, so reaching 3 depends on Complete alone. The count of 1 is
    // its own, as the killed tween never called back.
    u.Complete();
    EXPECT_EQ(value, 3.0f);
    EXPECT_EQ(calls, 1);
    // A default handle refers to nothing.
    Tween none;
    EXPECT_FALSE(none.IsActive());
    // Even a request to complete must do nothing on a handle without a tween.
    none.Kill(true);
}

TEST_F(TweenTest, ACallbackMayStartTheNextTweenOfTheSameValue) {
    float value = 0;
    std::vector<float> ends;
    // The callback runs inside Tweens::Update and adds a tween there, so the update has to cope
    // with its list growing while it is walked. The inner lambdas refer to the test's own
    // variables, not to the outer closure, and so remain valid once the first tween is gone.
    Tween::To([&] { return value; }, [&](float v) { value = v; }, 1, 0.1f).OnComplete([&] {
        ends.push_back(value);
        Tween::To([&] { return value; }, [&](float v) { value = v; }, 0, 0.1f).OnComplete([&] {
            ends.push_back(value);
        });
    });
    // Six frames of 1/60 make up the 0.1 s of one tween, so just the first has ended here.
    Step(6);
    EXPECT_EQ(ends, std::vector<float>{1.0f});
    Step(6);
    EXPECT_EQ(ends, (std::vector<float>{1.0f, 0.0f}));
}

TEST_F(TweenTest, DelayUnscaledTimeAndZeroDuration) {
    float a = 0, b = 0, c = 0;
    Tween::To([&] { return a; }, [&](float v) { a = v; }, 1, 0.5f).SetEase(Ease::Linear).SetDelay(0.25f);
    Tween::To([&] { return b; }, [&](float v) { b = v; }, 1, 0.5f).SetEase(Ease::Linear).SetUnscaled();
    Tween zero = Tween::To([&] { return c; }, [&](float v) { c = v; }, 5, 0);
    // Game time stands still for 0.25 s while unscaled time runs. The first tween doesn't even use
    // up its delay, the unscaled one covers half of its 0.5 s, and the zero-length one ends
    // although no game time passes.
    for (int i = 0; i < 15; ++i) Tweens::Update(0, 1.0f / 60);  // game time stopped
    EXPECT_EQ(a, 0.0f);
    EXPECT_NEAR(b, 0.5f, 1e-4f);
    EXPECT_EQ(c, 5.0f) << "a zero duration ends on the first update";
    EXPECT_FALSE(zero.IsActive());
    Step(15);  // the delay has passed
    // A small tolerance is allowed because the summed steps may pass the 0.25 s delay by a
    // rounding error.
    EXPECT_NEAR(a, 0.0f, 1e-6f);
    Step(15);
    // Another 0.25 s is half of the duration: the delay comes before the tween's time and isn't
    // taken out of it.
    EXPECT_NEAR(a, 0.5f, 1e-4f);
}

using TweenSceneTest = UiFixture;

TEST_F(TweenSceneTest, ATweenOfADestroyedTargetEndsSilently) {
    auto* go = Child(canvas->gameObject(), "Faded");
    auto* group = go->AddComponent<CanvasGroup>();
    int calls = 0;
    Tween t = Tween::Fade(group, 0, 1).OnComplete([&] { ++calls; });
    // Three frames are a small part of the 1 s fade, so the tween is surely still running when its
    // target goes.
    Frames(3);
    EXPECT_TRUE(t.IsActive());
    Object::Destroy(go);
    Frames(2);
    // The tween has to notice that its target is gone before writing to it. It ends without a
    // callback, since the fade never reached its end.
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Tweens::activeCount(), 0u);
}

TEST_F(TweenSceneTest, KillByTarget) {
    auto* group = Child(canvas->gameObject(), "G")->AddComponent<CanvasGroup>();
    int calls = 0;
    Tween::Fade(group, 0, 1).OnComplete([&] { ++calls; });
    Tween::Fade(group, 0.5f, 2).OnComplete([&] { ++calls; });
    // The result is the number of tweens ended. They complete in the order they were started: the
    // first sets the alpha to 0 and the second then to 0.5, which is what remains.
    EXPECT_EQ(Tweens::Kill(group, true), 2);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(group->alpha(), 0.5f) << "each completed in turn";
}

// Logs the frame in which its sequence starts and the one in which it goes on after the fade, so
// that a test can check the timing. The group isn't owned and must be set before Run starts.
class FadeWaiter : public Behaviour {
public:
    CanvasGroup* group = nullptr;
    std::vector<std::string> log;
    Sequence Run() {
        log.push_back("start@" + std::to_string(Time::frameCount()));
        Tween t = Tween::Fade(group, 1, 0.25f);
        // The sequence is suspended here and goes on when the tween ends. It uses this component's
        // members afterwards, so the component has to live at least that long.
        co_await t.WaitForCompletion();
        log.push_back("faded@" + std::to_string(Time::frameCount()) + " alpha " + ToString(group->alpha()));
    }
};

TEST_F(TweenSceneTest, WaitingSequencesResumeWhenTheTweenEnds) {
    auto* go = Child(canvas->gameObject(), "Panel");
    auto* group = go->AddComponent<CanvasGroup>();
    // Starting from 0 gives the fade to 1 a distance to cover.
    group->SetAlpha(0);
    auto* w = go->AddComponent<FadeWaiter>();
    w->group = group;
    const int64_t f0 = Time::frameCount();
    w->StartSequence(w->Run());
    Frames(14);
    // After 14 frames only the start has been logged; a sequence that didn't wait would already
    // have two entries. Stopping on a wrong size also protects the indexing below.
    ASSERT_EQ(w->log.size(), 1u);
    Frames(1);  // 15 frames = 0.25 s: the tween ends and the sequence resumes in that frame
    ASSERT_EQ(w->log.size(), 2u);
    EXPECT_EQ(w->log[0], "start@" + std::to_string(f0));
    EXPECT_EQ(w->log[1], "faded@" + std::to_string(f0 + 15) + " alpha 1");
}

}  // namespace
