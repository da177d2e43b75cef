#pragma once
// RGBA colours with float channels (usually 0..1, HDR values allowed) and 8-bit Color32.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Vector.h"

namespace Engine {

struct Color32;

struct Color {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color(const Color32& c);  // NOLINT: 8-bit colours widen implicitly

    constexpr float& operator[](int i) { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }
    constexpr float operator[](int i) const { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }

    static const Color white, black, red, green, blue, yellow, cyan, magenta, gray, grey, clear;

    // sRGB to linear (exact piecewise transfer function) on r, g, b; alpha unchanged.
    Color linear() const;
    // Linear to sRGB on r, g, b; alpha unchanged.
    Color gamma() const;
    // Largest of r, g, b.
    constexpr float maxColorComponent() const { return r > g ? (r > b ? r : b) : (g > b ? g : b); }
    // Rec. 601 luma of r, g, b.
    constexpr float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }

    static Color Lerp(Color a, Color b, float t);  // t clamped to [0, 1]
    static constexpr Color LerpUnclamped(Color a, Color b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }

    constexpr Vector4 ToVector4() const { return {r, g, b, a}; }
    static constexpr Color FromVector4(Vector4 v) { return {v.x, v.y, v.z, v.w}; }

    // h, s, v in [0, 1] (h wraps). With hdr false the result is clamped to [0, 1]. Alpha is 1.
    static Color HSVToRGB(float h, float s, float v, bool hdr = true);
    // Hue in [0, 1), saturation and value; value may exceed 1 for HDR colours.
    static void RGBToHSV(Color rgb, float& h, float& s, float& v);

    // "#RRGGBB", "#RRGGBBAA", or the short forms "#RGB" / "#RGBA" (hex digits in either case).
    // Empty for anything else. Alpha is 1 when not given.
    static std::optional<Color> FromHtml(std::string_view text);
    // "RRGGBB" / "RRGGBBAA" in upper case, channels clamped and rounded, without '#'.
    std::string ToHtmlRGB() const;
    std::string ToHtmlRGBA() const;
};

// Multiplication by a colour is component-wise.
constexpr Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
constexpr Color operator-(Color x, Color y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
constexpr Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
constexpr Color operator*(Color x, float s) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }
constexpr Color operator*(float s, Color x) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }
constexpr Color operator/(Color x, float s) { return {x.r / s, x.g / s, x.b / s, x.a / s}; }
inline Color& operator+=(Color& x, Color y) { return x = x + y; }
inline Color& operator-=(Color& x, Color y) { return x = x - y; }
inline Color& operator*=(Color& x, Color y) { return x = x * y; }
inline Color& operator*=(Color& x, float s) { return x = x * s; }
// Approximate, like the vectors: squared distance of the four channels below 1e-10.
constexpr bool operator==(Color x, Color y) { return (x.ToVector4() - y.ToVector4()).SqrMagnitude() < 1e-10f; }
constexpr bool operator!=(Color x, Color y) { return !(x == y); }

struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;

    constexpr Color32() = default;
    constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Each channel clamped to [0, 1], scaled by 255 and rounded to nearest.
    explicit Color32(const Color& c);

    static Color32 Lerp(Color32 a, Color32 b, float t);  // t clamped to [0, 1]
};

constexpr bool operator==(Color32 x, Color32 y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }
constexpr bool operator!=(Color32 x, Color32 y) { return !(x == y); }

constexpr Color::Color(const Color32& c)
    : r(static_cast<float>(c.r) / 255.0f), g(static_cast<float>(c.g) / 255.0f), b(static_cast<float>(c.b) / 255.0f),
      a(static_cast<float>(c.a) / 255.0f) {}

inline constexpr Color Color::white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::yellow{1.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::magenta{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::grey{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::clear{0.0f, 0.0f, 0.0f, 0.0f};

// JSON form of a colour: {"r":..,"g":..,"b":..,"a":..}. ColorFromJson also accepts an array
// [r, g, b] or [r, g, b, a] and an html string "#RRGGBB[AA]"; a missing alpha is 1. On failure it
// returns empty and sets error to "<pointer>: <reason>", where pointer is the JSON pointer of the
// offending value, built on the pointer passed in for j itself ("" for a document root, reported
// as "(root)").
nlohmann::json ColorToJson(const Color& c);
std::optional<Color> ColorFromJson(const nlohmann::json& j, std::string& error, const std::string& pointer = "");

} // namespace Engine
