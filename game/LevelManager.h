#pragma once
// Turns a level index into a running level object: the level-list asset names
// the level templates in play order; the manager creates the template at the
// current index as a child of the level root, destroys the previous one and
// advances the index with wrap-around.
#include <memory>
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace Engine {
class Template;
class Transform;
}  // namespace Engine

namespace Game {

class Level;

// The level templates in play order. Only each template's object name is used at
// run time: the level is loaded from "Levels/" + that name.
class LevelListAsset : public Engine::ScriptableAsset {
    ENGINE_REFLECTED_ASSET(LevelListAsset)
public:
    std::vector<std::shared_ptr<Engine::Template>> Levels;
};

class LevelManager : public Engine::Behaviour {
    ENGINE_REFLECTED(LevelManager)
public:
    // Runs before every other game start-up: deactivates every direct child of the
    // level root, so a level left in the scene never runs.
    void Awake() override;

    // Destroys every direct child of the level root at once.
    void DestroyAllChildren();
    // Destroys the previous level and creates the one at the current index under the
    // level root; it becomes the current level. An index outside the list, or a
    // template that cannot be loaded, falls back to level 0 with a warning.
    void LoadLevel();
    // index = (index + 1) modulo the number of levels.
    void NextLevel();
    void SetLevelIndex(int levelIndex) { _currentLevelIndex = levelIndex; }
    int GetInitialLevelIndex(int levelIndex) const { return levelIndex; }
    void Initialize() { DestroyAllChildren(); }

    // True when the last LoadLevel loaded level 0 in place of the level at the index
    // (an index outside the list, or a template that cannot be loaded).
    bool LastLoadFellBack() const { return _lastLoadFellBack; }
    Level* CurrentLevel() const { return _currentLevel.Get(); }
    int CurrentLevelIndex() const { return _currentLevelIndex; }
    int LevelCount() const;
    Engine::Transform* LevelRoot() const { return _levelRoot.Get(); }
    const std::shared_ptr<LevelListAsset>& LevelList() const { return _levelList; }

    // For scenes built in code.
    void SetLevelRoot(Engine::Transform* root) { _levelRoot = root; }
    void SetLevelList(std::shared_ptr<LevelListAsset> list) { _levelList = std::move(list); }

private:
    // Loads "Levels/" + the template name of entry `index` and builds it under the root.
    Level* CreateLevel(int index, std::string& error);

    Engine::Ref<Engine::Transform> _levelRoot;
    std::shared_ptr<LevelListAsset> _levelList;
    Engine::Ref<Level> _currentLevel;
    int _currentLevelIndex = 0;
    bool _lastLoadFellBack = false;
};

}  // namespace Game
