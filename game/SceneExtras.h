#pragma once
// Small scene components of the game scene.
//
// LevelNumberLabel: shows "Level N" (N from 1) for the level manager's current
// index in a UI text, refreshed when the index changes.
#include <string>

#include "engine/assets/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace Engine {
class Text;
}  // namespace Engine

namespace Game {

class LevelManager;

class LevelNumberLabel : public Engine::Behaviour {
    ENGINE_REFLECTED(LevelNumberLabel)
public:
    void Update() override;
    // "Level 3" for index 2.
    static std::string LabelFor(int levelIndex);

private:
    Engine::Ref<LevelManager> _levelManager;
    Engine::Ref<Engine::Text> _text;
    int _shownIndex = -1;
};

}  // namespace Game
