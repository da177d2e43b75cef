/*
 * Maps level indices to worlds by adding up the worlds' level counts in list order, so reordering
 * worlds or changing a count shifts the levels of the worlds after it. Negative counts are taken
 * as 0 in both directions of the mapping.
 */
#include "game/WorldList.h"

#include <algorithm>

namespace Game {

void WorldInfo::Reflect(Engine::Reflection::TypeBuilder<WorldInfo>& b) {
    b.Field("_name", &WorldInfo::_name)
        .Field("_levelCount", &WorldInfo::_levelCount)
        .Field("_skyTop", &WorldInfo::_skyTop)
        .Field("_skyBottom", &WorldInfo::_skyBottom)
        .Field("_stageColor", &WorldInfo::_stageColor)
        .Field("_accentColor", &WorldInfo::_accentColor)
        .Field("_wallColor", &WorldInfo::_wallColor)
        .Field("_shapeColor", &WorldInfo::_shapeColor);
}
ENGINE_REGISTER_STRUCT(WorldInfo);

void WorldListAsset::Reflect(Engine::Reflection::TypeBuilder<WorldListAsset>& b) {
    b.Field("_worlds", &WorldListAsset::_worlds);
}
ENGINE_REGISTER_ASSET(WorldListAsset);

// With counts 10, 10 and 5, level 12 is not below 10 but is below 20, so it gives world 1; level
// 25 passes every sum and falls to world 2.
int WorldListAsset::WorldOfLevel(int levelIndex) const {
    if (_worlds.empty() || levelIndex < 0) return 0;
    int first = 0;
    for (int w = 0; w < WorldCount(); ++w) {
        first += std::max(0, _worlds[w]._levelCount);
        if (levelIndex < first) return w;
    }
    return WorldCount() - 1;
}

int WorldListAsset::FirstLevelOf(int worldIndex) const {
    if (worldIndex <= 0 || worldIndex >= WorldCount()) return 0;
    int first = 0;
    for (int w = 0; w < worldIndex; ++w) first += std::max(0, _worlds[w]._levelCount);
    return first;
}

// The pointer refers into _worlds, so changing that vector can invalidate it.
const WorldInfo* WorldListAsset::WorldForLevel(int levelIndex) const {
    if (_worlds.empty()) return nullptr;
    return &_worlds[WorldOfLevel(levelIndex)];
}

}  // namespace Game
