/*
 * Advances two kinds of timer whenever their owner polls them. One recomputes its progress from a
 * clock reading and a stored start time, the other sums the steps it is handed.
 */
#include "core/Timer.h"

#include "engine/core/Time.h"

namespace Utilities {

void Timer::Start(float t) {
    _startTime = t > 0.0f ? t : Engine::Time::fixedTime();
    // Lets a completed timer run again, since UpdateAt returns early while the rate is 1 or more.
    _rate = -1.0f;
    OnStarted.Invoke();
}

void Timer::Stop() {
    _startTime = -std::numeric_limits<float>::infinity();
    _rate = -1.0f;
}

void Timer::ManualUpdate(const std::function<void(float)>& onUpdate, const std::function<void()>& onCompleted) {
    UpdateAt(Engine::Time::time(), onUpdate, onCompleted);
}

void Timer::ManualFixedUpdate(const std::function<void(float)>& onUpdate, const std::function<void()>& onCompleted) {
    UpdateAt(Engine::Time::fixedTime(), onUpdate, onCompleted);
}

float Timer::Rate() const { return _rate < 0.0f ? 0.0f : (_rate > 1.0f ? 1.0f : _rate); }

void Timer::UpdateAt(float clock, const std::function<void(float)>& onUpdate,
                     const std::function<void()>& onCompleted) {
    // Not started (negative or NaN start) or already completed: nothing to do.
    if (!(_startTime >= 0.0f) || _rate >= 1.0f) return;
    _elapsedTime = clock - (_startTime + _delay);
    // With start 10, delay 1 and duration 4, clock 10.5 gives -0.125, 13 gives 0.5 and 15
    // completes.
    _rate = _elapsedTime / _duration;
    if (_rate < 1.0f) {
        OnUpdate.Invoke(_rate);
        if (onUpdate) onUpdate(_rate);
    } else if (_rate >= 1.0f) {
        OnCompleted.Invoke();
        if (onCompleted) onCompleted();
        if (_enabledLoop) Start();
    }
    // A NaN rate (a zero duration at its start time) raises nothing.
}

void AccumulateTimer::Update(float dt) {
    if (dt < 0.0f) dt = Engine::Time::fixedDeltaTime();
    _elapsedTime += dt;
    // The comparison is strict: duration 1 with steps of 0.5 fires on the third update.
    if (_elapsedTime > _duration && !_isElapsed) {
        // Set before the callback, so that a Begin() made inside it re-arms the timer.
        _isElapsed = true;
        if (_callback) _callback();
    }
}

}  // namespace Utilities
