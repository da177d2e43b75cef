#pragma once
// The per-frame input snapshot.
//
// Input arrives as InputEvents (from SDL in windowed runs, from a scripted input
// file in headless runs and tests, or queued directly by tests). Once a frame,
// before any game code runs, Input::Sample turns the events queued since the
// previous sample into the snapshot that every reader of that frame sees:
//
//   - touches in order of first contact, each with a phase (Began on the frame it
//     went down, Moved when its position changed, Stationary otherwise, Ended or
//     Cancelled on the frame it lifted; it is gone on the frame after);
//   - mouse buttons (down this frame, held, up this frame) and the mouse position;
//   - keys (down this frame, held, up this frame);
//   - named axes, raw and smoothed; the cursor lock; one gamepad.
//
// Positions are pixels with the origin at the bottom-left corner of the screen,
// x to the right and y up.
//
// No edge is ever lost: when the events of one frame would both press and release
// the same button, key or touch (a click faster than a frame), the sample stops at
// the second edge and keeps the remaining events for the next frame, so the press
// is seen on one frame and the release on the next. Main thread only.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Vector.h"
#include "engine/input/KeyCode.h"

namespace Engine {

enum class TouchPhase { Began = 0, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;       // pixels, bottom-left origin
    Vector2 deltaPosition;  // since the previous frame (zero on Began)
    Vector2 rawPosition;    // where the touch went down
    float deltaTime = 0;    // seconds since the previous frame's sample
    int tapCount = 1;
    TouchPhase phase = TouchPhase::Began;
};

enum class CursorLockMode { None = 0, Locked, Confined };

struct InputEvent {
    enum class Type {
        MouseMove,         // position
        MouseDown,         // button, position
        MouseUp,           // button, position
        MouseRelative,     // delta (relative motion in pixels, y up) without a position change
        MouseWheel,        // delta.y: notches, positive away from the user
        Touch,             // fingerId, phase (Began, Moved, Ended or Canceled), position
        KeyDown,           // key
        KeyUp,             // key
        GamepadConnected,
        GamepadDisconnected,
        GamepadButtonDown, // button
        GamepadButtonUp,   // button
        GamepadAxisMove,   // axis, value
    };
    Type type = Type::MouseMove;
    int code = 0;  // mouse button, finger id, key code, gamepad button or axis
    TouchPhase phase = TouchPhase::Began;
    Vector2 position;
    Vector2 delta;
    float value = 0;

    static InputEvent MouseMove(Vector2 p) { return {Type::MouseMove, 0, {}, p, {}, 0}; }
    static InputEvent MouseDown(int button, Vector2 p) { return {Type::MouseDown, button, {}, p, {}, 0}; }
    static InputEvent MouseUp(int button, Vector2 p) { return {Type::MouseUp, button, {}, p, {}, 0}; }
    static InputEvent TouchAt(int fingerId, TouchPhase phase, Vector2 p) {
        return {Type::Touch, fingerId, phase, p, {}, 0};
    }
    static InputEvent KeyDown(KeyCode k) { return {Type::KeyDown, int(k), {}, {}, {}, 0}; }
    static InputEvent KeyUp(KeyCode k) { return {Type::KeyUp, int(k), {}, {}, {}, 0}; }
    static InputEvent GamepadButtonDown(GamepadButton b) { return {Type::GamepadButtonDown, int(b), {}, {}, {}, 0}; }
    static InputEvent GamepadButtonUp(GamepadButton b) { return {Type::GamepadButtonUp, int(b), {}, {}, {}, 0}; }
    static InputEvent GamepadAxisMove(GamepadAxis a, float v) { return {Type::GamepadAxisMove, int(a), {}, {}, {}, v}; }
};

class Input {
public:
    // ---- touches ----
    static int touchCount();
    // The touch at an index of this frame's list (index 0 is the oldest contact).
    // An index out of range returns a default touch and logs an error.
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();
    static bool touchSupported();

    // ---- mouse (buttons 0 primary, 1 secondary, 2 middle) ----
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    // (x, y, 0) in pixels.
    static Vector3 mousePosition();
    static Vector2 mouseScrollDelta();
    // A mouse is there: windowed runs, or a scripted input that drives the mouse
    // itself. Scripted pointers act as touches (with the mouse following them, as
    // on a touch screen) and do not make the mouse present.
    static bool mousePresent();

    // ---- keys ----
    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKey();
    static bool anyKeyDown();

    // ---- axes ----
    // "Horizontal" (left/right arrows, A/D, gamepad left stick x), "Vertical"
    // (up/down arrows, W/S, left stick y): raw values are -1, 0 or 1 for keys (the
    // stick's value when it is pushed further); smoothed values move towards the raw
    // value at 3 units a second, fall back at 3 units a second and snap through 0
    // when the direction reverses. "Mouse X", "Mouse Y": the mouse motion of this
    // frame in pixels times 0.1 (raw and smoothed alike). Unknown names give 0 and
    // log an error once per name.
    static float GetAxis(std::string_view name);
    static float GetAxisRaw(std::string_view name);

    // ---- cursor ----
    static CursorLockMode cursorLockState();
    static void SetCursorLockState(CursorLockMode mode);
    static bool cursorVisible();
    static void SetCursorVisible(bool visible);

    // ---- gamepad (the first one connected) ----
    static bool gamepadConnected();
    static Vector2 gamepadLeftStick();
    static float GetGamepadAxis(GamepadAxis axis);
    static bool GetGamepadButtonDown(GamepadButton button);
    static bool GetGamepadButton(GamepadButton button);
    static bool GetGamepadButtonUp(GamepadButton button);

    // ---- feeding ----
    static void QueueEvent(const InputEvent& event);
    // Builds this frame's snapshot from the queued events; `frameDelta` is the
    // frame's unscaled time (used by the smoothed axes and Touch::deltaTime).
    static void Sample(float frameDelta);
    // Marks the mouse as present (windowed platforms and mouse scripts).
    static void SetMousePresent(bool present);
    // Back to nothing pressed, no touches, no queued events (tests, new runs).
    static void Reset();
    // Events queued and not yet sampled (including those held back for a later frame).
    static size_t pendingEventCount();
    // Samples taken since the last Reset.
    static int64_t sampleCount();
};

}  // namespace Engine
