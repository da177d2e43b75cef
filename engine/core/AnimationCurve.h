#pragma once
// Keyframed float curve: cubic Hermite segments between keys, with wrap modes outside the keys.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace Engine {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    // Slopes (dy/dx) entering and leaving the key. An infinite slope makes the segment a step that
    // holds the left key's value.
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    constexpr Keyframe() = default;
    constexpr Keyframe(float time_, float value_) : time(time_), value(value_) {}
    constexpr Keyframe(float time_, float value_, float inTangent_, float outTangent_)
        : time(time_), value(value_), inTangent(inTangent_), outTangent(outTangent_) {}
};

// How a curve continues before its first key / after its last key.
// "Once" and "ClampForever" are read as Clamp.
enum class WrapMode {
    Clamp = 0,     // hold the end key's value
    Loop = 1,      // repeat the keyed range
    PingPong = 2,  // repeat the keyed range, every other repetition backwards
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys are sorted by time.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    std::vector<Keyframe> keys;  // sorted by time; keep sorted when editing directly
    WrapMode preWrapMode = WrapMode::Clamp;
    WrapMode postWrapMode = WrapMode::Clamp;

    int length() const { return static_cast<int>(keys.size()); }
    const Keyframe& operator[](int index) const { return keys[static_cast<std::size_t>(index)]; }

    // Sets the keys (sorted by time here).
    void SetKeys(std::vector<Keyframe> newKeys);
    // Inserts the key in time order and returns its index; -1 (nothing added) when a key with the
    // same time already exists.
    int AddKey(const Keyframe& key);
    // AddKey with zero tangents.
    int AddKey(float time, float value) { return AddKey(Keyframe{time, value}); }
    // Replaces key index by key, keeping the keys sorted, and returns the key's new index. If another
    // key already has key.time, only the value and tangents change (the time stays) and index is
    // returned. -1 for an index out of range.
    int MoveKey(int index, const Keyframe& key);
    // Removes the key; false for an index out of range.
    bool RemoveKey(int index);

    // Value at time t: 0 for no keys, the only value for one key, otherwise Hermite between the
    // neighbouring keys (left key's outTangent, right key's inTangent) and the wrap modes outside.
    float Evaluate(float t) const;

    // Straight line through (t0, v0) and (t1, v1), both keys carrying the line's slope.
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // Constant value from t0 to t1.
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);
    // Ease in and out between (t0, v0) and (t1, v1): zero slopes at both keys.
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

    // {"keys":[{"time":..,"value":..,"inTangent":..,"outTangent":..}],"preWrapMode":"Clamp",
    //  "postWrapMode":"Clamp"}
    nlohmann::json ToJson() const;
    // Reads the form written by ToJson. time and value are required numbers, the tangents default to
    // 0 (and may be the strings "Infinity" / "-Infinity"); wrap modes are names ("Clamp", "Once",
    // "ClampForever", "Loop", "PingPong") or numbers (0 Clamp, 1 Loop, 2 PingPong) and default to
    // Clamp; "keys" is required (it may be empty). Keys are sorted by time. Unknown members are
    // ignored. On failure error is "<JSON pointer>: <reason>", e.g. "/keys/1/value: expected a number";
    // pointer is the location of j itself in its document and prefixes every reported pointer (the
    // root is reported as "(root)").
    static std::optional<AnimationCurve> FromJson(const nlohmann::json& j, std::string& error,
                                                  const std::string& pointer = "");

private:
    float EvaluateSegment(float t) const;  // t within [first key time, last key time]
};

} // namespace Engine
