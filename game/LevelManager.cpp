#include "game/LevelManager.h"

#include <string>

#include "engine/assets/Assets.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/Level.h"

namespace Game {

ENGINE_REGISTER_ASSET(LevelListAsset);
ENGINE_REGISTER_COMPONENT(LevelManager);
// The level manager's creation step runs before every other game start-up.
ENGINE_EXECUTION_ORDER(LevelManager, -1000);

void LevelListAsset::Reflect(Engine::Reflection::TypeBuilder<LevelListAsset>& b) {
    b.Field("Levels", &LevelListAsset::Levels);
}

void LevelManager::Reflect(Engine::Reflection::TypeBuilder<LevelManager>& b) {
    b.Field("_levelRoot", &LevelManager::_levelRoot)
        .Field("_levelList", &LevelManager::_levelList)
        .Field("_currentLevel", &LevelManager::_currentLevel)
        .Field("_currentLevelIndex", &LevelManager::_currentLevelIndex);
}

void LevelManager::Awake() {
    Engine::Transform* root = _levelRoot.Get();
    if (!root) return;
    for (int i = 0; i < root->childCount(); ++i) root->GetChild(i)->gameObject()->SetActive(false);
}

void LevelManager::DestroyAllChildren() {
    Engine::Transform* root = _levelRoot.Get();
    if (!root) return;
    // Destroying a child removes it from the list; take the last until none is left.
    while (root->childCount() > 0) Engine::Object::DestroyImmediate(root->GetChild(root->childCount() - 1)->gameObject());
}

int LevelManager::LevelCount() const { return _levelList ? int(_levelList->Levels.size()) : 0; }

Level* LevelManager::CreateLevel(int index, std::string& error) {
    const auto& entry = _levelList->Levels[size_t(index)];
    if (!entry) {
        error = "entry " + std::to_string(index) + " of the level list " + _levelList->path() + " is empty";
        return nullptr;
    }
    const std::string path = "Levels/" + entry->name();
    std::shared_ptr<Engine::Template> tmpl = Engine::Assets::TryLoad<Engine::Template>(path, error);
    if (!tmpl) return nullptr;
    Engine::InstantiateOptions options;
    options.parent = _levelRoot.Get();
    options.worldPositionStays = false;
    Engine::GameObject* go = Engine::TryInstantiate(*tmpl, options, error);
    if (!go) return nullptr;
    Level* level = go->GetComponent<Level>();
    if (!level) {
        error = "the level template " + path + " has no Level component on its root object";
        Engine::Object::DestroyImmediate(go);
        return nullptr;
    }
    return level;
}

void LevelManager::LoadLevel() {
    DestroyAllChildren();
    _currentLevel = nullptr;
    _lastLoadFellBack = false;
    const int count = LevelCount();
    if (count == 0) {
        Engine::Log::Error("[LevelManger] LoadLevel - the level list " +
                           std::string(_levelList ? _levelList->path() : std::string("(unset)")) + " has no levels");
        return;
    }
    if (_currentLevelIndex < 0 || _currentLevelIndex >= count) {
        // A save from a longer list must not stop the game.
        Engine::Log::Warning("[LevelManger] LoadLevel - level index " + std::to_string(_currentLevelIndex) +
                             " is outside the level list (level count: " + std::to_string(count) +
                             "); loading level 0 instead");
        _currentLevelIndex = 0;
        _lastLoadFellBack = true;
    }

    Engine::Log::Info("[LevelManger] LoadLevel - level index: " + std::to_string(_currentLevelIndex) +
                      ", level count: " + std::to_string(count));
    std::string error;
    Level* level = CreateLevel(_currentLevelIndex, error);
    if (!level && _currentLevelIndex != 0) {
        Engine::Log::Warning("[LevelManger] LoadLevel - cannot load level " + std::to_string(_currentLevelIndex) +
                             " (" + error + "); loading level 0 instead");
        _currentLevelIndex = 0;
        _lastLoadFellBack = true;
        error.clear();
        level = CreateLevel(0, error);
    }
    if (!level) {
        Engine::Log::Error("[LevelManger] LoadLevel - cannot load level " + std::to_string(_currentLevelIndex) + " (" +
                           error + ")");
        return;
    }
    _currentLevel = level;
    Engine::Log::Info("[LevelManger] LoadLevel - current level obj name: " + level->gameObject()->name());
}

void LevelManager::NextLevel() {
    const int count = LevelCount();
    if (count > 0) _currentLevelIndex = (_currentLevelIndex + 1) % count;
    Engine::Log::Info("[LevelManger] NextLevel - level index: " + std::to_string(_currentLevelIndex) +
                      ", level count: " + std::to_string(count));
}

}  // namespace Game
