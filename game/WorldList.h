#pragma once
// The worlds of the game: consecutive runs of the level list, each with a name and a
// palette. The level select groups its buttons by world and each level is dressed in
// its world's colours. Levels past the last world's count belong to the last world,
// so a level list that grows before the worlds are updated still plays.
#include <string>
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Color.h"

namespace Game {

struct WorldInfo {
    ENGINE_REFLECTED_STRUCT(WorldInfo)
    std::string _name;
    // How many consecutive entries of the level list this world holds.
    int32_t _levelCount = 10;
    // Backdrop gradient, top and bottom (sRGB colours as authored).
    Engine::Color _skyTop{0.55f, 0.70f, 0.90f, 1};
    Engine::Color _skyBottom{0.90f, 0.93f, 0.97f, 1};
    // Stage pieces (planks, walls, stairs) and the accent of goal, buttons and badges.
    Engine::Color _stageColor{0.80f, 0.78f, 0.74f, 1};
    Engine::Color _accentColor{0.98f, 0.72f, 0.20f, 1};
    // The side walls and dividers, and the soft shapes of the far backdrop.
    Engine::Color _wallColor{0.30f, 0.33f, 0.42f, 1};
    Engine::Color _shapeColor{1.0f, 1.0f, 1.0f, 1};
};

class WorldListAsset : public Engine::ScriptableAsset {
    ENGINE_REFLECTED_ASSET(WorldListAsset)
public:
    std::vector<WorldInfo> _worlds;

    int WorldCount() const { return static_cast<int>(_worlds.size()); }
    // The world that holds the level at `levelIndex` (0 for an empty list or a
    // negative index; the last world for an index past every world's count).
    int WorldOfLevel(int levelIndex) const;
    // The level-list index of the world's first level (0 for a world outside the list).
    int FirstLevelOf(int worldIndex) const;
    // nullptr when the list is empty; otherwise the world of the level.
    const WorldInfo* WorldForLevel(int levelIndex) const;
};

}  // namespace Game
