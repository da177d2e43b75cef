#pragma once
// Polled timers. Neither has a clock of its own: the owner calls the update
// operation from its own per-frame or fixed step.
//
// Timer measures progress from 0 to 1 over a duration against the engine's
// frame clock (ManualUpdate) or its fixed-step clock (ManualFixedUpdate), with
// an optional start delay, looping and callbacks. States: not started (start
// time negative) -> delaying (elapsed < 0) -> running (0 <= rate < 1) ->
// completed (rate >= 1) -> (looping: started again at once). Stop() returns to
// not started from any state.
//
// AccumulateTimer adds up the step lengths it is given and calls back once per
// Begin() when their sum exceeds its duration.
#include <functional>
#include <limits>

#include "engine/core/Event.h"

namespace Utilities {

class Timer {
public:
    explicit Timer(float duration) : _duration(duration) {}

    // Starts at clock time t when t > 0, otherwise at the current fixed-step
    // clock time (pass nothing, or -infinity, to mean "now"). The rate reads -1
    // until the next update. Raises OnStarted.
    void Start(float t = -std::numeric_limits<float>::infinity());
    // Back to not started; no callback.
    void Stop();

    // One update against the frame clock (Engine::Time::time(): the time at the
    // start of the current frame; inside a fixed step the engine's time is the
    // fixed-step clock). The extra callbacks run after the timer's own lists.
    void ManualUpdate(const std::function<void(float)>& onUpdate = {}, const std::function<void()>& onCompleted = {});
    // One update against the fixed-step clock (Engine::Time::fixedTime()).
    void ManualFixedUpdate(const std::function<void(float)>& onUpdate = {},
                           const std::function<void()>& onCompleted = {});

    void SetDuration(float duration) { _duration = duration; }
    void SetDelay(float delay) { _delay = delay; }
    void EnabledLoop(bool flag) { _enabledLoop = flag; }
    // Moves the timer t seconds ahead (start time -= t).
    void OffsetTime(float t) { _startTime -= t; }

    // Progress of the last update clamped to [0, 1].
    float Rate() const;
    float Duration() const { return _duration; }
    float Delay() const { return _delay; }
    float StartTime() const { return _startTime; }
    float ElapsedTime() const { return _elapsedTime; }
    float RemainingTime() const { return _duration - _elapsedTime; }
    bool IsStarted() const { return _startTime >= 0.0f; }
    bool IsCompleted() const { return _rate >= 1.0f; }
    bool IsDelaying() const { return _delay > 0.0f && _elapsedTime < 0.0f; }
    bool IsLoop() const { return _enabledLoop; }

    // Raised by every start.
    Engine::Event<> OnStarted;
    // Raised by every update that leaves the rate below 1 (negative while delaying).
    Engine::Event<float> OnUpdate;
    // Raised by the update in which the rate reaches 1.
    Engine::Event<> OnCompleted;

private:
    void UpdateAt(float clock, const std::function<void(float)>& onUpdate, const std::function<void()>& onCompleted);

    float _startTime = -std::numeric_limits<float>::infinity();
    float _duration;
    float _delay = 0.0f;
    bool _enabledLoop = false;
    float _rate = -1.0f;
    float _elapsedTime = 0.0f;
};

class AccumulateTimer {
public:
    using Callback = std::function<void()>;

    AccumulateTimer(float duration, Callback cb) : _duration(duration), _callback(std::move(cb)) {}

    // Starts counting from 0.
    void Begin() {
        _isElapsed = false;
        _elapsedTime = 0.0f;
    }
    // Adds dt (a negative dt means the fixed step length); the first time the
    // sum exceeds the duration, IsElapsed turns true and the callback runs.
    // Before the first Begin() the sum is -infinity and nothing ever fires.
    void Update(float dt = -1.0f);

    bool IsElapsed() const { return _isElapsed; }
    float ElapsedTime() const { return _elapsedTime; }
    float Duration() const { return _duration; }

private:
    float _elapsedTime = -std::numeric_limits<float>::infinity();
    bool _isElapsed = false;
    float _duration;
    Callback _callback;
};

}  // namespace Utilities
