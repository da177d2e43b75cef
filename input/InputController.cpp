/*
 * Samples one pointer per update and turns it into flags, positions and motion. ManualUpdate runs
 * the mouse or touch sampler, UpdateState compares the result with the previous update, and the
 * motion fields come last because they depend on those flags. The last position and the previous
 * down and up flags carry over between updates, so a second call in one frame would turn a press
 * into a hold.
 */
#include "input/InputController.h"

#include "engine/app/Application.h"
#include "engine/input/Input.h"

namespace Utilities {

using Engine::Input;
using Engine::Vector3;

namespace {

struct ScreenSize {
    float width;
    float height;
};

// The platform's screen size in pixels, read afresh each time. Without a
// running application (tools, some tests) the headless default size stands in.
ScreenSize Screen() {
    if (Engine::Application* app = Engine::Application::Current())
        return {static_cast<float>(app->platform().Width()), static_cast<float>(app->platform().Height())};
    static const Engine::AppSettings defaults;
    return {static_cast<float>(defaults.width), static_cast<float>(defaults.height)};
}

// v / |v| when |v| > 0.00001, the zero vector otherwise.
Vector3 Normalise(Vector3 v) {
    const float m = v.Magnitude();
    return m > 0.00001f ? v / m : Vector3::zero;
}

}  // namespace

bool InputController::IsEditorRun() { return Input::mousePresent() && Input::touchCount() == 0; }

void InputController::ManualUpdate() {
    // Copied before sampling, which overwrites _inputPosition.
    const Vector3 previous = _inputPosition;
    if (IsEditorRun())
        UpdateEditor();
    else
        UpdateTouch();
    UpdateState();
    if (_isMove) {
        _beforeInputPosition = previous;
        _deltaInputPosition = _inputPosition - previous;
    } else {
        // The jump from the last release point to a new press is not motion, so the delta is zero
        // and the new point becomes the origin for later differences.
        _deltaInputPosition = Vector3::zero;
        if (_isPressed) _pressedPosition = _inputPosition;
    }
    AfterUpdateInputPosition();
}

void InputController::UpdateEditor() {
    _isDown = false;
    _isUp = true;
    if (Input::GetMouseButtonDown(0) || Input::GetMouseButton(0)) {
        _isDown = true;
        _isUp = false;
        UpdateInputPosition(Input::mousePosition());
    } else if (Input::GetMouseButtonUp(0)) {
        // The release frame still records where the button went up, though the pointer already
        // counts as up.
        UpdateInputPosition(Input::mousePosition());
    }
}

void InputController::UpdateTouch() {
    _isDown = false;
    _isUp = true;
    if (Input::touchCount() <= 0) return;
    // Only the first touch counts, whatever the others do.
    const Engine::Touch touch = Input::GetTouch(0);
    if (touch.phase == Engine::TouchPhase::Canceled) return;
    UpdateInputPosition(Vector3(touch.position.x, touch.position.y, 0.0f));
    _isDown = true;
    _isUp = false;
}

void InputController::UpdateInputPosition(Vector3 p) {
    const ScreenSize screen = Screen();
    _inputPosition = p;
    // On a 1920 x 1080 screen, pixel (960, 270) gives (0.5, 0.25) here and (0, -0.5) in centred
    // units.
    _normalizedInputPosition = {p.x / screen.width, p.y / screen.height, p.z};
    _normalizedCentroidInputPosition = {p.x / screen.width * 2.0f - 1.0f, p.y / screen.height * 2.0f - 1.0f, p.z};
}

void InputController::UpdateState() {
    _isPressed = _isDown && !PrevIsDown;
    // PrevIsUp starts false, so the first update would otherwise report a release.
    _isReleased = _isUpdateOnce && _isUp && !PrevIsUp;
    _isMove = _isDown && !_isPressed;
    // The previous flags may change only after the edges above have been derived from them.
    PrevIsDown = _isDown;
    PrevIsUp = _isUp;
    _isUpdateOnce = true;
}

void InputController::AfterUpdateInputPosition() {
    if (_isMove) {
        _diffPressedInputPosition = _inputPosition - _pressedPosition;
        _direction = Normalise(_diffPressedInputPosition);
        _deltaDirection = Normalise(_deltaInputPosition);
        // A held pointer that has not left its pressed point has a zero direction, and since 0 >=
        // 0 both axes are then +1.
        _inputForwardAxis = _direction.y >= 0.0f ? 1.0f : -1.0f;
        _inputRightAxis = _direction.x >= 0.0f ? 1.0f : -1.0f;
    } else {
        _diffPressedInputPosition = Vector3::zero;
        _direction = Vector3::zero;
        _inputForwardAxis = 0.0f;
        _inputRightAxis = 0.0f;
    }
    const ScreenSize screen = Screen();
    _deltaInputPositionNormalizedScreen = {_deltaInputPosition.x / screen.width,
                                           _deltaInputPosition.y / screen.height, 0.0f};
    _diffPressedInputPositionNormalizedScreen = {_diffPressedInputPosition.x / screen.width,
                                                 _diffPressedInputPosition.y / screen.height, 0.0f};
}

}  // namespace Utilities
