// Loading by resource path: shared settings assets, registered loaders, the
// asynchronous path, unloading.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/engine/assets/TestTypes.h"

using namespace Engine;
using namespace AssetTest;
using nlohmann::json;

namespace {

using AssetsTest = AssetFixture;

// Loads assets by resource path and checks which calls return the same object and which make a new
// one. Synchronous and asynchronous loads share one cache keyed by path, so a change to a loaded
// settings object is seen by every holder. Asynchronous loads have two stages: the loading thread
// reads the files, then PumpAsync makes the objects on the main thread and finishes the requests.
// The tests wait for the thread before pumping, which makes the result independent of timing.
// Unloading removes cache entries, while objects still held elsewhere live on.
TEST_F(AssetsTest, SettingsAssetsAreSharedPerPath) {
    auto a = Assets::Load<TestSettings>("Settings/Shared");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->_rayCount, 32);
    ASSERT_EQ(a->_surfaces.size(), 1u);
    EXPECT_TRUE(a->_surfaces[0].baseColor == Color::red);
    EXPECT_EQ(a->path(), "Settings/Shared");
    EXPECT_EQ(a->name(), "Shared");
    // The same object for every reader, whatever type it is asked as.
    auto b = Assets::Load<TestSettings>("Settings/Shared");
    auto any = Assets::Load<ScriptableAsset>("Settings/Shared");
    EXPECT_EQ(a, b);
    EXPECT_EQ(any.get(), static_cast<ScriptableAsset*>(a.get()));
    // Written to the shared object itself, so the component built from the template below must
    // read 8 and not the 32 in the file.
    a->_rayCount = 8;
    GameObject* go = Instantiate(*Template::FromJson(
        json::parse(R"({"components": [{"type": "Probe", "fields": {"_settings": "Settings/Shared"}}]})"), "inline"));
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->GetComponent<Probe>()->_settings, a);
    EXPECT_EQ(go->GetComponent<Probe>()->_settings->_rayCount, 8);

    // A copy is separate and has no path.
    auto copy = Assets::Clone(*a);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, a);
    EXPECT_EQ(copy->_rayCount, 8);
    EXPECT_EQ(copy->path(), "");

    // Unloading drops the cache entry only; the next load reads the file again.
    EXPECT_EQ(Assets::Unload("Settings/Shared"), 1u);
    auto fresh = Assets::Load<TestSettings>("Settings/Shared");
    EXPECT_NE(fresh, a);
    EXPECT_EQ(fresh->_rayCount, 32);
}

TEST_F(AssetsTest, UnloadUnusedKeepsHeldAssets) {
    auto held = Assets::Load<TestSettings>("Settings/Shared");
    // The returned pointer is dropped at once, leaving the cache as the only holder of this
    // template.
    Assets::Load<Template>("Prefabs/Wall");
    ASSERT_TRUE(Assets::IsLoaded("Prefabs/Wall"));
    // Exactly one asset goes, the template. The settings object is kept because the local pointer
    // still refers to it.
    EXPECT_EQ(Assets::UnloadUnused(), 1u);
    EXPECT_FALSE(Assets::IsLoaded("Prefabs/Wall"));
    EXPECT_TRUE(Assets::IsLoaded("Settings/Shared"));
    EXPECT_EQ(Assets::PathOf(held), "Settings/Shared");
}

TEST_F(AssetsTest, RegisteredLoadersServeTheirTypes) {
    auto text = Assets::Load<TextAsset>("Text/Hello");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "hello");
    // Tells the two ways of loading apart: false for this direct load, true for the same file
    // loaded asynchronously in a later test.
    EXPECT_FALSE(text->readAhead);
    EXPECT_EQ(Assets::Load<TextAsset>("Text/Hello.txt"), text);  // a path with its extension
    EXPECT_EQ(Assets::PathOf(text), "Text/Hello");
    std::string error;
    // Settings/Shared.json exists, but text assets are .txt files.
    EXPECT_EQ(Assets::TryLoad<TextAsset>("Settings/Shared", error), nullptr);
    EXPECT_EQ(error, "data/Settings/Shared.txt: no such asset file");
    // A type local to this test, so no loader can have been registered for it. The load must fail
    // with a message even though the file exists.
    struct NoLoader {};
    EXPECT_EQ(Assets::TryLoad<NoLoader>("Text/Hello", error), nullptr);
    EXPECT_NE(error.find("no loader is registered"), std::string::npos) << error;
}

TEST_F(AssetsTest, AsyncLoadsCompleteOnlyWhenPumped) {
    auto settings = Assets::LoadAsync<TestSettings>("Settings/Async");
    auto text = Assets::LoadAsync<TextAsset>("Text/Hello");
    auto missing = Assets::LoadAsync<TextAsset>("Text/Missing");
    EXPECT_EQ(settings.typeName(), "TestSettings");
    EXPECT_EQ(text.typeName(), "TextAsset");
    // All three requests count as pending, including the one whose file is missing: nothing is
    // reported as failed at the time of the call.
    EXPECT_EQ(Assets::PendingAsyncCount(), 3u);
    Assets::WaitForLoadingThread();
    // The files are read, but the objects are made on the main thread at the pump.
    EXPECT_FALSE(settings.isDone());
    EXPECT_FALSE(text.isDone());
    EXPECT_FALSE(missing.isDone());
    // Until the pump a request has no asset to hand out, and the cache doesn't know the path
    // either.
    EXPECT_EQ(settings.asset(), nullptr);
    EXPECT_FALSE(Assets::IsLoaded("Settings/Async"));

    Assets::PumpAsync();
    EXPECT_EQ(Assets::PendingAsyncCount(), 0u);
    ASSERT_TRUE(settings.isDone());
    ASSERT_NE(settings.asset(), nullptr);
    EXPECT_EQ(settings.asset()->_rayCount, 7);
    // The template that the settings file refers to is loaded along with it, so the field is
    // filled when the request is done.
    ASSERT_NE(settings.asset()->_template, nullptr);
    EXPECT_EQ(settings.asset()->_template->name(), "Wall");
    // The finished object went into the common cache, so a direct load of the same path returns it
    // and doesn't read the file again.
    EXPECT_EQ(settings.asset(), Assets::Load<TestSettings>("Settings/Async"));
    ASSERT_TRUE(text.isDone());
    EXPECT_TRUE(text.asset()->readAhead);
    EXPECT_EQ(text.asset()->text, "hello");

    // Failure also ends a request, so isDone alone doesn't mean success: failed() or the asset
    // must be checked as well.
    ASSERT_TRUE(missing.isDone());
    EXPECT_TRUE(missing.failed());
    EXPECT_EQ(missing.asset(), nullptr);
    EXPECT_EQ(missing.error(), "data/Text/Missing.txt: no such asset file");
    // The failed request is logged once, with the same text that it carries itself.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], missing.error());

    // A cached asset is done at once.
    auto again = Assets::LoadAsync<TestSettings>("Settings/Async");
    // Done without another pump, unlike the first request for this path.
    EXPECT_TRUE(again.isDone());
    EXPECT_EQ(again.asset(), settings.asset());
}

TEST_F(AssetsTest, AsyncSettingsWithBadFieldsFailTheirRequest) {
    auto bad = Assets::LoadAsync<TestSettings>("Settings/WrongField");
    // The wrong value lies in the file's content, not in reading it, so the request gets its error
    // when the object is made at the pump.
    Assets::WaitForLoadingThread();
    Assets::PumpAsync();
    ASSERT_TRUE(bad.isDone());
    EXPECT_TRUE(bad.failed());
    EXPECT_EQ(bad.error(), "data/Settings/WrongField.json: /fields/_rayCount: expected an integer");
}

}  // namespace
