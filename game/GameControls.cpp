/*
 * Turns keyboard and gamepad input into menu, retry, fullscreen and tilt actions, and plays the
 * tilt as a touch on the slider's handle. GameControls::Update works out a wanted value from 0 to
 * 1 and passes it to TiltSliderDriver::Hold, which just records it. The driver's LateUpdate
 * consumes that request and queues a press, a move or a lift. A request lasts for a single
 * LateUpdate, so a held tilt needs a new Hold in each frame, made before LateUpdate runs.
 */
#include "game/GameControls.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/GameScreens.h"
#include "game/UIManager.h"

namespace Game {

ENGINE_REGISTER_COMPONENT(TiltSliderDriver);
ENGINE_REGISTER_COMPONENT(GameControls);

void TiltSliderDriver::Reflect(Engine::Reflection::TypeBuilder<TiltSliderDriver>& b) {
    b.Field("_uiManager", &TiltSliderDriver::_uiManager);
}

void GameControls::Reflect(Engine::Reflection::TypeBuilder<GameControls>& b) {
    b.Field("_uiManager", &GameControls::_uiManager)
        .Field("_driver", &GameControls::_driver)
        .Field("_screens", &GameControls::_screens)
        .Field("_keySliderSpeed", &GameControls::_keySliderSpeed)
        .Field("_stickDeadZone", &GameControls::_stickDeadZone);
}

// ---- TiltSliderDriver ----

void TiltSliderDriver::SetUIManager(UIManager* ui) { _uiManager = ui; }

Engine::Slider* TiltSliderDriver::Slider() const {
    UIManager* ui = _uiManager.Get();
    return ui ? ui->StageControlsSlider() : nullptr;
}

// Records the request without touching the slider; a second call before LateUpdate replaces the
// first.
void TiltSliderDriver::Hold(float value) {
    _requested = true;
    _requestedValue = std::clamp(value, 0.0f, 1.0f);
}

void TiltSliderDriver::LateUpdate() {
    const bool requested = _requested;
    _requested = false;
    Engine::Slider* slider = Slider();
    if (!requested || !slider || !slider->isActiveAndEnabled()) {
        Release();
        return;
    }
    // The press takes a frame of its own, and the asked value is followed from the next request
    // on. If no point is found for the handle, the grip is not taken and the next request tries
    // again.
    if (!_gripping) {
        // Press on the handle's pivot, so the grip keeps the value where it is.
        Engine::RectTransform* handle = slider->handleRect();
        Engine::Vector2 at;
        if (handle)
            at = Engine::Vector2(handle->transform()->position());
        else if (!slider->HandlePointForValue(slider->value(), at))
            return;
        Engine::Input::QueueEvent(Engine::InputEvent::TouchAt(FINGER_ID, Engine::TouchPhase::Began, at));
        _fingerPosition = at;
        _gripping = true;
        return;
    }
    Engine::Vector2 to;
    // The request is a fraction of the slider's range: on a slider from -1 to 1, a request of 0.75
    // becomes -1 + 0.75 * 2 = 0.5.
    const float wanted = slider->minValue() + _requestedValue * (slider->maxValue() - slider->minValue());
    if (!slider->HandlePointForValue(wanted, to)) return;
    if ((to - _fingerPosition).SqrMagnitude() > 0.0f) {
        Engine::Input::QueueEvent(Engine::InputEvent::TouchAt(FINGER_ID, Engine::TouchPhase::Moved, to));
        _fingerPosition = to;
        _settledFrames = 0;
        return;
    }
    // The finger rests where the value should be but the slider shows another one (a
    // level load put it back to the middle under the finger): lift the finger, so the
    // next frame grips the handle again and drags it back.
    const float range = slider->maxValue() - slider->minValue();
    // More than 2% of the range counts as displaced, which is a gap above 0.04 on a slider from -1
    // to 1. The lift comes on the third such frame in a row, because a queued move needs a frame
    // to show.
    if (range != 0.0f && std::fabs(slider->value() - wanted) / std::fabs(range) > 0.02f) {
        if (++_settledFrames > 2) Release();
    } else {
        _settledFrames = 0;
    }
}

// Lifts the finger where it was last sent. Without a grip it just clears the count, so LateUpdate
// can call it in idle frames.
void TiltSliderDriver::Release() {
    _settledFrames = 0;
    if (!_gripping) return;
    Engine::Input::QueueEvent(Engine::InputEvent::TouchAt(FINGER_ID, Engine::TouchPhase::Ended, _fingerPosition));
    _gripping = false;
}

// LateUpdate stops running on a disabled component, so a finger still down would stay pressed
// without this.
void TiltSliderDriver::OnDisable() { Release(); }

// ---- GameControls ----

void GameControls::SetReferences(UIManager* ui, TiltSliderDriver* driver, GameScreens* screens) {
    _uiManager = ui;
    _driver = driver;
    _screens = screens;
}

void GameControls::Update() {
    using Engine::Input;
    using Engine::KeyCode;

    GameScreens* screens = _screens.Get();
    if (Input::GetKeyDown(KeyCode::Escape) || Input::GetGamepadButtonDown(Engine::GamepadButton::Back)) {
        // Back() returns false with no menu open and also on the title, so both cases quit.
        if (screens && screens->Back()) {
            Engine::Log::Info("[GameControls] back");
        } else {
            Engine::Log::Info("[GameControls] quit");
            Engine::Application::Quit(0);
        }
    }
    if (Input::GetKeyDown(KeyCode::F11))
        if (Engine::Application* app = Engine::Application::Current())
            app->platform().SetFullscreen(!app->platform().IsFullscreen());
    if (screens && screens->IsMenuOpen()) {
        // Forgetting the held state makes the first key frame after the menu start from the
        // slider's value instead of an old target.
        _keyHeld = false;
        _stickHeld = false;
        return;
    }
    if (screens && (Input::GetKeyDown(KeyCode::P) || Input::GetGamepadButtonDown(Engine::GamepadButton::Start)))
        if (screens->OpenPause()) return;
    UIManager* ui = _uiManager.Get();
    if (ui && (Input::GetKeyDown(KeyCode::R) || Input::GetGamepadButtonDown(Engine::GamepadButton::Y))) {
        // What a tap on the retry button does.
        if (Engine::Button* button = ui->RetryButton())
            button->onClick.Invoke();
        else
            ui->OnClickRetryButton();
    }

    TiltSliderDriver* driver = _driver.Get();
    Engine::Slider* slider = driver ? driver->Slider() : nullptr;
    if (!slider) return;
    const float range = slider->maxValue() - slider->minValue();
    const float current = range != 0.0f ? (slider->value() - slider->minValue()) / range : 0.5f;

    // Keys: the finger moves the handle at a steady speed while a key is held.
    const bool left = Input::GetKey(KeyCode::LeftArrow) || Input::GetKey(KeyCode::A);
    const bool right = Input::GetKey(KeyCode::RightArrow) || Input::GetKey(KeyCode::D);
    // Both directions together cancel out and fall through to the stick.
    if (left != right) {
        // The target is read from the slider once per key press and then summed here, because the
        // slider trails the finger. At 1.2 per second a frame of 1/60 s adds 0.02, so middle to
        // end takes about 0.42 s.
        if (!_keyHeld) _keyTarget = current;
        _keyHeld = true;
        _keyTarget = std::clamp(_keyTarget + (right ? 1.0f : -1.0f) * _keySliderSpeed * Engine::Time::unscaledDeltaTime(),
                                0.0f, 1.0f);
        driver->Hold(_keyTarget);
        return;
    }
    _keyHeld = false;

    // Stick: the deflection is the tilt; letting go levels the stage.
    if (Input::gamepadConnected()) {
        const float x = Input::gamepadLeftStick().x;
        if (std::fabs(x) > _stickDeadZone) {
            _stickHeld = true;
            // Maps -1..1 onto 0..1, so a deflection of 0.5 asks for 0.75.
            driver->Hold(0.5f + 0.5f * std::clamp(x, -1.0f, 1.0f));
            return;
        }
        if (_stickHeld) {
            // One more frame at the middle before the finger lifts.
            if (std::fabs(current - 0.5f) > 0.01f) {
                driver->Hold(0.5f);
                return;
            }
            _stickHeld = false;
        }
    }
}

}  // namespace Game
