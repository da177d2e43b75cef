#pragma once
// The one smoothing primitive of the program: a current value that, at every
// Update(), covers a fixed fraction of the remaining distance to a target
// value (first-order exponential smoothing):
//
//     current += (target - current) * DeltaRate
//
// It has no clock of its own; its owner calls Update() once per frame or per
// fixed step. With a fraction r in (0, 1] the distance after n updates is
// (1 - r)^n of the starting one; r = 1 snaps, r = 0 freezes. Without the clamp
// a fraction above 1 overshoots (above 2 it diverges) and a negative one moves
// away from the target.
#include "engine/core/Time.h"
#include "engine/core/Vector.h"

namespace Utilities {

template <class T>
class TargetValueChaserBase {
public:
    TargetValueChaserBase(T targetValue, float deltaMultiplier, T initialValue)
        : _targetValue(targetValue), _currentValue(initialValue), _deltaMultiplier(deltaMultiplier) {}
    virtual ~TargetValueChaserBase() = default;

    T GetTargetValue() const { return _targetValue; }
    T GetCurrentValue() const { return _currentValue; }
    float GetDeltaMultiplier() const { return _deltaMultiplier; }

    // Jumps to value without smoothing (target and current both).
    void Sync(T value) {
        _targetValue = value;
        _currentValue = value;
    }
    void SetTargetValue(T targetValue) { _targetValue = targetValue; }
    void SetCurrentValue(T currentValue) { _currentValue = currentValue; }
    void SetDeltaMultiplier(float deltaMultiplier) { _deltaMultiplier = deltaMultiplier; }
    // Scales the fraction by the fixed physics step length (seconds), so that
    // the fraction per second stays about the same when the step changes.
    void SetWithFixedDeltaTime(bool withFixedDeltaTime) { _withFixedDeltaTime = withFixedDeltaTime; }
    // Clamps the fraction to [0, 1].
    void SetClampDeltaAddRate(bool clampDeltaAddRate) { _clampDeltaAddRate = clampDeltaAddRate; }

    // One smoothing step.
    virtual void Update() = 0;

protected:
    // The fraction one step covers: the multiplier, times the fixed step when
    // asked, clamped to [0, 1] when asked.
    float DeltaRate() const {
        float r = _deltaMultiplier;
        if (_withFixedDeltaTime) r *= Engine::Time::fixedDeltaTime();
        if (_clampDeltaAddRate) r = r < 0.0f ? 0.0f : (r > 1.0f ? 1.0f : r);
        return r;
    }

    T _targetValue;
    T _currentValue;
    float _deltaMultiplier;
    bool _withFixedDeltaTime = false;
    bool _clampDeltaAddRate = false;
};

class TargetValueChaserV1 final : public TargetValueChaserBase<float> {
public:
    TargetValueChaserV1(float targetValue, float deltaMultiplier, float initialValue)
        : TargetValueChaserBase(targetValue, deltaMultiplier, initialValue) {}
    void Update() override;
};

// Both components move by the same fraction, so the point approaches its
// target along a straight line.
class TargetValueChaserV2 final : public TargetValueChaserBase<Engine::Vector2> {
public:
    TargetValueChaserV2(Engine::Vector2 targetValue, float deltaMultiplier, Engine::Vector2 initialValue)
        : TargetValueChaserBase(targetValue, deltaMultiplier, initialValue) {}
    void Update() override;
};

class TargetValueChaserV3 final : public TargetValueChaserBase<Engine::Vector3> {
public:
    TargetValueChaserV3(Engine::Vector3 targetValue, float deltaMultiplier, Engine::Vector3 initialValue)
        : TargetValueChaserBase(targetValue, deltaMultiplier, initialValue) {}
    void Update() override;
};

}  // namespace Utilities
