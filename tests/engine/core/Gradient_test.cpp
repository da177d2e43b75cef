/*
 * Exercises gradient evaluation, key handling and JSON conversion. The fixture puts colour keys
 * and alpha keys at different times, because the two lists are looked up independently and a
 * mix-up has to show. Colours are compared within a tolerance, while key counts, modes and error
 * positions are checked exactly. The JSON tests first take a gradient through text and back, then
 * feed in malformed documents and check that each error starts with the path of the bad member.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <vector>

#include "engine/core/Gradient.h"
#include "tests/engine/core/CoreTestUtil.h"

using namespace Engine;

namespace {

::testing::AssertionResult NearColor(Color a, Color b, float tol = 1e-5f) {
    // The fourth channel is alpha, so it is held to the same tolerance as the colours.
    for (int i = 0; i < 4; ++i)
        if (std::fabs(a[i] - b[i]) > tol)
            return ::testing::AssertionFailure() << ToString(a, 6) << " vs " << ToString(b, 6);
    return ::testing::AssertionSuccess();
}

class GradientTest : public ::testing::Test {
protected:
    // The colour keys are passed out of time order, so tests on this fixture also rely on SetKeys
    // sorting them.
    void SetUp() override {
        // Red at 0.2, blue at 0.6, green at 1; alpha from 1 at 0 to 0 at 0.5.
        gradient.SetKeys({{Color::blue, 0.6f}, {Color::red, 0.2f}, {Color::green, 1.0f}},
                         {{1.0f, 0.0f}, {0.0f, 0.5f}});
    }
    Gradient gradient;
};

TEST(GradientDefault, IsOpaqueWhite) {
    const Gradient g;
    EXPECT_TRUE(NearColor(g.Evaluate(0.0f), Color::white));
    EXPECT_TRUE(NearColor(g.Evaluate(0.7f), Color::white));
    Gradient empty;
    // Empty lists give the same opaque white as a default gradient, so Evaluate has a result even
    // without keys.
    empty.SetKeys({}, {});
    EXPECT_TRUE(NearColor(empty.Evaluate(0.3f), Color::white));
}

TEST_F(GradientTest, BlendInterpolatesColourAndAlphaSeparately) {
    ASSERT_EQ(gradient.colorKeys().size(), 3u);
    EXPECT_EQ(gradient.colorKeys()[0].time, 0.2f);  // sorted
    struct Case { float t; Color expected; };
    // At t = 0.4 the colour is halfway between red at 0.2 and blue at 0.6, while alpha has fallen
    // to 1 - 0.4 / 0.5 = 0.2. At 0.5 the blue share is 0.3 / 0.4 = 0.75 and alpha reaches 0, which
    // it keeps after its last key.
    const std::vector<Case> cases = {
        {-1.0f, {1, 0, 0, 1}},           // clamped t, before the first key
        {0.0f, {1, 0, 0, 1}},
        {0.2f, {1, 0, 0, 0.6f}},
        {0.4f, {0.5f, 0, 0.5f, 0.2f}},
        {0.5f, {0.25f, 0, 0.75f, 0}},
        {0.8f, {0, 0.5f, 0.5f, 0}},
        {1.0f, {0, 1, 0, 0}},
        {3.0f, {0, 1, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_TRUE(NearColor(gradient.Evaluate(c.t), c.expected)) << "t=" << c.t;
}

TEST_F(GradientTest, FixedTakesTheNextKey) {
    gradient.mode = GradientMode::Fixed;
    EXPECT_TRUE(NearColor(gradient.Evaluate(0.1f), {1, 0, 0, 0}));  // alpha: first key at or after 0.1 is 0.5
    // A key holds up to and including its own time, so 0.2 is still red and 0.21 is already blue.
    EXPECT_TRUE(NearColor(gradient.Evaluate(0.2f), {1, 0, 0, 0}));
    EXPECT_TRUE(NearColor(gradient.Evaluate(0.21f), {0, 0, 1, 0}));
    EXPECT_TRUE(NearColor(gradient.Evaluate(0.0f), {1, 0, 0, 1}));
    EXPECT_TRUE(NearColor(gradient.Evaluate(0.9f), {0, 1, 0, 0}));
}

TEST(GradientKeys, AtMostEightKeysAndTimesClamped) {
    std::vector<GradientColorKey> keys;
    // Times run down from 1 to 0, so the key at time 0 is added last. Finding it in front shows
    // that the list is sorted before being cut to eight; cutting first would leave 2/9 as the
    // earliest time.
    for (int i = 0; i < 10; ++i) keys.push_back({Color::white * (i / 10.0f), (9 - i) / 9.0f});
    Gradient g;
    g.SetKeys(keys, {{0.5f, 2.0f}});
    EXPECT_EQ(g.colorKeys().size(), 8u);
    EXPECT_EQ(g.colorKeys().front().time, 0.0f);
    // The alpha key was given time 2 and is pulled back to 1. As the only key, it also supplies
    // the alpha before its time.
    EXPECT_EQ(g.alphaKeys().front().time, 1.0f);
    EXPECT_NEAR(g.Evaluate(0.5f).a, 0.5f, 1e-6f);
}

TEST_F(GradientTest, JsonRoundTrip) {
    gradient.mode = GradientMode::Fixed;
    const nlohmann::json j = gradient.ToJson();
    EXPECT_EQ(j["mode"], "Fixed");
    std::string error;
    // Going through dump and parse checks the written text as well as the object in memory.
    const auto back = Gradient::FromJson(nlohmann::json::parse(j.dump()), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->mode, GradientMode::Fixed);
    ASSERT_EQ(back->colorKeys().size(), 3u);
    ASSERT_EQ(back->alphaKeys().size(), 2u);
    for (float t = 0.0f; t <= 1.0f; t += 0.05f) EXPECT_TRUE(NearColor(back->Evaluate(t), gradient.Evaluate(t)));
}

TEST(GradientJson, AcceptsNumbersForModeAndShortColours) {
    std::string error;
    // Mode 0 stands for Blend, a colour may be a hex string or an array of three, and an unknown
    // member is no error. At 0.25 the grey is a quarter of the way to white, and the single alpha
    // key gives 0.5.
    const auto g = Gradient::FromJson(nlohmann::json::parse(R"({
        "mode": 0,
        "colorKeys": [{"color": "#000000", "time": 0}, {"color": [1, 1, 1], "time": 1}],
        "alphaKeys": [{"alpha": 0.5, "time": 0.5}],
        "comment": "ignored"
    })"), error);
    ASSERT_TRUE(g) << error;
    EXPECT_EQ(g->mode, GradientMode::Blend);
    EXPECT_TRUE(NearColor(g->Evaluate(0.25f), {0.25f, 0.25f, 0.25f, 0.5f}));
}

TEST(GradientJson, ErrorsNameTheOffendingMember) {
    struct Case { const char* json; const char* pointer; };
    // A time of 2 is an error here, although SetKeys clamps it. The nine empty alpha keys are
    // reported on the array itself, so the count is checked before the elements.
    const std::vector<Case> cases = {
        {R"({"colorKeys":[{"color":"#fff","time":0},{"color":"#fff","time":0.5},{"color":"#fff","time":2}]})",
         "/colorKeys/2/time"},
        {R"({"colorKeys":[{"time":0}]})", "/colorKeys/0/color"},
        {R"({"colorKeys":[{"color":{"r":1,"b":1},"time":0}]})", "/colorKeys/0/color/g"},
        {R"({"colorKeys":[{"color":"#fff"}]})", "/colorKeys/0/time"},
        {R"({"colorKeys":[3]})", "/colorKeys/0"},
        {R"({"colorKeys":{}})", "/colorKeys"},
        {R"({"alphaKeys":[{"alpha":"x","time":0}]})", "/alphaKeys/0/alpha"},
        {R"({"alphaKeys":[{"alpha":1,"time":"0"}]})", "/alphaKeys/0/time"},
        {R"({"alphaKeys":[{},{},{},{},{},{},{},{},{}]})", "/alphaKeys"},
        {R"({"mode":"Smooth"})", "/mode"},
        {R"({"mode":7})", "/mode"},
        {R"([])", "(root)"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Gradient::FromJson(nlohmann::json::parse(c.json), error)) << c.json;
        // rfind from position 0 matches only at the start. The colon stops a shorter path such as
        // /colorKeys/0 from passing for /colorKeys/0/color.
        EXPECT_EQ(error.rfind(std::string(c.pointer) + ":", 0), 0u) << c.json << " -> " << error;
    }
    std::string error;
    // The third argument is put in front of the path, so an error can be located inside a larger
    // document.
    EXPECT_FALSE(Gradient::FromJson(nlohmann::json::parse(R"({"mode":"x"})"), error, "/fields/_gradient"));
    EXPECT_EQ(error.rfind("/fields/_gradient/mode:", 0), 0u) << error;
}

}  // namespace
