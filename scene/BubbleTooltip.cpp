/*
 * Runs a text bubble through showing, animating and hiding with two timers. The StartAnimation
 * overloads place the bubble and record where its drift starts; Begin then shows it and creates a
 * fade timer and a drift timer, whose callbacks lead to ApplyFade and ApplyMove. FixedUpdate steps
 * both timers, and the fade's completion ends the run through EndAnimation. Because a timer can be
 * stopped from within its own callback, StopTimers parks timers in a list that the next
 * FixedUpdate empties.
 */
#include "scene/BubbleTooltip.h"

#include <algorithm>

#include "engine/assets/SceneEvent.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"

namespace Utilities {

ENGINE_REGISTER_COMPONENT(BubbleTooltip);
ENGINE_REGISTER_ACTION(BubbleTooltip, Initialize);
ENGINE_REGISTER_ACTION_ARG(BubbleTooltip, StartAnimation, const std::string&);

using Engine::Vector3;

void BubbleTooltip::Reflect(Engine::Reflection::TypeBuilder<BubbleTooltip>& b) {
    b.Field("_textMeshPro", &BubbleTooltip::_textMeshPro)
        .Field("_isWorldSpace", &BubbleTooltip::_isWorldSpace)
        .Field("_useLookAtCamera", &BubbleTooltip::_useLookAtCamera)
        .Field("_fadeAnimationCurve", &BubbleTooltip::_fadeAnimationCurve)
        .Field("_fadeAnimationDuration", &BubbleTooltip::_fadeAnimationDuration)
        .Field("_fadeFromOpacity", &BubbleTooltip::_fadeFromOpacity)
        .Field("_fadeToOpacity", &BubbleTooltip::_fadeToOpacity)
        .Field("_moveAnimationCurve", &BubbleTooltip::_moveAnimationCurve)
        .Field("_moveAnimationDuration", &BubbleTooltip::_moveAnimationDuration)
        .Field("_moveFromPosition", &BubbleTooltip::_moveFromPosition)
        .Field("_moveToPosition", &BubbleTooltip::_moveToPosition);
}

void BubbleTooltip::Initialize() { gameObject()->SetActive(false); }

void BubbleTooltip::StopTimers() {
    for (auto* t : {&_fadeAnimationTimer, &_moveAnimationTimer})
        if (*t) {
            (*t)->Stop();
            // The move leaves the member null, so IsAnimating turns false and FixedUpdate skips
            // the timer, while the timer object lives on. When the fade completes, this runs
            // inside that timer's callback, and destroying it here would free the callback while
            // it executes.
            _retiredTimers.push_back(std::move(*t));
        }
}

void BubbleTooltip::Begin(const std::string& text) {
    StopTimers();
    gameObject()->SetActive(true);
    if (Engine::Text* t = _textMeshPro.Get()) t->SetText(text);
    _fadeAnimationTimer = std::make_unique<Timer>(_fadeAnimationDuration);
    _moveAnimationTimer = std::make_unique<Timer>(_moveAnimationDuration);
    _fadeAnimationTimer->OnStarted.Subscribe([this] { ApplyFade(0.0f); });
    _fadeAnimationTimer->OnUpdate.Subscribe([this](float r) { ApplyFade(r); });
    _fadeAnimationTimer->OnCompleted.Subscribe([this] { EndAnimation(); });
    _moveAnimationTimer->OnStarted.Subscribe([this] { ApplyMove(0.0f); });
    _moveAnimationTimer->OnUpdate.Subscribe([this](float r) { ApplyMove(r); });
    // The timer reports no progress on its completing step; the drift ends exactly at
    // its end offset instead of one step short of it.
    _moveAnimationTimer->OnCompleted.Subscribe([this] { ApplyMove(1.0f); });
    // Both timers start only after their handlers are subscribed, so that the handlers are in
    // place for OnStarted.
    _fadeAnimationTimer->Start();
    _moveAnimationTimer->Start();
}

void BubbleTooltip::StartAnimation(const std::string& text, Vector3 position) {
    StopTimers();
    if (_isWorldSpace)
        transform()->SetPosition(position);
    else
        transform()->SetLocalPosition(position);
    _initialWorldPosition = position;
    _initialLocalPosition = transform()->localPosition();
    // ApplyMove tests the target first, so one left from an earlier run would draw the bubble back
    // to that object.
    _targetTransform = nullptr;
    _offsetPosition = Vector3::zero;
    Begin(text);
}

void BubbleTooltip::StartAnimation(const std::string& text) {
    if (!_isWorldSpace) {
        StartAnimation(text, Vector3::zero);
        return;
    }
    Engine::Transform* parent = transform()->parent();
    StartAnimation(text, parent ? parent->position() : Vector3::zero);
}

void BubbleTooltip::StartAnimation(const std::string& text, Engine::Transform* target, float offsetToCameraRate) {
    StopTimers();
    if (!target) {
        StartAnimation(text, transform()->position());
        return;
    }
    transform()->SetPosition(target->position());
    _initialWorldPosition = target->position();
    _targetTransform = target;
    _offsetToCameraRate = offsetToCameraRate;
    _offsetPosition = Vector3::zero;
    Begin(text);
}

void BubbleTooltip::EndAnimation() {
    StopTimers();
    gameObject()->SetActive(false);
}

void BubbleTooltip::ApplyFade(float r) {
    Engine::Text* t = _textMeshPro.Get();
    if (!t) return;
    Engine::Color c = t->color();
    // Only alpha is replaced, so the text keeps its own colour. With the default curve, progress
    // 0.25 gives alpha 0.75.
    c.a = _fadeAnimationCurve.Evaluate(r);
    t->SetColor(c);
}

void BubbleTooltip::ApplyMove(float r) {
    // The clamp cuts off a curve that overshoots: 1.2 counts as 1. Moving from (0, 0, 0) to (0, 2,
    // 0), a curve value of 0.25 gives the offset (0, 0.5, 0).
    const float c = std::clamp(_moveAnimationCurve.Evaluate(r), 0.0f, 1.0f);
    const Vector3 d = _moveFromPosition + (_moveToPosition - _moveFromPosition) * c;
    Engine::Camera* camera = Engine::Camera::main();
    if (Engine::Transform* target = _targetTransform.Get()) {
        // Read anew on each call, so the bubble follows a moving target. With the target at the
        // origin, the camera at (0, 0, -10) and a rate of 0.1, the pull is (0, 0, -1).
        const Vector3 at = target->position();
        const Vector3 pull =
            camera ? (camera->transform()->position() - at) * std::clamp(_offsetToCameraRate, 0.0f, 1.0f) : Vector3::zero;
        transform()->SetPosition(d + at + pull + _offsetPosition);
    } else if (_isWorldSpace) {
        transform()->SetPosition(d + _initialWorldPosition);
    } else {
        transform()->SetLocalPosition(d + _initialLocalPosition);
    }
    if (_useLookAtCamera && camera) {
        // Text is read from behind its forward axis (as the camera sees a canvas), so
        // the bubble faces the camera by pointing its forward axis away from it;
        // pointing it at the camera would show the text mirrored.
        const Vector3 away = transform()->position() - camera->transform()->position();
        // The limit is on the squared length, so it means a distance of 0.00001. Closer than that
        // there is no usable direction, and the rotation stays as it was.
        if (away.SqrMagnitude() > 1e-10f) transform()->SetRotation(Engine::Quaternion::LookRotation(away));
    }
}

void BubbleTooltip::FixedUpdate() {
    _retiredTimers.clear();
    if (_fadeAnimationTimer) _fadeAnimationTimer->ManualFixedUpdate();
    // Tested after the fade has stepped: if the fade has just completed, EndAnimation has already
    // retired this timer and the hidden bubble does not move.
    if (_moveAnimationTimer) _moveAnimationTimer->ManualFixedUpdate();
}

}  // namespace Utilities
