/*
 * Runs the cycle of game states around one level at a time. Loading loads and saves the level and
 * asks for Playing; Playing leads to Completed, Failed or straight back to Loading; the two result
 * states each run a sequence that ends by asking for Loading. The work hangs on the entry actions
 * subscribed in Start, while ChangeState only places a request that the Step in FixedUpdate
 * carries out. Loading takes whatever index the level manager holds, so code that picks another
 * level sets the index before it asks for Loading.
 */
#include "game/Main.h"

#include <string>

#include "core/ServiceLocator.h"
#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "game/GameEvents.h"
#include "game/Level.h"
#include "game/LevelManager.h"
#include "game/LevelServices.h"
#include "game/UIManager.h"
#include "input/InputController.h"

namespace Game {

ENGINE_REGISTER_COMPONENT(Main);
ENGINE_REGISTER_ENUM(GameState, None, Loading, Playing, Completed, Failed);

const char* GameStateName(GameState state) {
    switch (state) {
        case GameState::None: return "None";
        case GameState::Loading: return "Loading";
        case GameState::Playing: return "Playing";
        case GameState::Completed: return "Completed";
        case GameState::Failed: return "Failed";
    }
    return "Unknown";
}

void Main::Reflect(Engine::Reflection::TypeBuilder<Main>& b) {
    b.Field("_levelManager", &Main::_levelManager)
        .Field("_uiManager", &Main::_uiManager)
        .Field("_serviceLocator", &Main::_serviceLocator);
}

// Constructor and destructor are defined here because the header only forward-declares
// InputController, and the unique_ptr that owns it needs the complete type to delete it.
Main::Main() = default;
Main::~Main() = default;

void Main::SetReferences(LevelManager* levelManager, UIManager* uiManager, Utilities::ServiceLocator* serviceLocator) {
    _levelManager = levelManager;
    _uiManager = uiManager;
    _serviceLocator = serviceLocator;
}

// None until Start has made the state machine.
GameState Main::CurrentState() const {
    return _gameStateMachine ? _gameStateMachine->CurrentState() : GameState::None;
}

void Main::Start() {
    // 1-3: the three objects Main owns for the life of the scene.
    _inputController = std::make_unique<Utilities::InputController>();
    _gameStateMachine = std::make_unique<GameStateMachine>(GameState::None);
    _saveData = std::make_unique<SaveDataType>(SaveDataType::Load());
    _saveData->SaveDataModel().Log();
    _saveData->Log();

    // 4-5: a clean level root and the saved index.
    if (LevelManager* lm = _levelManager.Get()) {
        lm->DestroyAllChildren();
        // Must be set before Loading is entered, as LoadLevel on the manager takes no index of its
        // own.
        lm->SetLevelIndex(_saveData->SaveDataModel().LevelIndex);
    } else {
        Engine::Log::Error("[Main] " + gameObject()->name() + ": _levelManager is not set");
    }

    // 6: the shared registry.
    Utilities::ServiceLocator::Clear();
    // The locator gets plain addresses of objects that Main owns, which is why OnDestroy has to
    // remove each of these three again.
    Utilities::ServiceLocator::Register<Utilities::InputController>(_inputController.get(), false);
    Utilities::ServiceLocator::Register<GameStateMachine>(_gameStateMachine.get(), false);
    Utilities::ServiceLocator::Register<SaveDataType>(_saveData.get(), false);

    // 7: the before-change logger.
    _gameStateMachine->OnBeforeChangeState.Subscribe([](GameState current, GameState next) {
        Engine::Log::Info(std::string("[Main] on before change state - current state: ") + GameStateName(current) +
                          ", next state: " + GameStateName(next));
    });

    // 8: entry actions.
    _gameStateMachine->GetState(GameState::Loading)->OnEnter.Subscribe([this] {
        Engine::Log::Info("[Main] change state - on enter: loading state");
        LoadLevel();
    });
    _gameStateMachine->GetState(GameState::Playing)->OnEnter.Subscribe([this] {
        Engine::Log::Info("[Main] change state - on enter: playing state");
        // The level is started before the services and the listeners of LevelStarted hear of it.
        StartLevel();
        LevelServices::OnLevelStart(scene());
        GameEvents::LevelStarted.Invoke(CurrentLevelIndex());
    });
    _gameStateMachine->GetState(GameState::Completed)->OnEnter.Subscribe([this] {
        Engine::Log::Info("[Main] change state - on enter: completed state");
        ++_statistics.levelsCleared;
        // The services and LevelCleared come before the sequence, which advances the index: both
        // must see the index of the level just cleared, not the next one.
        LevelServices::OnLevelEnd(scene(), _levelManager.Get());
        GameEvents::LevelCleared.Invoke(CurrentLevelIndex());
        StartSequence(CompletedLevelSequence());
    });
    _gameStateMachine->GetState(GameState::Failed)->OnEnter.Subscribe([this] {
        Engine::Log::Info("[Main] change state - on enter: failed state");
        ++_statistics.failures;
        LevelServices::OnLevelFail(scene());
        StartSequence(FailedLevelSequence());
    });

    _joinForwarding = std::make_unique<GameEvents::JoinForwarding>();

    // 9: the first level, carried out in the first fixed step.
    ChangeState(GameState::Loading);
}

void Main::OnDestroy() {
    _joinForwarding.reset();
    // The registry holds the plain objects by address: drop them before they go.
    Utilities::ServiceLocator::Remove<Utilities::InputController>();
    Utilities::ServiceLocator::Remove<GameStateMachine>();
    Utilities::ServiceLocator::Remove<SaveDataType>();
}

// Requests made before Start, or for the state that is already current, are dropped. Reloading the
// same level still works from Playing because it goes through Loading, a state of its own.
void Main::ChangeState(GameState newState) {
    if (!_gameStateMachine || _gameStateMachine->EqualsCurrentState(newState)) return;
    _gameStateMachine->ChangeState(newState, false);
}

// Entry action of Loading. Without a level manager, or when no level loads, it returns before
// Playing is requested, so no level is started and nothing is saved.
void Main::LoadLevel() {
    LevelManager* lm = _levelManager.Get();
    if (!lm) return;
    lm->LoadLevel();
    if (!lm->CurrentLevel()) {
        // Not even level 0 loads: the game has nothing to play. That is bad data, not a
        // run that ended normally: one line naming the file and the field, status 2.
        Engine::Log::UserError(lm->LastLoadError() + "; no level can be played");
        Engine::Application::Quit(2);
        return;
    }
    // A level played in place of the saved one (a broken or missing template, an index
    // outside the list) must not cost the player the stored progress: the saved index
    // is kept until the game reaches it again, so a mended list continues there.
    if (lm->LastLoadFellBack() && _heldSavedIndex < 0) _heldSavedIndex = _saveData->SaveDataModel().LevelIndex;
    // Example: index 7 is saved but level 0 is played in its place. 7 is held, and as 0 < 7 the
    // store is left alone, also for the levels after it. Once the current index reaches 7 the hold
    // is dropped to -1 and saving goes on as usual. A further fallback during the hold does not
    // replace the held value.
    if (_heldSavedIndex >= 0 && lm->CurrentLevelIndex() < _heldSavedIndex) {
        Engine::Log::Info("[Main] keeping the saved level index " + std::to_string(_heldSavedIndex) + " (level " +
                          std::to_string(lm->CurrentLevelIndex()) + " is played in its place)");
    } else {
        _heldSavedIndex = -1;
        _saveData->SaveDataModel().LevelIndex = lm->CurrentLevelIndex();
        _saveData->Save();
    }
    _saveData->Log();
    InitLevel();
    ++_statistics.levelsLoaded;
    // Only a request: listeners of OnLevelLoaded, raised next, still find the state at Loading.
    ChangeState(GameState::Playing);
    OnLevelLoaded.Invoke();
}

void Main::InitLevel() {
    if (Level* level = _levelManager ? _levelManager->CurrentLevel() : nullptr) level->InitLevel(_uiManager.Get());
}

// Falls back to 0 without a level manager, so the events always carry a valid number.
int Main::CurrentLevelIndex() const {
    LevelManager* lm = _levelManager.Get();
    return lm ? lm->CurrentLevelIndex() : 0;
}

void Main::StartLevel() {
    if (Level* level = _levelManager ? _levelManager->CurrentLevel() : nullptr) level->StartLevel();
}

// Waits for the UI's completed sequence, then advances the index, then asks for Loading; swapping
// the last two steps would risk loading the cleared level again. Without a UI manager it goes on
// at once.
Engine::Sequence Main::CompletedLevelSequence() {
    if (UIManager* ui = _uiManager.Get()) co_await ui->CompletedLevel();
    if (LevelManager* lm = _levelManager.Get()) lm->NextLevel();
    ChangeState(GameState::Loading);
}

// Leaves the index alone, so Loading brings back the level that was failed.
Engine::Sequence Main::FailedLevelSequence() {
    Engine::Log::Info("[Main.FailedLevelSequence]");
    if (UIManager* ui = _uiManager.Get()) co_await ui->FailedLevel();
    ChangeState(GameState::Loading);
}

void Main::OnClickRetryLevelButton() {
    Engine::Log::Info("[Main.OnClickRetryLevelButton]");
    ++_statistics.retries;
    GameEvents::RetryPressed.Invoke();
    ChangeState(GameState::Loading);
}

void Main::OnClickNextLevelButton() {
    Engine::Log::Info("[Main.OnClickNextLevelButton] ");
    if (LevelManager* lm = _levelManager.Get()) lm->NextLevel();
    ChangeState(GameState::Loading);
}

bool Main::PlayLevel(int levelIndex) {
    LevelManager* lm = _levelManager.Get();
    if (!lm || !_gameStateMachine || !_gameStateMachine->EqualsCurrentState(GameState::Playing)) return false;
    // Checked before anything changes, so a refused index leaves the current level running. With 5
    // levels, 0 to 4 are accepted.
    if (levelIndex < 0 || levelIndex >= lm->LevelCount()) return false;
    Engine::Log::Info("[Main.PlayLevel] level index: " + std::to_string(levelIndex));
    lm->SetLevelIndex(levelIndex);
    ChangeState(GameState::Loading);
    return true;
}

void Main::Update() {
    // Start makes the input controller before the state machine, so this one check also covers the
    // input controller used below.
    if (!_gameStateMachine) return;
    // The pointer is sampled first so that the level works with this frame's input.
    _inputController->ManualUpdate();
    _gameStateMachine->Update();
    if (Level* level = _levelManager ? _levelManager->CurrentLevel() : nullptr)
        level->ManualUpdate(*_gameStateMachine, *_inputController);
}

void Main::FixedUpdate() {
    if (!_gameStateMachine) return;
    // Carries out the change requested since the last step. It may enter Loading and replace the
    // level, so the current level is fetched only after it.
    _gameStateMachine->Step();
    _gameStateMachine->FixedUpdate();
    if (Level* level = _levelManager ? _levelManager->CurrentLevel() : nullptr) {
        level->ManualFixedUpdate(*_gameStateMachine, *_inputController);
        // Outcomes count only while Playing. A level that stays in place during Completed or
        // Failed can keep its flags up, and a restart flag would otherwise cut the result sequence
        // short.
        if (_gameStateMachine->EqualsCurrentState(GameState::Playing)) {
            // The order settles a tie: a level that is both cleared and failed, or cleared and in
            // need of a restart, in the same step counts as cleared.
            if (level->IsCleared()) {
                ChangeState(GameState::Completed);
            } else if (level->IsFailed()) {
                ChangeState(GameState::Failed);
            } else if (level->IsNeededRestart()) {
                // Counted apart from retries: this reload comes from the level itself, a retry
                // from the player's button.
                ++_statistics.restarts;
                GameEvents::RestartZoneHit.Invoke();
                ChangeState(GameState::Loading);
            }
        }
    }
    // The button is polled here rather than in Update, and outside Playing it is not asked at all,
    // so it cannot interrupt a result sequence.
    if (_gameStateMachine->EqualsCurrentState(GameState::Playing)) {
        UIManager* ui = _uiManager.Get();
        if (ui && ui->IsClickedRetryButton()) OnClickRetryLevelButton();
    }
}

void Main::LateUpdate() {
    if (!_gameStateMachine) return;
    if (Level* level = _levelManager ? _levelManager->CurrentLevel() : nullptr)
        level->ManualLateUpdate(*_gameStateMachine, *_inputController);
}

}  // namespace Game
