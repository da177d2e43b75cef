/*
 * Wires a level's parts together once and then steps them on each call from outside. InitLevel has
 * to come first, because it finds the camera, collects the carriers and records the start height
 * that the later steps read. In a fixed step the slider value tilts the stage, then mercury,
 * carriers and camera follow; in a frame the mercury's new height feeds the progress bar and the
 * player controller decides between clearing and the pull line. Parts are looked up through their
 * references at each use, so a missing one is skipped instead of stopping the level.
 */
#include "game/Level.h"

#include <algorithm>
#include <chrono>

#include "engine/core/Log.h"
#include "engine/render/Light.h"
#include "engine/scene/GameObject.h"
#include "game/CameraController.h"
#include "game/CarrierController.h"
#include "game/PlayerController.h"
#include "game/StageManager.h"
#include "game/UIManager.h"
#include "liquid/MercuryController.h"
#include "liquid/MercuryManager.h"

namespace Game {

ENGINE_REGISTER_COMPONENT(SampleLevel);
ENGINE_REGISTER_COMPONENT(Level);
ENGINE_REGISTER_STRUCT(AutoplayHint);

void AutoplayHint::Reflect(Engine::Reflection::TypeBuilder<AutoplayHint>& b) {
    b.Field("_position", &AutoplayHint::_position)
        .Field("_reachRadius", &AutoplayHint::_reachRadius)
        .Field("_holdSeconds", &AutoplayHint::_holdSeconds)
        .Field("_waitFor", &AutoplayHint::_waitFor)
        .Field("_waitRadius", &AutoplayHint::_waitRadius);
}

void SampleLevel::Reflect(Engine::Reflection::TypeBuilder<SampleLevel>& b) {
    b.Field("_isStartedLevel", &SampleLevel::_isStartedLevel);
}

void Level::Reflect(Engine::Reflection::TypeBuilder<Level>& b) {
    b.Field("_playerController", &Level::_playerController)
        .Field("_mercuryManager", &Level::_mercuryManager)
        .Field("_allCarrierControllersRoot", &Level::_allCarrierControllersRoot)
        .Field("_stageManager", &Level::_stageManager)
        .Field("_goalAnchor", &Level::_goalAnchor)
        .Field("_levelName", &Level::_levelName)
        .Field("_levelHint", &Level::_levelHint)
        .Field("_timeLimit", &Level::_timeLimit)
        .Field("_autoplayHints", &Level::_autoplayHints);
}

namespace {
// Shared by all levels and not owned: the installed object must stay alive until SetProfile
// replaces or removes it.
LevelProfile* g_profile = nullptr;

// Adds the time of its lifetime to a profile entry when a profile is installed.
class ProfileScope {
public:
    // The member pointer selects which total to add to. With no profile installed it stays null
    // and the clock is never read.
    explicit ProfileScope(double LevelProfile::*entry) : entry_(g_profile ? entry : nullptr) {
        if (entry_) start_ = std::chrono::steady_clock::now();
    }
    ~ProfileScope() {
        // The profile is checked again because it may have been removed while the scope was open.
        if (entry_ && g_profile)
            g_profile->*entry_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

private:
    double LevelProfile::*entry_;
    std::chrono::steady_clock::time_point start_;
};
}  // namespace

void Level::SetProfile(LevelProfile* profile) { g_profile = profile; }

// Asked of the manager each time, so it gives null without a manager or before a player mercury
// exists.
Raymarching::MercuryController* Level::Core() const {
    Raymarching::MercuryManager* mm = _mercuryManager.Get();
    return mm ? mm->PlayerMercuryController() : nullptr;
}

ICameraController* Level::CameraController() const {
    // The interface pointer found at initialisation, while its component lives.
    return _cameraController.Get() ? _camera : nullptr;
}

// A restart is not reported before StartLevel, even if the player controller already asks for one.
bool Level::IsNeededRestart() const {
    PlayerController* pc = _playerController.Get();
    return _isStartedLevel && pc && pc->IsNeededRestart();
}

float Level::Progress(float divingHeight, float startHeight, float goalHeight) {
    const float span = goalHeight - startHeight;
    if (span == 0.0f) return divingHeight <= goalHeight ? 1.0f : 0.0f;
    // Works for a goal below the start because both differences are negative: start 10, goal -10
    // and height 5 give -5 / -20 = 0.25. Heights above the start clamp to 0.
    return std::clamp((divingHeight - startHeight) / span, 0.0f, 1.0f);
}

void Level::InitLevel(UIManager* uiManager) {
    const std::string& name = gameObject()->name();
    _uiManager = uiManager;
    if (uiManager) uiManager->Initialize();

    if (StageManager* sm = _stageManager.Get())
        sm->Initialize();
    else
        Engine::Log::Error("[Level.InitLevel] " + name + ": _stageManager is not set");

    Raymarching::MercuryManager* mm = _mercuryManager.Get();
    if (mm)
        mm->Initialize();
    else
        Engine::Log::Error("[Level.InitLevel] " + name + ": _mercuryManager is not set");
    // Looked up only after the manager's Initialize, which is what makes the player mercury.
    Raymarching::MercuryController* core = Core();
    if (!core) Engine::Log::Error("[Level.InitLevel] " + name + ": the mercury manager made no player mercury");

    if (PlayerController* pc = _playerController.Get())
        pc->Initialize(_stageManager.Get(), core, core ? core->GetComponent<CarrierController>() : nullptr);
    else
        Engine::Log::Error("[Level.InitLevel] " + name + ": _playerController is not set");

    // Without a player mercury the level's own position stands in, so the camera and the progress
    // still get a start point.
    const Engine::Vector3 start = core ? core->InitialPosition() : transform()->position();
    // Cleared first so that a repeated initialisation that finds no camera does not keep the
    // earlier one.
    _cameraController = nullptr;
    _camera = nullptr;
    if (ICameraController* camera = gameObject()->GetComponentInChildren<ICameraController>()) {
        // A cast across from the interface to the component, since the reference that tracks its
        // lifetime needs a component. If it fails, CameraController gives null.
        _cameraController = dynamic_cast<Engine::Component*>(camera);
        _camera = camera;
        camera->Initialize(transform(), start);
    } else {
        Engine::Log::Error("[Level.InitLevel] " + name + ": no camera controller in the level");
    }

    Engine::RenderSettings::UpdateEnvironment();
    if (uiManager) uiManager->HidePullLine();

    // Emptied first so that a second initialisation does not list, and step, a carrier twice.
    _allCarrierControllers.clear();
    if (Engine::GameObject* root = _allCarrierControllersRoot.Get())
        for (CarrierController* c : root->GetComponentsInChildren<CarrierController>()) _allCarrierControllers.push_back(c);
    for (auto& c : _allCarrierControllers)
        if (CarrierController* carrier = c.Get()) carrier->Initialize();

    _initialPlayerPosition = start;
    _currentDivingHeight = start.y;
}

void Level::ManualUpdate(GameStateMachine&, Utilities::InputController&) {
    ProfileScope whole(&LevelProfile::levelFrame);
    if (Raymarching::MercuryManager* mm = _mercuryManager.Get()) {
        ProfileScope mercury(&LevelProfile::mercuryFrame);
        mm->ManualUpdate();
    }
    Raymarching::MercuryController* core = Core();
    // Keeps the lowest height so far: after 10, 6 and 8 it is still 6, so bouncing up never takes
    // progress back.
    if (core) _currentDivingHeight = std::min(_currentDivingHeight, core->WorldPosition().y);

    UIManager* ui = _uiManager.Get();
    if (Engine::Transform* goal = _goalAnchor.Get()) {
        const float progress = Progress(_currentDivingHeight, _initialPlayerPosition.y, goal->position().y);
        // The bar only moves when the liquid dives deeper than before.
        if (ui && ui->ProgressValue() != progress) ui->SetProgressValue(progress);
    }

    PlayerController* pc = _playerController.Get();
    if (!_isCleared && pc && pc->IsReachedGoal()) {
        // Stays set from here on. Later frames fail both tests and reach the last branch, which
        // hides the pull line even if a selection is still held.
        _isCleared = true;
    } else if (!_isCleared && pc && pc->CurrentSelectingInfo()) {
        if (ui) ui->DrawPullLine(pc->CurrentSelectingInfo()->LineStartOnScreen, pc->CurrentSelectingInfo()->LineEndOnScreen);
    } else {
        if (ui) ui->HidePullLine();
    }
}

void Level::ManualFixedUpdate(GameStateMachine&, Utilities::InputController&) {
    ProfileScope whole(&LevelProfile::levelFixed);
    UIManager* ui = _uiManager.Get();
    // Without a UI manager the stage gets 0.5 as its slider value.
    if (StageManager* sm = _stageManager.Get()) sm->ManualFixedUpdate(ui ? ui->StageControlsSliderValue() : 0.5f);
    if (Raymarching::MercuryManager* mm = _mercuryManager.Get()) {
        ProfileScope mercury(&LevelProfile::mercuryFixed);
        mm->ManualFixedUpdate();
    }
    for (auto& c : _allCarrierControllers)
        if (CarrierController* carrier = c.Get()) carrier->ManualFixedUpdate();
    // A separate pass, so every carrier has finished its fixed step before the first one does its
    // last update.
    for (auto& c : _allCarrierControllers)
        if (CarrierController* carrier = c.Get()) carrier->ManualFixedLastUpdate();
    // Comes last so that the camera follows where the connected mercury is after this step;
    // without a player mercury it is not stepped.
    if (ICameraController* camera = CameraController())
        if (Raymarching::MercuryController* core = Core()) camera->ManualFixedUpdate(core->GetConnectedAvgPosition());
}

void Level::ManualLateUpdate(GameStateMachine&, Utilities::InputController&) {
    // Adds to the same total as ManualUpdate, so levelFrame sums both calls.
    ProfileScope whole(&LevelProfile::levelFrame);
    if (ICameraController* camera = CameraController()) camera->ManualLateUpdate();
}

}  // namespace Game
