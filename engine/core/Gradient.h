#pragma once
// Colour gradient over t in [0, 1], made of colour keys and alpha keys evaluated separately.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Color.h"

namespace Engine {

struct GradientColorKey {
    Color color = Color::white;  // alpha of this colour is ignored
    float time = 0.0f;           // 0..1
};

struct GradientAlphaKey {
    float alpha = 1.0f;
    float time = 0.0f;  // 0..1
};

enum class GradientMode {
    Blend = 0,  // linear blend between neighbouring keys
    Fixed = 1,  // the value of the first key at or after t (the last key after the last key)
};

class Gradient {
public:
    static constexpr int MAX_KEYS = 8;

    // White and opaque from 0 to 1 (one key of each kind at time 0 and at time 1).
    Gradient();

    GradientMode mode = GradientMode::Blend;

    // Keys sorted by time (stable); more than MAX_KEYS keys are cut to the first MAX_KEYS after
    // sorting; times are clamped to [0, 1].
    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }

    // Colour at t (clamped to [0, 1]). Before the first key its value holds, after the last key the
    // last value holds. With no colour keys r, g, b are 1; with no alpha keys alpha is 1.
    Color Evaluate(float t) const;

    // {"mode":"Blend","colorKeys":[{"color":{"r":..,"g":..,"b":..,"a":..},"time":..}],
    //  "alphaKeys":[{"alpha":..,"time":..}]}
    nlohmann::json ToJson() const;
    // Reads the form written by ToJson. "mode" may be a name ("Blend", "Fixed") or a number (0, 1) and
    // defaults to Blend; a missing key list leaves the default keys. Colours may be written in any
    // form ColorFromJson accepts. Times must be numbers in [0, 1], at most MAX_KEYS keys of each kind.
    // Unknown members are ignored. On failure error is "<JSON pointer>: <reason>", e.g.
    // "/colorKeys/2/time: expected a number in [0, 1]"; pointer is the location of j itself in its
    // document and prefixes every reported pointer (the root is reported as "(root)").
    static std::optional<Gradient> FromJson(const nlohmann::json& j, std::string& error,
                                            const std::string& pointer = "");

private:
    std::vector<GradientColorKey> colorKeys_;
    std::vector<GradientAlphaKey> alphaKeys_;
};

} // namespace Engine
