#pragma once
// The root component of the game scene. At start it creates the input controller,
// the game-state machine and the save data, registers them in the service locator
// and asks for the first level. From then on it is the only driver of the current
// level: each frame, each fixed step and after all frame updates it calls the
// level's matching operation, and in each fixed step it turns the level's outcome
// flags and the UI's retry button into state changes. Every state change is
// carried out at the start of the next fixed step.
#include <cstdint>
#include <memory>

#include "core/SaveData.h"
#include "core/StateMachine.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/Sequence.h"
#include "game/GameEvents.h"
#include "game/GameState.h"

namespace Utilities {
class ServiceLocator;
class InputController;
}  // namespace Utilities

namespace Game {

class LevelManager;
class UIManager;

// Counters of one run, for the end-of-run summary.
struct PlayStatistics {
    int levelsCleared = 0;   // Completed entered
    int restarts = 0;        // restart zones reached (reloads of the same level)
    int retries = 0;         // retry presses acted on
    int failures = 0;        // Failed entered
    int levelsLoaded = 0;    // LoadLevel runs
};

class Main : public Engine::Behaviour {
    ENGINE_REFLECTED(Main)
public:
    using GameState = Game::GameState;
    using SaveDataType = SaveDataWrapper::SaveData<SaveDataWrapper::SaveDataModel>;

    Main();
    ~Main() override;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // Retry: ChangeState(Loading); the index is unchanged.
    void OnClickRetryLevelButton();
    // Next level: advances the index, then ChangeState(Loading). Meant to be bound to a control.
    void OnClickNextLevelButton();
    // A level chosen in the level select: sets the index, then ChangeState(Loading).
    // Only while Playing (false otherwise, nothing changes): a result sequence that
    // runs would otherwise advance the index again under the chosen level.
    bool PlayLevel(int levelIndex);

    Utilities::ServiceLocator* ServiceLocator() const { return _serviceLocator.Get(); }
    GameStateMachine* StateMachine() const { return _gameStateMachine.get(); }
    Utilities::InputController* InputController() const { return _inputController.get(); }
    SaveDataType* SaveData() const { return _saveData.get(); }
    LevelManager* GetLevelManager() const { return _levelManager.Get(); }
    UIManager* GetUIManager() const { return _uiManager.Get(); }
    GameState CurrentState() const;
    const PlayStatistics& Statistics() const { return _statistics; }

    // Raised at the end of LoadLevel (the level is created, saved and initialised).
    Engine::Event<> OnLevelLoaded;

    // For scenes built in code.
    void SetReferences(LevelManager* levelManager, UIManager* uiManager, Utilities::ServiceLocator* serviceLocator);

private:
    void ChangeState(GameState newState);
    void LoadLevel();
    void InitLevel();
    void StartLevel();
    int CurrentLevelIndex() const;
    Engine::Sequence CompletedLevelSequence();
    Engine::Sequence FailedLevelSequence();

    std::unique_ptr<GameEvents::JoinForwarding> _joinForwarding;
    Engine::Ref<LevelManager> _levelManager;
    Engine::Ref<UIManager> _uiManager;
    Engine::Ref<Utilities::ServiceLocator> _serviceLocator;
    std::unique_ptr<GameStateMachine> _gameStateMachine;
    std::unique_ptr<Utilities::InputController> _inputController;
    std::unique_ptr<SaveDataType> _saveData;
    PlayStatistics _statistics;
    // The stored level index while a fallback level is played in its place; -1 otherwise.
    int _heldSavedIndex = -1;
};

}  // namespace Game
