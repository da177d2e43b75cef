// Headless play with scripted input: a finger drags the tilt slider through a level
// (right, left, right) and clears it; taps on the retry button reload the level.
#include "GameRun.h"

namespace {

std::string Data(const char* file) { return std::string(MERCURY_SOURCE_DIR) + "/tests/acceptance/data/" + file; }

TEST(GameScriptedInput, DraggingTheTiltSliderClearsTheFirstLevel) {
    GameRun::Result r = GameRun::Run("scripted-level", "--render off --level 0 --levels 1 --seconds 40 --input " +
                                                           Data("GameLevel01.input"));
    ASSERT_EQ(r.status, 0) << r.output;
    const auto s = r.Summary();
    ASSERT_EQ(s["levelsCleared"], 1) << s.dump(1);
    EXPECT_EQ(s["levels"][0]["name"], GameRun::LevelNames()[0]);
    EXPECT_EQ(r.StoredSettings().value("SAVE_DATA_KEY", ""), "{\"LevelIndex\":1}");
}

TEST(GameScriptedInput, EachTapOnTheRetryButtonReloadsTheLevel) {
    GameRun::Result r = GameRun::Run("scripted-retry", "--render off --level 0 --seconds 3 --input " + Data("GameRetryTap.input"));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.Summary()["retries"], 2);
    int retries = 0, loads = 0;
    for (const std::string& m : r.Log()) {
        retries += m == "[Main.OnClickRetryLevelButton]";
        loads += m.rfind("[LevelManger] LoadLevel - level index: 0,", 0) == 0;
    }
    EXPECT_EQ(retries, 2);
    EXPECT_EQ(loads, 3);
    EXPECT_EQ(r.StoredSettings().value("SAVE_DATA_KEY", ""), "{\"LevelIndex\":0}");
}

}  // namespace
