#pragma once
// Small scene components of the game scene.
//
// LevelNumberLabel: shows "Level N" (N from 1) for the level manager's current
// index in a UI text, refreshed when the index changes.
//
// RenderQualitySelector: makes its quality asset (render scale, MSAA, shadows and
// the pipeline with its renderer features) the active one when the scene starts,
// unless --quality chose one on the command line.
#include <memory>
#include <string>

#include "engine/assets/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace Engine {
class Text;
class QualityAsset;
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

class RenderQualitySelector : public Engine::Behaviour {
    ENGINE_REFLECTED(RenderQualitySelector)
public:
    void Awake() override;

private:
    std::shared_ptr<Engine::QualityAsset> _quality;
};

}  // namespace Game
