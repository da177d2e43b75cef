// The game as it starts and as it stores its progress: the start-up log from a
// fresh data folder, the saved level index, --level, and bad option values.
#include <algorithm>
#include <cstdlib>

#include "GameRun.h"

namespace {

namespace fs = std::filesystem;

// Keeps the log messages that begin with one of three prefixes, in their original order. rfind
// with position 0 can match only at the start. "[Main" has no closing bracket, so
// "[Main.OnClickRetryLevelButton]" passes as well as "[Main]".
std::vector<std::string> FlowLines(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    for (const std::string& m : log)
        if (m.rfind("[Main", 0) == 0 || m.rfind("[LevelManger]", 0) == 0 || m.rfind("[SaveDataWrapper", 0) == 0)
            out.push_back(m);
    return out;
}

TEST(GameStartup, AFreshStartLogsTheStartUpSequenceInOrder) {
    GameRun::Result r = GameRun::Run("startup", "--render off --frames 6");
    ASSERT_EQ(r.status, 0) << r.output;
    // Taken from the packaged level list, so the expected lines follow it when levels are added or
    // removed.
    const std::string count = std::to_string(GameRun::LevelNames().size());
    const std::vector<std::string> expected = {
        "[SaveDataWrapper.Load] not exists data and create data",
        "[Main] on before change state - current state: None, next state: Loading",
        "[Main] change state - on enter: loading state",
        "[LevelManger] LoadLevel - level index: 0, level count: " + count,
        "[LevelManger] LoadLevel - current level obj name: " + GameRun::LevelNames()[0],
        "[Main] on before change state - current state: Loading, next state: Playing",
        "[Main] change state - on enter: playing state",
    };
    // Comparing whole vectors makes an extra, missing or reordered flow line fail, while other
    // messages are free to change.
    EXPECT_EQ(FlowLines(r.Log()), expected) << r.output;
    // The stored value is itself JSON text inside a string, so it is compared character by
    // character, spacing included.
    EXPECT_EQ(r.StoredSettings().value("SAVE_DATA_KEY", ""), "{\"LevelIndex\":0}");
}

// Two runs share one folder: the first stores index 2 through --level, and the second, started
// without --level, has to take it from the save.
TEST(GameStartup, ASecondStartFindsTheSaveAndLoadsItsLevel) {
    GameRun::Result first = GameRun::Run("second-start", "--render off --frames 4 --level 2");
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_EQ(first.StoredSettings().value("SAVE_DATA_KEY", ""), "{\"LevelIndex\":2}");
    // The last argument, false, keeps the folder; with the default the first run's save would be
    // deleted.
    GameRun::Result again = GameRun::Run("second-start", "--render off --frames 4", false);
    ASSERT_EQ(again.status, 0) << again.output;
    const auto lines = FlowLines(again.Log());
    ASSERT_GE(lines.size(), 4u);
    // The log file is appended to by both runs: the second run's part starts at its load line.
    auto second = std::find(lines.rbegin(), lines.rend(), "[SaveDataWrapper.Load] exists data");
    ASSERT_NE(second, lines.rend()) << again.output;
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "[LevelManger] LoadLevel - current level obj name: " + GameRun::LevelNames()[2]),
              lines.end());
    EXPECT_EQ(again.StoredSettings().value("SAVE_DATA_KEY", ""), "{\"LevelIndex\":2}");
}

TEST(GameStartup, ASaveFromALongerListStartsAtLevelZeroAndKeepsTheProgress) {
    const fs::path data = GameRun::FreshDir("long-list") / "data";
    fs::create_directories(data);
    std::ofstream(data / "settings.json") << R"({"SAVE_DATA_KEY": "{\"LevelIndex\":99}"})";
    GameRun::Result r = GameRun::Run("long-list", "--render off --frames 4", false);
    ASSERT_EQ(r.status, 0) << r.output;
    bool warned = false;
    for (const std::string& m : r.Log()) warned = warned || m.find("level index 99") != std::string::npos;
    EXPECT_TRUE(warned) << r.output;
    // Level 0 is played, but a longer list later continues at the player's level.
    EXPECT_EQ(r.StoredSettings().value("SAVE_DATA_KEY", ""), "{\"LevelIndex\":99}");
}

TEST(GameStartup, LevelWithoutADataFolderLeavesTheRealSaveAlone) {
    const fs::path run = GameRun::FreshDir("level-copy");
    const fs::path home = run / "xdg", temp = run / "tmp";
    fs::create_directories(home / "mercury");
    fs::create_directories(temp);
    std::ofstream(home / "mercury" / "settings.json") << R"({"SAVE_DATA_KEY": "{\"LevelIndex\":7}"})";
    const std::string cmd = "XDG_DATA_HOME=" + home.string() + " TMPDIR=" + temp.string() + " " +
                            std::string(MERCURY_BINARY_DIR) +
                            "/mercury --headless --quiet --render off --frames 5 --level 2 >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(home / "mercury" / "settings.json");
    const auto j = nlohmann::json::parse(in);
    EXPECT_EQ(j.value("SAVE_DATA_KEY", ""), "{\"LevelIndex\":7}");
    // The copy it played on is gone with the run (the last save at exit included).
    EXPECT_TRUE(fs::is_empty(temp)) << fs::directory_iterator(temp)->path();
}

TEST(GameStartup, BadValuesOfTheGameOptionsStopWithStatusTwo) {
    for (const char* args : {"--level -1", "--levels 0", "--hold-slider 3", "--level x", "--level 99999"}) {
        GameRun::Result r = GameRun::Run("bad-option", std::string("--render off --frames 4 ") + args);
        EXPECT_EQ(r.status, 2) << args << "\n" << r.output;
    }
}

// A run asked for more levels than it clears in its --seconds did not do what it was
// asked: status 1, said in one line (on stderr and in the log), and the summary tells how far it got.
TEST(GameStartup, ALevelsRunThatRunsOutOfTimeEndsWithStatusOne) {
    GameRun::Result r = GameRun::Run("out-of-time", "--render off --autoplay --level 0 --levels 2 --seconds 3");
    EXPECT_EQ(r.status, 1) << r.output;
    const std::string says = "the run reached its --seconds limit (3 s of game time) with 0 of 2 levels cleared";
    EXPECT_NE(r.output.find("mercury: " + says + "\n"), std::string::npos) << r.output;
    size_t times = 0;
    for (size_t at = r.output.find("--seconds limit"); at != std::string::npos; at = r.output.find("--seconds limit", at + 1))
        ++times;
    EXPECT_EQ(times, 1u) << r.output;
    const auto log = r.Log();
    EXPECT_NE(std::find(log.begin(), log.end(), says), log.end()) << r.output;
    ASSERT_TRUE(r.Summary().is_object()) << r.output;
    EXPECT_EQ(r.Summary()["levelsCleared"], 0);
}

TEST(GameStartup, TheSummaryCountsFramesAndGameTime) {
    GameRun::Result r = GameRun::Run("summary", "--render off --frames 90");
    ASSERT_EQ(r.status, 0) << r.output;
    const auto s = r.Summary();
    ASSERT_TRUE(s.is_object()) << r.output;
    EXPECT_EQ(s["frames"], 90);
    // 90 frames in 1.5 seconds means 1/60 second of game time per frame. The tolerance of 0.02 is
    // slightly more than one such frame, whereas the frame count above must match exactly.
    EXPECT_NEAR(s["seconds"].get<double>(), 1.5, 0.02);
    EXPECT_EQ(s["levelsCleared"], 0);
    // GameRun::Run passes --quiet, so this line has to reach the output even then.
    EXPECT_NE(r.output.find("summary - levels cleared: 0"), std::string::npos) << r.output;
}

}  // namespace
