/*
 * Checks how a keyed curve is evaluated, edited and stored as JSON. Evaluation is compared with
 * closed formulas: straight lines, the smoothstep polynomial and hand-computed Hermite values,
 * inside the key range and, through the wrap modes, outside it. The editing tests rely on the rule
 * that keys stay sorted by time and no two share a time, since the returned indices follow from
 * it. The JSON tests go through text and back, then check that errors begin with a pointer to the
 * bad member.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Mathf.h"

using namespace Engine;

namespace {

TEST(AnimationCurve, EmptyAndSingleKey) {
    AnimationCurve c;
    EXPECT_EQ(c.Evaluate(0.5f), 0.0f);
    c.AddKey(2.0f, 7.0f);
    EXPECT_EQ(c.Evaluate(-10.0f), 7.0f);
    EXPECT_EQ(c.Evaluate(2.0f), 7.0f);
    EXPECT_EQ(c.Evaluate(10.0f), 7.0f);
    // With a single key the range has zero length, so looping has no period to wrap by and the
    // key's value is returned.
    c.postWrapMode = WrapMode::Loop;
    EXPECT_EQ(c.Evaluate(10.0f), 7.0f);
}

TEST(AnimationCurve, PresetsEvaluateAsNamed) {
    const AnimationCurve linear = AnimationCurve::Linear(0, 0, 2, 4);
    const AnimationCurve ease = AnimationCurve::EaseInOut(1, 10, 3, 20);
    const AnimationCurve constant = AnimationCurve::Constant(0, 5, 3);
    // The step 0.125 is exact in binary, so t reaches 2.0 exactly and the last key is tested too.
    for (float t = 0.0f; t <= 2.0f; t += 0.125f) {
        EXPECT_NEAR(linear.Evaluate(t), 2.0f * t, 1e-5f) << t;
        // Zero slopes at both ends: the smoothstep polynomial.
        const float s = t / 2.0f;
        // The curve runs from time 1 to 3, hence s = t / 2. At t = 1, s = 0.5 and the polynomial
        // gives 0.75 - 0.25 = 0.5, so the value is 15.
        EXPECT_NEAR(ease.Evaluate(1.0f + t), 10.0f + 10.0f * (3 * s * s - 2 * s * s * s), 1e-4f) << t;
        EXPECT_EQ(constant.Evaluate(t), 3.0f);
    }
    EXPECT_EQ(linear.Evaluate(5.0f), 4.0f);  // clamped after the last key
    // Start and end fall on the same time, and two keys cannot share one, so a single key remains.
    EXPECT_EQ(AnimationCurve::Linear(1, 2, 1, 5).length(), 1);
}

TEST(AnimationCurve, HermiteUsesLeftOutAndRightInTangents) {
    // Decoy tangents (left in, right out) must have no effect on the segment.
    AnimationCurve c({Keyframe{0, 0, 100, 2}, Keyframe{1, 0, -3, 100}});
    // h10(s) * 2 + h11(s) * -3 at s = 0.5: 0.125 * 2 + (-0.125) * -3.
    EXPECT_NEAR(c.Evaluate(0.5f), 0.625f, 1e-6f);
    // Slopes are dy/dx: a longer segment with the same values and slopes keeps the start slope.
    AnimationCurve wide({Keyframe{0, 0, 0, 2}, Keyframe{4, 8, 2, 0}});
    // The curve starts at (0, 0), so value divided by time approximates the slope there.
    EXPECT_NEAR(wide.Evaluate(0.01f) / 0.01f, 2.0f, 0.02f);
    for (float t : {1.0f, 2.0f, 3.0f}) EXPECT_NEAR(wide.Evaluate(t), 2.0f * t, 1e-5f) << t;  // it is the line y = 2x
    // Infinite tangents hold the left value (stepped).
    AnimationCurve step({Keyframe{0, 1, 0, Mathf::Infinity}, Keyframe{1, 5, 0, 0}});
    // The left value holds right up to the next key, and at that key's own time its value applies.
    EXPECT_EQ(step.Evaluate(0.99f), 1.0f);
    EXPECT_EQ(step.Evaluate(1.0f), 5.0f);
}

TEST(AnimationCurve, WrapModes) {
    struct Case { WrapMode pre, post; float t, expected; };
    const std::vector<Case> cases = {
        {WrapMode::Clamp, WrapMode::Clamp, 1.25f, 1.0f},      {WrapMode::Clamp, WrapMode::Clamp, -0.5f, 0.0f},
        {WrapMode::Clamp, WrapMode::Loop, 1.25f, 0.25f},      {WrapMode::Clamp, WrapMode::Loop, 3.75f, 0.75f},
        {WrapMode::Clamp, WrapMode::PingPong, 1.25f, 0.75f},  {WrapMode::Clamp, WrapMode::PingPong, 2.25f, 0.25f},
        {WrapMode::Loop, WrapMode::Clamp, -0.25f, 0.75f},     {WrapMode::PingPong, WrapMode::Clamp, -0.25f, 0.25f},
        {WrapMode::Loop, WrapMode::Clamp, 1.25f, 1.0f},       {WrapMode::Clamp, WrapMode::Loop, -0.25f, 0.0f},
    };
    for (const auto& c : cases) {
        // The curve is y = t on [0, 1], so the expected value is the wrapped time itself: 3.75
        // loops to 0.75, and 1.25 ping-pongs to 2 - 1.25 = 0.75. The last two rows show that each
        // mode acts only on its own side.
        AnimationCurve curve = AnimationCurve::Linear(0, 0, 1, 1);
        curve.preWrapMode = c.pre;
        curve.postWrapMode = c.post;
        EXPECT_NEAR(curve.Evaluate(c.t), c.expected, 1e-5f) << "t=" << c.t;
    }
    // Wrapping uses the keyed range, not [0, last].
    AnimationCurve offset = AnimationCurve::Linear(2, 0, 4, 2);
    offset.postWrapMode = WrapMode::Loop;
    // The keys span 2 to 4, a period of 2: time 5 wraps to 3, halfway up the line, where the value
    // is 1.
    EXPECT_NEAR(offset.Evaluate(5.0f), 1.0f, 1e-5f);
}

TEST(AnimationCurve, EditingKeepsKeysSorted) {
    AnimationCurve c;
    // AddKey returns the index at which the key ended up, not the number of keys.
    EXPECT_EQ(c.AddKey(1.0f, 10.0f), 0);
    EXPECT_EQ(c.AddKey(3.0f, 30.0f), 1);
    EXPECT_EQ(c.AddKey(2.0f, 20.0f), 1);
    EXPECT_EQ(c.AddKey(0.0f, 0.0f), 0);
    EXPECT_EQ(c.AddKey(2.0f, 99.0f), -1);  // a key at that time exists
    ASSERT_EQ(c.length(), 4);
    for (int i = 1; i < c.length(); ++i) EXPECT_LT(c[i - 1].time, c[i].time);

    // Key 0 leaves time 0, so the order becomes 1, 2, 2.5, 3 and the moved key has index 2.
    EXPECT_EQ(c.MoveKey(0, Keyframe{2.5f, 25.0f}), 2);  // moved between 2 and 3
    EXPECT_EQ(c[2].value, 25.0f);
    EXPECT_EQ(c[0].time, 1.0f);
    EXPECT_EQ(c.MoveKey(0, Keyframe{3.0f, -1.0f}), 0);  // time taken: only the value changes
    EXPECT_EQ(c[0].time, 1.0f);
    EXPECT_EQ(c[0].value, -1.0f);
    // An index out of range changes nothing and returns -1.
    EXPECT_EQ(c.MoveKey(9, Keyframe{}), -1);

    EXPECT_TRUE(c.RemoveKey(0));
    EXPECT_FALSE(c.RemoveKey(5));
    ASSERT_EQ(c.length(), 3);
    EXPECT_EQ(c[0].time, 2.0f);

    // Replaces all keys and sorts the new ones by time.
    c.SetKeys({Keyframe{5, 1}, Keyframe{-1, 2}});
    EXPECT_EQ(c[0].time, -1.0f);
}

TEST(AnimationCurve, JsonRoundTrip) {
    AnimationCurve c({Keyframe{0, 1, 0, 0.5f}, Keyframe{0.5f, 2, Mathf::Infinity, -1}, Keyframe{2, -3, 4, 0}});
    c.preWrapMode = WrapMode::PingPong;
    c.postWrapMode = WrapMode::Loop;
    const nlohmann::json j = c.ToJson();
    EXPECT_EQ(j["preWrapMode"], "PingPong");
    // JSON has no number for infinity, so an infinite tangent is stored as a string.
    EXPECT_EQ(j["keys"][1]["inTangent"], "Infinity");
    std::string error;
    // Dumping and parsing again takes the curve through real text, not just the in-memory JSON
    // tree.
    const auto back = AnimationCurve::FromJson(nlohmann::json::parse(j.dump()), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->preWrapMode, WrapMode::PingPong);
    EXPECT_EQ(back->postWrapMode, WrapMode::Loop);
    ASSERT_EQ(back->length(), 3);
    EXPECT_TRUE(std::isinf((*back)[1].inTangent));
    // The keys span 0 to 2, so this range also exercises both wrap modes, ping-pong before and
    // loop after.
    for (float t = -3.0f; t < 5.0f; t += 0.1f) EXPECT_FLOAT_EQ(back->Evaluate(t), c.Evaluate(t)) << t;
}

TEST(AnimationCurve, JsonAcceptsNumbersAliasesAndUnsortedKeys) {
    std::string error;
    const auto c = AnimationCurve::FromJson(nlohmann::json::parse(R"({
        "keys": [{"time": 1, "value": 5, "weightedMode": 0}, {"time": 0, "value": 1}],
        "preWrapMode": "Once", "postWrapMode": 2
    })"), error);
    ASSERT_TRUE(c) << error;
    // Modes may be names or numbers: "Once" is read as Clamp and 2 as PingPong. Absent tangents
    // become 0, and weightedMode is accepted without effect on these checks.
    EXPECT_EQ(c->preWrapMode, WrapMode::Clamp);
    EXPECT_EQ(c->postWrapMode, WrapMode::PingPong);
    EXPECT_EQ((*c)[0].time, 0.0f);
    EXPECT_EQ((*c)[0].inTangent, 0.0f);
    EXPECT_EQ(c->Evaluate(-1.0f), 1.0f);
}

TEST(AnimationCurve, JsonErrorsNameTheOffendingMember) {
    struct Case { const char* json; const char* pointer; };
    const std::vector<Case> cases = {
        {R"({"keys":[{"time":0,"value":1},{"time":1,"value":"x"}]})", "/keys/1/value"},
        {R"({"keys":[{"value":1}]})", "/keys/0/time"},
        {R"({"keys":[{"time":0,"value":1,"inTangent":"steep"}]})", "/keys/0/inTangent"},
        {R"({"keys":[{"time":0,"value":1,"outTangent":null}]})", "/keys/0/outTangent"},
        {R"({"keys":[7]})", "/keys/0"},
        {R"({"keys":{}})", "/keys"},
        {R"({})", "/keys"},
        {R"({"keys":[],"preWrapMode":"Bounce"})", "/preWrapMode"},
        {R"({"keys":[],"postWrapMode":3})", "/postWrapMode"},
        {R"("curve")", "(root)"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(AnimationCurve::FromJson(nlohmann::json::parse(c.json), error)) << c.json;
        // rfind at position 0 tests for a prefix. The added colon makes the pointer match in full,
        // so "/keys" does not accept "/keys/0".
        EXPECT_EQ(error.rfind(std::string(c.pointer) + ":", 0), 0u) << c.json << " -> " << error;
    }
    std::string error;
    // The optional last argument is put before the pointer, so an error inside a larger document
    // names its full place.
    EXPECT_FALSE(AnimationCurve::FromJson(nlohmann::json::parse(R"({"keys":[{}]})"), error, "/fields/_curve"));
    EXPECT_EQ(error.rfind("/fields/_curve/keys/0/time:", 0), 0u) << error;
}

}  // namespace
