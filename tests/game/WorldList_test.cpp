/*
 * Checks the mapping between level indexes and worlds, first on small lists built in code,
 * including indexes out of range, then on the shipped settings, whose world sizes must add up to
 * the level list.
 */
#include "game/WorldList.h"

#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "game/LevelManager.h"

namespace {

Game::WorldListAsset Worlds(std::initializer_list<int> counts) {
    Game::WorldListAsset list;
    for (int c : counts) {
        Game::WorldInfo w;
        w._levelCount = c;
        list._worlds.push_back(w);
    }
    return list;
}

// Counts 3, 2, 4 give the worlds levels 0-2, 3-4 and 5-8. Level -1 falls to the first world and 50
// to the last, while a world past the end starts at 0.
TEST(WorldList, MapsLevelsToWorldsAndBack) {
    auto list = Worlds({3, 2, 4});
    struct Case { int level, world; };
    for (Case c : {Case{-1, 0}, Case{0, 0}, Case{2, 0}, Case{3, 1}, Case{4, 1}, Case{5, 2}, Case{8, 2}, Case{50, 2}})
        EXPECT_EQ(list.WorldOfLevel(c.level), c.world) << "level " << c.level;
    EXPECT_EQ(list.FirstLevelOf(0), 0);
    EXPECT_EQ(list.FirstLevelOf(1), 3);
    EXPECT_EQ(list.FirstLevelOf(2), 5);
    EXPECT_EQ(list.FirstLevelOf(3), 0);
    EXPECT_EQ(Game::WorldListAsset{}.WorldForLevel(0), nullptr);
}

TEST(WorldList, TheShippedWorldsCoverTheLevelList) {
    std::string error;
    auto worlds = Engine::Assets::TryLoad<Game::WorldListAsset>("Settings/Worlds", error);
    ASSERT_TRUE(worlds) << error;
    auto levels = Engine::Assets::TryLoad<Game::LevelListAsset>("Settings/LevelList", error);
    ASSERT_TRUE(levels) << error;
    int total = 0;
    for (const auto& w : worlds->_worlds) {
        EXPECT_FALSE(w._name.empty());
        EXPECT_GT(w._levelCount, 0) << w._name;
        total += w._levelCount;
    }
    // A shortfall would otherwise go unnoticed, because surplus levels map to the last world.
    EXPECT_EQ(total, static_cast<int>(levels->Levels.size()));
}

}  // namespace
