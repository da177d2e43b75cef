// Headless play with scripted input: a finger drags the tilt slider through a level
// (right, left, right) and clears it; taps on the retry button reload the level.
#include <sys/stat.h>

#include "GameRun.h"

namespace {

std::string Data(const char* file) { return std::string(MERCURY_SOURCE_DIR) + "/tests/acceptance/data/" + file; }

// The run ends in a clear only if the scripted drags steer the level, since no built-in player is
// switched on here.
TEST(GameScriptedInput, DraggingTheTiltSliderClearsTheFirstLevel) {
    GameRun::Result r = GameRun::Run("scripted-level", "--render off --level 0 --levels 1 --seconds 40 --input " +
                                                           Data("GameLevel01.input"));
    ASSERT_EQ(r.status, 0) << r.output;
    const auto s = r.Summary();
    ASSERT_EQ(s["levelsCleared"], 1) << s.dump(1);
    EXPECT_EQ(s["levels"][0]["name"], GameRun::LevelNames()[0]);
    // The save names the level to play next, so clearing index 0 leaves 1.
    EXPECT_EQ(r.StoredSettings().value("SAVE_DATA_KEY", ""), "{\"LevelIndex\":1}");
}

TEST(GameScriptedInput, EachTapOnTheRetryButtonReloadsTheLevel) {
    GameRun::Result r = GameRun::Run("scripted-retry", "--render off --level 0 --seconds 3 --input " + Data("GameRetryTap.input"));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.Summary()["retries"], 2);
    int retries = 0, loads = 0;
    for (const std::string& m : r.Log()) {
        // The comparison adds 1 for a whole-message match and 0 otherwise.
        retries += m == "[Main.OnClickRetryLevelButton]";
        loads += m.rfind("[LevelManger] LoadLevel - level index: 0,", 0) == 0;
    }
    EXPECT_EQ(retries, 2);
    // One load at the start plus one for each of the two retries makes three.
    EXPECT_EQ(loads, 3);
    EXPECT_EQ(r.StoredSettings().value("SAVE_DATA_KEY", ""), "{\"LevelIndex\":0}");
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// The README's scripted-input example, read from the README itself, runs in the game.
TEST(GameScriptedInput, TheReadmeExampleRuns) {
    std::ifstream readme(std::string(MERCURY_SOURCE_DIR) + "/README.md");
    std::string line, script;
    bool inBlock = false, found = false;
    while (std::getline(readme, line)) {
        // A fence line both opens and closes a block, with or without a language tag after the
        // backticks. The break has to come before the clear: at the closing fence of the block
        // with a slider line, script still holds exactly that block.
        if (line.rfind("```", 0) == 0) {
            if (inBlock && found) break;
            inBlock = !inBlock;
            script.clear();
            continue;
        }
        if (inBlock) {
            script += line + "\n";
            found = found || line.find(" slider ") != std::string::npos;
        }
    }
    // A README that can't be opened also ends here, as the loop then reads no line.
    ASSERT_TRUE(found) << "no scripted-input example with a slider line in the README";
    // The folder's name differs from the run's, because Run empties its own folder first and would
    // delete the script.
    const fs::path file = GameRun::FreshDir("readme-input") / "example.input";
    // The temporary stream closes at the end of this statement, so the script is on disk before
    // the game starts.
    std::ofstream(file) << script;
    GameRun::Result r = GameRun::Run("readme-run", "--render off --frames 90 --input " + file.string());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("error"), std::string::npos) << r.output;
}

TEST(GameScriptedInput, BadScriptsStopWithStatusTwoNamingTheFile) {
    const fs::path dir = GameRun::FreshDir("bad-input");
    // The unknown slider stands on the third line, hence the ":3:" expected below.
    std::ofstream(dir / "unknown-slider.input") << "1 pointer down 10 10\n2 pointer up 10 10\n5 slider NoSuchSlider 0.5\n";
    // Nothing ever writes to this pipe, so a game that simply opened it for reading would block,
    // and Run would wait with it.
    ASSERT_EQ(::mkfifo((dir / "fifo.input").c_str(), 0644), 0);
    fs::create_directories(dir / "folder.input");
    struct Case {
        std::string file;
        std::string says;
    } cases[] = {
        {(dir / "unknown-slider.input").string(), "unknown-slider.input:3:"},
        {(dir / "fifo.input").string(), "not a regular file"},
        {(dir / "folder.input").string(), "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {(dir / "missing.input").string(), "missing.input"},
    };
    for (const Case& c : cases) {
        GameRun::Result r = GameRun::Run("bad-input-run", "--render off --frames 30 --input " + c.file);
        // Run gives -1 for a process ended by a signal, so a crash can't pass as a refusal.
        EXPECT_EQ(r.status, 2) << c.file << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.file << "\n" << r.output;
    }
}

}  // namespace
