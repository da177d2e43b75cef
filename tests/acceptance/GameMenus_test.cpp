// The screens around play, driven by scripted taps as a player would: the title,
// the level select, the pause menu, retry and quit; Back closes menus before it
// quits; opening menus writes nothing; the level select plays only reached levels.
#include <algorithm>

#include "GameRun.h"

namespace {

std::string Data(const char* file) { return std::string(MERCURY_SOURCE_DIR) + "/tests/acceptance/data/" + file; }

// The shipped level list's fields (its levels and its revision).
nlohmann::json LevelList() {
    std::ifstream in(std::string(MERCURY_SOURCE_DIR) + "/assets/Settings/LevelList.json");
    return nlohmann::json::parse(in)["fields"];
}
// A save of this session's level list: it names the list's revision, so it is taken
// as it is (a save without one is from the former list and carried over by name).
const std::string kListRevisionKey = "Mercury.LevelListRevision";
std::string ListRevision() { return std::to_string(LevelList()["_revision"].get<int>()); }

std::vector<std::string> Matching(const std::vector<std::string>& log, const std::vector<std::string>& prefixes) {
    std::vector<std::string> out;
    for (const std::string& m : log)
        for (const std::string& p : prefixes)
            if (m.rfind(p, 0) == 0) {
                out.push_back(m);
                break;
            }
    return out;
}

TEST(GameMenus, TitleLevelSelectPlayPauseRetryAndQuitByTaps) {
    for (const char* size : {"--width 540 --height 960", "--width 1920 --height 1080"}) {
        GameRun::Result r =
            GameRun::Run("menus", std::string("--render off --frames 600 ") + size + " --input " + Data("GameMenus.input"));
        ASSERT_EQ(r.status, 0) << size << "\n" << r.output;
        const std::vector<std::string> expected = {
            "[GameScreens] screen: title",
            "[Main] change state - on enter: playing state",
            "[GameScreens] screen: level select",
            "[GameScreens] screen: title",
            "[GameScreens] screen: play",
            "[GameScreens] screen: pause",
            "[GameScreens] screen: play",  // Escape closes the pause menu
            "[GameControls] back",
            "[GameScreens] screen: pause",
            "[GameScreens] screen: level select",
            "[GameScreens] screen: pause",  // Escape goes back to the menu it came from
            "[GameControls] back",
            "[GameScreens] screen: play",   // Retry in the pause menu resumes and retries
            "[Main.OnClickRetryLevelButton]",
            "[Main] change state - on enter: playing state",
            "[GameControls] quit",
        };
        EXPECT_EQ(Matching(r.Log(), {"[GameScreens] screen", "[GameControls]", "[Main.OnClickRetryLevelButton]",
                                     "[Main] change state - on enter: playing"}),
                  expected)
            << size;
        // Quit came from Escape with no menu open, long before the frame limit.
        EXPECT_LT(r.Summary()["frames"].get<int>(), 600) << size;
        EXPECT_EQ(r.Summary()["retries"], 1) << size;
        // Menus wrote nothing: the save is the one the first load wrote, no records yet.
        const auto stored = r.StoredSettings();
        EXPECT_EQ(stored.value("SAVE_DATA_KEY", ""), "{\"LevelIndex\":0}") << size;
        EXPECT_FALSE(stored.contains("Mercury.LevelRecords")) << stored.dump();
    }
}

TEST(GameMenus, OpeningAndClosingMenusLeavesTheSaveAsItWas) {
    // A save from an earlier session at level 3, and records that reached level 5.
    const GameRun::fs::path dir = GameRun::FreshDir("menus-save");
    GameRun::fs::create_directories(dir / "data");
    const nlohmann::json before = {{"SAVE_DATA_KEY", "{\"LevelIndex\":3}"},
                                   {"Mercury.LevelRecords", "{\"Reached\":5,\"Levels\":[]}"},
                                   {kListRevisionKey, ListRevision()}};
    std::ofstream(dir / "data" / "settings.json") << before.dump();
    std::ofstream(dir / "browse.input") << "10 tap Levels\n30 key down Escape\n31 key up Escape\n"
                                           "50 tap Levels\n70 tap Back\n";
    GameRun::Result r = GameRun::Run("menus-save", "--render off --frames 100 --input " + (dir / "browse.input").string(),
                                     false);
    ASSERT_EQ(r.status, 0) << r.output;
    // Still at the title after the browsing: the saved level is loaded behind it, and
    // what is stored is exactly what was there.
    EXPECT_EQ(Matching(r.Log(), {"[GameScreens] screen"}).back(), "[GameScreens] screen: title");
    // (Other components of the scene keep keys of their own; these two are the game's progress.)
    const auto after = r.StoredSettings();
    for (const char* key : {"SAVE_DATA_KEY", "Mercury.LevelRecords", kListRevisionKey.c_str()})
        EXPECT_EQ(after.value(key, ""), before[key].get<std::string>()) << key << ": " << after.dump();
}

TEST(GameMenus, TheLevelSelectPlaysReachedLevelsAndNotLockedOnes) {
    const GameRun::fs::path dir = GameRun::FreshDir("menus-select");
    GameRun::fs::create_directories(dir / "data");
    std::ofstream(dir / "data" / "settings.json")
        << nlohmann::json{{"SAVE_DATA_KEY", "{\"LevelIndex\":2}"}, {kListRevisionKey, ListRevision()}}.dump();
    // Level 4 (index 3) lies beyond the reached level: its tap does nothing and the
    // level select stays; level 2 is played.
    std::ofstream(dir / "select.input") << "10 tap Levels\n30 tap Level 4\n50 tap Level 2\n";
    GameRun::Result r = GameRun::Run("menus-select", "--render off --frames 120 --input " + (dir / "select.input").string(),
                                     false);
    ASSERT_EQ(r.status, 0) << r.output;
    const auto lines = Matching(r.Log(), {"[GameScreens] screen", "[Main.PlayLevel]", "[LevelManger] LoadLevel - level"});
    const std::string count = std::to_string(LevelList()["Levels"].size());
    const std::vector<std::string> expected = {
        "[GameScreens] screen: title",
        "[LevelManger] LoadLevel - level index: 2, level count: " + count,
        "[GameScreens] screen: level select",
        "[GameScreens] screen: play",
        "[Main.PlayLevel] level index: 1",
        "[LevelManger] LoadLevel - level index: 1, level count: " + count,
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(r.StoredSettings().value("SAVE_DATA_KEY", ""), "{\"LevelIndex\":1}");
}

TEST(GameMenus, AClearIsRecordedUnderItsOwnKeyWithItsTime) {
    GameRun::Result r = GameRun::Run("menus-records", "--render off --autoplay --level 0 --levels 1 --seconds 60");
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(r.Summary()["levelsCleared"], 1) << r.output;
    const auto stored = r.StoredSettings();
    EXPECT_EQ(stored.value("SAVE_DATA_KEY", ""), "{\"LevelIndex\":1}");
    const auto records = nlohmann::json::parse(stored.value("Mercury.LevelRecords", "null"));
    ASSERT_TRUE(records.is_object()) << stored.dump();
    EXPECT_EQ(records["Reached"], 1);
    ASSERT_EQ(records["Levels"].size(), 1u);
    EXPECT_EQ(records["Levels"][0]["Cleared"], true);
    // The attempt's own play time: what the session measured from Playing to Completed.
    EXPECT_NEAR(records["Levels"][0]["BestSeconds"].get<double>(), r.Summary()["levels"][0]["seconds"].get<double>(),
                0.1);
}

}  // namespace
