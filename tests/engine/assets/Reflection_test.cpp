// The field registry: type lookup, base-class fields and properties, and the JSON
// forms every field kind accepts and writes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/engine/assets/TestTypes.h"

using namespace Engine;
using namespace AssetTest;
using nlohmann::json;

namespace {

using ReflectionTest = AssetFixture;

TEST_F(ReflectionTest, RegistryFindsTypesFieldsAndFactories) {
    const Reflection::TypeInfo* probe = Reflection::FindType("Probe");
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->category(), Reflection::TypeCategory::Component);
    EXPECT_EQ(probe->name(), "Probe");
    // The base class's field comes first, the property is listed like a field.
    ASSERT_FALSE(probe->fields().empty());
    EXPECT_EQ(probe->fields().front()->name(), "_baseValue");
    ASSERT_NE(probe->FindField("mass"), nullptr);
    // The codec name is composed from the C++ element type: a vector becomes List<...> around the
    // name of its element, so nesting shows in the text, as in List<Ref<Transform>>. A struct
    // element appears under its registered name.
    EXPECT_EQ(probe->FindField("_transforms")->codec().typeName, "List<Ref<Transform>>");
    EXPECT_EQ(probe->FindField("_surfaces")->codec().typeName, "List<Surface>");
    EXPECT_EQ(Reflection::FindType("TestSettings")->category(), Reflection::TypeCategory::Asset);
    EXPECT_EQ(Reflection::FindType("Surface")->category(), Reflection::TypeCategory::Struct);
    EXPECT_EQ(Reflection::FindType("Unregistered"), nullptr);

    std::string error;
    // The component is made from its registered name alone, with no GameObject to hold it, so the
    // returned unique_ptr is its owner here. The cast proves that the factory built the derived
    // class and not just something with the right name.
    std::unique_ptr<Component> c = Reflection::CreateComponent("Probe", error);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(dynamic_cast<Probe*>(c.get()), nullptr);
    EXPECT_EQ(c->TypeName(), "Probe");
    // An unknown name gives null and leaves the reason in error, with the requested name quoted.
    EXPECT_EQ(Reflection::CreateComponent("Nope", error), nullptr);
    EXPECT_EQ(error, "unknown component type \"Nope\"");
}

TEST(EnumRegistration, ValuesFollowTheDeclarationForm) {
    using Values = std::vector<std::pair<std::string, int64_t>>;
    EXPECT_EQ(Reflection::EnumValuesFromList("A, B, C"), (Values{{"A", 0}, {"B", 1}, {"C", 2}}));
    // An enumerator without a value takes the previous one plus 1, as in C++: C is 5 + 1 = 6 and E
    // is -1 + 1 = 0. A and E then share the value 0 and both entries stay in the list. Blanks
    // around names and equals signs are dropped.
    EXPECT_EQ(Reflection::EnumValuesFromList(" A, B = 5, C ,D=-1, E"),
              (Values{{"A", 0}, {"B", 5}, {"C", 6}, {"D", -1}, {"E", 0}}));
    // Level is registered with explicit name and value pairs, so the lookup must give 5 and 10 and
    // not positions in the list.
    const Reflection::EnumInfo* level = Reflection::FindEnum(typeid(Level));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(*level->ValueOf("High"), 10);
    EXPECT_EQ(*level->NameOf(5), "Low");
}

TEST_F(ReflectionTest, PropertiesGoThroughTheirSetter) {
    GameObject* go = GameObject::Create("p");
    auto* p = go->AddComponent<Probe>();
    std::string error;
    ASSERT_TRUE(Reflection::SetField(p, "mass", 2.5, error)) << error;
    EXPECT_EQ(p->mass(), 2.5f);
    // SetMass counts its calls, so a count of 1 shows that the write went through the setter, and
    // only once. The value alone would not tell this from a direct write to the member.
    EXPECT_EQ(p->massSets, 1);
    // A base-class field is set through the derived pointer by its plain name, and a JSON integer
    // is accepted for a float.
    ASSERT_TRUE(Reflection::SetField(p, "_baseValue", 4, error)) << error;
    EXPECT_EQ(p->_baseValue, 4.0f);
    json out;
    ASSERT_TRUE(Reflection::GetField(p, "mass", out, error));
    EXPECT_EQ(out, json(2.5));
    EXPECT_FALSE(Reflection::SetField(p, "_missing", 1, error));
    EXPECT_EQ(error, "unknown field \"_missing\" of Probe");
}

// Each row sets a field from one JSON form and reads it back in the written form.
struct FormCase {
    const char* field;
    // Both texts are parsed before use, so the final comparison is between JSON values: spacing
    // does not matter, and 2 equals 2.0.
    const char* input;
    // Several inputs can lead to one written form. Bounds given by size [2, 4, 6] come back as
    // extents [1, 2, 3], half of each side.
    const char* written;
};

// Every row runs as its own test with a new fixture and a new Probe, so a value set by one row
// cannot leak into another.
class ValueForms : public AssetFixture, public ::testing::WithParamInterface<FormCase> {};

TEST_P(ValueForms, ReadsTheFormAndWritesTheCanonicalOne) {
    const FormCase& c = GetParam();
    GameObject* go = GameObject::Create("p");
    auto* p = go->AddComponent<Probe>();
    std::string error;
    ASSERT_TRUE(Reflection::SetField(p, c.field, json::parse(c.input), error)) << error;
    json out;
    ASSERT_TRUE(Reflection::GetField(p, c.field, out, error)) << error;
    EXPECT_EQ(out, json::parse(c.written)) << out.dump();
}

// Some rows sit on limits. 9007199254740993 is 2^53 + 1, which a double cannot hold, so an int64
// passed through one would come back changed; 4000000000 is too large for a signed 32-bit int.
// Level 7 has no name and stays a number, while 10 becomes "High". Vector components left out read
// as 0, and a color without alpha gets 1. The four-number rotation is a quaternion, sin 45 and cos
// 45 degrees, so it is written as 90 degrees about y.
INSTANTIATE_TEST_SUITE_P(
    AllKinds, ValueForms,
    ::testing::Values(
        FormCase{"_bool", "true", "true"},
        FormCase{"_int", "-42", "-42"},
        FormCase{"_int", "3.0", "3"},
        FormCase{"_int64", "9007199254740993", "9007199254740993"},
        FormCase{"_uint", "4000000000", "4000000000"},
        FormCase{"_byte", "255", "255"},
        FormCase{"_float", "0.1", "0.1"},
        FormCase{"_float", "\"-Infinity\"", "\"-Infinity\""},
        FormCase{"_double", "0.30000000000000004", "0.30000000000000004"},
        FormCase{"_string", "\"h\\u00e9llo\"", "\"h\\u00e9llo\""},
        FormCase{"_mode", "\"Fast\"", "\"Fast\""},
        FormCase{"_mode", "1", "\"Slow\""},
        FormCase{"_level", "\"High\"", "\"High\""},
        FormCase{"_level", "10", "\"High\""},
        FormCase{"_level", "7", "7"},
        FormCase{"_vector2", "{\"y\": 2}", "[0, 2]"},
        FormCase{"_vector3", "[1, 2.5, -3]", "[1, 2.5, -3]"},
        FormCase{"_vector3", "{\"x\": 1, \"z\": 3}", "[1, 0, 3]"},
        FormCase{"_vector4", "[1, 2, 3, 4]", "[1, 2, 3, 4]"},
        FormCase{"_vector2Int", "[3, -4]", "[3, -4]"},
        FormCase{"_vector2Int", "{\"x\": 5, \"y\": 6}", "[5, 6]"},
        FormCase{"_rotation", "[0, 90, 0]", "[0, 90, 0]"},
        FormCase{"_rotation", "[0, 0.70710677, 0, 0.70710677]", "[0, 90, 0]"},
        FormCase{"_color", "\"#FF0000\"", "[1, 0, 0, 1]"},
        FormCase{"_color", "[0, 0.5, 1]", "[0, 0.5, 1, 1]"},
        FormCase{"_color", "{\"r\": 0.25, \"g\": 0, \"b\": 0, \"a\": 0.5}", "[0.25, 0, 0, 0.5]"},
        FormCase{"_bounds", "{\"center\": [1, 2, 3], \"size\": [2, 4, 6]}", "{\"center\": [1, 2, 3], \"extents\": [1, 2, 3]}"},
        FormCase{"_floats", "[1, 2, 3]", "[1, 2, 3]"},
        FormCase{"_points", "[[1, 2, 3], {\"y\": 1}]", "[[1, 2, 3], [0, 1, 0]]"},
        FormCase{"_surface", "{\"Factor\": 3, \"Tags\": [4]}", "{\"BaseColor\": [1, 1, 1, 1], \"Factor\": 3, \"Tags\": [4]}"},
        FormCase{"_surfaces", "[{\"BaseColor\": \"#00FF00\"}, {}]",
                 "[{\"BaseColor\": [0, 1, 0, 1], \"Factor\": 1, \"Tags\": []},"
                 " {\"BaseColor\": [1, 1, 1, 1], \"Factor\": 1, \"Tags\": []}]"},
        FormCase{"_object", "null", "null"},
        FormCase{"_settings", "\"Settings/Shared\"", "\"Settings/Shared\""},
        FormCase{"_settings", "null", "null"},
        FormCase{"_template", "\"Prefabs/Wall\"", "\"Prefabs/Wall\""}));

TEST_F(ReflectionTest, CurvesAndGradientsKeepTheirKeys) {
    GameObject* go = GameObject::Create("p");
    auto* p = go->AddComponent<Probe>();
    std::string error;
    // In nlohmann's brace syntax a list made only of string-keyed pairs becomes an object, and
    // other lists become arrays. Each key is therefore an object inside an array, and dropping a
    // pair of braces can change the shape without a compile error.
    json curve = {{"keys", {{{"time", 0}, {"value", 0}}, {{"time", 1}, {"value", 2}, {"inTangent", 2}}}},
                  {"postWrapMode", "Loop"}};
    ASSERT_TRUE(Reflection::SetField(p, "_curve", curve, error)) << error;
    // Time 1 is where the second key sits, so the result is that key's value, whatever the
    // tangents do between the keys.
    EXPECT_FLOAT_EQ(p->_curve.Evaluate(1.0f), 2.0f);
    EXPECT_EQ(p->_curve.postWrapMode, WrapMode::Loop);
    json gradient = {{"colorKeys", {{{"color", "#FF0000"}, {"time", 0}}, {{"color", "#0000FF"}, {"time", 1}}}}};
    ASSERT_TRUE(Reflection::SetField(p, "_gradient", gradient, error)) << error;
    EXPECT_TRUE(p->_gradient.Evaluate(1.0f) == Color::blue);
    json out;
    ASSERT_TRUE(Reflection::GetField(p, "_curve", out, error));
    // The expected JSON comes from the curve itself and not from the input, so this checks that
    // field access and ToJson agree, not which optional members get written.
    EXPECT_EQ(out, p->_curve.ToJson());
}

TEST_F(ReflectionTest, LiveReferencesUseInstanceIds) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    auto* pa = a->AddComponent<Probe>();
    auto* pb = b->AddComponent<Probe>();
    std::string error;
    ASSERT_TRUE(Reflection::SetField(pa, "_probe", json{{"ref", pb->GetInstanceID()}}, error)) << error;
    EXPECT_EQ(pa->_probe.Get(), pb);
    // An object id for a component field takes that object's component.
    ASSERT_TRUE(Reflection::SetField(pa, "_transform", json{{"ref", b->GetInstanceID()}}, error)) << error;
    EXPECT_EQ(pa->_transform.Get(), b->transform());
    json out;
    ASSERT_TRUE(Reflection::GetField(pa, "_transform", out, error));
    // The field holds a Transform, yet the id written is that of its GameObject, the same form
    // that was read above.
    EXPECT_EQ(out, (json{{"ref", b->GetInstanceID()}}));
}

}  // namespace
