// The level UI: resets on level initialisation, the retry report one fixed step
// long per press (whichever of Main and the UI manager steps first), the result
// pop-up curve and the result sequences' hold times.
#include <cmath>
#include <limits>

#include "GameTestScene.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LineGraphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/UIManager.h"

namespace GameTest {
namespace {

using Game::UIManager;
using Utilities::LevelResultUIAnimation;

// Samples the retry report in every fixed step, before or after the UI manager.
struct RetryProbe : Engine::Behaviour {
    // Has to be set before the first fixed step, as FixedUpdate dereferences it unchecked.
    UIManager* ui = nullptr;
    // One entry per fixed step, so the number of true entries is the number of steps in which the
    // report was seen.
    std::vector<bool> samples;
    void FixedUpdate() override { samples.push_back(ui->IsClickedRetryButton()); }
};
// Two empty types, because the execution order is attached to a type and not to an instance.
struct EarlyProbe : RetryProbe {};
struct LateProbe : RetryProbe {};
ENGINE_EXECUTION_ORDER(EarlyProbe, -50);
ENGINE_EXECUTION_ORDER(LateProbe, 50);

struct LevelUI : GameScene {
    UIManager* ui = nullptr;
    Engine::Slider* stage = nullptr;
    Engine::Slider* progress = nullptr;
    Engine::Button* retry = nullptr;
    LevelResultUIAnimation* completed = nullptr;
    LevelResultUIAnimation* failed = nullptr;

    // The animation gets its image here, ahead of any call that shows, hides or scales it.
    LevelResultUIAnimation* Result(const std::string& name) {
        GameObject* go = Object(name);
        auto* image = go->AddComponent<Engine::RawImage>();
        auto* anim = go->AddComponent<LevelResultUIAnimation>();
        anim->SetImage(image);
        return anim;
    }
    // The UI manager is added last, as the scene would wake it up with its references set.
    void Build(bool withButton = true) {
        stage = Object("StageSlider")->AddComponent<Engine::Slider>();
        progress = Object("ProgressSlider")->AddComponent<Engine::Slider>();
        // Null stands for a scene without the button; Press then does nothing.
        retry = withButton ? Object("RetryButton")->AddComponent<Engine::Button>() : nullptr;
        completed = Result("Completed");
        failed = Result("Failed");
        GameObject* go = Object("UIManager");
        go->SetActive(false);
        ui = go->AddComponent<UIManager>();
        ui->SetWidgets(stage, progress, retry);
        ui->SetResultAnimations(completed, failed);
        go->SetActive(true);
    }
    // Calls the click handlers directly, so no pointer input or layout is involved.
    void Press() {
        if (retry) retry->onClick.Invoke();
    }
    template <class P>
    P* Probe() {
        // Copies the current UI manager, so Build has to come first.
        auto* p = Object("Probe")->AddComponent<P>();
        p->ui = ui;
        return p;
    }
    // Advances frames of `dt` seconds, running the frame sequences, until `done`.
    template <class F>
    float FramesUntil(F done, float dt = 0.05f, float limit = 10.0f) {
        // Returns the time that passed, also when the limit ends the loop, so callers check their
        // own condition afterwards. The result can overshoot the true moment by up to one frame.
        const float begin = Engine::Time::time();
        while (!done() && Engine::Time::time() - begin < limit) {
            // The clock moves before the sequences run, so a hold that ends in this frame is
            // noticed in this frame.
            Engine::TimeDriver::BeginFrame(dt);
            scene.RunSequences(false);
        }
        return Engine::Time::time() - begin;
    }
};

int Count(const std::vector<bool>& v) { return int(std::count(v.begin(), v.end(), true)); }

TEST_F(LevelUI, InitialiseLevelsTheTiltEmptiesTheBarAndHidesTheResults) {
    Build();
    // Everything is moved away from its rest value first, so that Initialize has something to
    // undo.
    stage->SetValue(0.9f);
    progress->SetValue(0.7f);
    completed->BeginAnimation();
    failed->BeginAnimation();
    ui->Initialize();
    EXPECT_FLOAT_EQ(ui->StageControlsSliderValue(), 0.5f);
    EXPECT_FLOAT_EQ(ui->ProgressValue(), 0.0f);
    EXPECT_FALSE(completed->Image()->enabled());
    EXPECT_FALSE(failed->Image()->enabled());
}

TEST_F(LevelUI, OnePressIsReportedInExactlyOneFixedStepInEitherOrder) {
    Build();
    auto* early = Probe<EarlyProbe>();
    auto* late = Probe<LateProbe>();
    // Steps without a press come first, to catch a report raised for no reason.
    Step(3);
    Press();
    // In the first of these steps the early probe samples false, the manager raises the report and
    // the late probe samples true. In the second the early probe samples true, the manager drops
    // the report and the late probe samples false. Each sees one step, though not the same one.
    Step(5);
    EXPECT_EQ(Count(early->samples), 1);
    EXPECT_EQ(Count(late->samples), 1);
    EXPECT_FALSE(ui->IsClickedRetryButton());
}

TEST_F(LevelUI, SeveralPressesBetweenTwoStepsCountAsOne) {
    Build();
    auto* late = Probe<LateProbe>();
    Press();
    Press();
    Press();
    // Waiting presses are not counted up: three of them leave one report, which ends after one
    // step.
    Step(4);
    EXPECT_EQ(Count(late->samples), 1);
}

TEST_F(LevelUI, APressWhileTheLastReportStandsIsReportedAgain) {
    Build();
    auto* early = Probe<EarlyProbe>();
    auto* late = Probe<LateProbe>();
    Press();
    Step();  // reports the first press
    Press();  // before the next step: the report of the first still stands
    Step();
    // The early probe sees the second report one step later than the late one, so it needs at
    // least one more step before the counts agree.
    Step(3);
    EXPECT_EQ(Count(late->samples), 2);
    EXPECT_EQ(Count(early->samples), 2);
    // And a later press once more, so no press is ever swallowed.
    Press();
    Step(3);
    EXPECT_EQ(Count(late->samples), 3);
    EXPECT_EQ(Count(early->samples), 3);
}

TEST_F(LevelUI, ASceneWithoutRetryButtonNeverReports) {
    // The manager has to step with a null button here.
    Build(false);
    auto* late = Probe<LateProbe>();
    Step(5);
    EXPECT_EQ(Count(late->samples), 0);
}

TEST_F(LevelUI, ResultImageIsHiddenAtRestBeforeAnyPopUp) {
    Build();
    // Update runs by hand with no pop-up begun; it must leave the image hidden and at scale 1.
    completed->Update();
    EXPECT_FALSE(completed->Image()->enabled());
    EXPECT_FLOAT_EQ(completed->Image()->transform()->localScale().x, 1.0f);
    EXPECT_FALSE(completed->IsPlayingAnim());
}

TEST_F(LevelUI, ThePopUpGrowsHoldsAndShrinksBackToRest) {
    Build();
    struct Case {
        float t;
        float scale;
    };
    // Scale 1 is rest and 2 is the full size. Minus infinity has to give plain rest and not an
    // undefined number. Going down, the curve has lost only a quarter of the growth at 0.4 and is
    // back at rest by 0.5.
    const Case cases[] = {
        {-std::numeric_limits<float>::infinity(), 1.0f},
        {0.0f, 1.0f},
        {0.1f, 1.75f},  // halfway up: ease-out 0.5 * 1.5 = 0.75
        {0.2f, 2.0f},
        {0.25f, 2.0f},
        {0.4f, 1.75f},
        {0.5f, 1.0f},
        {3.0f, 1.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(completed->ScaleAt(c.t), c.scale, 1e-5f) << "t " << c.t;
}

TEST_F(LevelUI, TheImageFollowsTheCurveOverFrames) {
    Build();
    Engine::TimeDriver::BeginFrame(0.1f);
    completed->BeginAnimation();
    EXPECT_TRUE(completed->Image()->enabled());
    // The pop-up began one frame earlier, so its own time is 0.1 s and the curve gives 1.75. The
    // looser tolerance allows for rounding when clock times are subtracted.
    Engine::TimeDriver::BeginFrame(0.1f);
    completed->Update();
    EXPECT_NEAR(completed->Image()->transform()->localScale().x, 1.75f, 1e-3f);
    EXPECT_TRUE(completed->IsPlayingAnim());
}

TEST_F(LevelUI, ResultSequencesHoldTheirDurations) {
    Build();
    struct Case {
        bool completedResult;
        float seconds;
    };
    for (Case c : {Case{true, 2.5f}, Case{false, 2.0f}}) {
        bool done = false;
        auto* owner = Object("Owner")->AddComponent<Engine::Behaviour>();
        // Captures nothing and takes all it needs as parameters. Parameters are copied into the
        // coroutine's frame, whereas captures live in the lambda object, which may be gone when
        // the sequence resumes.
        auto body = [](UIManager* ui, bool completedResult, bool* flag) -> Engine::Sequence {
            if (completedResult)
                co_await ui->CompletedLevel();
            else
                co_await ui->FailedLevel();
            *flag = true;
        };
        owner->StartSequence(body(ui, c.completedResult, &done));
        // True before any frame has run: starting the sequence runs it up to its first wait, and
        // the pop-up begins there.
        EXPECT_TRUE((c.completedResult ? completed : failed)->Image()->enabled());
        const float took = FramesUntil([&] { return done; });
        EXPECT_TRUE(done);
        // One frame of 0.05 s of overshoot is allowed, plus a little for rounding.
        EXPECT_NEAR(took, c.seconds, 0.051f) << (c.completedResult ? "completed" : "failed");
    }
}

TEST_F(LevelUI, ThePullLineIsDrawnBetweenItsEndsAndHidden) {
    Build();
    auto* line = Object("PullLine")->AddComponent<Engine::LineGraphic>();
    auto* from = Object("From")->AddComponent<Engine::RectTransform>();
    auto* to = Object("To")->AddComponent<Engine::RectTransform>();
    ui->SetPullLine(line, from, to);
    // Hidden first, so that drawing has to switch the line on again.
    ui->HidePullLine();
    EXPECT_FALSE(line->enabled());
    ui->DrawPullLine(Vector3(10, 20, 0), Vector3(300, 400, 0));
    EXPECT_TRUE(line->enabled());
    EXPECT_TRUE(ui->IsPullLineShown());
    // The ends differ in both coordinates, so a swap would show: x would be 300 here and y would
    // be 20 below.
    EXPECT_NEAR(from->transform()->position().x, 10.0f, 1e-4f);
    EXPECT_NEAR(to->transform()->position().y, 400.0f, 1e-4f);
    ui->HidePullLine();
    EXPECT_FALSE(ui->IsPullLineShown());
}

}  // namespace
}  // namespace GameTest
