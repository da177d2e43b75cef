/*
 * Converts colours between sRGB and linear light, HSV, hex text, bytes and JSON. Float channels
 * may lie outside 0 to 1; going through Color32 clamps and rounds them, so the hex writers lose
 * range that ColorToJson keeps. Colour strings in JSON go through the same parser as FromHtml.
 */
#include "engine/core/Color.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace Engine {

namespace {

// Linear near zero and a power curve above. Negative input takes the linear branch, so pow never
// sees a negative base; values above 1 are not clamped. 0.5 becomes about 0.214.
float SrgbToLinear(float c) {
    if (c <= 0.04045f) return c / 12.92f;
    return static_cast<float>(std::pow((static_cast<double>(c) + 0.055) / 1.055, 2.4));
}

float LinearToSrgb(float c) {
    if (c <= 0.0031308f) return c * 12.92f;
    return static_cast<float>(1.055 * std::pow(static_cast<double>(c), 1.0 / 2.4) - 0.055);
}

// Clamped before the cast, which would otherwise wrap. Halves round up: 0.5 scales to 127.5 and
// becomes 128.
std::uint8_t ToByte(float c) {
    return static_cast<std::uint8_t>(std::lround(Mathf::Clamp01(c) * 255.0f));
}

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

void AppendHexByte(std::string& s, std::uint8_t v) {
    static const char* digits = "0123456789ABCDEF";
    s += digits[v >> 4];
    s += digits[v & 15];
}

}  // namespace

Color Color::linear() const { return {SrgbToLinear(r), SrgbToLinear(g), SrgbToLinear(b), a}; }

Color Color::gamma() const { return {LinearToSrgb(r), LinearToSrgb(g), LinearToSrgb(b), a}; }

Color Color::Lerp(Color x, Color y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }

Color Color::HSVToRGB(float h, float s, float v, bool hdr) {
    h = h - std::floor(h);  // hue wraps around
    s = Mathf::Clamp01(s);
    Color out{v, v, v, 1.0f};
    if (s > 0.0f) {
        const float h6 = h * 6.0f;
        // A tiny negative hue can round to exactly 1 after the wrap, making h6 equal 6; the
        // remainder brings it back to sector 0.
        const int sector = static_cast<int>(std::floor(h6)) % 6;
        const float f = h6 - std::floor(h6);
        // In each sector one channel stays at v, one at the low value p, and one falls (q) or
        // rises (t). Hue 0.25 with s = v = 1 gives sector 1, f = 0.5 and the colour (0.5, 1, 0).
        const float p = v * (1.0f - s);
        const float q = v * (1.0f - s * f);
        const float t = v * (1.0f - s * (1.0f - f));
        switch (sector) {
            case 0: out = {v, t, p, 1.0f}; break;
            case 1: out = {q, v, p, 1.0f}; break;
            case 2: out = {p, v, t, 1.0f}; break;
            case 3: out = {p, q, v, 1.0f}; break;
            case 4: out = {t, p, v, 1.0f}; break;
            default: out = {v, p, q, 1.0f}; break;
        }
    }
    // v is not clamped on entry, so with hdr a v of 2 gives channels up to 2.
    if (!hdr) {
        out.r = Mathf::Clamp01(out.r);
        out.g = Mathf::Clamp01(out.g);
        out.b = Mathf::Clamp01(out.b);
    }
    return out;
}

void Color::RGBToHSV(Color rgb, float& h, float& s, float& v) {
    const float maxC = rgb.maxColorComponent();
    const float minC = Mathf::Min(rgb.r, Mathf::Min(rgb.g, rgb.b));
    const float delta = maxC - minC;
    v = maxC;
    // Greys and black have no hue, and leaving here avoids dividing by a zero delta or maximum.
    if (maxC <= 0.0f || delta <= 0.0f) {
        h = 0.0f;
        s = 0.0f;
        return;
    }
    s = delta / maxC;
    float hue;
    // The largest channel picks the base of 0, 2 or 4 sixths, ties going to red, then green. (0.5,
    // 1, 0) gives 2 - 0.5 = 1.5, which is 0.25 after the division.
    if (rgb.r == maxC)
        hue = (rgb.g - rgb.b) / delta;
    else if (rgb.g == maxC)
        hue = 2.0f + (rgb.b - rgb.r) / delta;
    else
        hue = 4.0f + (rgb.r - rgb.g) / delta;
    hue /= 6.0f;
    // Reds with more blue than green come out negative: (1, 0, 0.5) gives -0.083, stored as 0.917.
    // The next test catches a sum that rounds to 1.
    if (hue < 0.0f) hue += 1.0f;
    if (hue >= 1.0f) hue -= 1.0f;
    h = hue;
}

std::optional<Color> Color::FromHtml(std::string_view text) {
    if (text.empty() || text[0] != '#') return std::nullopt;
    text.remove_prefix(1);
    const std::size_t n = text.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
    int digits[8] = {};
    for (std::size_t i = 0; i < n; ++i) {
        digits[i] = HexDigit(text[i]);
        if (digits[i] < 0) return std::nullopt;
    }
    int channel[4] = {0, 0, 0, 255};
    if (n <= 4) {
        // Times 17 repeats the digit: 8 becomes 136, hex 88. Without an alpha digit, channel[3]
        // stays 255.
        for (std::size_t i = 0; i < n; ++i) channel[i] = digits[i] * 17;
    } else {
        for (std::size_t i = 0; i < n / 2; ++i) channel[i] = digits[2 * i] * 16 + digits[2 * i + 1];
    }
    return Color{Color32{static_cast<std::uint8_t>(channel[0]), static_cast<std::uint8_t>(channel[1]),
                         static_cast<std::uint8_t>(channel[2]), static_cast<std::uint8_t>(channel[3])}};
}

// Writes no leading '#', which FromHtml requires.
std::string Color::ToHtmlRGB() const {
    const Color32 c{*this};
    std::string s;
    AppendHexByte(s, c.r);
    AppendHexByte(s, c.g);
    AppendHexByte(s, c.b);
    return s;
}

std::string Color::ToHtmlRGBA() const {
    std::string s = ToHtmlRGB();
    AppendHexByte(s, Color32{*this}.a);
    return s;
}

Color32::Color32(const Color& c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

Color32 Color32::Lerp(Color32 x, Color32 y, float t) {
    // Keeps the mix between its two bytes, so the cast cannot wrap; 10 to 20 at 0.25 is 12.5,
    // rounded to 13.
    t = Mathf::Clamp01(t);
    auto mix = [t](std::uint8_t p, std::uint8_t q) {
        return static_cast<std::uint8_t>(std::lround(static_cast<float>(p) + (static_cast<float>(q) - p) * t));
    };
    return {mix(x.r, y.r), mix(x.g, y.g), mix(x.b, y.b), mix(x.a, y.a)};
}

nlohmann::json ColorToJson(const Color& c) { return {{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}}; }

std::optional<Color> ColorFromJson(const nlohmann::json& j, std::string& error, const std::string& pointer) {
    const std::string where = pointer.empty() ? std::string("(root)") : pointer;
    if (j.is_string()) {
        auto c = Color::FromHtml(j.get<std::string>());
        if (!c) error = where + ": expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"";
        return c;
    }
    Color c{0.0f, 0.0f, 0.0f, 1.0f};
    if (j.is_array()) {
        if (j.size() != 3 && j.size() != 4) {
            error = where + ": expected 3 or 4 numbers [r, g, b, a]";
            return std::nullopt;
        }
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) {
                error = pointer + "/" + std::to_string(i) + ": expected a number";
                return std::nullopt;
            }
            c[static_cast<int>(i)] = j[i].get<float>();
        }
        return c;
    }
    if (!j.is_object()) {
        error = where + ": expected a colour object {\"r\", \"g\", \"b\", \"a\"}";
        return std::nullopt;
    }
    static const char* names[4] = {"r", "g", "b", "a"};
    for (int i = 0; i < 4; ++i) {
        auto it = j.find(names[i]);
        if (it == j.end()) {
            // Alpha comes last, so leaving the loop skips nothing else, and c already holds an
            // alpha of 1.
            if (i == 3) break;  // alpha is optional
            error = pointer + "/" + names[i] + ": missing";
            return std::nullopt;
        }
        if (!it->is_number()) {
            error = pointer + "/" + names[i] + ": expected a number";
            return std::nullopt;
        }
        c[i] = it->get<float>();
    }
    return c;
}

}  // namespace Engine
