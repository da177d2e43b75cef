/*
 * Drives the widgets of a level: result images, sliders, the retry button and the pull line. A
 * click only sets a flag; FixedUpdate() feeds it to a watcher, whose report other code reads, and
 * clears it once reported. The result sequences start a pop-up and wait, while the animation
 * component scales its image in its own Update(). An unset widget is tolerated: its step is
 * skipped or a default is returned. Widgets belong in place before Awake(), which resets them and
 * subscribes to the button.
 */
#include "game/UIManager.h"

#include <algorithm>

#include "collections/MathUtilities.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LineGraphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace Utilities {

ENGINE_REGISTER_COMPONENT(LevelResultUIAnimation);

void LevelResultUIAnimation::Reflect(Engine::Reflection::TypeBuilder<LevelResultUIAnimation>& b) {
    b.Field("levelCompleteImg", &LevelResultUIAnimation::levelCompleteImg)
        .Field("baseScale", &LevelResultUIAnimation::baseScale)
        .Field("targetScale", &LevelResultUIAnimation::targetScale)
        .Field("scaleInEdgeIn", &LevelResultUIAnimation::scaleInEdgeIn)
        .Field("scaleInEdgeOut", &LevelResultUIAnimation::scaleInEdgeOut)
        .Field("scaleOutEdgeIn", &LevelResultUIAnimation::scaleOutEdgeIn)
        .Field("scaleOutEdgeOut", &LevelResultUIAnimation::scaleOutEdgeOut)
        .Field("startTime", &LevelResultUIAnimation::startTime);
}

void LevelResultUIAnimation::SetImage(Engine::RawImage* image) { levelCompleteImg = image; }

void LevelResultUIAnimation::Init() {
    if (Engine::RawImage* img = levelCompleteImg.Get()) img->SetEnabled(false);
    // Infinity stands for "not started": the current time minus infinity is negative infinity, so
    // IsPlayingAnim() is false and the curve is asked for a time before its first edge.
    startTime = std::numeric_limits<float>::infinity();
    ApplyScale();
}

void LevelResultUIAnimation::BeginAnimation() {
    if (Engine::RawImage* img = levelCompleteImg.Get()) img->SetEnabled(true);
    startTime = Engine::Time::time();
}

// The comparison is strict, so this is still false while engine time equals the start time. It
// stays true after the curve has ended, and therefore does not tell when the pop-up is over.
bool LevelResultUIAnimation::IsPlayingAnim() const { return Engine::Time::time() - startTime > 0.0f; }

float LevelResultUIAnimation::ScaleAt(float t) const {
    const float g =
        MathUtilities::TableCurve(t, scaleInEdgeIn, scaleInEdgeOut, scaleOutEdgeIn, scaleOutEdgeOut);
    const float m = std::clamp(g, 0.0f, 1.0f);
    // Eases out: the scale changes quickly at first and flattens near the target. For m = 0.5 this
    // gives 0.75, so with the default scales of 1 and 2 the image stands at 1.75.
    const float e = std::clamp(m * (2.0f - m), 0.0f, 1.0f);
    return baseScale + (targetScale - baseScale) * e;
}

void LevelResultUIAnimation::ApplyScale() {
    Engine::RawImage* img = levelCompleteImg.Get();
    if (!img) return;
    const float s = ScaleAt(Engine::Time::time() - startTime);
    img->transform()->SetLocalScale({s, s, 1.0f});
}

void LevelResultUIAnimation::Update() { ApplyScale(); }

}  // namespace Utilities

namespace Game {

ENGINE_REGISTER_COMPONENT(UIManager);
// The retry watch steps before Main, so Main reads a press in the very fixed step
// that reports it, in the state that step is in.
ENGINE_EXECUTION_ORDER(UIManager, -10);

void UIManager::Reflect(Engine::Reflection::TypeBuilder<UIManager>& b) {
    b.Field("_completedLevelAnimation", &UIManager::_completedLevelAnimation)
        .Field("_failedLevelAnimation", &UIManager::_failedLevelAnimation)
        .Field("_keepCompletedLevelDuration", &UIManager::_keepCompletedLevelDuration)
        .Field("_keepFailedLevelDuration", &UIManager::_keepFailedLevelDuration)
        .Field("_retryButton", &UIManager::_retryButton)
        .Field("_stageControlsSlider", &UIManager::_stageControlsSlider)
        .Field("_progressSlider", &UIManager::_progressSlider)
        .Field("_pullLineRenderer", &UIManager::_pullLineRenderer)
        .Field("_pullLineFrom", &UIManager::_pullLineFrom)
        .Field("_pullLineTo", &UIManager::_pullLineTo);
}

UIManager::~UIManager() = default;

void UIManager::SetWidgets(Engine::Slider* stageSlider, Engine::Slider* progressSlider, Engine::Button* retryButton) {
    _stageControlsSlider = stageSlider;
    _progressSlider = progressSlider;
    _retryButton = retryButton;
}

void UIManager::SetResultAnimations(Utilities::LevelResultUIAnimation* completed,
                                    Utilities::LevelResultUIAnimation* failed) {
    _completedLevelAnimation = completed;
    _failedLevelAnimation = failed;
}

void UIManager::SetPullLine(Engine::LineGraphic* line, Engine::RectTransform* from, Engine::RectTransform* to) {
    _pullLineRenderer = line;
    _pullLineFrom = from;
    _pullLineTo = to;
}

void UIManager::Awake() {
    Initialize();
    _retryFlagWatcher = Utilities::FlagWatcher(false, true);
    if (Engine::Button* button = _retryButton.Get()) {
        _clickToken = button->onClick.Subscribe([this] { OnClickRetryButton(); });
        // Remembered apart from _retryButton, which SetWidgets() can replace later; OnDestroy()
        // must return the token to the button that issued it.
        _subscribedButton = button;
    }
}

void UIManager::OnDestroy() {
    if (Engine::Button* button = _subscribedButton.Get()) button->onClick.Unsubscribe(_clickToken);
}

void UIManager::Initialize() {
    if (auto* a = _completedLevelAnimation.Get()) a->Init();
    if (auto* a = _failedLevelAnimation.Get()) a->Init();
    // The middle is the level position: StageManager::TargetAngle() maps 0.5 to 0 degrees.
    if (Engine::Slider* s = _stageControlsSlider.Get()) s->SetValue(0.5f);
    if (Engine::Slider* s = _progressSlider.Get()) s->SetValue(0.0f);
}

void UIManager::FixedUpdate() {
    // A press since the step that reported the previous one: the watcher still holds
    // that report's sample, so forget it and let this press make an edge of its own.
    if (_isClickedRetryButton && _retryFlagWatcher.CurrentFlag()) _retryFlagWatcher.SetValue(false);
    // For a single press, this step sees true and reports it, and the next sees false and ends the
    // report. With a second press in between, the reset above puts the sample back to false, so
    // the next step sees a new change to true and reports again.
    _retryFlagWatcher.Watch(_isClickedRetryButton);
    // Cleared only once reported, so a press made between fixed steps waits for the next one.
    // Being a single flag, it merges several clicks before the same step into one report.
    if (_retryFlagWatcher.IsFlagged()) _isClickedRetryButton = false;
}

float UIManager::StageControlsSliderValue() const {
    Engine::Slider* s = _stageControlsSlider.Get();
    // Falls back to the value Initialize() sets, so a scene without the slider keeps the stage
    // level; 0 would ask for a full tilt to one side.
    return s ? s->value() : 0.5f;
}

float UIManager::ProgressValue() const {
    Engine::Slider* s = _progressSlider.Get();
    return s ? s->value() : 0.0f;
}

void UIManager::SetProgressValue(float rate) {
    if (Engine::Slider* s = _progressSlider.Get()) s->SetValue(rate);
}

Engine::Sequence UIManager::CompletedLevel() {
    if (auto* a = _completedLevelAnimation.Get()) a->BeginAnimation();
    // The wait runs even without an animation, so the caller's timing does not depend on the
    // image. It includes the pop-up: with the defaults, 2.5 seconds cover the 0.5 second curve and
    // about 2 seconds at rest.
    co_await Engine::WaitForSeconds(_keepCompletedLevelDuration);
}

Engine::Sequence UIManager::FailedLevel() {
    if (auto* a = _failedLevelAnimation.Get()) a->BeginAnimation();
    co_await Engine::WaitForSeconds(_keepFailedLevelDuration);
}

void UIManager::DrawPullLine(Engine::Vector3 from, Engine::Vector3 to) {
    if (Engine::LineGraphic* line = _pullLineRenderer.Get()) line->SetEnabled(true);
    // The line itself gets no points here; only the two end transforms move, and they do so even
    // when no line is set.
    if (Engine::RectTransform* r = _pullLineFrom.Get()) r->transform()->SetPosition(from);
    if (Engine::RectTransform* r = _pullLineTo.Get()) r->transform()->SetPosition(to);
}

void UIManager::HidePullLine() {
    if (Engine::LineGraphic* line = _pullLineRenderer.Get()) line->SetEnabled(false);
}

bool UIManager::IsPullLineShown() const {
    Engine::LineGraphic* line = _pullLineRenderer.Get();
    return line && line->enabled();
}

}  // namespace Game
