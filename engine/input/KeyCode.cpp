/*
 * Converts keys, gamepad buttons and axes to names and back through tables indexed by enum value.
 * Parsing ignores case and returns the index of the matching entry as the enum value. The same
 * tables are registered with Reflection during static initialization, so templates and input
 * scripts share one set of names.
 */
#include "engine/input/KeyCode.h"

#include <array>
#include <cctype>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/input/Input.h"

namespace Engine {

namespace {

// The order must follow the KeyCode enum exactly, because the position is the value: "Space"
// stands at index 5, as KeyCode::Space does. A new key needs its name at the same place here.
constexpr std::array<std::string_view, size_t(KeyCode::Count)> kKeyNames = {
    "None",
    "Backspace", "Tab", "Return", "Escape", "Space", "Delete", "Insert", "Home", "End", "PageUp", "PageDown",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V",
    "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "Keypad0", "Keypad1", "Keypad2", "Keypad3", "Keypad4", "Keypad5", "Keypad6", "Keypad7", "Keypad8", "Keypad9",
    "KeypadEnter", "KeypadPlus", "KeypadMinus",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "Minus", "Equals", "Comma", "Period", "Slash",
};

constexpr std::array<std::string_view, size_t(GamepadButton::Count)> kButtonNames = {
    "A", "B", "X", "Y", "Back", "Guide", "Start", "LeftStick", "RightStick", "LeftShoulder", "RightShoulder",
    "DPadUp", "DPadDown", "DPadLeft", "DPadRight",
};

constexpr std::array<std::string_view, size_t(GamepadAxis::Count)> kAxisNames = {
    "LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger",
};

// The casts to unsigned char are needed because std::tolower is undefined for negative char
// values.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Searches from the front and turns the index into the enum value, so "leftx" matches entry 0 of
// the axis names and gives LeftX.
template <class E, size_t N>
std::optional<E> Parse(const std::array<std::string_view, N>& names, std::string_view name) {
    for (size_t i = 0; i < N; ++i)
        if (SameName(names[i], name)) return E(int(i));
    return std::nullopt;
}

template <class E, size_t N>
std::vector<std::pair<std::string, int64_t>> Values(const std::array<std::string_view, N>& names) {
    std::vector<std::pair<std::string, int64_t>> v;
    for (size_t i = 0; i < N; ++i) v.emplace_back(std::string(names[i]), int64_t(i));
    return v;
}

// Key, button and axis fields of components read their names in templates ("Space").
const bool kEnumsRegistered = [] {
    Reflection::RegisterEnum(typeid(KeyCode), "KeyCode", Values<KeyCode>(kKeyNames));
    Reflection::RegisterEnum(typeid(GamepadButton), "GamepadButton", Values<GamepadButton>(kButtonNames));
    Reflection::RegisterEnum(typeid(GamepadAxis), "GamepadAxis", Values<GamepadAxis>(kAxisNames));
    // These two enums have no name table here, so their numbers are written by hand and must be
    // kept in step with the enum declarations.
    Reflection::RegisterEnum(typeid(TouchPhase), "TouchPhase",
                             {{"Began", 0}, {"Moved", 1}, {"Stationary", 2}, {"Ended", 3}, {"Canceled", 4}});
    Reflection::RegisterEnum(typeid(CursorLockMode), "CursorLockMode", {{"None", 0}, {"Locked", 1}, {"Confined", 2}});
    return true;
}();

}  // namespace

std::string_view KeyCodeName(KeyCode key) {
    int i = int(key);
    // The range check keeps a value cast from an arbitrary integer, or Count itself, from indexing
    // past the table.
    return i >= 0 && i < int(KeyCode::Count) ? kKeyNames[size_t(i)] : std::string_view("None");
}

std::optional<KeyCode> ParseKeyCode(std::string_view name) {
    // "Enter" is an extra spelling that the table lacks; KeyCodeName still gives "Return" for the
    // key.
    if (SameName(name, "Enter")) return KeyCode::Return;
    return Parse<KeyCode>(kKeyNames, name);
}

std::string_view GamepadButtonName(GamepadButton b) {
    int i = int(b);
    // "?" is no entry of the table, so unlike a real name it does not parse back to a button.
    return i >= 0 && i < int(GamepadButton::Count) ? kButtonNames[size_t(i)] : std::string_view("?");
}

std::optional<GamepadButton> ParseGamepadButton(std::string_view name) {
    return Parse<GamepadButton>(kButtonNames, name);
}

std::string_view GamepadAxisName(GamepadAxis a) {
    int i = int(a);
    return i >= 0 && i < int(GamepadAxis::Count) ? kAxisNames[size_t(i)] : std::string_view("?");
}

std::optional<GamepadAxis> ParseGamepadAxis(std::string_view name) { return Parse<GamepadAxis>(kAxisNames, name); }

}  // namespace Engine
