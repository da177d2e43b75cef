/*
 * Sends the game's events to the attribution client by two routes. Fixed moments such as session
 * start, level end and the engagement tick send a bare token from the keys, and are dropped when
 * that token is absent or empty. Analytics events and user properties instead share one generic
 * token and carry their content as callback parameters. ManualStart must run first, since it
 * obtains the keys both routes read; the client later reports attribution back through a callback,
 * which stores and logs it.
 */
#include "services/AdjustWrapper.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/services/AttributionClient.h"

namespace Pelor::HyperCasual {

ENGINE_REGISTER_COMPONENT(AdjustWrapper);

void AdjustWrapper::Reflect(Engine::Reflection::TypeBuilder<AdjustWrapper>& b) {
    // Only the interval is reflected; the timer, keys and attribution are run-time state.
    b.Field("engagementEventInterval", &AdjustWrapper::engagementEventInterval);
}

namespace {
// Wraps the string as it is, so an empty one becomes a present but empty value, not an absent one.
std::optional<std::string> Copy(const std::string& s) { return s; }
}  // namespace

AdjustWrapper::AttributionInfo::AttributionInfo(const Engine::AttributionData& a)
    : AdId(Copy(a.adid)),
      Network(Copy(a.network)),
      AdGroup(Copy(a.adgroup)),
      Campaign(Copy(a.campaign)),
      Creative(Copy(a.creative)),
      ClickLabel(Copy(a.clickLabel)),
      TrackerName(Copy(a.trackerName)),
      TrackerToken(Copy(a.trackerToken)),
      CostType(Copy(a.costType)),
      CostAmount(a.costAmount),
      CostCurrency(Copy(a.costCurrency)) {}

std::string AdjustWrapper::AttributionInfo::ToString() const {
    // Absent and empty values print the same line, so the text cannot tell them apart.
    auto line = [](const char* name, const std::optional<std::string>& v) {
        return std::string("\t") + name + ": " + v.value_or("") + "\n";
    };
    return std::string("[AttributeionInfo]\n") + line("AdId", AdId) + line("Network", Network) +
           line("AdGroup", AdGroup) + line("Campaign", Campaign) + line("Creative", Creative) +
           line("ClickLabel", ClickLabel) + line("TrackerName", TrackerName) + line("TrackerToken", TrackerToken) +
           line("CostType", CostType) + "\tCostAmount: " + Engine::ToString(CostAmount.value_or(0.0)) + "\n" +
           line("CostCurrency", CostCurrency);
}

// Defined in a source file, so it links only for the receiver types instantiated at the end.
template <class Receiver>
void StartAttributionClient(Receiver* receiver, const AdKeys& keys) {
    Engine::AttributionConfig config;
    config.appToken = keys.AdjustAppToken();
    config.environment = Engine::AttributionEnvironment::Production;
    config.costDataWanted = true;
    config.callbackTarget = receiver->gameObject() ? receiver->gameObject()->name() : std::string();
    // The callback moves into the client singleton, whose lifetime is not tied to the component,
    // so it captures a Ref and looks the receiver up on each call.
    Engine::Ref<Receiver> target(receiver);
    config.onAttributionChanged = [target](const Engine::AttributionData& data) {
        if (Receiver* r = target.Get()) r->OnAttributionChanged(data);
    };
    Engine::AttributionClient::Instance().Start(std::move(config));
}

void AdjustWrapper::ManualStart() {
    // Lives to the end of the function, so the client start and the session event fall into one
    // batch.
    Engine::AttributionBatch batch(Engine::AttributionClient::Instance());
    // The keys come first because both later steps read them. Instantiate does not return null, so
    // they are dereferenced without a check.
    adKeys = AdKeys::Instantiate();
    StartAttributionClient(this, *adKeys);
    SendEvent(adKeys->AdjustSessionStartEventToken());
}

void AdjustWrapper::ManualUpdate() {
    time += Engine::Time::deltaTime();
    // Subtracting the interval instead of zeroing the timer keeps the overshoot. With an interval
    // of 30, a time of 30.5 sends one event and leaves 0.5; after a long frame that brings it to
    // 65, one event goes out now, 35 remains, and the next frame sends another.
    if (time >= engagementEventInterval) {
        SendEvent(adKeys ? adKeys->AdjustEngagementEventToken() : std::nullopt);
        time -= engagementEventInterval;
    }
}

void AdjustWrapper::OnLevelStart() { SendEvent(adKeys ? adKeys->AdjustLevelStartEventToken() : std::nullopt); }

void AdjustWrapper::OnLevelEnd(bool justLooped) {
    // A looped level sends two events, level end and then level loop, within one batch.
    Engine::AttributionBatch batch(Engine::AttributionClient::Instance());
    SendEvent(adKeys ? adKeys->AdjustLevelEndEventToken() : std::nullopt);
    if (justLooped) SendEvent(adKeys ? adKeys->AdjustLevelLoopEventToken() : std::nullopt);
}

void AdjustWrapper::SendEvent(const AdKeys::Key& token) {
    // Both tests are needed: the base class answers nullopt, while AdKeysPrototype answers a
    // present but empty string for a key without a value.
    if (!token || token->empty()) return;
    Engine::AttributionClient::Instance().TrackEvent(Engine::AttributionEvent(*token));
}

// Common start of the generic events: the event name and device id go in before the caller's own
// parameters. Before ManualStart there are no keys, and the token is empty.
Engine::AttributionEvent AdjustWrapper::GenerateGenericEvent(const std::string& eventName) {
    // The generic token is used as it is, empty or not.
    Engine::AttributionEvent ev(adKeys ? adKeys->AdjustGenericEventToken().value_or("") : std::string());
    ev.AddCallbackParameter("event_name", eventName);
    ev.AddCallbackParameter("adid", Engine::AttributionClient::Instance().DeviceId());
    return ev;
}

void AdjustWrapper::AddParameter(Engine::AttributionEvent& ev, const Analytics::Param& p) {
    // Stays absent for a Custom parameter without a name, and such a parameter is skipped while
    // the rest of the event is still sent.
    std::optional<std::string> key;
    switch (p.Type()) {
        case Analytics::ParamType::LevelName: key = "level_name"; break;
        case Analytics::ParamType::Index: key = "index"; break;
        case Analytics::ParamType::Custom: key = p.CustomName(); break;
    }
    if (!key || key->empty()) return;
    std::string value;
    // The value is sent as text: the integer 7 becomes "7" and the float 0.5 becomes
    // "0.500000000000000000".
    switch (p.GetValueType()) {
        case Analytics::ValueType::String: value = p.StringValue(); break;
        // Eighteen decimals with '.' whatever the process locale: the service parses a point.
        case Analytics::ValueType::Float: value = Engine::Fixed(p.FloatValue(), 18); break;
        case Analytics::ValueType::Int: value = std::to_string(p.IntValue()); break;
    }
    ev.AddCallbackParameter(*key, value);
}

void AdjustWrapper::SendEvent(const Analytics::Event& data) {
    std::string name;
    switch (data.Type()) {
        case Analytics::EventType::AppOpen: name = "app_open"; break;
        case Analytics::EventType::LevelStart: name = "level_start"; break;
        case Analytics::EventType::LevelEnd: name = "level_end"; break;
        case Analytics::EventType::Custom: name = data.CustomName().value_or(""); break;
    }
    Engine::AttributionEvent ev = GenerateGenericEvent(name);
    for (const Analytics::Param& p : data.Parameters()) AddParameter(ev, p);
    // Goes straight to the client, not through the token overload, so an empty generic token does
    // not stop the event.
    Engine::AttributionClient::Instance().TrackEvent(ev);
}

void AdjustWrapper::SendUserProperty(const Analytics::UserProperty& data) {
    Engine::AttributionEvent ev = GenerateGenericEvent("user_properties");
    // The pairs are already strings, so they need none of the key and type mapping in
    // AddParameter.
    for (const auto& [k, v] : data.Pairs) ev.AddCallbackParameter(k, v);
    Engine::AttributionClient::Instance().TrackEvent(ev);
}

void AdjustWrapper::SendMaxRevenueEvent(double revenue, const std::string& networkName, const std::string& adUnitId,
                                        const std::string& placement) {
    Engine::AttributionAdRevenue record("applovin_max_sdk");
    // The amount is passed on unscaled, so the caller must supply it in US dollars.
    record.SetRevenue(revenue, "USD");
    record.adNetwork = networkName;
    record.adUnit = adUnitId;
    record.placement = placement;
    Engine::AttributionClient::Instance().TrackAdRevenue(record);
}

void AdjustWrapper::OnAttributionChanged(const Engine::AttributionData& attribution) {
    // Each report replaces the previous one as a whole; until the first arrives, Attribution()
    // holds no value.
    _attribution = AttributionInfo(attribution);
    Engine::Log::Info(_attribution->ToString());
}

}  // namespace Pelor::HyperCasual

#include "services/ScalabilityAdWrapper.h"

namespace Pelor::HyperCasual {
// Both wrappers start the client the same way.
template void StartAttributionClient<AdjustWrapper>(AdjustWrapper*, const AdKeys&);
// The body calls gameObject() and OnAttributionChanged on the receiver, so its full type is needed
// here, hence the late include. Another receiver type needs a line of its own.
template void StartAttributionClient<Pelor::ScalabilityAdWrapper>(Pelor::ScalabilityAdWrapper*, const AdKeys&);
}  // namespace Pelor::HyperCasual
