// A save made with the former level list continues at the same level under a list
// that moved its levels: the saved index and the level records follow the levels
// by name, in their stored formats; saves of this list or a newer one, and indexes
// the former list does not have, stay as they are.
#include "GameTestApp.h"

namespace GameTest {
namespace {

// The former list A B C D; the new one puts new levels between them and keeps D last.
const std::vector<std::string> kFormer = {"A", "B", "C", "D"};
const std::vector<std::string> kNow = {"A", "X", "C", "Y", "B", "Z", "D"};

struct CarryCase {
    const char* name;
    int savedIndex;
    const char* storedRevision;  // nullptr: no revision key (a save from before the list had one)
    int expectedIndex;
    const char* expectedLevel;
};

void PrintTo(const CarryCase& c, std::ostream* os) { *os << c.name; }

class CarryOver : public GameApp, public ::testing::WithParamInterface<CarryCase> {
protected:
    void WriteRevisedList() {
        WriteLevels(kNow);
        nlohmann::json levels = nlohmann::json::array();
        for (const std::string& n : kNow) levels.push_back("Levels/" + n);
        Write(assets / "Settings" / "LevelList.json",
              {{"type", "LevelListAsset"}, {"fields", {{"Levels", levels}, {"_revision", 2}, {"_formerLevels", kFormer}}}});
    }
};

TEST_P(CarryOver, TheSavedLevelIsFoundInTheNewList) {
    const CarryCase& c = GetParam();
    WriteRevisedList();
    Engine::StoredSettings& settings = Engine::StoredSettings::Instance();
    if (c.storedRevision) settings.SetString(Game::LevelManager::LIST_REVISION_KEY, c.storedRevision);
    SetSavedIndex(c.savedIndex);
    BuildScene();
    Frames(3);
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->gameObject()->name(), c.expectedLevel);
    EXPECT_EQ(Saved(), "{\"LevelIndex\":" + std::to_string(c.expectedIndex) + "}");
    // A newer game's save keeps its revision; every other start records this list's.
    EXPECT_EQ(settings.GetString(Game::LevelManager::LIST_REVISION_KEY),
              std::string(c.storedRevision && std::string(c.storedRevision) == "3" ? "3" : "2"));
}

INSTANTIATE_TEST_SUITE_P(
    Saves, CarryOver,
    ::testing::Values(CarryCase{"FirstLevelStaysFirst", 0, nullptr, 0, "A"},
                      CarryCase{"SecondLevelMovedBack", 1, nullptr, 4, "B"},
                      CarryCase{"LastLevelStaysLast", 3, "1", 6, "D"},
                      CarryCase{"SaveOfThisListUntouched", 1, "2", 1, "X"},
                      CarryCase{"SaveOfANewerListUntouched", 3, "3", 3, "Y"},
                      CarryCase{"IndexBeyondTheFormerListKept", 9, nullptr, 9, "A"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CarryOver, TheLevelRecordsMoveWithTheirLevels) {
    WriteRevisedList();
    Engine::StoredSettings& settings = Engine::StoredSettings::Instance();
    settings.SetString("Mercury.LevelRecords",
                       R"({"Reached":2,"Levels":[{"Cleared":true,"BestSeconds":11.5},{"Cleared":true,"BestSeconds":20}]})");
    SetSavedIndex(2);
    BuildScene();
    Frames(3);
    const auto records = nlohmann::json::parse(settings.GetString("Mercury.LevelRecords"));
    EXPECT_EQ(records["Reached"], 2);  // C stays at 2
    ASSERT_EQ(records["Levels"].size(), 5u);
    EXPECT_EQ(records["Levels"][0]["BestSeconds"], 11.5);
    EXPECT_EQ(records["Levels"][4]["BestSeconds"], 20);
    for (int i : {1, 2, 3}) EXPECT_EQ(records["Levels"][size_t(i)]["Cleared"], false) << i;
    EXPECT_EQ(Saved(), "{\"LevelIndex\":2}");
}

TEST_F(CarryOver, AFirstStartOnlyRecordsTheRevision) {
    WriteRevisedList();
    BuildScene();
    Frames(3);
    EXPECT_EQ(Current()->gameObject()->name(), "A");
    EXPECT_EQ(Engine::StoredSettings::Instance().GetString(Game::LevelManager::LIST_REVISION_KEY), "2");
    EXPECT_FALSE(Engine::StoredSettings::Instance().HasKey("Mercury.LevelRecords"));
}

TEST_F(CarryOver, TheLastLevelWrapsToTheFirstAfterTheCarryOver) {
    WriteRevisedList();
    SetSavedIndex(3);  // D, the former list's last
    BuildScene();
    Frames(3);
    ASSERT_EQ(levelManager->CurrentLevelIndex(), 6);
    levelManager->NextLevel();
    EXPECT_EQ(levelManager->CurrentLevelIndex(), 0);
}

}  // namespace
}  // namespace GameTest
