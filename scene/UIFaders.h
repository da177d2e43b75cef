#pragma once
// Faders of UI elements.
//
// CanvasGroupFader fades a canvas group's opacity with a tween: FadeIn activates
// the group's object and fades to 1, FadeOut fades to 0 and then deactivates it.
// Starting a fade, Show, Hide and disabling the fader kill the running tween
// without completing it, so no completion of an interrupted fade ever runs (a
// fade-out cut short by a fade-in neither deactivates the object nor raises its
// event). The two events run their scene-bound calls, then code subscribers.
//
// UIPanelFader fades a panel image's alpha from _fromAlpha to _toAlpha along a
// curve over _fadeDuration seconds of the fixed-step clock.
#include <limits>

#include "core/IFader.h"
#include "engine/assets/Reflection.h"
#include "engine/assets/SceneEvent.h"
#include "engine/core/AnimationCurve.h"
#include "engine/core/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/Sequence.h"
#include "engine/ui/Tween.h"

namespace Engine {
class CanvasGroup;
class Image;
}  // namespace Engine

namespace Utilities {

class CanvasGroupFader : public Engine::Behaviour, public IFader {
    ENGINE_REFLECTED(CanvasGroupFader)
public:
    void FadeIn() override;
    void FadeOut() override;
    // Opacity 1 and active / opacity 0 and inactive, at once.
    void Show();
    void Hide();
    // As FadeIn and FadeOut with the same durations but the tween library's default
    // easing, without touching the remembered tween; the sequence ends when the fade
    // does (at once if the fader or its group is gone).
    Engine::Sequence FadeInBySequence();
    Engine::Sequence FadeOutBySequence();

    Engine::SceneEvent& OnFadeInCallback() { return _onFadeInCallback; }
    Engine::SceneEvent& OnFadeOutCallback() { return _onFadeOutCallback; }
    // The fade in progress (an ended handle when none).
    const Engine::Tween& CurrentTween() const { return tween; }
    Engine::CanvasGroup* Group() const { return _canvasGroup.Get(); }
    void SetGroup(Engine::CanvasGroup* group) { _canvasGroup = group; }
    void SetDurations(float fadeIn, float fadeOut) {
        _fadeInDuration = fadeIn;
        _fadeOutDuration = fadeOut;
    }
    void SetEases(Engine::Ease fadeIn, Engine::Ease fadeOut) {
        _fadeInEase = fadeIn;
        _fadeOutEase = fadeOut;
    }

    void OnDisable() override;

private:
    void KillTween() { tween.Kill(); }
    static Engine::Sequence FadeSequence(Engine::Ref<CanvasGroupFader> self, Engine::Ref<Engine::CanvasGroup> group,
                                         bool in, float duration);

    Engine::Ref<Engine::CanvasGroup> _canvasGroup;
    float _fadeInDuration = 0.5f;
    Engine::Ease _fadeInEase = Engine::Ease::OutCubic;
    float _fadeOutDuration = 0.5f;
    Engine::Ease _fadeOutEase = Engine::Ease::OutCubic;
    Engine::SceneEvent _onFadeInCallback;
    Engine::SceneEvent _onFadeOutCallback;
    Engine::Tween tween;
};

class UIPanelFader : public Engine::Behaviour {
    ENGINE_REFLECTED(UIPanelFader)
public:
    // Hides the image (not drawn) and gives it the current colour.
    void Init();
    // Shows the image in its default colour and starts the fade now on the fixed-step clock.
    void BeginAnimation();
    bool IsFading() const { return _fadeStartTime >= 0.0f; }

    void Awake() override;
    void FixedUpdate() override;

    Engine::Ref<Engine::Image> _panelImage;
    Engine::AnimationCurve _fadeAnimationCurve = Engine::AnimationCurve::Linear(0, 0, 1, 1);
    float _fromAlpha = 0.0f;
    float _toAlpha = 1.0f;
    float _fadeDuration = 1.0f;
    Engine::Color _defaultColor = Engine::Color::white;
    Engine::Color _currentColor = Engine::Color::white;
    float _fadeStartTime = -std::numeric_limits<float>::infinity();
};

}  // namespace Utilities
