/*
 * Evaluates, edits and stores a curve of keyframes sorted by time. Evaluate maps a time outside
 * the keys back into their range by the wrap mode, then EvaluateSegment finds the two neighbouring
 * keys by binary search and blends them. That search and the insertion in AddKey rely on the sort
 * order, which SetKeys establishes and the editing methods keep. Reading JSON checks the keys one
 * by one and hands them to SetKeys at the end.
 */
#include "engine/core/AnimationCurve.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Mathf.h"

namespace Engine {

namespace {

bool ByTime(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

const char* WrapModeName(WrapMode m) {
    switch (m) {
        case WrapMode::Loop: return "Loop";
        case WrapMode::PingPong: return "PingPong";
        default: return "Clamp";
    }
}

// Accepts names and integers only, so 1.0 is refused. On failure mode keeps its value.
bool ParseWrapMode(const nlohmann::json& j, WrapMode& mode) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if (s == "Clamp" || s == "Once" || s == "ClampForever") mode = WrapMode::Clamp;
        else if (s == "Loop") mode = WrapMode::Loop;
        else if (s == "PingPong") mode = WrapMode::PingPong;
        else return false;
        return true;
    }
    if (j.is_number_integer()) {
        const auto v = j.get<long long>();
        if (v < 0 || v > 2) return false;
        mode = static_cast<WrapMode>(v);
        return true;
    }
    return false;
}

// JSON has no infinity and the library would write null, which ParseTangent refuses, so infinite
// tangents travel as strings.
nlohmann::json TangentToJson(float v) {
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    return v;
}

bool ParseTangent(const nlohmann::json& j, float& out) {
    if (j.is_number()) {
        out = j.get<float>();
        return true;
    }
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if (s == "Infinity") { out = Mathf::Infinity; return true; }
        if (s == "-Infinity") { out = Mathf::NegativeInfinity; return true; }
    }
    return false;
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> k) { SetKeys(std::move(k)); }

// Keys that share a time are all kept in their given order, unlike in AddKey, and make a jump:
// with (1, 5) then (1, 9), the curve approaches 5 from the left and yields 9 at time 1.
void AnimationCurve::SetKeys(std::vector<Keyframe> newKeys) {
    std::stable_sort(newKeys.begin(), newKeys.end(), ByTime);
    keys = std::move(newKeys);
}

int AnimationCurve::AddKey(const Keyframe& key) {
    // lower_bound gives the first key not before the new one, so a duplicate time can only be
    // found here.
    auto it = std::lower_bound(keys.begin(), keys.end(), key, ByTime);
    if (it != keys.end() && it->time == key.time) return -1;
    it = keys.insert(it, key);
    return static_cast<int>(it - keys.begin());
}

int AnimationCurve::MoveKey(int index, const Keyframe& key) {
    if (index < 0 || index >= length()) return -1;
    // Clashes are looked for before anything is erased, so AddKey below does not refuse the key
    // for a duplicate time. Moving the first of keys at 0, 1 and 2 to 1.5 erases it and inserts at
    // index 1.
    for (int i = 0; i < length(); ++i) {
        if (i != index && keys[static_cast<std::size_t>(i)].time == key.time) {
            Keyframe& k = keys[static_cast<std::size_t>(index)];
            k.value = key.value;
            k.inTangent = key.inTangent;
            k.outTangent = key.outTangent;
            return index;
        }
    }
    keys.erase(keys.begin() + index);
    return AddKey(key);
}

bool AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= length()) return false;
    keys.erase(keys.begin() + index);
    return true;
}

float AnimationCurve::EvaluateSegment(float t) const {
    // First key with time > t; the segment is [it - 1, it].
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
    if (it == keys.begin()) return keys.front().value;
    if (it == keys.end()) return keys.back().value;
    const Keyframe& k0 = *(it - 1);
    const Keyframe& k1 = *it;
    const float dt = k1.time - k0.time;
    // Sorted keys give k0.time <= t < k1.time, so dt is positive; the test guards the division
    // below if keys were edited out of order.
    if (dt <= 0.0f) return k1.value;
    // Leaving here also avoids infinity times a zero basis weight, which would be NaN at s = 0.
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;  // stepped
    const float s = (t - k0.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    // Hermite basis; h00 = 1 - h01 is folded in so that equal values with flat tangents stay exact.
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    // dt turns slopes per unit of time into slopes per unit of s. From (0, 0) to (2, 10) with flat
    // tangents, t = 0.5 gives s = 0.25, h01 = 0.15625 and the value 1.5625.
    return k0.value + (k1.value - k0.value) * h01 + dt * (h10 * k0.outTangent + h11 * k1.inTangent);
}

float AnimationCurve::Evaluate(float t) const {
    if (keys.empty()) return 0.0f;
    if (keys.size() == 1) return keys.front().value;
    const float t0 = keys.front().time, t1 = keys.back().time;
    const float span = t1 - t0;
    // A time equal to either end is not wrapped, so a looping curve still returns its last key's
    // value at t1.
    if (t < t0) {
        if (preWrapMode == WrapMode::Clamp || span <= 0.0f) return keys.front().value;
        t = preWrapMode == WrapMode::Loop ? t0 + Mathf::Repeat(t - t0, span) : t0 + Mathf::PingPong(t - t0, span);
    } else if (t > t1) {
        if (postWrapMode == WrapMode::Clamp || span <= 0.0f) return keys.back().value;
        // With keys from 1 to 3, t = 3.5 lies 2.5 past t0: looping wraps that to 0.5 and reads at
        // 1.5, ping-pong folds it to 1.5 and reads at 2.5.
        t = postWrapMode == WrapMode::Loop ? t0 + Mathf::Repeat(t - t0, span) : t0 + Mathf::PingPong(t - t0, span);
    }
    return EvaluateSegment(t);
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    // Equal times would divide by zero below, so only the start value is kept.
    if (timeStart == timeEnd) return AnimationCurve({Keyframe{timeStart, valueStart}});
    const float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
    // Only the two inner tangents shape the segment; with both equal to the slope, the Hermite
    // blend is the straight line.
    return AnimationCurve({Keyframe{timeStart, valueStart, 0.0f, slope}, Keyframe{timeEnd, valueEnd, slope, 0.0f}});
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    if (timeStart == timeEnd) return AnimationCurve({Keyframe{timeStart, value}});
    return AnimationCurve({Keyframe{timeStart, value}, Keyframe{timeEnd, value}});
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd) return AnimationCurve({Keyframe{timeStart, valueStart}});
    // Tangents default to zero, so the blend is 3s^2 - 2s^3, halfway between the values at half
    // time.
    return AnimationCurve({Keyframe{timeStart, valueStart}, Keyframe{timeEnd, valueEnd}});
}

nlohmann::json AnimationCurve::ToJson() const {
    nlohmann::json list = nlohmann::json::array();
    for (const Keyframe& k : keys) {
        list.push_back({{"time", k.time},
                        {"value", k.value},
                        {"inTangent", TangentToJson(k.inTangent)},
                        {"outTangent", TangentToJson(k.outTangent)}});
    }
    return {{"keys", std::move(list)}, {"preWrapMode", WrapModeName(preWrapMode)},
            {"postWrapMode", WrapModeName(postWrapMode)}};
}

std::optional<AnimationCurve> AnimationCurve::FromJson(const nlohmann::json& j, std::string& error,
                                                       const std::string& pointer) {
    const std::string& P = pointer;
    if (!j.is_object()) {
        error = (P.empty() ? std::string("(root)") : P) + ": expected a curve object with \"keys\"";
        return std::nullopt;
    }
    AnimationCurve curve;
    for (const char* member : {"preWrapMode", "postWrapMode"}) {
        auto it = j.find(member);
        if (it == j.end()) continue;
        // The second letter tells the two names apart: 'r' in pre, 'o' in post.
        WrapMode& mode = member[1] == 'r' ? curve.preWrapMode : curve.postWrapMode;
        if (!ParseWrapMode(*it, mode)) {
            error = P + "/" + member + ": expected \"Clamp\", \"Once\", \"ClampForever\", \"Loop\", \"PingPong\" or 0 to 2";
            return std::nullopt;
        }
    }
    auto list = j.find("keys");
    if (list == j.end()) {
        error = P + "/keys: missing";
        return std::nullopt;
    }
    if (!list->is_array()) {
        error = P + "/keys: expected an array";
        return std::nullopt;
    }
    // Kept in document order until all are read, so that error pointers name the index in the
    // input.
    std::vector<Keyframe> keys;
    keys.reserve(list->size());
    for (std::size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& key = (*list)[i];
        const std::string at = P + "/keys/" + std::to_string(i);
        if (!key.is_object()) {
            error = at + ": expected an object with \"time\" and \"value\"";
            return std::nullopt;
        }
        Keyframe k;
        for (const char* member : {"time", "value"}) {
            auto it = key.find(member);
            if (it == key.end()) {
                error = at + "/" + member + ": missing";
                return std::nullopt;
            }
            if (!it->is_number()) {
                error = at + "/" + member + ": expected a number";
                return std::nullopt;
            }
            (member[0] == 't' ? k.time : k.value) = it->get<float>();
        }
        for (const char* member : {"inTangent", "outTangent"}) {
            auto it = key.find(member);
            if (it == key.end()) continue;
            if (!ParseTangent(*it, member[0] == 'i' ? k.inTangent : k.outTangent)) {
                error = at + "/" + member + ": expected a number, \"Infinity\" or \"-Infinity\"";
                return std::nullopt;
            }
        }
        keys.push_back(k);
    }
    curve.SetKeys(std::move(keys));
    return curve;
}

}  // namespace Engine
