#pragma once
// What every level offers Main (ILevel, LevelBase), the trivial SampleLevel, and
// Level, the component at the root of every level template: it wires the level's
// parts together when the level is initialised and then, driven by Main, runs
// them in a fixed order (stage tilt, mercury, carriers and camera each fixed step;
// mercury, progress bar and pull line each frame; the camera after all frame
// updates). It reports cleared once the player's blob touched a goal zone and
// restart once it touched a restart zone; it never fails.
#include <string>
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/scene/Component.h"
#include "game/GameState.h"

namespace Engine {
class Transform;
}
namespace Raymarching {
class MercuryManager;
class MercuryController;
}  // namespace Raymarching

namespace Game {

class UIManager;
class PlayerController;
class StageManager;
class CarrierController;
class ICameraController;

// A hint for the built-in player, stored in the level template: a point of the
// level (level-local) to steer the player's blob to. With a reach radius of 0 the
// hint counts as passed once the blob has dropped below it (a hole to fall
// through); otherwise once the blob came within the radius (a blob to gather).
// After passing it the player keeps the stage level for `_holdSeconds` (to let
// split blobs roll back together).
//
// A hint past a part that moves on its own clock (an orbiting piece) names that
// part in `_waitFor` (its path below the level root): before heading for the hint
// the player keeps its blob where it is until the part has come within
// `_waitRadius` of the hint's point and gone out of it again, and then goes right
// behind it, as a person waits for a gap.
struct AutoplayHint {
    ENGINE_REFLECTED_STRUCT(AutoplayHint)
    Engine::Vector3 _position;
    float _reachRadius = 0.0f;
    float _holdSeconds = 0.0f;
    std::string _waitFor;
    float _waitRadius = 0.0f;
};

class ILevel {
public:
    virtual ~ILevel() = default;
    virtual void StartLevel() = 0;
    virtual void ManualUpdate(GameStateMachine& gameStateMachine, Utilities::InputController& inputController) = 0;
    virtual void ManualFixedUpdate(GameStateMachine& gameStateMachine, Utilities::InputController& inputController) = 0;
    virtual void ManualLateUpdate(GameStateMachine& gameStateMachine, Utilities::InputController& inputController) = 0;
};

class LevelBase : public Engine::Behaviour, public ILevel {
public:
    virtual bool IsCleared() const = 0;
    virtual bool IsFailed() const = 0;
    virtual bool IsNeededRestart() const = 0;

    UIManager* GetUIManager() const { return _uiManager.Get(); }

protected:
    Engine::Ref<UIManager> _uiManager;
};

// A level that never ends.
class SampleLevel : public LevelBase {
    ENGINE_REFLECTED(SampleLevel)
public:
    bool IsCleared() const override { return false; }
    bool IsFailed() const override { return false; }
    bool IsNeededRestart() const override { return false; }
    void StartLevel() override { _isStartedLevel = true; }
    void ManualUpdate(GameStateMachine&, Utilities::InputController&) override {}
    void ManualFixedUpdate(GameStateMachine&, Utilities::InputController&) override {}
    void ManualLateUpdate(GameStateMachine&, Utilities::InputController&) override {}
    bool IsStartedLevel() const { return _isStartedLevel; }

private:
    bool _isStartedLevel = false;
};

// Seconds spent in the parts of every level's drive operations, summed while a
// profile is installed (benchmarks); nothing is measured otherwise.
struct LevelProfile {
    double mercuryFixed = 0;  // the mercury manager's fixed steps
    double mercuryFrame = 0;  // the mercury manager's frame steps
    double levelFixed = 0;    // the whole ManualFixedUpdate (mercury included)
    double levelFrame = 0;    // the whole ManualUpdate and ManualLateUpdate (mercury included)
};

class Level : public LevelBase {
    ENGINE_REFLECTED(Level)
public:
    // Installs (or, with nullptr, removes) the profile every level adds its timings to.
    static void SetProfile(LevelProfile* profile);

    // Wires the level: UI reset, stage, mercury (spawns the blobs), player
    // controller, camera, environment lighting, pull line, carriers, start height.
    virtual void InitLevel(UIManager* uiManager);

    void StartLevel() override { _isStartedLevel = true; }
    bool IsCleared() const override { return _isCleared; }
    bool IsFailed() const override { return false; }
    bool IsNeededRestart() const override;

    void ManualUpdate(GameStateMachine& gameStateMachine, Utilities::InputController& inputController) override;
    void ManualFixedUpdate(GameStateMachine& gameStateMachine, Utilities::InputController& inputController) override;
    void ManualLateUpdate(GameStateMachine& gameStateMachine, Utilities::InputController& inputController) override;

    // Progress towards the goal for a diving height: 0 at the start height, 1 at or
    // below the goal anchor. A goal anchor at the start height (an authoring error)
    // gives 0 above and 1 at or below it instead of dividing by zero.
    static float Progress(float divingHeight, float startHeight, float goalHeight);

    // ---- read-only state ----
    bool IsStartedLevel() const { return _isStartedLevel; }
    float CurrentDivingHeight() const { return _currentDivingHeight; }
    Engine::Vector3 InitialPlayerPosition() const { return _initialPlayerPosition; }
    PlayerController* GetPlayerController() const { return _playerController.Get(); }
    Raymarching::MercuryManager* GetMercuryManager() const { return _mercuryManager.Get(); }
    StageManager* GetStageManager() const { return _stageManager.Get(); }
    Engine::Transform* GoalAnchor() const { return _goalAnchor.Get(); }
    ICameraController* CameraController() const;
    const std::vector<Engine::Ref<CarrierController>>& AllCarrierControllers() const { return _allCarrierControllers; }
    // The level's name and a one-line hint for the intro card (both optional: an
    // empty name shows "Level N" alone, an empty hint no hint line).
    const std::string& LevelName() const { return _levelName; }
    const std::string& LevelHint() const { return _levelHint; }
    // Seconds the built-in player may take for this level before it counts as stuck.
    float TimeLimit() const { return _timeLimit; }
    // Optional hints for the built-in player, in the order it should follow them.
    const std::vector<AutoplayHint>& AutoplayHints() const { return _autoplayHints; }

private:
    Raymarching::MercuryController* Core() const;

    Engine::Ref<PlayerController> _playerController;
    Engine::Ref<Raymarching::MercuryManager> _mercuryManager;
    Engine::Ref<Engine::GameObject> _allCarrierControllersRoot;
    Engine::Ref<StageManager> _stageManager;
    Engine::Ref<Engine::Transform> _goalAnchor;
    Engine::Ref<Engine::Component> _cameraController;  // a component implementing ICameraController
    ICameraController* _camera = nullptr;               // the same component, as the interface
    Engine::Vector3 _initialPlayerPosition;
    float _currentDivingHeight = 0.0f;
    std::vector<Engine::Ref<CarrierController>> _allCarrierControllers;
    bool _isStartedLevel = false;
    bool _isCleared = false;
    std::string _levelName;
    std::string _levelHint;
    // Level-design data read by the built-in player and the acceptance tests.
    float _timeLimit = 60.0f;
    std::vector<AutoplayHint> _autoplayHints;
};

}  // namespace Game
