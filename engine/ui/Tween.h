#pragma once
// Tweens: a float (a canvas group's opacity, a colour channel, anything with a
// getter and a setter) moved from its value when the tween is made to an end
// value over a duration, along one of the standard easing curves.
//
//     Engine::Tween t = Engine::Tween::Fade(group, 1.0f, 0.5f)
//                           .SetEase(Engine::Ease::OutCubic)
//                           .OnComplete([this] { onFadeIn.Invoke(); });
//     t.Kill();                               // stops where it is; no callback
//     co_await t.WaitForCompletion();         // in a waiting sequence
//
// Tweens advance once a frame, before the behaviours' Update (the UI subsystem
// calls Tweens::Update with the frame's scaled time, or its unscaled time for
// tweens made with SetUnscaled). On the update at which the elapsed time reaches
// the duration the value is set to exactly the end value, the tween ends and then
// its completion callback runs, once. A tween whose target object is destroyed
// ends silently. Main thread only.
//
// Written here rather than taken from Debian's libtweeny-dev: tweeny keeps
// durations as 16-bit integer steps (at most 65535 units, so milliseconds cap a
// tween at 65 s and quantise its progress), has no completion callback, no
// kill-without-completing and no idea of a target or a frame clock; and its
// exponential curves miss their end points (its expo-out stops at 99.9 % of the
// change), while its elastic curves jump to the end at 99.9 % of the time. What
// remained to take from it would have been the easing formulas alone.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "engine/scene/Sequence.h"

namespace Engine {

class Object;
class CanvasGroup;

// The standard easing set: each curve runs from 0 at t = 0 to exactly 1 at t = 1
// (back and elastic overshoot in between).
enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};
constexpr int kEaseCount = int(Ease::InOutBounce) + 1;

// The eased fraction at t (t is clamped to 0..1).
float EaseValue(Ease ease, float t);
std::string_view EaseName(Ease ease);
std::optional<Ease> ParseEase(std::string_view name);

// A handle to a running tween; copies refer to the same tween. A default handle
// refers to none (every call on it does nothing).
class Tween {
public:
    Tween() = default;

    // Moves the value from getter() (read now) to `end` over `duration` seconds.
    static Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
    // Fades a canvas group's opacity to `end`; the group is the target.
    static Tween Fade(CanvasGroup* group, float end, float duration);

    // The default ease is OutQuad.
    Tween& SetEase(Ease ease);
    // Called once when the tween reaches its end (not when it is killed).
    Tween& OnComplete(std::function<void()> callback);
    // Ends the tween silently once the object is destroyed.
    Tween& SetTarget(const Object* target);
    // Waits this many seconds before moving (the start value is still read when made).
    Tween& SetDelay(float seconds);
    // Follows the unscaled frame time instead of the game time.
    Tween& SetUnscaled(bool unscaled = true);

    // Running: made and neither completed nor killed.
    bool IsActive() const;
    // Stops the tween where it is. With complete = true it first jumps to the end
    // value and runs the completion callback.
    void Kill(bool complete = false);
    // Jumps to the end value, runs the completion callback and ends.
    void Complete() { Kill(true); }
    // Seconds moved so far (0 for an ended tween) and the duration.
    float elapsed() const;
    float duration() const;
    Ease ease() const;
    uint64_t id() const { return id_; }

    // An awaitable for waiting sequences: resumes in the first frame pass after the
    // tween ended (completed or killed).
    WaitUntil WaitForCompletion() const;

    bool operator==(const Tween& o) const { return id_ == o.id_; }

private:
    explicit Tween(uint64_t id) : id_(id) {}
    uint64_t id_ = 0;
};

class Tweens {
public:
    // Advances every running tween; `dt` is the frame's game time, `unscaledDt` its real time.
    static void Update(float dt, float unscaledDt);
    // Kills every tween of a target; returns how many.
    static int Kill(const Object* target, bool complete = false);
    static void KillAll();
    static size_t activeCount();
};

}  // namespace Engine
