// Every kind of bad template gives one error naming the file and the JSON pointer,
// and leaves nothing behind in the scene.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/engine/assets/TestTypes.h"

using namespace Engine;
using namespace AssetTest;
using nlohmann::json;

namespace {

// One row of the table below. The strings are plain pointers into literals, so a row owns nothing
// and is cheap to copy.
struct BadCase {
    const char* name;
    const char* json;  // an inline template named "data/Bad.json"
    const char* error;  // the whole message
};

// Each row runs as its own test with a fresh AssetFixture, so the scene, the captured log and the
// journal start empty and no row sees the errors of another.
class BadTemplates : public AssetFixture, public ::testing::WithParamInterface<BadCase> {};

// The text is parsed first and instantiated afterwards under an existing parent. The parent
// matters: a half-built copy left attached to it would show up in its child count as well as in
// the scene.
TEST_P(BadTemplates, FailWithANamedErrorAndBuildNothing) {
    const BadCase& c = GetParam();
    GameObject* parent = GameObject::Create("Parent");
    std::string error;
    auto tmpl = Template::Parse(c.json, "data/Bad.json", error);
    // Parsing has to succeed for each row, even for NotAnObject, whose text is a valid JSON array.
    // The faults in this table are reported when the template is instantiated, not when its text
    // is read.
    ASSERT_NE(tmpl, nullptr) << error;
    GameObject* go = Instantiate(*tmpl, parent->transform());
    EXPECT_EQ(go, nullptr);
    // Exactly one message is allowed, so a fault must stop the build without a trail of follow-up
    // errors. The ASSERT also guards the index on the next line.
    ASSERT_EQ(Errors().size(), 1u);
    // The comparison covers the full text, so rewording a message in the engine means changing its
    // row here too.
    EXPECT_EQ(Errors()[0], c.error);
    // Partial results are destroyed at once and nothing woke up.
    EXPECT_EQ(parent->transform()->childCount(), 0);
    // The one remaining object is the parent created above.
    EXPECT_EQ(scene.objectCount(), 1u);
    // In the WrongValueType row a Reader is built before the Probe that fails. An entry here would
    // mean it was woken before the whole tree had been read.
    EXPECT_TRUE(Reader::Journal().empty());
}

// Pointers count from zero: in WrongValueType the fault is in the third child and its second
// component, hence /children/2/components/1. Numeric rows sit just past or well past a limit: 256
// is the first value a byte cannot hold, and 1e39 fits a double but not a float. A fault inside a
// nested template names the inner file first, then the place of use in parentheses, while a nested
// file that cannot be found is reported against the outer one. The lambda makes the row name part
// of the test name, so names must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadTemplates,
    ::testing::Values(
        BadCase{"UnknownType", R"({"components": [{"type": "Nope"}]})",
                "data/Bad.json: /components/0/type: unknown component type \"Nope\""},
        BadCase{"UnknownField", R"({"components": [{"type": "Probe", "fields": {"_nope": 1}}]})",
                "data/Bad.json: /components/0/fields/_nope: unknown field \"_nope\" of Probe"},
        BadCase{"WrongValueType",
                R"({"children": [{}, {}, {"components": [{"type": "Reader"}, {"type": "Probe", "fields": {"_float": "x"}}]}]})",
                "data/Bad.json: /children/2/components/1/fields/_float: expected a number"},
        BadCase{"IntegerOutOfRange", R"({"components": [{"type": "Probe", "fields": {"_byte": 256}}]})",
                "data/Bad.json: /components/0/fields/_byte: the integer is out of range for unsigned char"},
        BadCase{"FloatOutOfRange", R"({"components": [{"type": "Probe", "fields": {"_float": 1e39}}]})",
                "data/Bad.json: /components/0/fields/_float: the number is out of range for a float"},
        BadCase{"VectorComponentOutOfRange", R"({"components": [{"type": "Probe", "fields": {"_vector3": [0, -1e39, 0]}}]})",
                "data/Bad.json: /components/0/fields/_vector3/1: the number is out of range for a float"},
        BadCase{"NotAnInteger", R"({"components": [{"type": "Probe", "fields": {"_int": 1.5}}]})",
                "data/Bad.json: /components/0/fields/_int: expected an integer"},
        BadCase{"UnknownEnumName", R"({"components": [{"type": "Probe", "fields": {"_mode": "Medium"}}]})",
                "data/Bad.json: /components/0/fields/_mode: unknown value \"Medium\" of Mode (one of Off, Slow, Fast)"},
        BadCase{"ShortVector", R"({"components": [{"type": "Probe", "fields": {"_vector3": [1, 2]}}]})",
                "data/Bad.json: /components/0/fields/_vector3: expected a vector (an array of 3 numbers)"},
        BadCase{"BadListElement", R"({"components": [{"type": "Probe", "fields": {"_points": [[1, 2, 3], [1, "a", 3]]}}]})",
                "data/Bad.json: /components/0/fields/_points/1/1: expected a number"},
        BadCase{"BadStructField", R"({"components": [{"type": "Probe", "fields": {"_surfaces": [{"Factor": true}]}}]})",
                "data/Bad.json: /components/0/fields/_surfaces/0/Factor: expected a number"},
        BadCase{"BadColor", R"({"components": [{"type": "Probe", "fields": {"_color": "#GG0000"}}]})",
                "data/Bad.json: /components/0/fields/_color: expected a colour \"#RRGGBB\" or \"#RRGGBBAA\""},
        BadCase{"DanglingId", R"({"components": [{"type": "Probe", "fields": {"_object": {"ref": 99}}}]})",
                "data/Bad.json: /components/0/fields/_object/ref: no object or component has the id 99 in this file"},
        BadCase{"ReferenceOfTheWrongType",
                R"({"id": 1, "components": [{"type": "Reader", "fields": {"_source": {"ref": 1}}}]})",
                "data/Bad.json: /components/0/fields/_source/ref: id 1 names the object \"GameObject\", which is not a "
                "Probe and has none"},
        BadCase{"DuplicateId", R"({"id": 1, "children": [{"id": 1}]})",
                "data/Bad.json: /children/0/id: the id 1 is used twice in this file"},
        BadCase{"UnknownObjectKey", R"({"name": "A", "childs": []})", "data/Bad.json: /childs: unknown key \"childs\""},
        BadCase{"BadLayer", R"({"layer": 40})", "data/Bad.json: /layer: expected a layer number from 0 to 31"},
        BadCase{"MissingAsset", R"({"components": [{"type": "Probe", "fields": {"_settings": "Settings/Missing"}}]})",
                "data/Bad.json: /components/0/fields/_settings: cannot load \"Settings/Missing\": "
                "data/Settings/Missing.json: no such asset file"},
        BadCase{"AssetOfTheWrongKind", R"({"components": [{"type": "Probe", "fields": {"_settings": 3}}]})",
                "data/Bad.json: /components/0/fields/_settings: expected the resource path of an asset or null"},
        BadCase{"MissingNestedTemplate", R"({"children": [{"template": "Prefabs/Nope"}]})",
                "data/Bad.json: /children/0/template: cannot load the template \"Prefabs/Nope\": "
                "data/Prefabs/Nope.json: no such asset file"},
        BadCase{"ErrorInsideANestedTemplate", R"({"children": [{"name": "A"}, {"template": "Prefabs/BadInner"}]})",
                "data/Prefabs/BadInner.json: /children/0/components/0/fields/_float: expected a number "
                "(in the template used at data/Bad.json: /children/1)"},
        BadCase{"NestedTemplateContainingItself", R"({"children": [{"template": "Prefabs/SelfNested"}]})",
                "data/Prefabs/SelfNested.json: /children/0/template: the template \"Prefabs/SelfNested\" contains "
                "itself (in the template used at data/Bad.json: /children/0)"},
        BadCase{"OverrideOfAMissingObject",
                R"({"children": [{"template": "Prefabs/Wall", "overrides": [{"path": "Door", "component": "Probe", "fields": {}}]}]})",
                "data/Bad.json: /children/0/overrides/0/path: the template has no object \"Door\""},
        BadCase{"OverrideOfAMissingComponent",
                R"({"children": [{"template": "Prefabs/Wall", "overrides": [{"path": "Panel", "component": "Reader", "fields": {}}]}]})",
                "data/Bad.json: /children/0/overrides/0/component: \"Panel\" has no Reader component"},
        BadCase{"OverrideWithABadValue",
                R"({"children": [{"template": "Prefabs/Wall", "overrides": [{"index": 0, "fields": {"_int": "x"}}]}]})",
                "data/Bad.json: /children/0/overrides/0/fields/_int: expected an integer"},
        BadCase{"NotAnObject", R"([1, 2])", "data/Bad.json: (root): expected an object"}),
    [](const ::testing::TestParamInfo<BadCase>& i) { return std::string(i.param.name); });

using ErrorTest = AssetFixture;

// Every reader walks the tree recursively, so nesting past the limit is refused
// before the tree is built, naming the value where it went too deep.
TEST_F(ErrorTest, NestingPastTheLimitIsRefusedWithThePointer) {
    // The text is a std::string because it is generated, and the pointer is only a beginning
    // because the full one runs down through many levels.
    struct Case {
        const char* name;
        std::string text;
        std::string pointerStart;
    };
    // The brackets balance, so the text is well-formed JSON and depth is the only reason to refuse
    // it.
    std::string deepArray = std::string(100000, '[') + std::string(100000, ']');
    std::string chain;
    // Each round opens two levels, an object and its children array, so 20000 rounds give 40000
    // levels. This reaches the limit through real child objects instead of bare arrays.
    for (int i = 0; i < 20000; ++i) chain += R"({"name": "c", "children": [)";
    chain += "{}";
    // Closes in reverse order, the array before the object that holds it, once for each round
    // above.
    for (int i = 0; i < 20000; ++i) chain += "]}";
    const Case cases[] = {
        {"DeepArray", R"({"components": [{"type": "Probe", "fields": {"_floats": )" + deepArray + "}}]}",
         "/components/0/fields/_floats/0/0/0"},
        {"ChildChain", chain, "/children/0/children/0/children/0"},
    };
    // Both cases share one test body, so the checks are EXPECTs that print the case name; a
    // failure in the first does not hide the second.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(Template::Parse(c.text, "data/Deep.json", error), nullptr) << c.name;
        // rfind with position 0 can match only at the very start, which makes this a prefix test.
        // The printed text is cut to 200 characters because a pointer this deep can be very long.
        EXPECT_EQ(error.rfind("data/Deep.json: " + c.pointerStart, 0), 0u) << c.name << ": " << error.substr(0, 200);
        EXPECT_NE(error.find("nested more than 128 levels deep"), std::string::npos) << c.name;
    }
    // Nesting up to the limit still reads.
    std::string error;
    // The root object is one level and these arrays add 127, which makes exactly 128, the deepest
    // nesting accepted.
    const std::string ok = std::string(127, '[') + std::string(127, ']');
    // The key "x" is no template key, yet parsing accepts it: unknown keys are reported on
    // instantiation, as in the UnknownObjectKey row. That lets the deep value sit directly under
    // the root.
    EXPECT_NE(Template::Parse(R"({"components": [{"type": "Probe", "fields": {"_floats": []}}], "x": )" + ok + "}",
                              "data/Ok.json", error),
              nullptr)
        << error;
}

// Loading by resource path returns null and logs, so the caller needs no error string. Both calls
// are made before the log is read, and the messages are expected in call order.
TEST_F(ErrorTest, MalformedAndMissingFilesNameTheFile) {
    EXPECT_EQ(Instantiate("Bad/Malformed"), nullptr);
    EXPECT_EQ(Instantiate("Prefabs/Missing"), nullptr);
    auto errors = Errors();
    ASSERT_EQ(errors.size(), 2u);
    // Only the fixed start of the message and the line number are checked; the rest of the wording
    // is left open.
    EXPECT_EQ(errors[0].rfind("data/Bad/Malformed.json: malformed JSON: ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("line 1"), std::string::npos) << errors[0];
    EXPECT_EQ(errors[1], "data/Prefabs/Missing.json: no such asset file");
    // No parent is created in this test, so the scene must be completely empty.
    EXPECT_EQ(scene.objectCount(), 0u);
}

// The first file has a wrong value type, and the second names itself in _fallback. Loading must
// notice that the asset is still being loaded and give up, otherwise it would recurse without end.
TEST_F(ErrorTest, BadSettingsAssetsNameTheFileAndField) {
    EXPECT_EQ(Assets::Load<TestSettings>("Settings/WrongField"), nullptr);
    EXPECT_EQ(Assets::Load<TestSettings>("Settings/Loop"), nullptr);
    auto errors = Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "data/Settings/WrongField.json: /fields/_rayCount: expected an integer");
    // The message has two parts: the field that holds the reference, then the reason why loading
    // its target failed.
    EXPECT_EQ(errors[1], "data/Settings/Loop.json: /fields/_fallback: cannot load \"Settings/Loop\": "
                         "data/Settings/Loop.json: the asset refers to itself (circular reference)");
    // A failed load is not cached: a fixed file loads later.
    EXPECT_FALSE(Assets::IsLoaded("Settings/WrongField"));
}

TEST_F(ErrorTest, SettingsOfAnotherTypeAreRejected) {
    std::string error;
    // A template file read as a settings asset: no "type".
    EXPECT_EQ(Assets::TryLoad<TestSettings>("Prefabs/Wall", error), nullptr);
    // TryLoad hands its message back through the string argument. The pointer names the first
    // thing that does not belong in a settings file, here the template's "children" key.
    EXPECT_EQ(error, "data/Prefabs/Wall.json: /children: unknown member");
}

}  // namespace
