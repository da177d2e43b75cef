#include "game/LevelManager.h"

#include <string>

#include <nlohmann/json.hpp>

#include "core/SaveData.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/storage/StoredSettings.h"
#include "game/Level.h"
#include "game/LevelRecords.h"

namespace Game {

ENGINE_REGISTER_ASSET(LevelListAsset);
ENGINE_REGISTER_COMPONENT(LevelManager);
// The level manager's creation step runs before every other game start-up.
ENGINE_EXECUTION_ORDER(LevelManager, -1000);

void LevelListAsset::Reflect(Engine::Reflection::TypeBuilder<LevelListAsset>& b) {
    b.Field("Levels", &LevelListAsset::Levels)
        .Field("_revision", &LevelListAsset::_revision)
        .Field("_formerLevels", &LevelListAsset::_formerLevels);
}

int LevelListAsset::IndexOf(const std::string& name) const {
    for (size_t i = 0; i < Levels.size(); ++i)
        if (Levels[i] && Levels[i]->name() == name) return int(i);
    return -1;
}

int LevelListAsset::FromFormerIndex(int formerIndex) const {
    if (formerIndex < 0 || formerIndex >= int(_formerLevels.size())) return -1;
    // Entries may be written as asset paths ("Levels/Level05") or bare names.
    std::string name = _formerLevels[size_t(formerIndex)];
    if (const auto slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
    return IndexOf(name);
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
    // Deactivating leaves the child count unchanged, so counting upwards visits each child once.
    for (int i = 0; i < root->childCount(); ++i) root->GetChild(i)->gameObject()->SetActive(false);
}

// After every Awake (a --level run has switched to its copy of the stored settings
// and saved its index of this list) and before Main reads the save in its Start.
void LevelManager::Start() { CarryOverSavedLevel(); }

void LevelManager::MarkSaveOfThisList() {
    if (!_levelList || _levelList->_revision <= 1) return;
    Engine::StoredSettings::Instance().SetInt(LIST_REVISION_KEY, _levelList->_revision);
}

void LevelManager::CarryOverSavedLevel() {
    // The first list has nothing before it.
    if (!_levelList || _levelList->_revision <= 1) return;
    Engine::StoredSettings& settings = Engine::StoredSettings::Instance();
    const int revision = _levelList->_revision;
    int savedRevision = 1;  // a save from before the key existed indexes the first list
    if (settings.HasKey(LIST_REVISION_KEY)) {
        savedRevision = settings.GetInt(LIST_REVISION_KEY, -1);
        if (savedRevision == revision) return;
        if (savedRevision > revision) return;  // a newer game's save: not ours to rewrite
        if (savedRevision < 1) {
            Engine::Log::Warning("[LevelManger] the stored " + std::string(LIST_REVISION_KEY) + " '" +
                                 settings.GetString(LIST_REVISION_KEY) +
                                 "' is not a list revision; the saved level is taken as it is");
            savedRevision = revision;
        }
    }
    if (savedRevision == revision - 1 && !_levelList->_formerLevels.empty()) {
        const char* key = SaveDataWrapper::SaveData<SaveDataWrapper::SaveDataModel>::SAVE_DATA_KEY;
        // The index, read without the save data's own loading (which keeps unreadable
        // text aside with a warning when Main loads it).
        const nlohmann::json save = nlohmann::json::parse(settings.GetString(key), nullptr, false);
        if (save.is_object() && save.contains("LevelIndex") && save["LevelIndex"].is_number_integer()) {
            const int former = save["LevelIndex"].get<int>();
            const int now = _levelList->FromFormerIndex(former);
            if (now >= 0 && now != former) {
                SaveDataWrapper::SaveDataModel model;
                model.LevelIndex = now;
                SaveDataWrapper::SaveDataUtilities<SaveDataWrapper::SaveDataModel>::Save(key, model);
                Engine::Log::Info("[LevelManger] the saved level index " + std::to_string(former) +
                                  " of the former level list is " + std::to_string(now) + " in this one");
            }
        }
        nlohmann::json records = nlohmann::json::parse(settings.GetString(LevelRecords::KEY), nullptr, false);
        if (records.is_object() && records.contains("Levels") && records["Levels"].is_array()) {
            nlohmann::json moved = nlohmann::json::array();
            const auto& old = records["Levels"];
            for (size_t i = 0; i < old.size(); ++i) {
                const int now = _levelList->FromFormerIndex(int(i));
                if (now < 0) continue;
                while (int(moved.size()) <= now) moved.push_back({{"Cleared", false}, {"BestSeconds", 0}});
                moved[size_t(now)] = old[i];
            }
            records["Levels"] = moved;
            if (records.contains("Reached") && records["Reached"].is_number_integer()) {
                const int now = _levelList->FromFormerIndex(records["Reached"].get<int>());
                if (now >= 0) records["Reached"] = now;
            }
            settings.SetString(LevelRecords::KEY, records.dump());
        }
    }
    // Written on the writer's thread: the start-up does not wait for the disk. Every
    // later write of the file carries the key, so a save of this list's index is
    // never on the disk without it.
    settings.SetInt(LIST_REVISION_KEY, revision);
    settings.SaveInBackground();
}

void LevelManager::DestroyAllChildren() {
    Engine::Transform* root = _levelRoot.Get();
    if (!root) return;
    // Destroying a child removes it from the list; take the last until none is left.
    while (root->childCount() > 0) Engine::Object::DestroyImmediate(root->GetChild(root->childCount() - 1)->gameObject());
}

// An unset list counts as 0 levels. LoadLevel then logs an error and stops, and NextLevel leaves
// the index alone.
int LevelManager::LevelCount() const { return _levelList ? int(_levelList->Levels.size()) : 0; }

// The caller must have checked that the list is set and the index is inside it, because neither is
// tested here. On failure the result is null and `error` holds the reason.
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
        // The object already hangs under the level root at this point. Left there, it would stand
        // beside the level 0 that LoadLevel may create next.
        Engine::Object::DestroyImmediate(go);
        return nullptr;
    }
    return level;
}

void LevelManager::LoadLevel() {
    DestroyAllChildren();
    _currentLevel = nullptr;
    _lastLoadFellBack = false;
    _lastLoadError.clear();
    const int count = LevelCount();
    if (count == 0) {
        _lastLoadError = "the level list " + std::string(_levelList ? _levelList->path() : std::string("(unset)")) +
                         " has no levels";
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
        _lastLoadError = "cannot load level " + std::to_string(_currentLevelIndex) + ": " + error;
        return;
    }
    _currentLevel = level;
    Engine::Log::Info("[LevelManger] LoadLevel - current level obj name: " + level->gameObject()->name());
}

void LevelManager::NextLevel() {
    const int count = LevelCount();
    // With 5 levels, index 4 gives (4 + 1) % 5 = 0. The count test keeps an empty list from
    // causing a modulo by zero.
    if (count > 0) _currentLevelIndex = (_currentLevelIndex + 1) % count;
    Engine::Log::Info("[LevelManger] NextLevel - level index: " + std::to_string(_currentLevelIndex) +
                      ", level count: " + std::to_string(count));
}

}  // namespace Game
