// The level records under their own stored-settings key: clears and best times,
// the reached level (which survives the level list wrapping to level 0), a
// corrupt value kept aside, and "SAVE_DATA_KEY" never touched.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/storage/StoredSettings.h"
#include "game/LevelRecords.h"

namespace {

namespace fs = std::filesystem;
using Game::LevelRecords;

class LevelRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Log::SetStderrEnabled(false);
        dir_ = fs::temp_directory_path() / ("mercury-records-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        Settings().SetDirectory(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
        Engine::Log::SetStderrEnabled(true);
    }
    static Engine::StoredSettings& Settings() { return Engine::StoredSettings::Instance(); }
    fs::path dir_;
};

TEST_F(LevelRecordsTest, ClearsKeepTheBestTimeAndOpenTheNextLevel) {
    LevelRecords r = LevelRecords::Load();
    EXPECT_EQ(r.Reached(0, 12), 0);
    EXPECT_FALSE(r.IsCleared(0));
    EXPECT_TRUE(r.RecordClear(0, 20.0f, 12));   // first time: a best
    EXPECT_FALSE(r.RecordClear(0, 25.0f, 12));  // slower: the best stays
    EXPECT_TRUE(r.RecordClear(0, 12.5f, 12));
    EXPECT_FLOAT_EQ(r.BestSeconds(0), 12.5f);
    EXPECT_EQ(r.Reached(0, 12), 1);
    EXPECT_EQ(Settings().GetString(LevelRecords::KEY), "{\"Reached\":1,\"Levels\":[{\"Cleared\":true,\"BestSeconds\":12.5}]}");
    EXPECT_FALSE(Settings().HasKey("SAVE_DATA_KEY"));

    // A new run reads them back.
    Settings().SetDirectory(dir_);
    LevelRecords again = LevelRecords::Load();
    EXPECT_TRUE(again.IsCleared(0));
    EXPECT_FLOAT_EQ(again.BestSeconds(0), 12.5f);
    EXPECT_EQ(again.BestSeconds(5), 0.0f);
}

TEST_F(LevelRecordsTest, TheReachedLevelOutlivesTheWrapToLevelZero) {
    LevelRecords r = LevelRecords::Load();
    for (int i = 0; i < 3; ++i) r.RecordClear(i, 10.0f, 3);
    // After the last level the save points at level 0 again; every level stays open.
    EXPECT_EQ(r.Reached(0, 3), 2);
    EXPECT_TRUE(r.IsCleared(2));
    // A save further than the records (an older game, or --level) opens up to it,
    // never beyond the list.
    LevelRecords fresh;
    EXPECT_EQ(fresh.Reached(5, 12), 5);
    EXPECT_EQ(fresh.Reached(40, 12), 11);
    EXPECT_EQ(fresh.Reached(-3, 12), 0);
    EXPECT_EQ(fresh.Reached(3, 0), 0);
}

TEST_F(LevelRecordsTest, ACorruptValueIsKeptAsideAndTheRecordsStartEmpty) {
    Settings().SetString(LevelRecords::KEY, "{\"Reached\":\"three\"}");
    Engine::ScopedMemoryLog log;
    LevelRecords r = LevelRecords::Load();
    EXPECT_EQ(r.Reached(0, 12), 0);
    EXPECT_EQ(Settings().GetString(std::string(LevelRecords::KEY) + ".corrupt"), "{\"Reached\":\"three\"}");
    bool warned = false;
    for (const std::string& m : log->Messages(Engine::LogLevel::Warning))
        warned = warned || (m.find(LevelRecords::KEY) != std::string::npos && m.find("/Reached") != std::string::npos);
    EXPECT_TRUE(warned);
}

}  // namespace
