/*
 * Evaluates a gradient from two independent key lists, one for r, g, b and one for alpha, and
 * converts it to and from JSON. Evaluation relies on the lists being sorted by time with times in
 * [0, 1]; SetKeys establishes this, and FromJson passes its keys through it. For each non-empty
 * list, Evaluate looks up the two neighbouring keys and a blend factor, then interpolates.
 * FromJson stops at the first problem and reports where it is.
 */
#include "engine/core/Gradient.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace Engine {

namespace {

// Clamping comes before sorting, so keys at 1.2 and 1.5 both end up at 1 and keep the order they
// were given in. Trimming comes last and therefore drops the keys with the latest times, not the
// last ones passed in.
template <typename Key>
void SortAndTrim(std::vector<Key>& keys) {
    for (Key& k : keys) k.time = Mathf::Clamp01(k.time);
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    if (keys.size() > static_cast<std::size_t>(Gradient::MAX_KEYS)) keys.resize(Gradient::MAX_KEYS);
}

// Finds the keys around t and the blend factor between them. Keys must be sorted and non-empty.
// Returns the index of the left key; right is set to the right key; f is 0 at left, 1 at right.
template <typename Key>
void Locate(const std::vector<Key>& keys, float t, GradientMode mode, std::size_t& left, std::size_t& right,
            float& f) {
    const std::size_t n = keys.size();
    // This and the next test settle every t outside the key range or on its ends, including a list
    // with a single key. When several keys share the last time, t at that time gives the last of
    // them.
    if (t <= keys.front().time) {
        left = right = 0;
        f = 0.0f;
        return;
    }
    if (t >= keys.back().time) {
        left = right = n - 1;
        f = 0.0f;
        return;
    }
    // The search can start at 1 because t is now greater than the first time, and it stops in
    // range because t is less than the last. With keys at 0, 0.5, 0.5 and 1, t = 0.5 stops at
    // index 1 and t = 0.6 at index 3 with left 2, so two keys at one time make a hard step.
    std::size_t i = 1;
    while (i < n && keys[i].time < t) ++i;
    // keys[i - 1].time < t <= keys[i].time
    left = i - 1;
    right = i;
    // Pointing both indices at the right key makes the caller's interpolation return that key's
    // value unchanged, so Evaluate needs no case for this mode.
    if (mode == GradientMode::Fixed) {
        left = right;
        f = 0.0f;
        return;
    }
    // For keys at 0.25 and 0.75 and t = 0.5, the span is 0.5 and f is 0.25 / 0.5 = 0.5.
    const float span = keys[right].time - keys[left].time;
    f = span > 0.0f ? (t - keys[left].time) / span : 1.0f;
}

bool ReadTime(const nlohmann::json& key, const std::string& at, float& time, std::string& error) {
    auto it = key.find("time");
    if (it == key.end()) {
        error = at + "/time: missing";
        return false;
    }
    // Out-of-range times are refused here, while SetKeys clamps them. The range is tested on the
    // double value, before narrowing to float could round a value just above 1 down to 1.
    if (!it->is_number() || it->get<double>() < 0.0 || it->get<double>() > 1.0) {
        error = at + "/time: expected a number in [0, 1]";
        return false;
    }
    time = it->get<float>();
    return true;
}

}  // namespace

Gradient::Gradient() {
    colorKeys_ = {{Color::white, 0.0f}, {Color::white, 1.0f}};
    alphaKeys_ = {{1.0f, 0.0f}, {1.0f, 1.0f}};
}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    SortAndTrim(colorKeys);
    SortAndTrim(alphaKeys);
    colorKeys_ = std::move(colorKeys);
    alphaKeys_ = std::move(alphaKeys);
}

Color Gradient::Evaluate(float t) const {
    t = Mathf::Clamp01(t);
    // White supplies 1 for the channels of an empty key list. Only r, g and b are taken from the
    // colour keys, so their alpha never reaches the result.
    Color out = Color::white;
    std::size_t l = 0, r = 0;
    float f = 0.0f;
    if (!colorKeys_.empty()) {
        Locate(colorKeys_, t, mode, l, r, f);
        const Color a = colorKeys_[l].color, b = colorKeys_[r].color;
        out.r = a.r + (b.r - a.r) * f;
        out.g = a.g + (b.g - a.g) * f;
        out.b = a.b + (b.b - a.b) * f;
    }
    if (!alphaKeys_.empty()) {
        // Overwrites l, r and f from the colour lookup; the alpha keys have their own times and
        // may differ in number.
        Locate(alphaKeys_, t, mode, l, r, f);
        const float a = alphaKeys_[l].alpha, b = alphaKeys_[r].alpha;
        out.a = a + (b - a) * f;
    }
    return out;
}

nlohmann::json Gradient::ToJson() const {
    nlohmann::json j;
    j["mode"] = mode == GradientMode::Fixed ? "Fixed" : "Blend";
    nlohmann::json colors = nlohmann::json::array();
    for (const auto& k : colorKeys_) colors.push_back({{"color", ColorToJson(k.color)}, {"time", k.time}});
    nlohmann::json alphas = nlohmann::json::array();
    for (const auto& k : alphaKeys_) alphas.push_back({{"alpha", k.alpha}, {"time", k.time}});
    j["colorKeys"] = std::move(colors);
    j["alphaKeys"] = std::move(alphas);
    return j;
}

std::optional<Gradient> Gradient::FromJson(const nlohmann::json& j, std::string& error, const std::string& pointer) {
    const std::string& P = pointer;
    if (!j.is_object()) {
        // An empty pointer means the document root, which needs a visible name here. Messages
        // about members simply append to it, giving "/mode" for example.
        error = (P.empty() ? std::string("(root)") : P) + ": expected a gradient object";
        return std::nullopt;
    }
    Gradient g;
    if (auto it = j.find("mode"); it != j.end()) {
        if (it->is_string() && (*it == "Blend" || *it == "Fixed")) {
            // The number test accepts integers only, so 1.0 is refused. Having checked for 0 or 1,
            // the cast below always yields a declared enumerator.
            g.mode = *it == "Fixed" ? GradientMode::Fixed : GradientMode::Blend;
        } else if (it->is_number_integer() && (*it == 0 || *it == 1)) {
            g.mode = static_cast<GradientMode>(it->get<int>());
        } else {
            error = P + "/mode: expected \"Blend\", \"Fixed\", 0 or 1";
            return std::nullopt;
        }
    }
    // The default keys stay in force when a list is absent. An empty array is different: it clears
    // them, and Evaluate then uses 1 for those channels.
    std::vector<GradientColorKey> colorKeys = g.colorKeys_;
    std::vector<GradientAlphaKey> alphaKeys = g.alphaKeys_;
    if (auto it = j.find("colorKeys"); it != j.end()) {
        if (!it->is_array()) {
            error = P + "/colorKeys: expected an array";
            return std::nullopt;
        }
        // Too many keys are an error here, so the trimming in SetKeys never drops keys read from
        // JSON.
        if (it->size() > static_cast<std::size_t>(MAX_KEYS)) {
            error = P + "/colorKeys: at most " + std::to_string(MAX_KEYS) + " keys";
            return std::nullopt;
        }
        colorKeys.clear();
        for (std::size_t i = 0; i < it->size(); ++i) {
            const nlohmann::json& key = (*it)[i];
            const std::string at = P + "/colorKeys/" + std::to_string(i);
            if (!key.is_object()) {
                error = at + ": expected an object with \"color\" and \"time\"";
                return std::nullopt;
            }
            GradientColorKey k;
            auto c = key.find("color");
            if (c == key.end()) {
                error = at + "/color: missing";
                return std::nullopt;
            }
            // ColorFromJson sets error itself, using the pointer passed here, so its failure is
            // returned as it stands.
            auto color = ColorFromJson(*c, error, at + "/color");
            if (!color) return std::nullopt;
            k.color = *color;
            if (!ReadTime(key, at, k.time, error)) return std::nullopt;
            colorKeys.push_back(k);
        }
    }
    if (auto it = j.find("alphaKeys"); it != j.end()) {
        if (!it->is_array()) {
            error = P + "/alphaKeys: expected an array";
            return std::nullopt;
        }
        if (it->size() > static_cast<std::size_t>(MAX_KEYS)) {
            error = P + "/alphaKeys: at most " + std::to_string(MAX_KEYS) + " keys";
            return std::nullopt;
        }
        alphaKeys.clear();
        for (std::size_t i = 0; i < it->size(); ++i) {
            const nlohmann::json& key = (*it)[i];
            const std::string at = P + "/alphaKeys/" + std::to_string(i);
            if (!key.is_object()) {
                error = at + ": expected an object with \"alpha\" and \"time\"";
                return std::nullopt;
            }
            GradientAlphaKey k;
            auto a = key.find("alpha");
            if (a == key.end()) {
                error = at + "/alpha: missing";
                return std::nullopt;
            }
            if (!a->is_number()) {
                error = at + "/alpha: expected a number";
                return std::nullopt;
            }
            k.alpha = a->get<float>();
            if (!ReadTime(key, at, k.time, error)) return std::nullopt;
            alphaKeys.push_back(k);
        }
    }
    // Keys may appear in any order in the JSON, since SetKeys sorts them. This point is reached
    // only when both lists were read in full, so a failure never yields a partial gradient.
    g.SetKeys(std::move(colorKeys), std::move(alphaKeys));
    return g;
}

}  // namespace Engine
