/*
 * Checks the conversion between C++ structs and JSON text in both directions. The sample types at
 * the top register their fields with ENGINE_JSON_RECORD; ToJson writes them, FromJson builds a new
 * record, and FromJsonOverwrite changes an existing one. A read ends in one of three ways: a
 * record, no record for blank text, or an error with a message. The tests go from the exact output
 * text through round trips and tolerant reading to error messages, and end with the rule that a
 * failed overwrite leaves its target as it was.
 */
#include "engine/storage/JsonRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace jsonrecordtest {

// The game's save model: a base with the field and an overridable hook, and a
// derived class that adds nothing and is written as its base.
struct SaveDataModelBase {
    int LevelIndex = 0;
    virtual ~SaveDataModelBase() = default;
    virtual void Log() {}
};
// The names listed here become the JSON member names, in this order. SaveDataModel has no
// registration of its own and relies on this one.
ENGINE_JSON_RECORD(SaveDataModelBase, LevelIndex)

struct SaveDataModel : SaveDataModelBase {};

struct KitSaveData {
    double totalPlayTime = 0.0;
    int levelIndex = 0;
};
ENGINE_JSON_RECORD(KitSaveData, totalPlayTime, levelIndex)

struct Inner {
    std::string Name = "inner";
    float Weight = 1.5f;
    // Compares floats by value, so -0.0 equals 0.0 and NaN does not equal itself. Tests that care
    // about either look at the value directly.
    bool operator==(const Inner&) const = default;
};
ENGINE_JSON_RECORD(Inner, Name, Weight)

// Fields declared out of alphabetical order, to see that the order is kept.
struct Everything {
    // Zebra and Apple have defaults other than zero, so a member that kept its default can be told
    // from one that was zeroed.
    int Zebra = 7;
    bool Flag = false;
    double Time = 0.25;
    std::vector<int> Numbers;
    std::vector<Inner> Items;
    Inner Child;
    std::vector<std::string> Tags;
    // std::vector<bool> hands out proxy objects instead of bool references, so it is worth
    // covering apart from the other vectors.
    std::vector<bool> Bits;
    std::vector<std::vector<float>> Grid;
    int Apple = 8;
    bool operator==(const Everything&) const = default;
};
ENGINE_JSON_RECORD(Everything, Zebra, Flag, Time, Numbers, Items, Child, Tags, Bits, Grid, Apple)

struct Empty {};
ENGINE_JSON_RECORD(Empty)

}  // namespace jsonrecordtest

namespace {

using namespace jsonrecordtest;
using Engine::JsonRecord::FromJson;
using Engine::JsonRecord::FromJsonOverwrite;
using Engine::JsonRecord::ToJson;

// Picks values that are hard to carry through text: a double that needs all its digits, the
// largest int, quotes, a newline and non-ASCII bytes in a string, a small negative exponent, an
// empty string, an empty row and a negative zero. Apple is 0, not its default 8, so a zero that
// was dropped on writing would come back as 8.
Everything FilledEverything() {
    Everything e;
    e.Zebra = -3;
    e.Flag = true;
    e.Time = 1.0 / 3.0;
    e.Numbers = {1, -2, 2147483647};
    e.Items = {Inner{"a", 0.1f}, Inner{"b \"quoted\"\n\xE2\x9C\x93", -2.5e-7f}};
    e.Child = Inner{"child", 3.0f};
    e.Tags = {"", "x"};
    e.Bits = {true, false, true};
    e.Grid = {{1.0f, 2.5f}, {}, {-0.0f}};
    e.Apple = 0;
    return e;
}

TEST(JsonRecord, WritesCompactMembersInDeclarationOrder) {
    SaveDataModelBase model;
    model.LevelIndex = 3;
    EXPECT_EQ(ToJson(model), R"({"LevelIndex":3})");
    EXPECT_EQ(ToJson(SaveDataModel{}), R"({"LevelIndex":0})");
    // A whole floating-point value keeps its ".0", while the int beside it is written bare.
    EXPECT_EQ(ToJson(KitSaveData{}), R"({"totalPlayTime":0.0,"levelIndex":0})");
    EXPECT_EQ(ToJson(Empty{}), "{}");
    EXPECT_EQ(ToJson(Everything{}),
              R"({"Zebra":7,"Flag":false,"Time":0.25,"Numbers":[],"Items":[],)"
              R"("Child":{"Name":"inner","Weight":1.5},"Tags":[],"Bits":[],"Grid":[],"Apple":8})");
}

TEST(JsonRecord, FloatsAreWrittenAsTheirShortestText) {
    // Widened to double, 0.1f is about 0.10000000149, so a float has to be formatted as a float to
    // give 0.1.
    EXPECT_EQ(ToJson(Inner{"w", 0.1f}), R"({"Name":"w","Weight":0.1})");
    // 16777216 is 2 to the power 24; it must appear in plain digits with ".0", not with an
    // exponent.
    EXPECT_EQ(ToJson(Inner{"w", 16777216.0f}), R"({"Name":"w","Weight":16777216.0})");
    KitSaveData kit{0.1, 2};
    EXPECT_EQ(ToJson(kit), R"({"totalPlayTime":0.1,"levelIndex":2})");
}

TEST(JsonRecord, EveryFieldTypeRoundTrips) {
    const Everything original = FilledEverything();
    const std::string text = ToJson(original);
    auto result = FromJson<Everything>(text);
    ASSERT_TRUE(result.HasRecord()) << result.error;
    ASSERT_TRUE(result.record.has_value());
    EXPECT_TRUE(*result.record == original) << text;
    // The equality above cannot see a lost sign, because -0.0 == 0.0, so the sign bit is checked
    // separately.
    EXPECT_EQ(std::signbit(result.record->Grid[2][0]), true);
    // Writing the record that was read gives the same text again, so repeated saving does not
    // drift.
    EXPECT_EQ(ToJson(*result.record), text);
}

TEST(JsonRecord, DerivedRecordReadsThroughItsBase) {
    auto result = FromJson<SaveDataModel>(R"({"LevelIndex":12})");
    ASSERT_TRUE(result.HasRecord()) << result.error;
    EXPECT_EQ(result.record->LevelIndex, 12);
}

TEST(JsonRecord, MissingMembersKeepDefaultsAndUnknownOnesAreIgnored) {
    // Weight is a float, yet the integer literal 2 is accepted for it.
    auto inner = FromJson<Inner>(R"({"Extra":5,"Weight":2})");
    ASSERT_TRUE(inner.HasRecord()) << inner.error;
    EXPECT_EQ(inner.record->Name, "inner");
    EXPECT_EQ(inner.record->Weight, 2.0f);

    // Defaults also hold inside nested records: Child takes its new name and keeps weight 1.5, and
    // the empty object in Items still adds one element made of defaults. The unknown Nested is
    // skipped with all its contents.
    auto all = FromJson<Everything>(R"({"Apple":1,"Child":{"Name":"c"},"Items":[{}],"Nested":{"Deep":[1]}})");
    ASSERT_TRUE(all.HasRecord()) << all.error;
    EXPECT_EQ(all.record->Apple, 1);
    EXPECT_EQ(all.record->Zebra, 7);
    EXPECT_EQ(all.record->Child, (Inner{"c", 1.5f}));
    ASSERT_EQ(all.record->Items.size(), 1u);
    EXPECT_EQ(all.record->Items[0], Inner{});
}

TEST(JsonRecord, IntegersAcceptIntegralNumbersInRange) {
    struct Case {
        const char* text;
        int expected;
    };
    // The value counts, not the spelling: 3.0 and 1e2 are integral and read as 3 and 100. Both
    // ends of the int range are included, since the error test starts one step beyond each.
    const Case cases[] = {
        {R"({"LevelIndex":2147483647})", 2147483647},
        {R"({"LevelIndex":-2147483648})", std::numeric_limits<int>::min()},
        {R"({"LevelIndex":3.0})", 3},
        {R"({"LevelIndex":-0})", 0},
        {R"({"LevelIndex":1e2})", 100},
    };
    for (const Case& c : cases) {
        auto result = FromJson<SaveDataModelBase>(c.text);
        ASSERT_TRUE(result.HasRecord()) << c.text << ": " << result.error;
        EXPECT_EQ(result.record->LevelIndex, c.expected) << c.text;
    }
}

TEST(JsonRecord, BlankTextGivesNoRecord) {
    for (const char* text : {"", " ", "\n\t\r  "}) {
        auto result = FromJson<SaveDataModelBase>(text);
        // Blank text is an outcome of its own, neither a record nor an error, so a caller can tell
        // an empty save from a damaged one.
        EXPECT_TRUE(result.IsNoRecord()) << '"' << text << '"';
        EXPECT_FALSE(result.record.has_value());
        EXPECT_TRUE(result.error.empty());
    }
}

TEST(JsonRecord, ErrorsNameTheOffendingMember) {
    struct Case {
        const char* text;
        // The common status type lets cases for two different record types share one table; the
        // lambdas below convert their typed results to it.
        std::function<Engine::JsonRecordStatus(std::string_view)> parse;
        const char* expected;  // the start of the message
    };
    auto model = [](std::string_view t) -> Engine::JsonRecordStatus { return FromJson<SaveDataModelBase>(t); };
    auto all = [](std::string_view t) -> Engine::JsonRecordStatus { return FromJson<Everything>(t); };
    // The path counts array elements from zero, so /Items/1/Name is the name in the second item.
    // The number 2147483648 is reported as out of range, but 1e10 as not an integer, so the two
    // spellings have different messages.
    const Case cases[] = {
        {R"({"LevelIndex":"three"})", model, "/LevelIndex: expected a number"},
        {R"({"LevelIndex":null})", model, "/LevelIndex: expected a number"},
        {R"({"LevelIndex":3.5})", model, "/LevelIndex: expected an integer"},
        {R"({"LevelIndex":2147483648})", model, "/LevelIndex: integer out of the 32-bit range"},
        {R"({"LevelIndex":-2147483649})", model, "/LevelIndex: integer out of the 32-bit range"},
        {R"({"LevelIndex":1e10})", model, "/LevelIndex: expected an integer"},
        {"[1]", model, "top level: expected an object"},
        {"null", model, "top level: expected an object"},
        {"3", model, "top level: expected an object"},
        {R"({"Flag":1})", all, "/Flag: expected true or false"},
        {R"({"Numbers":{}})", all, "/Numbers: expected an array"},
        {R"({"Numbers":[1,"2"]})", all, "/Numbers/1: expected a number"},
        {R"({"Items":[{"Name":"a"},{"Name":5}]})", all, "/Items/1/Name: expected a string"},
        {R"({"Child":[]})", all, "/Child: expected an object"},
        {R"({"Child":{"Weight":true}})", all, "/Child/Weight: expected a number"},
        {R"({"Child":{"Weight":1e300}})", all, "/Child/Weight: number out of the range of a 32-bit float"},
        {R"({"Bits":[true,1]})", all, "/Bits/1: expected true or false"},
        {R"({"Grid":[[1],[2,"x"]]})", all, "/Grid/1/1: expected a number"},
        {R"({"Time":"soon"})", all, "/Time: expected a number"},
    };
    for (const Case& c : cases) {
        Engine::JsonRecordStatus status = c.parse(c.text);
        ASSERT_TRUE(status.IsError()) << c.text;
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // message begins with the expected text; what follows may vary.
        EXPECT_EQ(status.error.rfind(c.expected, 0), 0u) << c.text << " gave: " << status.error;
    }
}

TEST(JsonRecord, MalformedTextGivesTheParsePosition) {
    struct Case {
        const char* text;
        const char* position;
    };
    // Columns count from 1. In the third case the object takes 16 characters and a space is the
    // 17th, so the stray x is at column 18. The last case fixes only the line.
    const Case cases[] = {
        {R"({"LevelIndex":)", "line 1, column 15"},  // the end of the text, just past the colon
        {"{LevelIndex:3}", "line 1, column 2"},
        {R"({"LevelIndex":3} x)", "line 1, column 18"},
        {"{\n  \"LevelIndex\": tru }\n", "line 2"},
    };
    for (const Case& c : cases) {
        auto result = FromJson<SaveDataModelBase>(c.text);
        ASSERT_TRUE(result.IsError()) << c.text;
        EXPECT_FALSE(result.record.has_value());
        EXPECT_EQ(result.error.rfind("malformed JSON: ", 0), 0u) << result.error;
        EXPECT_NE(result.error.find(c.position), std::string::npos) << c.text << " gave: " << result.error;
    }
}

TEST(JsonRecord, NotANumberIsWrittenAsNullAndReadBack) {
    Inner inner{"n", std::numeric_limits<float>::quiet_NaN()};
    const std::string text = ToJson(inner);
    // JSON has no NaN, so null stands in for it. On reading, null is turned back into NaN for this
    // float, whereas the int LevelIndex rejects null with an error.
    EXPECT_EQ(text, R"({"Name":"n","Weight":null})");
    auto result = FromJson<Inner>(text);
    ASSERT_TRUE(result.HasRecord()) << result.error;
    EXPECT_TRUE(std::isnan(result.record->Weight));
}

TEST(JsonRecord, OverwriteChangesOnlyPresentMembersAndNothingOnFailure) {
    Everything target = FilledEverything();
    auto status = FromJsonOverwrite(R"({"Apple":5,"Numbers":[9]})", target);
    ASSERT_TRUE(status.HasRecord()) << status.error;
    Everything expected = FilledEverything();
    expected.Apple = 5;
    // An array that is present replaces the old one instead of adding to it: three numbers become
    // the single 9.
    expected.Numbers = {9};
    EXPECT_TRUE(target == expected);

    // The first text has a valid Apple beside an invalid Zebra, so a partial write would show as
    // Apple 6 instead of 5. The second breaks off in mid-object, and the blank one yields no
    // record; both must leave the target alone too.
    for (const char* bad : {R"({"Apple":6,"Zebra":"x"})", R"({"Apple":6,)", ""}) {
        Everything before = target;
        auto failed = FromJsonOverwrite(bad, target);
        EXPECT_FALSE(failed.HasRecord()) << bad;
        EXPECT_TRUE(target == before) << bad;
    }
}

}  // namespace
