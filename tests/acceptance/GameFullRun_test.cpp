// One run of the whole game by the built-in player: every level in the list is
// cleared in order, the list wraps around to level 0, and the saved index says so.
#include <algorithm>

#include "GameRun.h"

namespace {

TEST(GameFullRun, TheBuiltInPlayerClearsEveryLevelAndWrapsToLevelZero) {
    const auto names = GameRun::LevelNames();
    double limits = 0;
    for (const auto& n : names) limits += GameRun::TimeLimit(n) + 3.0;  // + the result's hold
    GameRun::Result r = GameRun::Run("full-run", "--render off --autoplay --level 0 --levels " +
                                                     std::to_string(names.size()) + " --seconds " +
                                                     std::to_string(int(limits)));
    ASSERT_EQ(r.status, 0) << r.output;
    const auto s = r.Summary();
    ASSERT_TRUE(s.is_object()) << r.output;
    ASSERT_EQ(s["levelsCleared"], int(names.size())) << s.dump(1);
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(s["levels"][i]["index"], int(i));
        EXPECT_EQ(s["levels"][i]["name"], names[i]);
        EXPECT_LE(s["levels"][i]["seconds"].get<double>(), s["levels"][i]["timeLimit"].get<double>()) << names[i];
    }
    EXPECT_EQ(s["levelIndex"], 0);
    EXPECT_EQ(r.StoredSettings().value("SAVE_DATA_KEY", ""), "{\"LevelIndex\":0}");
    // The last level was followed by level 0 in the log.
    const auto log = r.Log();
    const std::string wrap = "[LevelManger] NextLevel - level index: 0, level count: " + std::to_string(names.size());
    EXPECT_NE(std::find(log.begin(), log.end(), wrap), log.end());
}

}  // namespace
