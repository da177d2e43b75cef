/*
 * Turns a trigger into a value that rises, holds and falls. BeginGain aims the chaser at 1 and
 * starts the hold timer, whose completion aims it back at 0; FixedUpdate advances both.
 */
#include "physics/GainKeeper.h"

#include <algorithm>

namespace Utilities {

ENGINE_REGISTER_COMPONENT(GainKeeper);

void GainKeeper::Reflect(Engine::Reflection::TypeBuilder<GainKeeper>& b) {
    b.Field("_chaserDeltaMultiplier", &GainKeeper::_chaserDeltaMultiplier)
        .Field("_keepDuration", &GainKeeper::_keepDuration)
        .Field("_minValue", &GainKeeper::_minValue)
        .Field("_maxValue", &GainKeeper::_maxValue);
}

void GainKeeper::MakeKeepTimer() {
    _keepTimer.emplace(_keepDuration);
    // The hold ends: the rate starts falling back.
    _keepTimer->OnCompleted.Subscribe([this] { _valueChaser.SetTargetValue(0.0f); });
}

void GainKeeper::Awake() {
    _valueChaser.Sync(0.0f);
    MakeKeepTimer();
}

void GainKeeper::SetKeepDuration(float seconds) {
    _keepDuration = seconds;
    if (_keepTimer) _keepTimer->SetDuration(seconds);
}

void GainKeeper::BeginGain() {
    _valueChaser.SetTargetValue(1.0f);
    if (!_keepTimer) MakeKeepTimer();
    // The hold is measured on the fixed-step clock, which Start() uses for "now".
    _keepTimer->Start();
}

void GainKeeper::Reset() { _valueChaser.Sync(0.0f); }

float GainKeeper::CurrentValue() const {
    // With a range of 1 to 3, a rate of 0.5 gives 2.
    return _minValue + (_maxValue - _minValue) * std::clamp(CurrentRate(), 0.0f, 1.0f);
}

void GainKeeper::FixedUpdate() {
    _valueChaser.SetDeltaMultiplier(_chaserDeltaMultiplier);
    // The chaser moves before the timer, so a hold that ends in this step starts the fall in the
    // next one.
    _valueChaser.Update();
    if (_keepTimer) _keepTimer->ManualFixedUpdate();
}

}  // namespace Utilities
