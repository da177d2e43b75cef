// Resolution of the mercury settings asset (first entry of a type, the override,
// the ray count written into the entry, a missing type reported by name) and the
// surface records as read from their JSON form.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/assets/Reflection.h"
#include "engine/core/Log.h"
#include "liquid/MercurySettings.h"
#include "liquid/MercurySurface.h"

using namespace Raymarching;
using nlohmann::json;
using Type = MercuryControllerType;

namespace {

// GoogleTest builds a new fixture for each test, so the asset starts without entries and the error
// counts cover that test alone. Standard error output is switched off because several tests
// provoke errors on purpose.
struct SettingsFixture : ::testing::Test {
    Engine::ScopedMemoryLog log;
    MercurySettingsAsset asset;
    void SetUp() override { Engine::Log::SetStderrEnabled(false); }
    // Entries tagged by their surface asset's name so that a test can tell them apart.
    void AddEntry(Type type, const std::string& tag, int storedRayNum = 0) {
        // The entry is copied into the list, but the copy shares the surface asset, so the tag
        // stays readable. Add entries before resolving: the list may move its elements when it
        // grows, which would leave an earlier resolved pointer dangling.
        MercurySettings s;
        s._mercuryControllerType = type;
        s._mercurySurfaceAsset = std::make_shared<MercurySurfaceAsset>();
        s._mercurySurfaceAsset->SetName(tag);
        s._rayNum = storedRayNum;
        asset.MercurySettingsInfos().push_back(s);
    }
};

// The override type is filled in even when the override is off, so a case can show that it is then
// ignored.
struct ResolveCase {
    const char* name;
    bool overrideOn;
    Type overrideType;
    Type requested;
    const char* expectedTag;  // nullptr: no entry
};

class ResolveTable : public SettingsFixture, public ::testing::WithParamInterface<ResolveCase> {};

// Default appears twice, with another type between, to tell the first match from the last.
// LiquidCatAd has no entry and serves the cases that expect nothing.
TEST_P(ResolveTable, PicksTheFirstEntryOfTheEffectiveType) {
    const ResolveCase& c = GetParam();
    AddEntry(Type::Default, "default-first");
    AddEntry(Type::LiquidCat, "cat");
    AddEntry(Type::Default, "default-second");
    AddEntry(Type::DefaultAd, "ad");
    asset.SetForceOverride(c.overrideOn, c.overrideType);
    MercurySettings* s = asset.ResolveMercurySettings(c.requested);
    // A null tag means a null result, and the test must leave here because the checks below
    // dereference the entry.
    if (!c.expectedTag) {
        EXPECT_EQ(s, nullptr);
        return;
    }
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetMercurySurfaceAsset()->name(), c.expectedTag);
    // The entry handed out is the one inside the asset, not a copy.
    EXPECT_GE(s, asset.MercurySettingsInfos().data());
    EXPECT_LT(s, asset.MercurySettingsInfos().data() + asset.MercurySettingsInfos().size());
}

// An override replaces the request completely: with LiquidCatAd forced, a request for LiquidCat
// gives no entry although one exists. The last argument turns each case's name into part of the
// test name, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Mercury, ResolveTable,
    ::testing::Values(ResolveCase{"DuplicateTypeGivesTheFirst", false, Type::Default, Type::Default, "default-first"},
                      ResolveCase{"OtherType", false, Type::Default, Type::LiquidCat, "cat"},
                      ResolveCase{"Ad", false, Type::Default, Type::DefaultAd, "ad"},
                      ResolveCase{"NoEntry", false, Type::Default, Type::LiquidCatAd, nullptr},
                      ResolveCase{"OverrideWinsOverTheRequest", true, Type::LiquidCat, Type::Default, "cat"},
                      ResolveCase{"OverrideOnAMissingType", true, Type::LiquidCatAd, Type::LiquidCat, nullptr},
                      ResolveCase{"OverrideToDefault", true, Type::Default, Type::DefaultAd, "default-first"},
                      ResolveCase{"OverrideTypeIgnoredWhenOff", false, Type::LiquidCat, Type::DefaultAd, "ad"}),
    [](const auto& info) { return std::string(info.param.name); });

// The stored 99 gives way to the asset's 16 at the first resolution. The 5 written afterwards is
// then replaced by 40 at the second, and the old pointer sees it because both calls return the
// same entry.
TEST_F(SettingsFixture, TheEntryTakesTheAssetsRayCountAtEveryResolution) {
    AddEntry(Type::Default, "d", 99);
    EXPECT_EQ(asset.RayNum(), 16);  // the asset's default
    MercurySettings* s = asset.ResolveMercurySettings(Type::Default);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->RayNum(), 16);
    s->SetRayNum(5);
    asset.SetRayNum(40);
    EXPECT_EQ(asset.ResolveMercurySettings(Type::Default)->RayNum(), 40);
    EXPECT_EQ(s->RayNum(), 40);
}

// The checks look for parts of the message, so its wording may change as long as the asset path,
// the wanted type and the types present stay in it.
TEST_F(SettingsFixture, AMissingTypeIsLoggedWithTheAssetAndTheType) {
    AddEntry(Type::Default, "d");
    asset.SetPath("Settings/SomeMercury");
    EXPECT_EQ(asset.ResolveMercurySettings(Type::LiquidCatAd), nullptr);
    auto errors = log->Messages(Engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Settings/SomeMercury"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("MercuryControllerType LiquidCatAd"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("entries: Default"), std::string::npos) << errors[0];

    // Forced types are named as forced, so the author looks at the right field.
    asset.SetForceOverride(true, Type::LiquidCat);
    // Default has an entry, yet the forced LiquidCat has none, so the lookup fails and adds a
    // second error to the same log.
    EXPECT_EQ(asset.ResolveMercurySettings(Type::Default), nullptr);
    errors = log->Messages(Engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[1].find("LiquidCat (forced by _forceOverrideType)"), std::string::npos) << errors[1];
}

// An enum field accepts either its name or its number; here 3 reads as LiquidCatAd. A null
// template reference is accepted as well.
TEST_F(SettingsFixture, FieldsReadFromJsonAndTheEntryRayCountIsNotSerialized) {
    std::string error;
    ASSERT_TRUE(Engine::Reflection::SetField(&asset, "_rayNum", 24, error)) << error;
    ASSERT_TRUE(Engine::Reflection::SetField(&asset, "_forceOverrideType", "LiquidCatAd", error)) << error;
    ASSERT_TRUE(Engine::Reflection::SetField(
        &asset, "_mercurySettingsInfos",
        json::array({{{"_mercuryControllerType", "LiquidCat"}, {"_mercuryControllerPlayerTemplate", nullptr}},
                     {{"_mercuryControllerType", 3}}}),
        error))
        << error;
    ASSERT_EQ(asset.MercurySettingsInfos().size(), 2u);
    EXPECT_EQ(asset.MercurySettingsInfos()[0].GetMercuryControllerType(), Type::LiquidCat);
    EXPECT_EQ(asset.MercurySettingsInfos()[1].GetMercuryControllerType(), Type::LiquidCatAd);
    EXPECT_EQ(asset.ForceOverrideType(), Type::LiquidCatAd);
    // The JSON entries carry no ray count, so the 24 can only have come from the asset during
    // resolution.
    EXPECT_EQ(asset.ResolveMercurySettings(Type::LiquidCatAd)->RayNum(), 24);

    // The ray count belongs to the asset, and an entry only receives it at run time. Giving it
    // inside an entry is therefore refused, with the field named in the error.
    EXPECT_FALSE(Engine::Reflection::SetField(&asset, "_mercurySettingsInfos",
                                              json::array({{{"_rayNum", 3}}}), error));
    EXPECT_NE(error.find("_rayNum"), std::string::npos) << error;
}

// An emission red of 2.5 must survive reading without being clamped to 1. Only the core surface is
// set, so the base surface still shows the defaults, including an alpha of 0.
TEST_F(SettingsFixture, SurfacesKeepHighDynamicRangeEmission) {
    MercurySurfaceAsset surfaces;
    std::string error;
    ASSERT_TRUE(Engine::Reflection::SetField(
        &surfaces, "_mercuryCoreSurface",
        json{{"_baseColor", {0.9, 0.8, 0.2, 1}}, {"_metallic", 1}, {"_smoothness", 0.85},
             {"_emissionColor", {2.5, 1.0, 0.0, 1}}},
        error))
        << error;
    const MercurySurface& core = surfaces.MercuryCoreSurface();
    EXPECT_FLOAT_EQ(core.BaseColor().g, 0.8f);
    EXPECT_FLOAT_EQ(core.Metallic(), 1.0f);
    EXPECT_FLOAT_EQ(core.Smoothness(), 0.85f);
    EXPECT_FLOAT_EQ(core.EmissionColor().r, 2.5f);
    // Records default to zero values.
    EXPECT_FLOAT_EQ(surfaces.MercuryBaseSurface().BaseColor().a, 0.0f);
    EXPECT_FLOAT_EQ(surfaces.MercuryBaseSurface().Smoothness(), 0.0f);

    // Colours may be given as a hex string or as an array of components: FF in the red place reads
    // as 255 / 255 = 1. The core record is not touched and keeps its zero alpha.
    MercuryCharacterAsset face;
    ASSERT_TRUE(Engine::Reflection::SetField(&face, "_mercuryBaseCharacterSurface",
                                             json{{"_noseColor", "#FF8000"}, {"_mouthColor", {0, 0, 1, 1}}}, error))
        << error;
    EXPECT_FLOAT_EQ(face.MercuryBaseCharacterSurface().NoseColor().r, 1.0f);
    EXPECT_FLOAT_EQ(face.MercuryBaseCharacterSurface().MouthColor().b, 1.0f);
    EXPECT_FLOAT_EQ(face.MercuryCoreCharacterSurface().NoseColor().a, 0.0f);
}

}  // namespace
