/*
 * Fades user interface elements in two ways. CanvasGroupFader leaves the alpha to a tween,
 * switching the group's object on before a fade in and off after a fade out; its direct calls
 * first kill the tween kept in the tween field, so the latest call wins. Its sequence versions
 * take the same steps in a coroutine that a caller can wait for. UIPanelFader steps an image's
 * alpha itself in FixedUpdate, with _fadeStartTime serving as both the start of the fade and the
 * sign that one is running.
 */
#include "scene/UIFaders.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace Utilities {

ENGINE_REGISTER_COMPONENT(CanvasGroupFader);
ENGINE_REGISTER_COMPONENT(UIPanelFader);
ENGINE_REGISTER_ACTION(CanvasGroupFader, FadeIn);
ENGINE_REGISTER_ACTION(CanvasGroupFader, FadeOut);
ENGINE_REGISTER_ACTION(CanvasGroupFader, Show);
ENGINE_REGISTER_ACTION(CanvasGroupFader, Hide);
ENGINE_REGISTER_ACTION(UIPanelFader, Init);
ENGINE_REGISTER_ACTION(UIPanelFader, BeginAnimation);

// ---- CanvasGroupFader ----

void CanvasGroupFader::Reflect(Engine::Reflection::TypeBuilder<CanvasGroupFader>& b) {
    b.Field("_canvasGroup", &CanvasGroupFader::_canvasGroup)
        .Field("_fadeInDuration", &CanvasGroupFader::_fadeInDuration)
        .Field("_fadeInEase", &CanvasGroupFader::_fadeInEase)
        .Field("_fadeOutDuration", &CanvasGroupFader::_fadeOutDuration)
        .Field("_fadeOutEase", &CanvasGroupFader::_fadeOutEase)
        .Field("_onFadeInCallback", &CanvasGroupFader::_onFadeInCallback)
        .Field("_onFadeOutCallback", &CanvasGroupFader::_onFadeOutCallback);
}

void CanvasGroupFader::FadeIn() {
    KillTween();
    Engine::CanvasGroup* group = _canvasGroup.Get();
    if (!group) return;
    // The object must be active before the tween starts, or the rising alpha would not be seen.
    // The alpha is not reset here first.
    group->gameObject()->SetActive(true);
    // The tween may finish after this component is gone, so the callback holds a Ref and tests it
    // instead of capturing this.
    Engine::Ref<CanvasGroupFader> self(this);
    tween = Engine::Tween::Fade(group, 1.0f, _fadeInDuration).SetEase(_fadeInEase).OnComplete([self] {
        if (CanvasGroupFader* f = self.Get()) f->_onFadeInCallback.Invoke();
    });
}

void CanvasGroupFader::FadeOut() {
    KillTween();
    Engine::CanvasGroup* group = _canvasGroup.Get();
    if (!group) return;
    Engine::Ref<CanvasGroupFader> self(this);
    tween = Engine::Tween::Fade(group, 0.0f, _fadeOutDuration).SetEase(_fadeOutEase).OnComplete([self] {
        CanvasGroupFader* f = self.Get();
        if (!f) return;
        // Listeners run while the group's object is still active. The group is looked up only
        // afterwards, as they may have replaced or destroyed it.
        f->_onFadeOutCallback.Invoke();
        if (Engine::CanvasGroup* g = f->_canvasGroup.Get()) g->gameObject()->SetActive(false);
    });
}

void CanvasGroupFader::Show() {
    KillTween();
    if (Engine::CanvasGroup* group = _canvasGroup.Get()) {
        group->SetAlpha(1.0f);
        group->gameObject()->SetActive(true);
    }
}

void CanvasGroupFader::Hide() {
    KillTween();
    if (Engine::CanvasGroup* group = _canvasGroup.Get()) {
        group->SetAlpha(0.0f);
        group->gameObject()->SetActive(false);
    }
}

// Stops a direct fade that is under way, so it does not run on while the component is disabled.
void CanvasGroupFader::OnDisable() { KillTween(); }

// The coroutine takes everything by value and holds weak handles only: the fader
// or its group may be destroyed before it starts or while it waits.
Engine::Sequence CanvasGroupFader::FadeSequence(Engine::Ref<CanvasGroupFader> self,
                                                Engine::Ref<Engine::CanvasGroup> group, bool in, float duration) {
    if (!group) co_return;
    if (in) group->gameObject()->SetActive(true);
    co_await Engine::Tween::Fade(group.Get(), in ? 1.0f : 0.0f, duration).WaitForCompletion();
    CanvasGroupFader* f = self.Get();
    if (!f || !group) co_return;
    if (in) {
        f->_onFadeInCallback.Invoke();
    } else {
        f->_onFadeOutCallback.Invoke();
        // Tested again because the listeners just called may have destroyed the group.
        if (group) group->gameObject()->SetActive(false);
    }
}

Engine::Sequence CanvasGroupFader::FadeInBySequence() { return FadeSequence(this, _canvasGroup, true, _fadeInDuration); }

Engine::Sequence CanvasGroupFader::FadeOutBySequence() {
    return FadeSequence(this, _canvasGroup, false, _fadeOutDuration);
}

// ---- UIPanelFader ----

void UIPanelFader::Reflect(Engine::Reflection::TypeBuilder<UIPanelFader>& b) {
    b.Field("_panelImage", &UIPanelFader::_panelImage)
        .Field("_fadeAnimationCurve", &UIPanelFader::_fadeAnimationCurve)
        .Field("_fromAlpha", &UIPanelFader::_fromAlpha)
        .Field("_toAlpha", &UIPanelFader::_toAlpha)
        .Field("_fadeDuration", &UIPanelFader::_fadeDuration);
}

// The image's colour has to be read before Init, which writes _currentColor back to the image and
// would otherwise overwrite the colour set in the scene.
void UIPanelFader::Awake() {
    if (Engine::Image* image = _panelImage.Get()) _defaultColor = image->color();
    _currentColor = _defaultColor;
    Init();
}

void UIPanelFader::Init() {
    if (Engine::Image* image = _panelImage.Get()) {
        image->SetEnabled(false);
        image->SetColor(_currentColor);
    }
}

void UIPanelFader::BeginAnimation() {
    Engine::Image* image = _panelImage.Get();
    if (!image) return;
    image->SetEnabled(true);
    _currentColor = _defaultColor;
    image->SetColor(_currentColor);
    // Setting the start time is what arms FixedUpdate, and it uses the same clock that is read
    // there. Calling this during a fade starts it over from the default colour.
    _fadeStartTime = Engine::Time::fixedTime();
}

void UIPanelFader::FixedUpdate() {
    // The minus infinity set at the end of a fade counts as idle here, and the negated test makes
    // a NaN idle too.
    if (!(_fadeStartTime >= 0.0f)) return;
    // A duration of 0 (or less) ends the fade on its first step.
    const float t = _fadeDuration > 0.0f
                        ? std::clamp((Engine::Time::fixedTime() - _fadeStartTime) / _fadeDuration, 0.0f, 1.0f)
                        : 1.0f;
    // The curve's value is clamped, so an overshooting curve cannot push the alpha outside the two
    // ends. Going from 1 to 0, a curve value of 0.25 gives an alpha of 0.75.
    const float a = _fromAlpha + (_toAlpha - _fromAlpha) * std::clamp(_fadeAnimationCurve.Evaluate(t), 0.0f, 1.0f);
    _currentColor.a = a;
    if (Engine::Image* image = _panelImage.Get()) image->SetColor(_currentColor);
    // The end colour is written before the fade is marked as over, so the last step is never lost.
    // The image stays enabled at that alpha until Init disables it.
    if (t >= 1.0f) _fadeStartTime = -std::numeric_limits<float>::infinity();
}

}  // namespace Utilities
