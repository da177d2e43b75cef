/*
 * Checks colour values and their conversions: sRGB to linear and back, 8-bit channels, HSV, HTML
 * text and JSON. Most conversions are also run in reverse, so a table row tests both directions.
 * Alpha is watched throughout because it follows its own rules: it skips the sRGB curve and
 * defaults to 1 when a colour is given by three numbers. Channels are floats that may leave the
 * range 0 to 1; the tests show which operations clamp them.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <vector>

#include "engine/core/Color.h"
#include "tests/engine/core/CoreTestUtil.h"

using namespace Engine;

namespace {

::testing::AssertionResult NearColor(Color a, Color b, float tol = 1e-5f) {
    // Compares the four channels by index, alpha included, and stops at the first that is out of
    // tolerance. The message prints both colours whole.
    for (int i = 0; i < 4; ++i)
        if (std::fabs(a[i] - b[i]) > tol)
            return ::testing::AssertionFailure() << ToString(a, 6) << " vs " << ToString(b, 6);
    return ::testing::AssertionSuccess();
}

TEST(Color, ConstructionAndConstants) {
    EXPECT_EQ(Color(0.1f, 0.2f, 0.3f).a, 1.0f);
    // A default colour is fully transparent, while the three-argument form above is opaque.
    EXPECT_EQ(Color().a, 0.0f);
    EXPECT_TRUE(NearColor(Color::red, {1, 0, 0, 1}));
    EXPECT_TRUE(NearColor(Color::clear, {0, 0, 0, 0}));
    EXPECT_TRUE(NearColor(Color::gray, Color::grey));
    EXPECT_TRUE(NearColor(Color::cyan, {0, 1, 1, 1}));
    EXPECT_TRUE(NearColor(Color::yellow, {1, 1, 0, 1}));
}

TEST(Color, SrgbTransferIsTheExactPiecewiseCurve) {
    struct Case { float srgb, linear; };
    // The curve is linear up to 0.04045 and a power function above it. The rows cover both sides
    // and the joint itself, where 0.04045 / 12.92 = 0.0031308.
    const std::vector<Case> cases = {{0.0f, 0.0f},          {1.0f, 1.0f},          {0.5f, 0.21404114f},
                                     {0.04045f, 0.0031308f}, {0.02f, 0.02f / 12.92f}, {0.8f, 0.60382734f},
                                     {0.2f, 0.033104767f}};
    for (const auto& c : cases) {
        const Color s{c.srgb, c.srgb, c.srgb, 0.25f};
        const Color l = s.linear();
        EXPECT_NEAR(l.r, c.linear, 2e-6f) << c.srgb;
        EXPECT_EQ(l.a, 0.25f);  // alpha is not converted
        // Converting back has to return the starting value on both pieces of the curve.
        EXPECT_NEAR(l.gamma().g, c.srgb, 2e-6f) << c.srgb;
    }
    // Different values per channel show that each is converted on its own.
    const Color mixed = Color{0.5f, 0.0f, 1.0f, 0.5f}.linear();
    EXPECT_NEAR(mixed.r, 0.21404114f, 2e-6f);
    EXPECT_EQ(mixed.g, 0.0f);
    EXPECT_NEAR(mixed.b, 1.0f, 1e-6f);
}

TEST(Color, Color32ConversionRoundsAndClamps) {
    // 0.5 * 255 = 127.5 rounds up to 128.
    EXPECT_EQ((Color32{Color{1, 0.5f, 0, 1}}), (Color32{255, 128, 0, 255}));
    // Channels outside 0 to 1 are clamped before they become bytes; 0.001 * 255 = 0.255 rounds to
    // 0.
    EXPECT_EQ((Color32{Color{1.5f, -1, 0.2f, 0.001f}}), (Color32{255, 0, 51, 0}));
    const Color back = Color32{255, 128, 0, 64};
    EXPECT_TRUE(NearColor(back, {1, 128 / 255.0f, 0, 64 / 255.0f}));
    // Goes through all 256 byte values: converting to float and back must not shift one by
    // rounding.
    for (int v = 0; v < 256; ++v) {
        const auto b = static_cast<std::uint8_t>(v);
        ASSERT_EQ((Color32{Color{Color32{b, b, b, b}}}), (Color32{b, b, b, b}));
    }
    EXPECT_EQ(Color32::Lerp({0, 0, 0, 0}, {200, 100, 50, 255}, 0.5f), (Color32{100, 50, 25, 128}));
}

TEST(Color, HsvConversions) {
    // Hue is a fraction of a full turn, not degrees: green is 1/3, and (1, 0, 0.5) at 330 degrees
    // is 11/12. Greys and black have no hue and report 0.
    struct Case { Color rgb; float h, s, v; };
    const std::vector<Case> cases = {
        {Color::red, 0, 1, 1},           {Color::green, 1.0f / 3, 1, 1}, {Color::blue, 2.0f / 3, 1, 1},
        {{1, 1, 0, 1}, 1.0f / 6, 1, 1},  {{0.5f, 0.5f, 0.5f, 1}, 0, 0, 0.5f}, {Color::black, 0, 0, 0},
        {{1, 0, 0.5f, 1}, 11.0f / 12, 1, 1}, {{0.2f, 0.4f, 0.4f, 1}, 0.5f, 0.5f, 0.4f},
    };
    for (const auto& c : cases) {
        // Starts outside the valid range so that an output left unwritten is noticed.
        float h = -1, s = -1, v = -1;
        Color::RGBToHSV(c.rgb, h, s, v);
        EXPECT_NEAR(h, c.h, 1e-5f) << ToString(c.rgb);
        EXPECT_NEAR(s, c.s, 1e-5f) << ToString(c.rgb);
        EXPECT_NEAR(v, c.v, 1e-5f) << ToString(c.rgb);
        EXPECT_TRUE(NearColor(Color::HSVToRGB(c.h, c.s, c.v), c.rgb));
    }
    EXPECT_TRUE(NearColor(Color::HSVToRGB(1.0f, 1, 1), Color::red));  // hue wraps
    // The last argument allows values above 1: with true, v = 2 gives red = 2; with false it is
    // limited to 1.
    EXPECT_TRUE(NearColor(Color::HSVToRGB(0, 1, 2, true), {2, 0, 0, 1}));
    EXPECT_TRUE(NearColor(Color::HSVToRGB(0, 1, 2, false), {1, 0, 0, 1}));
}

TEST(Color, FromHtml) {
    // An absent expected value means the text has to be rejected. The leading # is required, with
    // 3, 4, 6 or 8 hex digits after it. Short forms double each digit, so the 8 in "#F008" becomes
    // 88 hex, 136 of 255.
    struct Case { const char* text; std::optional<Color> expected; };
    const std::vector<Case> cases = {
        {"#FF0000", Color::red},
        {"#00ff0080", Color{0, 1, 0, 128 / 255.0f}},
        {"#0000FF", Color::blue},
        {"#fff", Color::white},
        {"#F008", Color{1, 0, 0, 136 / 255.0f}},
        {"FF0000", std::nullopt},
        {"#FF00", Color{1, 1, 0, 0}},  // short form with alpha
        {"#FF000", std::nullopt},
        {"#GG0000", std::nullopt},
        {"", std::nullopt},
        {"#", std::nullopt},
        {"#FF0000FF00", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = Color::FromHtml(c.text);
        // An assertion, because the comparison below reads both optionals and needs them to agree.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text;
        if (got) {
            EXPECT_TRUE(NearColor(*got, *c.expected)) << c.text;
        }
    }
    // The output has no leading #, so FromHtml would not accept it as it stands. 0.5 becomes 128,
    // hex 80, and 0.25 becomes 64, hex 40.
    EXPECT_EQ((Color{1, 0.5f, 0, 0.25f}.ToHtmlRGBA()), "FF800040");
    EXPECT_EQ(Color::cyan.ToHtmlRGB(), "00FFFF");
}

TEST(Color, LerpAndOperators) {
    EXPECT_TRUE(NearColor(Color::Lerp(Color::black, Color::white, 0.25f), {0.25f, 0.25f, 0.25f, 1}));
    // Lerp limits the factor to 1, while LerpUnclamped below goes past the end colour.
    EXPECT_TRUE(NearColor(Color::Lerp(Color::black, Color::white, 4.0f), Color::white));
    EXPECT_TRUE(NearColor(Color::LerpUnclamped(Color::black, Color::white, 2.0f), {2, 2, 2, 1}));
    EXPECT_TRUE(NearColor(Color{0.5f, 1, 0.2f, 1} * Color{0.5f, 0.5f, 0.5f, 0.5f}, {0.25f, 0.5f, 0.1f, 0.5f}));
    EXPECT_TRUE(NearColor(Color::white * 0.5f, {0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_TRUE(NearColor(2.0f * Color{0.1f, 0.2f, 0.3f, 0.4f}, {0.2f, 0.4f, 0.6f, 0.8f}));
    // Operators treat alpha like the other channels, so subtracting two opaque colours leaves
    // alpha 0.
    EXPECT_TRUE(NearColor(Color::white - Color::red, {0, 1, 1, 0}));
    EXPECT_TRUE(NearColor(Color::FromVector4(Color{1, 2, 3, 4}.ToVector4()), {1, 2, 3, 4}));
    EXPECT_TRUE(Color::red == Color(1, 0, 0));
    EXPECT_TRUE(Color::red != Color::magenta);
}

TEST(Color, JsonForms) {
    std::string error;
    const Color c{0.25f, 0.5f, 0.75f, 0.125f};
    auto back = ColorFromJson(ColorToJson(c), error);
    ASSERT_TRUE(back) << error;
    EXPECT_TRUE(NearColor(*back, c));
    // Three numbers are enough; alpha is then 1.
    back = ColorFromJson(nlohmann::json::array({1, 0.5, 0}), error);
    ASSERT_TRUE(back) << error;
    EXPECT_TRUE(NearColor(*back, {1, 0.5f, 0, 1}));
    back = ColorFromJson("#00FF00", error);
    ASSERT_TRUE(back) << error;
    EXPECT_TRUE(NearColor(*back, Color::green));

    struct Bad { nlohmann::json j; const char* pointer; };
    // Each text is the expected start of the message: the pointer to the bad member, then the
    // reason. Array elements are named by index, as in /color/2.
    const std::vector<Bad> bad = {
        {nlohmann::json::parse(R"({"r":1,"b":0})"), "/color/g: missing"},
        {nlohmann::json::parse(R"({"r":1,"g":"x","b":0})"), "/color/g: expected a number"},
        {nlohmann::json::parse(R"([1, 2])"), "/color: expected 3 or 4 numbers"},
        {nlohmann::json::parse(R"([1, 2, null])"), "/color/2: expected a number"},
        {nlohmann::json::parse(R"("#12")"), "/color: expected a colour"},
        {nlohmann::json(5), "/color: expected a colour object"},
    };
    for (const auto& b : bad) {
        error.clear();
        EXPECT_FALSE(ColorFromJson(b.j, error, "/color")) << b.j.dump();
        EXPECT_EQ(error.rfind(b.pointer, 0), 0u) << error;
    }
    error.clear();
    // Without a pointer argument, an error at the top level is reported as (root).
    EXPECT_FALSE(ColorFromJson(nlohmann::json(true), error));
    EXPECT_EQ(error.rfind("(root):", 0), 0u) << error;
}

}  // namespace
