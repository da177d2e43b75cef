#pragma once
// Desktop and gamepad controls of the game scene, and the virtual finger that lets
// them (and the built-in player) move the tilt slider through the same UI path as a
// person's drag: a pointer pressed on the slider's handle, moved, and lifted.
//
//   Left/Right arrows, A/D   move the tilt slider while held
//   gamepad left stick       sets the tilt (back to level when the stick is let go)
//   R, gamepad Y             retry (the retry button's click)
//   P, gamepad Start         pause
//   Escape, gamepad Back     back: closes the open menu (GameScreens); with none
//                            open, quits
//
// While a menu is open the tilt and retry keys do nothing: the menu has the screen.
//   F11                      toggle fullscreen
#include "engine/assets/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/scene/Component.h"

namespace Engine {
class Slider;
}

namespace Game {

class GameScreens;
class UIManager;

// A virtual finger on the tilt slider. Callers ask for a slider value every frame
// they want to hold it (Hold); the driver presses on the handle, drags it towards
// the asked value and lifts the finger in the first frame nobody asks. The
// pointer events it queues are sampled at the start of the next frame, exactly
// like a real finger's.
class TiltSliderDriver : public Engine::Behaviour {
    ENGINE_REFLECTED(TiltSliderDriver)
public:
    // Finger id of the virtual finger, apart from the ids real touch screens use first.
    static constexpr int FINGER_ID = 9;

    // Keep the finger down this frame and drag towards `value` (0..1).
    void Hold(float value);
    bool IsGripping() const { return _gripping; }
    Engine::Slider* Slider() const;

    void SetUIManager(UIManager* ui);
    void LateUpdate() override;
    void OnDisable() override;

private:
    void Release();

    Engine::Ref<UIManager> _uiManager;
    bool _requested = false;
    float _requestedValue = 0.5f;
    bool _gripping = false;
    int _settledFrames = 0;
    Engine::Vector2 _fingerPosition;
};

class GameControls : public Engine::Behaviour {
    ENGINE_REFLECTED(GameControls)
public:
    void Update() override;
    void SetReferences(UIManager* ui, TiltSliderDriver* driver, GameScreens* screens = nullptr);

private:
    Engine::Ref<UIManager> _uiManager;
    Engine::Ref<GameScreens> _screens;
    Engine::Ref<TiltSliderDriver> _driver;
    float _keySliderSpeed = 1.2f;  // slider units per second while a key is held
    float _stickDeadZone = 0.2f;   // stick deflection below which the stick lets go
    bool _stickHeld = false;
    float _keyTarget = 0.5f;
    bool _keyHeld = false;
};

}  // namespace Game
