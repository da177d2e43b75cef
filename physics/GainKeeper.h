#pragma once
// A gain that rises quickly when triggered, holds for a while and falls back: the
// smoothed rate chases 1 after BeginGain() and chases 0 again _keepDuration seconds
// after the last BeginGain(). CurrentValue maps the rate onto [_minValue, _maxValue].
#include <optional>

#include "core/TargetValueChaser.h"
#include "core/Timer.h"
#include "engine/assets/Reflection.h"
#include "engine/scene/Component.h"

namespace Utilities {

class GainKeeper : public Engine::Behaviour {
    ENGINE_REFLECTED(GainKeeper)
public:
    // Rate target 1 and the hold time (re)started now.
    void BeginGain();
    // Rate 0 at once (target and current).
    void Reset();

    float CurrentRate() const { return _valueChaser.GetCurrentValue(); }
    float CurrentValue() const;
    bool IsGaining() const { return CurrentRate() > 0.5f; }

    void SetChaserDeltaMultiplier(float m) { _chaserDeltaMultiplier = m; }
    void SetKeepDuration(float seconds);
    void SetRange(float minValue, float maxValue) {
        _minValue = minValue;
        _maxValue = maxValue;
    }

    void Awake() override;
    void FixedUpdate() override;

private:
    void MakeKeepTimer();

    float _chaserDeltaMultiplier = 0.0f;
    float _keepDuration = 0.5f;
    float _minValue = 0.0f;
    float _maxValue = 1.0f;
    TargetValueChaserV1 _valueChaser{0.0f, 0.005f, 0.0f};
    std::optional<Timer> _keepTimer;
};

}  // namespace Utilities
