#pragma once
// The game's analytics events and user properties in one queue, forwarded to
// two sinks: an optional analytics bridge (IFirebaseWrapper) and the
// attribution wrapper (AdjustWrapper), which turns every event into one generic
// attribution event. The queue is held back until a bridge is set and has
// finished initialising; from then on every event reaches the attribution side,
// and the bridge too while it reports Ready. Main thread only.
#include <concepts>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"

namespace Pelor::HyperCasual {

class AdjustWrapper;

class Analytics {
public:
    enum class EventType : int32_t { AppOpen = 0, LevelStart = 1, LevelEnd = 2, Custom = 3 };
    enum class ParamType : int32_t { LevelName = 0, Index = 1, Custom = 2 };
    enum class ValueType : int32_t { Int = 0, Float = 1, String = 2 };

    // Strings of 99 or more UTF-16 units are cut to their first 99 (a character
    // outside the basic plane counts two and is not split); absent is empty.
    static std::string NormaliseString(const std::optional<std::string>& value);
    static constexpr size_t MAX_STRING_UTF16_UNITS = 99;

    class Param {
    public:
        Param(ParamType type, int64_t value) : type_(type), valueType_(ValueType::Int), intValue_(value) {}
        Param(ParamType type, std::integral auto value) : Param(type, static_cast<int64_t>(value)) {}
        Param(ParamType type, double value) : type_(type), valueType_(ValueType::Float), floatValue_(value) {}
        Param(ParamType type, const std::optional<std::string>& value)
            : type_(type), valueType_(ValueType::String), stringValue_(NormaliseString(value)) {}
        Param(ParamType type, const char* value)
            : Param(type, value ? std::optional<std::string>(value) : std::nullopt) {}
        Param(std::string customName, int64_t value) : Param(ParamType::Custom, value) { customName_ = std::move(customName); }
        Param(std::string customName, std::integral auto value) : Param(std::move(customName), static_cast<int64_t>(value)) {}
        Param(std::string customName, double value) : Param(ParamType::Custom, value) { customName_ = std::move(customName); }
        Param(std::string customName, const std::optional<std::string>& value) : Param(ParamType::Custom, value) {
            customName_ = std::move(customName);
        }
        Param(std::string customName, const char* value) : Param(ParamType::Custom, value) {
            customName_ = std::move(customName);
        }

        ParamType Type() const { return type_; }
        ValueType GetValueType() const { return valueType_; }
        // The parameter's name when Type is Custom, else none.
        const std::optional<std::string>& CustomName() const { return customName_; }
        int64_t IntValue() const { return intValue_; }
        double FloatValue() const { return floatValue_; }
        // Empty unless the value type is String.
        const std::string& StringValue() const { return stringValue_; }

    private:
        ParamType type_;
        ValueType valueType_;
        std::optional<std::string> customName_;
        int64_t intValue_ = 0;
        double floatValue_ = 0;
        std::string stringValue_;
    };

    class Event {
    public:
        Event(EventType type, std::vector<Param> parameters) : type_(type), parameters_(std::move(parameters)) {}
        Event(std::string customName, std::vector<Param> parameters)
            : type_(EventType::Custom), customName_(std::move(customName)), parameters_(std::move(parameters)) {}
        EventType Type() const { return type_; }
        const std::optional<std::string>& CustomName() const { return customName_; }
        const std::vector<Param>& Parameters() const { return parameters_; }

    private:
        EventType type_;
        std::optional<std::string> customName_;
        std::vector<Param> parameters_;
    };

    struct UserProperty {
        std::vector<std::pair<std::string, std::string>> Pairs;
    };

    explicit Analytics(AdjustWrapper* adjust);

    void SetFirebase(std::shared_ptr<class IFirebaseWrapper> firebase);
    const std::shared_ptr<IFirebaseWrapper>& Firebase() const { return firebase; }
    // Queues "pl_first_open" (when firstOpen), then "pl_session_start", each
    // with the application's "version".
    void Initialize(bool firstOpen);
    // Sends what may be sent; once per frame.
    void ManualUpdate();

    void AddEvent(EventType eventType, std::vector<Param> parameters);
    void AddEvent(std::string customEventName, std::vector<Param> parameters);
    // "pl_error" with "arg" = message (cut like every string parameter).
    void AddErrorEvent(const std::optional<std::string>& message);
    // "pl_revenue" with "placement" and "revenue"; the ad revenue itself goes to
    // the attribution wrapper at once, not through the queue.
    void AddRevenueEvent(const std::optional<std::string>& userPlacement, double revenue, const std::string& networkName,
                         const std::string& adUnitId, const std::string& maxPlacement);
    // Stores the pairs and tries to send them; they are sent once per run.
    void SetUserProperty(std::vector<std::pair<std::string, std::string>> properties);

    size_t QueuedCount() const { return eventQueue.size(); }
    const std::deque<Event>& Queue() const { return eventQueue; }

private:
    void Enqueue(Event event);
    void TrySend();

    std::deque<Event> eventQueue;
    std::optional<UserProperty> userProperty;
    bool userPropertySent = false;
    Engine::Ref<AdjustWrapper> adjust;
    std::shared_ptr<IFirebaseWrapper> firebase;
};

// The contract of an analytics service bridge.
class IFirebaseWrapper {
public:
    virtual ~IFirebaseWrapper() = default;
    // The bridge is still starting up (the queue waits).
    virtual bool Initializing() const = 0;
    // The bridge can send.
    virtual bool Ready() const = 0;
    virtual void SendEvent(const Analytics::Event& data) = 0;
    virtual void SendUserProperty(const Analytics::UserProperty& data) = 0;
};

}  // namespace Pelor::HyperCasual
