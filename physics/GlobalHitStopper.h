#pragma once
// A hit stop slows the whole game clock for a short, real-time moment (the
// instant of a heavy hit) and then restores it.
//
// GlobalHitStopper is the plain object that does the work; its owner calls
// Update() once per frame. GlobalHitStopperObj is the scene component that owns
// one, drives it every frame and starts it with its own settings.
#include <optional>

#include "core/Timer.h"
#include "engine/assets/Reflection.h"
#include "engine/scene/Component.h"

namespace Utilities {

class GlobalHitStopper {
public:
    // Slows the clock to delayTimeScale for realDelayTime seconds of real time, then
    // restores the clock speed that was in force (isReverseFixedTimeScaleWhenStartDelay)
    // or 1. Ignored while a hit stop runs (a second hit does not extend the first).
    void StartDelay(float realDelayTime, float delayTimeScale, bool isReverseFixedTimeScaleWhenStartDelay);
    // Advances the running hit stop; once per frame.
    void Update();
    // Ends a running hit stop at once and restores the clock speed (nothing when none runs).
    void Cancel();

    bool IsRunning() const { return _hitStopTimer.has_value(); }
    float TmpTimeScale() const { return _tmpTimeScale; }

private:
    void Finish();

    float _tmpTimeScale = 1.0f;
    // Present only while a hit stop runs.
    std::optional<Timer> _hitStopTimer;
    // Real time at which the stop ends at the latest. The timer runs in game time at
    // the slowed speed; this bound keeps a stop at speed 0 (where game time stands
    // still) or one whose speed someone else changed from lasting longer than asked.
    double _realEndTime = 0.0;
};

class GlobalHitStopperObj : public Engine::Behaviour {
    ENGINE_REFLECTED(GlobalHitStopperObj)
public:
    // Starts a hit stop with this component's settings (restoring speed 1 afterwards),
    // if _enabledHitStop.
    void StartDelay();

    GlobalHitStopper& Stopper() { return _globalHitStopper; }
    void SetEnabledHitStop(bool enabled) { _enabledHitStop = enabled; }
    void SetHitStop(float realDelayTime, float delayTimeScale) {
        _hitStopRealDelayTime = realDelayTime;
        _hitStopDelayTimeScale = delayTimeScale;
    }

    void Update() override;
    // A stopper destroyed in the middle of a hit stop gives the clock its speed back;
    // otherwise the game would stay slowed for good.
    void OnDestroy() override;

private:
    bool _enabledHitStop = true;
    float _hitStopRealDelayTime = 0.2f;
    float _hitStopDelayTimeScale = 0.2f;
    GlobalHitStopper _globalHitStopper;
};

}  // namespace Utilities
