#pragma once
// Keyboard keys, mouse buttons and gamepad controls as the input layer names them.
// The names (KeyCodeName, ParseKeyCode) are the ones scripted input files use.
#include <optional>
#include <string_view>

namespace Engine {

enum class KeyCode : int {
    None = 0,
    Backspace, Tab, Return, Escape, Space, Delete, Insert, Home, End, PageUp, PageDown,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    KeypadEnter, KeypadPlus, KeypadMinus,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    Minus, Equals, Comma, Period, Slash,
    Count  // number of key codes; not a key
};

// "Space", "A", "LeftArrow", "Alpha1", ... ; "None" for KeyCode::None.
std::string_view KeyCodeName(KeyCode key);
// Reads a key name (case-insensitive); empty for an unknown name.
std::optional<KeyCode> ParseKeyCode(std::string_view name);

enum class GamepadButton : int {
    A = 0, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DPadUp, DPadDown, DPadLeft, DPadRight,
    Count
};

// Sticks are -1..1 with x to the right and y up; triggers 0..1.
enum class GamepadAxis : int { LeftX = 0, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

std::string_view GamepadButtonName(GamepadButton button);
std::optional<GamepadButton> ParseGamepadButton(std::string_view name);
std::string_view GamepadAxisName(GamepadAxis axis);
std::optional<GamepadAxis> ParseGamepadAxis(std::string_view name);

}  // namespace Engine
