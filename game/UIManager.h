#pragma once
// The level interface of the game scene: a horizontal slider that tilts the stage,
// a progress bar for how far the player's blob has dived towards the goal, a
// retry button, a pull line between two screen points and two result images
// (completed, failed) that pop up at the end of a level. It lives in the scene,
// persists across level loads and is reset by each level's initialisation.
//
// The retry press is reported by IsClickedRetryButton during exactly one fixed
// step. A press that arrives while the previous report is still standing (after
// the step that reported it, before the next one) is reported in that next step
// again, so every press counts: one report, one fixed step long, per press.
#include <cmath>
#include <limits>

#include "core/FlagWatcher.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Sequence.h"

namespace Engine {
class Button;
class LineGraphic;
class RawImage;
class RectTransform;
class Slider;
}  // namespace Engine

namespace Utilities {

// The pop-up of one result image: the image grows from baseScale to targetScale,
// holds and shrinks back (a rise-hold-fall curve over engine time since
// BeginAnimation) and then stays shown at rest until the next Init().
class LevelResultUIAnimation : public Engine::Behaviour {
    ENGINE_REFLECTED(LevelResultUIAnimation)
public:
    // Hides the image; no pop-up running.
    void Init();
    // Shows the image and starts the pop-up now.
    void BeginAnimation();
    // From BeginAnimation() until the next Init().
    bool IsPlayingAnim() const;
    // The scale for a time t since the start (−∞ before any start).
    float ScaleAt(float t) const;

    void Update() override;

    Engine::RawImage* Image() const { return levelCompleteImg.Get(); }
    void SetImage(Engine::RawImage* image);
    float StartTime() const { return startTime; }

private:
    void ApplyScale();

    Engine::Ref<Engine::RawImage> levelCompleteImg;
    float baseScale = 1.0f;        // 0..3
    float targetScale = 2.0f;      // 0..3
    float scaleInEdgeIn = 0.0f;    // seconds, 0..2
    float scaleInEdgeOut = 0.2f;   // seconds, 0..2
    float scaleOutEdgeIn = 0.3f;   // seconds, 0..2
    float scaleOutEdgeOut = 0.5f;  // seconds, 0..2
    float startTime = std::numeric_limits<float>::infinity();
};

}  // namespace Utilities

namespace Game {

class UIManager : public Engine::Behaviour {
    ENGINE_REFLECTED(UIManager)
public:
    ~UIManager() override;

    // Hides both result images, stands the tilt slider in the middle and empties the
    // progress bar.
    void Initialize();

    bool IsClickedRetryButton() const { return _retryFlagWatcher.IsFlagged(); }
    float StageControlsSliderValue() const;
    float ProgressValue() const;

    // Waiting sequences: start the pop-up, then wait the hold time (game time).
    Engine::Sequence CompletedLevel();
    Engine::Sequence FailedLevel();

    void DrawPullLine(Engine::Vector3 from, Engine::Vector3 to);
    void HidePullLine();
    bool IsPullLineShown() const;
    void SetProgressValue(float rate);

    Engine::Slider* StageControlsSlider() const { return _stageControlsSlider.Get(); }
    Engine::Slider* ProgressSlider() const { return _progressSlider.Get(); }
    Engine::Button* RetryButton() const { return _retryButton.Get(); }
    Utilities::LevelResultUIAnimation* CompletedLevelAnimation() const { return _completedLevelAnimation.Get(); }
    Utilities::LevelResultUIAnimation* FailedLevelAnimation() const { return _failedLevelAnimation.Get(); }
    float KeepCompletedLevelDuration() const { return _keepCompletedLevelDuration; }
    float KeepFailedLevelDuration() const { return _keepFailedLevelDuration; }

    // The retry press as the button reports it (also what a key bound to retry calls).
    void OnClickRetryButton() { _isClickedRetryButton = true; }

    // For scenes built in code (before the component wakes up).
    void SetWidgets(Engine::Slider* stageSlider, Engine::Slider* progressSlider, Engine::Button* retryButton);
    void SetResultAnimations(Utilities::LevelResultUIAnimation* completed, Utilities::LevelResultUIAnimation* failed);
    void SetPullLine(Engine::LineGraphic* line, Engine::RectTransform* from, Engine::RectTransform* to);

    void Awake() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    Engine::Ref<Utilities::LevelResultUIAnimation> _completedLevelAnimation;
    Engine::Ref<Utilities::LevelResultUIAnimation> _failedLevelAnimation;
    float _keepCompletedLevelDuration = 2.5f;  // 0.01..4
    float _keepFailedLevelDuration = 2.0f;     // 0.01..4
    Engine::Ref<Engine::Button> _retryButton;
    Engine::Ref<Engine::Slider> _stageControlsSlider;
    Engine::Ref<Engine::Slider> _progressSlider;
    Engine::Ref<Engine::LineGraphic> _pullLineRenderer;
    Engine::Ref<Engine::RectTransform> _pullLineFrom;
    Engine::Ref<Engine::RectTransform> _pullLineTo;
    bool _isClickedRetryButton = false;
    Utilities::FlagWatcher _retryFlagWatcher{false, true};

    Engine::Ref<Engine::Button> _subscribedButton;
    Engine::EventToken _clickToken = 0;
};

}  // namespace Game
