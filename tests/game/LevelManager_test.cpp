// The level list and the level manager: wrap-around, one level object per load,
// the load log, and the fall-back to level 0 for an index outside the list or a
// template that cannot be loaded.
#include "GameTestApp.h"

namespace GameTest {
namespace {

// One step through the list: from is the index set before NextLevel, to the index expected after
// it.
struct WrapCase {
    int count;
    int from;
    int to;
};

// Each row sets its own start index, so no row relies on where the previous one ended. With three
// levels, 0 goes to 1, 1 to 2, and 2 back to 0.
TEST_F(GameApp, NextLevelWrapsAroundTheList) {
    WriteLevels({"A", "B", "C"});
    BuildScene();
    for (WrapCase c : {WrapCase{3, 0, 1}, WrapCase{3, 1, 2}, WrapCase{3, 2, 0}}) {
        levelManager->SetLevelIndex(c.from);
        levelManager->NextLevel();
        EXPECT_EQ(levelManager->CurrentLevelIndex(), c.to) << "from " << c.from;
    }
    // The line carries the index after the step, so only the step from 2 logs index 0; a count of
    // one also rules out logging the same step twice.
    EXPECT_EQ(Lines("[LevelManger] NextLevel - level index: 0, level count: 3").size(), 1u);
}

TEST_F(GameApp, LoadingTwiceLeavesExactlyOneLevelUnderTheRoot) {
    WriteLevels({"A", "B"});
    BuildScene();
    levelManager->LoadLevel();
    levelManager->LoadLevel();
    // No frame is run between the loads and this count, so the replaced level may not linger under
    // the root until a later frame.
    EXPECT_EQ(RootChildren(), 1);
    ASSERT_NE(levelManager->CurrentLevel(), nullptr);
    EXPECT_EQ(levelManager->CurrentLevel()->transform()->parent(), levelRoot->transform());
}

TEST_F(GameApp, TheLoadLogGivesTheIndexThenTheName) {
    WriteLevels({"A", "B", "C"});
    BuildScene();
    levelManager->SetLevelIndex(2);
    levelManager->LoadLevel();
    const std::vector<std::string> expected = {"[LevelManger] LoadLevel - level index: 2, level count: 3",
                                               "[LevelManger] LoadLevel - current level obj name: C"};
    // The whole list is compared, so a swapped order or a further line with this tag fails as
    // well.
    EXPECT_EQ(Lines("[LevelManger]"), expected);
}

TEST_F(GameApp, AStoredIndexOutsideTheListFallsBackToLevelZeroWithAWarning) {
    WriteLevels({"A", "B"});
    // Stored before the scene is built, so that the start already meets it; two levels allow only
    // 0 and 1.
    SetSavedIndex(7);
    BuildScene();
    Frames(2);
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->gameObject()->name(), "A");
    EXPECT_EQ(levelManager->CurrentLevelIndex(), 0);
    EXPECT_TRUE(levelManager->LastLoadFellBack());
    // The stored progress is not overwritten by the fallback.
    EXPECT_EQ(Saved(), "{\"LevelIndex\":7}");
    bool warned = false;
    // Both numbers must stand in the same message: the index that was refused and the level played
    // instead.
    for (auto& m : log->sink().Messages(Engine::LogLevel::Warning))
        warned = warned || (m.find("level index 7") != std::string::npos && m.find("level 0") != std::string::npos);
    EXPECT_TRUE(warned);
    EXPECT_EQ(main->CurrentState(), Game::GameState::Playing);
}

TEST_F(GameApp, AMissingTemplateFallsBackToLevelZeroNamingThePath) {
    WriteLevels({"A", "B"});
    BuildScene();
    fs::remove(assets / "Levels" / "B.json");
    // Unloading makes the next load go back to the disk, where B.json is now gone, rather than use
    // a template kept in memory.
    Engine::Assets::UnloadAll();
    levelManager->SetLevelIndex(1);
    levelManager->LoadLevel();
    ASSERT_NE(levelManager->CurrentLevel(), nullptr);
    EXPECT_EQ(levelManager->CurrentLevel()->gameObject()->name(), "A");
    EXPECT_EQ(levelManager->CurrentLevelIndex(), 0);
    bool named = false;
    for (auto& m : log->sink().Messages(Engine::LogLevel::Warning)) named = named || m.find("Levels/B") != std::string::npos;
    EXPECT_TRUE(named);
}

TEST_F(GameApp, ABrokenSavedLevelKeepsTheProgressUntilTheListIsMended) {
    WriteLevels({"A", "B", "C"});
    // Must follow WriteLevels, which writes a good C.json. The file still parses as JSON; only its
    // component type is unknown.
    Write(assets / "Levels" / "C.json", {{"name", "C"}, {"components", {{{"type", "NoSuchComponent"}}}}});
    SetSavedIndex(2);
    BuildScene();
    Frames(3);
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->gameObject()->name(), "A");
    EXPECT_EQ(Saved(), "{\"LevelIndex\":2}");
    // Clearing the fallback level plays on without lowering the stored index.
    Current()->cleared = true;
    // Long enough for the hold after a clear to end and the next level to load. That level is B at
    // index 1, so saving it would lower the stored 2.
    Frames(200);
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->gameObject()->name(), "B");
    EXPECT_EQ(Saved(), "{\"LevelIndex\":2}");

    // The next start with the template mended continues at the player's level.
    WriteLevels({"A", "B", "C"});
    Engine::Assets::UnloadAll();
    BuildScene();
    Frames(3);
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->gameObject()->name(), "C");
    EXPECT_FALSE(levelManager->LastLoadFellBack());
    EXPECT_EQ(Saved(), "{\"LevelIndex\":2}");
}

// The only level is also the fallback level 0, so nothing is left to play and the game asks to
// quit.
TEST_F(GameApp, NoLoadableLevelStopsTheGameAsBadData) {
    WriteLevels({"A"});
    Write(assets / "Levels" / "A.json", {{"name", "A"}, {"components", {{{"type", "NoSuchComponent"}}}}});
    BuildScene();
    Frames(2);
    EXPECT_EQ(Current(), nullptr);
    EXPECT_TRUE(app.quitRequested());
    // Said once, as the one line of a bad-data stop, naming the file and the field.
    const auto errors = log->sink().Messages(Engine::LogLevel::Error);
    // An assertion, because the checks below read errors[0].
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Levels/A.json: /components/0/type"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("no level can be played"), std::string::npos) << errors[0];
}

TEST_F(GameApp, ATemplateWithoutLevelComponentIsRejected) {
    WriteLevels({"A", "B"});
    // A readable template with a name but no components, so the object can be built yet holds no
    // level.
    Write(assets / "Levels" / "B.json", {{"name", "B"}});
    BuildScene();
    Engine::Assets::UnloadAll();
    levelManager->SetLevelIndex(1);
    levelManager->LoadLevel();
    ASSERT_NE(levelManager->CurrentLevel(), nullptr);
    EXPECT_EQ(levelManager->CurrentLevel()->gameObject()->name(), "A");
    // The object made from B must not stay under the root beside A.
    EXPECT_EQ(RootChildren(), 1);
}

}  // namespace
}  // namespace GameTest
