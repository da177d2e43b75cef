// The save-data store over the real stored settings: first and second runs,
// the stored form, the flush to disk, and unreadable stored text.
#include "core/SaveData.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/storage/StoredSettings.h"

namespace {

namespace fs = std::filesystem;
using SaveDataWrapper::SaveData;
using SaveDataWrapper::SaveDataModel;
using Store = SaveData<SaveDataModel>;

// Must be the key that Store itself uses, because the tests plant and read stored text directly
// through the settings.
constexpr const char* KEY = "SAVE_DATA_KEY";

// A model with a hook, to see that the store's Log() reaches it.
struct CountingModel : SaveDataWrapper::SaveDataModelBase {
    // The counter lives outside the model, so calls are seen by the test even if the store works
    // on a copy. A null pointer turns counting off.
    int* calls = nullptr;
    void Log() override {
        if (calls) ++*calls;
    }
};

// The process-wide stored settings on a fresh directory per test.
class SaveDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Log::SetStderrEnabled(false);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id, suite and test name together keep tests that run in parallel processes out
        // of each other's files. Leftovers are removed first, so each test begins with no stored
        // data.
        dir_ = fs::temp_directory_path() /
               ("mercury-savedata-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        Settings().SetDirectory(dir_);
    }
    void TearDown() override {
        // With an error code, remove_all reports a failed cleanup without throwing out of the
        // teardown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    static Engine::StoredSettings& Settings() { return Engine::StoredSettings::Instance(); }

    // The value of the key as written in settings.json on disk.
    std::string OnDisk(const std::string& key) const {
        Settings().Flush();  // saves are written by the store's background writer
        std::ifstream in(dir_ / "settings.json");
        std::stringstream text;
        text << in.rdbuf();
        // Exceptions are off, so a missing or broken file parses to a discarded value, which is no
        // object. That case and a missing key both come back as "<absent>".
        auto json = nlohmann::json::parse(text.str(), nullptr, false);
        if (!json.is_object() || !json.contains(key)) return "<absent>";
        // The file holds each model as a string with JSON inside it, so one parse of the file
        // yields the model's text and not its fields. A value of another type would throw here.
        return json[key].get<std::string>();
    }
    // A new program run: the store reads the file again.
    void Restart() {
        // The flush has to come first: saves still waiting in the background writer would
        // otherwise be absent from the file that is read again.
        Settings().Flush();
        Settings().SetDirectory(dir_);
    }

    fs::path dir_;
};

TEST_F(SaveDataTest, FirstRunCreatesAndSavesADefaultModel) {
    Engine::ScopedMemoryLog log;
    // Load both creates the default model and saves it; no Save call is needed for the key to
    // exist.
    Store store = Store::Load();
    EXPECT_EQ(store.SaveDataModel().LevelIndex, 0);
    EXPECT_EQ(log->Messages(), (std::vector<std::string>{"[SaveDataWrapper.Load] not exists data and create data"}));
    // The settings in memory show the new text at once, while the file needs the flush inside
    // OnDisk.
    EXPECT_EQ(Settings().GetString(KEY), "{\"LevelIndex\":0}");
    EXPECT_EQ(OnDisk(KEY), "{\"LevelIndex\":0}");  // on the disk once the writer has run
}

TEST_F(SaveDataTest, SecondRunLoadsTheSavedIndex) {
    {
        Store store = Store::Load();
        // The accessor hands out the store's own model, so the assignment changes it in place; the
        // stored text follows with Save.
        store.SaveDataModel().LevelIndex = 3;
        store.Save();
    }
    EXPECT_EQ(OnDisk(KEY), "{\"LevelIndex\":3}");
    Restart();
    // The capture starts after the first run, so the message list holds the second Load alone.
    Engine::ScopedMemoryLog log;
    Store store = Store::Load();
    EXPECT_EQ(store.SaveDataModel().LevelIndex, 3);
    EXPECT_EQ(log->Messages(), (std::vector<std::string>{"[SaveDataWrapper.Load] exists data"}));
}

TEST_F(SaveDataTest, EachSaveReplacesTheStoredTextWhole) {
    Store store = Store::Load();
    // A negative number and the largest 32-bit int show that the sign and the full range survive
    // the text form.
    for (int index : {5, -2, 2147483647}) {
        store.SaveDataModel().LevelIndex = index;
        store.Save();
        EXPECT_EQ(OnDisk(KEY), "{\"LevelIndex\":" + std::to_string(index) + "}");
    }
}

TEST_F(SaveDataTest, ReadableStoredTexts) {
    struct Case {
        const char* stored;
        int expected;
    };
    // What the reader tolerates: surrounding whitespace, a float without a fraction, unknown
    // fields, and a missing field, which keeps its default of 0.
    for (Case c : {Case{"{\"LevelIndex\":7}", 7}, Case{"  { \"LevelIndex\" : 8 }\n", 8}, Case{"{\"LevelIndex\":9.0}", 9},
                   Case{"{\"LevelIndex\":4,\"Other\":true}", 4}, Case{"{}", 0}}) {
        Settings().SetString(KEY, c.stored);
        Engine::ScopedMemoryLog log;
        Store store = Store::Load();
        EXPECT_EQ(store.SaveDataModel().LevelIndex, c.expected) << c.stored;
        // Even "{}" counts as existing data, unlike blank text, which starts a new model.
        EXPECT_EQ(log->Messages(), (std::vector<std::string>{"[SaveDataWrapper.Load] exists data"})) << c.stored;
        EXPECT_FALSE(Settings().HasKey(std::string(KEY) + ".corrupt")) << c.stored;
    }
}

TEST_F(SaveDataTest, BlankStoredTextCountsAsNoData) {
    // Text with nothing but whitespace is treated like a first run: no warning and no backup, just
    // a default model saved over it.
    for (const char* blank : {"", "   \n"}) {
        Settings().SetString(KEY, blank);
        Engine::ScopedMemoryLog log;
        Store store = Store::Load();
        EXPECT_EQ(store.SaveDataModel().LevelIndex, 0);
        EXPECT_TRUE(log->Messages(Engine::LogLevel::Warning).empty());
        EXPECT_FALSE(Settings().HasKey(std::string(KEY) + ".corrupt"));
        EXPECT_EQ(Settings().GetString(KEY), "{\"LevelIndex\":0}");
    }
}

TEST_F(SaveDataTest, UnreadableStoredTextIsKeptAsideAndAFreshModelStarts) {
    struct Case {
        const char* stored;
        const char* reason;  // part of the warning
    };
    // The reason tells the stages apart: text that does not parse, a root that is no object, and a
    // field of the wrong type, named by its JSON pointer. 1.5 fails where 9.0 passes because it
    // has a fraction to lose.
    for (Case c : {Case{"{\"LevelIndex\":", "malformed JSON"}, Case{"not json at all", "malformed JSON"},
                   Case{"{\"LevelIndex\":\"three\"}", "/LevelIndex"}, Case{"[1,2]", "expected an object"},
                   Case{"{\"LevelIndex\":1.5}", "/LevelIndex"}}) {
        // Backups are not overwritten, so without this the second case would find .corrupt taken
        // and its text would go to another key.
        Settings().DeleteAll();
        Settings().SetString(KEY, c.stored);
        Settings().Save();
        // Reading the file again makes the broken text come from disk, as it would at a real
        // program start.
        Restart();
        Engine::ScopedMemoryLog log;
        Store store = Store::Load();
        EXPECT_EQ(store.SaveDataModel().LevelIndex, 0) << c.stored;
        const auto warnings = log->Messages(Engine::LogLevel::Warning);
        // An assertion that stops the test, because the next lines index the first warning.
        ASSERT_EQ(warnings.size(), 1u) << c.stored;
        EXPECT_NE(warnings[0].find(c.reason), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("SAVE_DATA_KEY.corrupt"), std::string::npos) << warnings[0];
        EXPECT_TRUE(log->Contains("[SaveDataWrapper.Load] not exists data and create data")) << c.stored;
        // Nothing is lost: the text sits under the backup key, on disk too.
        EXPECT_EQ(Settings().GetString(std::string(KEY) + ".corrupt"), c.stored);
        EXPECT_EQ(OnDisk(std::string(KEY) + ".corrupt"), c.stored);
        // And the key holds a valid model again.
        EXPECT_EQ(OnDisk(KEY), "{\"LevelIndex\":0}");
    }
}

TEST_F(SaveDataTest, LaterCorruptionDoesNotOverwriteAnEarlierBackup) {
    Settings().SetString(KEY, "first broken");
    // Each Load moves the broken text to a backup and puts a valid model under the key, so the
    // next SetString plants a new corruption.
    Store::Load();
    Settings().SetString(KEY, "second broken");
    Store::Load();
    Settings().SetString(KEY, "first broken");  // the same text again: no second copy
    Store::Load();
    EXPECT_EQ(Settings().GetString(std::string(KEY) + ".corrupt"), "first broken");
    // The second, different text takes the next free suffix. The third Load finds its text already
    // kept under .corrupt, so .corrupt.3 does not appear.
    EXPECT_EQ(Settings().GetString(std::string(KEY) + ".corrupt.2"), "second broken");
    EXPECT_FALSE(Settings().HasKey(std::string(KEY) + ".corrupt.3"));
}

TEST_F(SaveDataTest, TryLoadReportsWhetherAModelResulted) {
    using Utils = SaveDataWrapper::SaveDataUtilities<SaveDataModel>;
    SaveDataModel model;
    model.LevelIndex = 11;
    // False means that no model came out of the key, and the argument keeps its 11, so a caller
    // can preset defaults before the call.
    EXPECT_FALSE(Utils::TryLoad("other key", model));
    EXPECT_EQ(model.LevelIndex, 11);  // untouched
    Utils::Save("other key", model);
    SaveDataModel loaded;
    EXPECT_TRUE(Utils::TryLoad("other key", loaded));
    EXPECT_EQ(loaded.LevelIndex, 11);
    EXPECT_EQ(OnDisk("other key"), "{\"LevelIndex\":11}");
}

TEST_F(SaveDataTest, DeleteRemovesTheKey) {
    // The returned store is dropped on purpose; the call is made for its side effect of creating
    // the key.
    Store::Load();
    ASSERT_TRUE(Settings().HasKey(KEY));
    Store::Delete();
    EXPECT_FALSE(Settings().HasKey(KEY));
    Engine::ScopedMemoryLog log;
    // After a delete the next Load behaves like a first run and creates the data again.
    Store::Load();
    EXPECT_TRUE(log->Contains("[SaveDataWrapper.Load] not exists data and create data"));
}

TEST_F(SaveDataTest, LogReachesTheModelsHook) {
    int calls = 0;
    CountingModel model;
    model.calls = &calls;
    SaveData<CountingModel> store(model);
    store.Log();
    EXPECT_EQ(calls, 1);
}

}  // namespace
