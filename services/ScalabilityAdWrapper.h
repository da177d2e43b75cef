#pragma once
// A self-starting attribution component: it starts the attribution client on
// its own and sends the token events (session start, level start, level end,
// level loop, engagement tick) without the analytics queue. The lighter
// alternative to the CPI kit. ScalabilityAdWrapperLauncher places exactly one in
// the game and keeps it across scene loads.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/assets/Reflection.h"
#include "engine/scene/Component.h"
#include "services/AdKeys.h"
#include "services/AdjustWrapper.h"

namespace Pelor {

class ScalabilityAdWrapper : public Engine::Behaviour {
    ENGINE_REFLECTED(ScalabilityAdWrapper)
public:
    enum class State : int32_t { NotStarted = 0, SdkInitializing = 1, SdkInitialized = 2, Error = 3 };
    using AttributionInfo = HyperCasual::AdjustWrapper::AttributionInfo;

    void Start() override;
    // The engagement tick (engine-driven, each frame).
    void Update() override;

    // Runs the start first when not started; then tracks the token unless it is absent or empty.
    void SendAdjustEvent(const AdKeys::Key& token);
    void OnLevelStart();
    void OnLevelEnd(bool justLooped = false);
    void OnAttributionChanged(const Engine::AttributionData& attribution);

    const std::optional<AttributionInfo>& Attribution() const { return _attribution; }
    State state() const { return _state; }

    float engagementEventInterval = 30;
    float time = 0;

private:
    void EnsureStarted();
    void RunStart();

    std::optional<AttributionInfo> _attribution;
    State _state = State::NotStarted;
    std::shared_ptr<AdKeys> adKeys;
};

}  // namespace Pelor

namespace Pelor::HyperCasual {

// When it starts: creates the wrapper template "Pelor/HyperCasual/Prefabs/ScalabilityAdWrapper"
// (kept across scene loads) unless an active ScalabilityAdWrapper exists already.
class ScalabilityAdWrapperLauncher : public Engine::Behaviour {
    ENGINE_REFLECTED(ScalabilityAdWrapperLauncher)
public:
    static constexpr const char* PREFAB_PATH = "Pelor/HyperCasual/Prefabs/ScalabilityAdWrapper";
    void Start() override;
};

}  // namespace Pelor::HyperCasual
