#pragma once
// The game's level flow calls these at a level's start (entering Playing), its
// clearing (entering Completed) and its failure (entering Failed). They reach
// the services placed in the scene: the CPI kit (made by its launcher and kept
// across scene loads) and the resolution optimizer. A service that is not in
// the scene is skipped.
//
// The game has no analytics service of its own besides attribution: the first
// time the kit is reached, its analytics queue gets the game's bridge, which
// writes each analytics event to the log as one line ("[Analytics] level_start
// level_index=0 total_play_time=12.5") and releases the queue, so every event
// also goes to the attribution client.
#include <memory>

namespace Engine {
class Scene;
}

namespace Pelor::HyperCasual {
class IFirebaseWrapper;
}

namespace Game {

class LevelManager;

namespace LevelServices {

void OnLevelStart(Engine::Scene* scene);
// `levels` tells whether the next index wraps to 0 (the level loop).
void OnLevelEnd(Engine::Scene* scene, const LevelManager* levels);
void OnLevelFail(Engine::Scene* scene);

// The bridge described above.
std::shared_ptr<Pelor::HyperCasual::IFirebaseWrapper> MakeLogBridge();

}  // namespace LevelServices
}  // namespace Game
