// A player's save from the twelve-level list (no list revision stored) continues at
// the same level in the packaged list, and the save keeps its format.
#include <algorithm>
#include <fstream>

#include "GameRun.h"

namespace {

TEST(LevelListCarryOver, AnOldSaveContinuesAtTheSameLevel) {
    const auto names = GameRun::LevelNames();
    // The old list was Level01 .. Level12 in order.
    for (int old : {0, 4, 7, 11}) {
        const std::string level = std::string(old + 1 < 10 ? "Level0" : "Level") + std::to_string(old + 1);
        const auto at = std::find(names.begin(), names.end(), level);
        ASSERT_NE(at, names.end()) << level << " is no longer in the list";
        const int now = int(at - names.begin());
        const std::string run = "carry-over-" + std::to_string(old);
        const auto data = GameRun::FreshDir(run) / "data";
        std::filesystem::create_directories(data);
        std::ofstream(data / "settings.json") << R"({"SAVE_DATA_KEY": "{\"LevelIndex\":)" << old << R"(}"})";
        GameRun::Result r = GameRun::Run(run, "--render off --frames 4", false);
        ASSERT_EQ(r.status, 0) << r.output;
        const auto log = r.Log();
        EXPECT_NE(std::find(log.begin(), log.end(), "[LevelManger] LoadLevel - current level obj name: " + level),
                  log.end())
            << "old index " << old << ":\n" << r.output;
        const auto stored = r.StoredSettings();
        EXPECT_EQ(stored.value("SAVE_DATA_KEY", ""), "{\"LevelIndex\":" + std::to_string(now) + "}") << level;
        EXPECT_TRUE(stored.contains("Mercury.LevelListRevision")) << stored.dump();
    }
}

}  // namespace
