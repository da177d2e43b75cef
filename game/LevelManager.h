#pragma once
// Turns a level index into a running level object: the level-list asset names
// the level templates in play order; the manager creates the template at the
// current index as a child of the level root, destroys the previous one and
// advances the index with wrap-around.
#include <memory>
#include <string>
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
//
// A list that changed the order of an earlier one carries its revision and the
// names of the list before it (`_formerLevels`, the list of revision
// `_revision - 1`), so that a save indexing the former list can be carried over to
// the same level (see LevelManager::CarryOverSavedLevel).
class LevelListAsset : public Engine::ScriptableAsset {
    ENGINE_REFLECTED_ASSET(LevelListAsset)
public:
    std::vector<std::shared_ptr<Engine::Template>> Levels;
    int _revision = 1;
    std::vector<std::string> _formerLevels;

    // The index of the level named `name` (a template's name), or -1.
    int IndexOf(const std::string& name) const;
    // The index in this list of the level at `formerIndex` of the former list, or -1
    // when the former list has no such entry or this list no longer has the level.
    int FromFormerIndex(int formerIndex) const;
};

class LevelManager : public Engine::Behaviour {
    ENGINE_REFLECTED(LevelManager)
public:
    // Stored setting: the revision of the level list that the saved index ("SAVE_DATA_KEY")
    // and the level records ("Mercury.LevelRecords") refer to.
    static constexpr const char* LIST_REVISION_KEY = "Mercury.LevelListRevision";

    // Runs before every other game start-up: deactivates every direct child of the
    // level root, so a level left in the scene never runs.
    void Awake() override;
    // Before Main's start-up reads the save: CarryOverSavedLevel.
    void Start() override;
    // Records that the saved index is one of this list (for a save written by other
    // means than a level load, e.g. --level).
    void MarkSaveOfThisList();

    // A save made before the list's revision (no LIST_REVISION_KEY, or the revision
    // before) indexes the former list: its index and its level records are moved to
    // where the same levels are now, keeping each stored format exactly, and the
    // list's revision is recorded. A save of the current revision, or of a newer one
    // (an older game reading a newer save), is left as it is; so is text that does
    // not read (the save data keeps that aside when it loads).
    void CarryOverSavedLevel();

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
    // Why the last LoadLevel left no current level (the file and field), else empty.
    // It is not logged here: the caller stops the run with it as bad data.
    const std::string& LastLoadError() const { return _lastLoadError; }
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
    std::string _lastLoadError;
};

}  // namespace Game
