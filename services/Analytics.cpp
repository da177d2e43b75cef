/*
 * Queues analytics events and delivers them in order to the Firebase bridge and the AdjustWrapper.
 * Each added event triggers a send attempt at once, and ManualUpdate tries again, so events added
 * while the bridge is missing or initialising wait for a later call. Pending user properties go
 * out ahead of the queue.
 */
#include "services/Analytics.h"

#include "engine/app/Version.h"
#include "engine/services/AttributionClient.h"
#include "services/AdjustWrapper.h"

namespace Pelor::HyperCasual {

// Cuts the text to a limit counted in UTF-16 units without splitting a character. With one unit
// left, a two-byte character (cost 1) still fits, but a four-byte one (cost 2) is left out and
// ends the text.
std::string Analytics::NormaliseString(const std::optional<std::string>& value) {
    if (!value) return std::string();
    const std::string& s = *value;
    size_t units = 0;
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // Length of the UTF-8 sequence; a stray byte counts as one character.
        size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        // A sequence cut off by the end of the string is counted byte by byte, so the index cannot
        // run past the end.
        if (i + length > s.size()) length = 1;
        const size_t cost = length == 4 ? 2 : 1;  // four bytes: outside the basic plane, a surrogate pair
        if (units + cost > MAX_STRING_UTF16_UNITS) break;
        units += cost;
        i += length;
    }
    return s.substr(0, i);
}

Analytics::Analytics(AdjustWrapper* adjustWrapper) : adjust(adjustWrapper) {}

void Analytics::SetFirebase(std::shared_ptr<IFirebaseWrapper> bridge) { firebase = std::move(bridge); }

void Analytics::Initialize(bool firstOpen) {
    const std::string version = Engine::ApplicationVersion();
    // Queued before the session start, so a first launch reports the two in that order.
    if (firstOpen) AddEvent("pl_first_open", {Param("version", std::optional<std::string>(version))});
    AddEvent("pl_session_start", {Param("version", std::optional<std::string>(version))});
}

void Analytics::ManualUpdate() { TrySend(); }

void Analytics::AddEvent(EventType eventType, std::vector<Param> parameters) {
    // A typed event has no custom name, even when the type is Custom (it is then sent with an empty name).
    Enqueue(Event(eventType, std::move(parameters)));
}

void Analytics::AddEvent(std::string customEventName, std::vector<Param> parameters) {
    Enqueue(Event(std::move(customEventName), std::move(parameters)));
}

void Analytics::AddErrorEvent(const std::optional<std::string>& message) { AddEvent("pl_error", {Param("arg", message)}); }

void Analytics::AddRevenueEvent(const std::optional<std::string>& userPlacement, double revenue,
                                const std::string& networkName, const std::string& adUnitId,
                                const std::string& maxPlacement) {
    AddEvent("pl_revenue", {Param("placement", userPlacement), Param("revenue", revenue)});
    // The revenue record bypasses the queue and does not wait for the bridge, unlike the event
    // above.
    if (AdjustWrapper* a = adjust.Get()) a->SendMaxRevenueEvent(revenue, networkName, adUnitId, maxPlacement);
}

void Analytics::SetUserProperty(std::vector<std::pair<std::string, std::string>> properties) {
    userProperty = UserProperty{std::move(properties)};
    TrySend();
}

void Analytics::Enqueue(Event event) {
    eventQueue.push_back(std::move(event));
    TrySend();
}

void Analytics::TrySend() {
    // This holds back both receivers: the AdjustWrapper gets no queued event until a bridge is set
    // and has finished initialising.
    if (!firebase || firebase->Initializing()) return;
    AdjustWrapper* a = adjust.Get();
    // Everything sent now reaches the outbox file in one write.
    Engine::AttributionBatch batch(Engine::AttributionClient::Instance());
    if (userProperty && !userPropertySent) {
        if (firebase->Ready()) firebase->SendUserProperty(*userProperty);
        if (a) a->SendUserProperty(*userProperty);
        userPropertySent = true;
    }
    while (!eventQueue.empty()) {
        // Taken off the queue before sending, so an event is handed over once and is not kept for
        // a receiver that is not ready or is gone.
        Event event = std::move(eventQueue.front());
        eventQueue.pop_front();
        if (firebase->Ready()) firebase->SendEvent(event);
        if (a) a->SendEvent(event);
    }
}

}  // namespace Pelor::HyperCasual
