#pragma once
// The scene component through which the game talks to the attribution service
// (the engine's AttributionClient): it starts the client with the app token,
// sends the token events of session start, level start, level end, level loop
// and a periodic engagement tick, turns every analytics event into one generic
// event with named callback parameters, reports ad revenue, and keeps the
// attribution the service reports. The CPI kit starts and ticks it.
#include <memory>
#include <optional>
#include <string>

#include "engine/assets/Reflection.h"
#include "engine/scene/Component.h"
#include "services/AdKeys.h"
#include "services/Analytics.h"

namespace Engine {
struct AttributionData;
class AttributionEvent;
class AttributionClient;
}  // namespace Engine

namespace Pelor::HyperCasual {

class AdjustWrapper : public Engine::Behaviour {
    ENGINE_REFLECTED(AdjustWrapper)
public:
    // The attribution of this install, copied from what the service reports.
    class AttributionInfo {
    public:
        AttributionInfo() = default;
        explicit AttributionInfo(const Engine::AttributionData& attribution);
        std::optional<std::string> AdId, Network, AdGroup, Campaign, Creative, ClickLabel, TrackerName, TrackerToken,
            CostType;
        std::optional<double> CostAmount;
        std::optional<std::string> CostCurrency;
        // "[AttributeionInfo]\n\tAdId: …\n…\tCostCurrency: …\n" (an absent value prints nothing, CostAmount 0).
        std::string ToString() const;
    };

    // Obtains the keys, starts the client, sends the session-start token event.
    void ManualStart();
    // Advances the engagement timer by the frame time; at most one engagement event per frame.
    void ManualUpdate();
    void OnLevelStart();
    void OnLevelEnd(bool justLooped);
    // One generic event for an analytics event.
    void SendEvent(const Analytics::Event& data);
    // One generic event "user_properties" carrying the pairs.
    void SendUserProperty(const Analytics::UserProperty& data);
    // One ad-revenue record from "applovin_max_sdk" in "USD".
    void SendMaxRevenueEvent(double revenue, const std::string& networkName, const std::string& adUnitId,
                             const std::string& placement);

    const std::optional<AttributionInfo>& Attribution() const { return _attribution; }
    const std::shared_ptr<AdKeys>& Keys() const { return adKeys; }

    float engagementEventInterval = 30;
    // Engagement time accumulated since the last engagement event.
    float time = 0;

    // The attribution callback of the client (public for the client's callback and tests).
    void OnAttributionChanged(const Engine::AttributionData& attribution);

private:
    void SendEvent(const AdKeys::Key& token);
    Engine::AttributionEvent GenerateGenericEvent(const std::string& eventName);
    static void AddParameter(Engine::AttributionEvent& ev, const Analytics::Param& p);

    std::optional<AttributionInfo> _attribution;
    std::shared_ptr<AdKeys> adKeys;
};

// The configuration shared by both wrappers: app token, production, cost data,
// and the callback into `receiver` (guarded: nothing runs once it is destroyed).
template <class Receiver>
void StartAttributionClient(Receiver* receiver, const AdKeys& keys);

}  // namespace Pelor::HyperCasual
