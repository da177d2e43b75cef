#include "physics/GlobalHitStopper.h"

#include "engine/core/Time.h"

namespace Utilities {

ENGINE_REGISTER_COMPONENT(GlobalHitStopperObj);

void GlobalHitStopperObj::Reflect(Engine::Reflection::TypeBuilder<GlobalHitStopperObj>& b) {
    b.Field("_enabledHitStop", &GlobalHitStopperObj::_enabledHitStop)
        .Field("_hitStopRealDelayTime", &GlobalHitStopperObj::_hitStopRealDelayTime)
        .Field("_hitStopDelayTimeScale", &GlobalHitStopperObj::_hitStopDelayTimeScale);
}

void GlobalHitStopper::StartDelay(float realDelayTime, float delayTimeScale,
                                  bool isReverseFixedTimeScaleWhenStartDelay) {
    if (_hitStopTimer) return;
    _tmpTimeScale = isReverseFixedTimeScaleWhenStartDelay ? Engine::Time::timeScale() : 1.0f;
    Engine::Time::SetTimeScale(delayTimeScale);
    // Game time passes at delayTimeScale, so this many seconds of game time are
    // realDelayTime seconds of real time.
    _hitStopTimer.emplace(realDelayTime * delayTimeScale);
    // The timer is advanced against the frame clock, so it starts from the frame's
    // time even when the hit comes from a physics report inside a fixed step.
    _hitStopTimer->Start(Engine::Time::frameTime());
    _realEndTime = Engine::Time::realtimeSinceStartup() + double(realDelayTime);
}

void GlobalHitStopper::Update() {
    if (!_hitStopTimer) return;
    _hitStopTimer->ManualUpdate();
    // Completion restores the speed and drops the timer (here, not from the timer's
    // own callback, which would destroy the timer while it runs). The real-time
    // bound ends a stop that game time cannot (speed 0).
    if (_hitStopTimer->IsCompleted() || Engine::Time::realtimeSinceStartup() >= _realEndTime - 1e-9) Finish();
}

void GlobalHitStopper::Cancel() {
    if (_hitStopTimer) Finish();
}

void GlobalHitStopper::Finish() {
    Engine::Time::SetTimeScale(_tmpTimeScale);
    _hitStopTimer.reset();
}

void GlobalHitStopperObj::StartDelay() {
    if (!_enabledHitStop) return;
    _globalHitStopper.StartDelay(_hitStopRealDelayTime, _hitStopDelayTimeScale, false);
}

void GlobalHitStopperObj::Update() { _globalHitStopper.Update(); }

void GlobalHitStopperObj::OnDestroy() { _globalHitStopper.Cancel(); }

}  // namespace Utilities
