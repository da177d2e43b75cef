#include "engine/input/Input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>

#include "engine/core/Log.h"

namespace Engine {

namespace {

// Valid mouse codes are 0 to 7; a press or release with another code is dropped, and queries for
// one return false.
constexpr int kMouseButtons = 8;
constexpr int kKeys = int(KeyCode::Count);
constexpr int kPadButtons = int(GamepadButton::Count);
constexpr int kPadAxes = int(GamepadAxis::Count);
// Mouse motion in pixels is scaled by this to give the "Mouse X"/"Mouse Y" axes, so
// that a sensitivity of a few degrees per unit turns a camera at a usable speed.
constexpr float kMouseAxisScale = 0.1f;
// Keyboard axes: units per second towards the pressed direction and back to rest.
constexpr float kAxisSensitivity = 3.0f;
constexpr float kAxisGravity = 3.0f;
// Stick values closer to rest than this are read as rest (worn sticks never centre exactly).
constexpr float kStickDeadZone = 0.19f;

// Pressed/held/released state of a set of buttons.
template <int N>
struct Buttons {
    // held persists between frames, while down and up last for one frame. At most one of down and
    // up is set per button, because Apply refuses a second event once either is set.
    std::array<bool, N> held{}, down{}, up{};
    void BeginFrame() {
        down.fill(false);
        up.fill(false);
    }
    // Applies a press or release; false when it would cancel an edge already taken
    // this frame (the event then waits for the next frame).
    bool Apply(int i, bool press) {
        if (i < 0 || i >= N) return true;  // unknown codes are dropped
        // This test comes before the repeat test, so even a repeated press waits if the button
        // already changed this frame.
        if (down[i] || up[i]) return false;
        if (press == held[i]) return true;  // repeated press or stray release
        held[i] = press;
        (press ? down : up)[i] = true;
        return true;
    }
    // Drops held buttons without raising an up edge, so readers see no release.
    void Clear() {
        held.fill(false);
        BeginFrame();
    }
};

struct AxisState {
    float horizontal = 0, vertical = 0;  // smoothed keyboard/stick axes
};

struct State {
    // Events not applied yet, oldest first; a vector rather than a deque, whose blocks
    // come and go as events pass through, so steady input reuses the same storage.
    std::vector<InputEvent> queue;
    std::vector<Touch> touches;
    std::vector<int> touchedThisFrame;  // finger ids that changed in the current sample
    Buttons<kMouseButtons> mouse;
    Vector2 mousePos;
    Vector2 mouseDelta;
    Vector2 scroll;
    bool mousePresent = false;
    Buttons<kKeys> keys;
    Buttons<kPadButtons> pad;
    std::array<float, kPadAxes> padAxes{};
    bool padConnected = false;
    AxisState axes;
    CursorLockMode lock = CursorLockMode::None;
    bool cursorVisible = true;
    int64_t samples = 0;
    float frameDelta = 0;
    // Names already reported by AxisName. The transparent std::less<> lets a string_view be looked
    // up without building a string. Reset leaves this set alone, so a name is logged once per
    // process.
    std::set<std::string, std::less<>> unknownAxes;
};

// The state is built on first use, so it is ready even if called during static initialization.
// Access to it is not locked.
State& S() {
    static State s;
    return s;
}

void MarkTouched(State& s, int fingerId) {
    if (std::find(s.touchedThisFrame.begin(), s.touchedThisFrame.end(), fingerId) == s.touchedThisFrame.end())
        s.touchedThisFrame.push_back(fingerId);
}

bool IsEndPhase(TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; }

// The pointer goes into the touches vector, so it must not be kept across a push_back or an erase.
// A finger that ended this frame is still found, because its entry stays until the next Sample.
Touch* FindTouch(int fingerId) {
    for (auto& t : S().touches)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

// Applies one touch event; false when it must wait for the next frame.
bool ApplyTouch(const InputEvent& e) {
    State& s = S();
    Touch* t = FindTouch(e.code);
    const bool changed = std::find(s.touchedThisFrame.begin(), s.touchedThisFrame.end(), e.code) !=
                         s.touchedThisFrame.end();
    switch (e.phase) {
        case TouchPhase::Began: {
            if (t) {
                // The same finger again: either a new contact after an end taken this
                // frame (wait), or a repeated begin of a live touch (read as a move).
                if (IsEndPhase(t->phase)) return false;
                InputEvent moved = e;
                moved.phase = TouchPhase::Moved;
                return ApplyTouch(moved);
            }
            Touch n;
            n.fingerId = e.code;
            n.position = n.rawPosition = e.position;
            n.phase = TouchPhase::Began;
            n.deltaTime = s.frameDelta;
            s.touches.push_back(n);
            MarkTouched(s, e.code);
            return true;
        }
        case TouchPhase::Moved:
        case TouchPhase::Stationary: {
            if (!t) return true;  // a move of a finger that never went down
            if (IsEndPhase(t->phase)) return false;
            if (e.phase == TouchPhase::Moved && !(e.position == t->position)) {
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
                if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            }
            MarkTouched(s, e.code);
            return true;
        }
        case TouchPhase::Ended:
        case TouchPhase::Canceled: {
            if (!t) return true;
            // A touch that began this frame ends on the next one, so its press is seen.
            if (changed && (t->phase == TouchPhase::Began || IsEndPhase(t->phase))) return false;
            t->deltaPosition += e.position - t->position;
            t->position = e.position;
            t->phase = e.phase;
            MarkTouched(s, e.code);
            return true;
        }
    }
    return true;
}

// Applies one event to the state; false leaves it at the head of the queue to be tried again at
// the next Sample. A branch that returns false must therefore be safe to run twice.
bool Apply(const InputEvent& e) {
    State& s = S();
    switch (e.type) {
        case InputEvent::Type::MouseMove:
            // The delta is taken against the old position, so it must be computed before mousePos
            // is overwritten.
            s.mouseDelta += e.position - s.mousePos;
            s.mousePos = e.position;
            return true;
        case InputEvent::Type::MouseDown:
        case InputEvent::Type::MouseUp: {
            const bool press = e.type == InputEvent::Type::MouseDown;
            if (e.code < 0 || e.code >= kMouseButtons) return true;
            // Checked before the position is touched, so that a click that has to wait keeps its
            // motion with it. Otherwise the pointer would move one frame before its button edge.
            if (s.mouse.down[e.code] || s.mouse.up[e.code]) return false;
            s.mouseDelta += e.position - s.mousePos;
            s.mousePos = e.position;
            return s.mouse.Apply(e.code, press);
        }
        // Adds motion without changing mousePos, so a later MouseMove still measures from the last
        // known position.
        case InputEvent::Type::MouseRelative: s.mouseDelta += e.delta; return true;
        case InputEvent::Type::MouseWheel: s.scroll += e.delta; return true;
        case InputEvent::Type::Touch: return ApplyTouch(e);
        case InputEvent::Type::KeyDown: return s.keys.Apply(e.code, true);
        case InputEvent::Type::KeyUp: return s.keys.Apply(e.code, false);
        case InputEvent::Type::GamepadConnected: s.padConnected = true; return true;
        case InputEvent::Type::GamepadDisconnected:
            s.padConnected = false;
            // Held buttons are released through Apply so that readers get up edges. If one was
            // pressed this same frame, the event waits; the retry skips buttons already released
            // and finishes the rest. The sticks read 0 meanwhile, because padConnected is already
            // false.
            for (int i = 0; i < kPadButtons; ++i)
                if (s.pad.held[i] && !s.pad.Apply(i, false)) return false;
            s.padAxes.fill(0);
            return true;
        case InputEvent::Type::GamepadButtonDown: return s.pad.Apply(e.code, true);
        case InputEvent::Type::GamepadButtonUp: return s.pad.Apply(e.code, false);
        case InputEvent::Type::GamepadAxisMove:
            if (e.code >= 0 && e.code < kPadAxes) s.padAxes[e.code] = std::clamp(e.value, -1.0f, 1.0f);
            return true;
    }
    return true;
}

// Either key of a pair counts once, and opposite directions cancel: D and the right arrow together
// give 1, D and A together give 0.
float KeyAxis(KeyCode plusA, KeyCode plusB, KeyCode minusA, KeyCode minusB) {
    const auto& k = S().keys.held;
    float v = 0;
    if (k[int(plusA)] || k[int(plusB)]) v += 1;
    if (k[int(minusA)] || k[int(minusB)]) v -= 1;
    return v;
}

float StickValue(GamepadAxis a) {
    if (!S().padConnected) return 0;
    float v = S().padAxes[int(a)];
    // Values outside the dead zone pass through unscaled: 0.18 gives 0, while 0.19 gives 0.19.
    return std::fabs(v) < kStickDeadZone ? 0.0f : v;
}

float RawHorizontal() {
    float k = KeyAxis(KeyCode::RightArrow, KeyCode::D, KeyCode::LeftArrow, KeyCode::A);
    float p = StickValue(GamepadAxis::LeftX);
    // The stronger source wins and a tie goes to the keys. With D held and the stick at -0.4 the
    // result is 1; with A and D both held the keys give 0, so -0.4 is used.
    return std::fabs(p) > std::fabs(k) ? p : k;
}

float RawVertical() {
    float k = KeyAxis(KeyCode::UpArrow, KeyCode::W, KeyCode::DownArrow, KeyCode::S);
    float p = StickValue(GamepadAxis::LeftY);
    return std::fabs(p) > std::fabs(k) ? p : k;
}

float MoveTowards(float current, float target, float maxDelta) {
    // Landing exactly on the target when it is within one step prevents overshoot and jitter
    // around it.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float Smooth(float value, float target, float dt) {
    // Reversing direction snaps through rest first, so the new direction starts at once.
    if (target != 0 && value != 0 && (target > 0) != (value > 0)) value = 0;
    return target != 0 ? MoveTowards(value, target, kAxisSensitivity * dt) : MoveTowards(value, 0, kAxisGravity * dt);
}

// Maps a name, matched exactly and with case, to 0 to 3. On failure it returns false and leaves
// which unchanged.
bool AxisName(std::string_view name, int& which) {
    if (name == "Horizontal") which = 0;
    else if (name == "Vertical") which = 1;
    else if (name == "Mouse X") which = 2;
    else if (name == "Mouse Y") which = 3;
    else {
        auto& unknown = S().unknownAxes;
        if (unknown.find(name) == unknown.end()) {
            unknown.emplace(name);
            Log::Error("[Input] unknown axis \"" + std::string(name) +
                       "\" (known: Horizontal, Vertical, Mouse X, Mouse Y)");
        }
        return false;
    }
    return true;
}

}  // namespace

// ---- sampling ----

void Input::QueueEvent(const InputEvent& event) { S().queue.push_back(event); }

void Input::Sample(float frameDelta) {
    State& s = S();
    s.frameDelta = frameDelta;
    // Touches that ended last frame are gone; the rest start the frame at rest.
    std::erase_if(s.touches, [](const Touch& t) { return IsEndPhase(t.phase); });
    for (auto& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vector2::zero;
        t.deltaTime = frameDelta;
    }
    s.touchedThisFrame.clear();
    s.mouse.BeginFrame();
    s.keys.BeginFrame();
    s.pad.BeginFrame();
    s.mouseDelta = Vector2::zero;
    s.scroll = Vector2::zero;

    size_t applied = 0;
    while (applied < s.queue.size()) {
        if (!Apply(s.queue[applied])) break;  // the rest waits for the next frame
        ++applied;
    }
    s.queue.erase(s.queue.begin(), s.queue.begin() + std::ptrdiff_t(applied));

    s.axes.horizontal = Smooth(s.axes.horizontal, RawHorizontal(), frameDelta);
    s.axes.vertical = Smooth(s.axes.vertical, RawVertical(), frameDelta);
    ++s.samples;
}

void Input::SetMousePresent(bool present) { S().mousePresent = present; }

// Also throws away queued events, so anything meant for the new run has to be queued after this
// call.
void Input::Reset() {
    State& s = S();
    s.queue.clear();
    s.touches.clear();
    s.touchedThisFrame.clear();
    s.mouse.Clear();
    s.keys.Clear();
    s.pad.Clear();
    s.padAxes.fill(0);
    s.padConnected = false;
    s.mousePos = s.mouseDelta = s.scroll = Vector2::zero;
    s.mousePresent = false;
    s.axes = {};
    s.lock = CursorLockMode::None;
    s.cursorVisible = true;
    s.samples = 0;
    s.frameDelta = 0;
}

size_t Input::pendingEventCount() { return S().queue.size(); }
int64_t Input::sampleCount() { return S().samples; }

// ---- touches ----

int Input::touchCount() { return int(S().touches.size()); }

Touch Input::GetTouch(int index) {
    const auto& t = S().touches;
    if (index < 0 || index >= int(t.size())) {
        Log::Error("[Input.GetTouch] index " + std::to_string(index) + " is out of range (touch count " +
                   std::to_string(t.size()) + ")");
        return Touch{};
    }
    return t[size_t(index)];
}

// Refers to the live list, which the next Sample or Reset changes; copy it to keep touches longer.
const std::vector<Touch>& Input::touches() { return S().touches; }
bool Input::touchSupported() { return true; }

// ---- mouse ----

static bool MouseIndex(int b) { return b >= 0 && b < kMouseButtons; }
bool Input::GetMouseButtonDown(int b) { return MouseIndex(b) && S().mouse.down[b]; }
bool Input::GetMouseButton(int b) { return MouseIndex(b) && S().mouse.held[b]; }
bool Input::GetMouseButtonUp(int b) { return MouseIndex(b) && S().mouse.up[b]; }
Vector3 Input::mousePosition() { return Vector3(S().mousePos, 0.0f); }
Vector2 Input::mouseScrollDelta() { return S().scroll; }
bool Input::mousePresent() { return S().mousePresent; }

// ---- keys ----

static bool KeyIndex(KeyCode k) { return int(k) > 0 && int(k) < kKeys; }
bool Input::GetKeyDown(KeyCode k) { return KeyIndex(k) && S().keys.down[int(k)]; }
bool Input::GetKey(KeyCode k) { return KeyIndex(k) && S().keys.held[int(k)]; }
bool Input::GetKeyUp(KeyCode k) { return KeyIndex(k) && S().keys.up[int(k)]; }

// Covers keys and mouse buttons; gamepad buttons and touches do not count.
bool Input::anyKey() {
    const State& s = S();
    auto any = [](const auto& a) { return std::any_of(a.begin(), a.end(), [](bool b) { return b; }); };
    return any(s.keys.held) || any(s.mouse.held);
}

bool Input::anyKeyDown() {
    const State& s = S();
    auto any = [](const auto& a) { return std::any_of(a.begin(), a.end(), [](bool b) { return b; }); };
    return any(s.keys.down) || any(s.mouse.down);
}

// ---- axes ----

float Input::GetAxisRaw(std::string_view name) {
    int which = 0;
    if (!AxisName(name, which)) return 0;
    switch (which) {
        case 0: return RawHorizontal();
        case 1: return RawVertical();
        // Moving 30 pixels to the right in a frame gives 3.0. The value is not multiplied by frame
        // time, since it is already a per-frame distance.
        case 2: return S().mouseDelta.x * kMouseAxisScale;
        default: return S().mouseDelta.y * kMouseAxisScale;
    }
}

float Input::GetAxis(std::string_view name) {
    int which = 0;
    if (!AxisName(name, which)) return 0;
    switch (which) {
        case 0: return S().axes.horizontal;
        case 1: return S().axes.vertical;
        case 2: return S().mouseDelta.x * kMouseAxisScale;
        default: return S().mouseDelta.y * kMouseAxisScale;
    }
}

// ---- cursor ----

CursorLockMode Input::cursorLockState() { return S().lock; }
// Takes effect at once rather than at the next Sample, and lasts until it is set again or Reset is
// called.
void Input::SetCursorLockState(CursorLockMode mode) { S().lock = mode; }
bool Input::cursorVisible() { return S().cursorVisible; }
void Input::SetCursorVisible(bool visible) { S().cursorVisible = visible; }

// ---- gamepad ----

bool Input::gamepadConnected() { return S().padConnected; }
Vector2 Input::gamepadLeftStick() { return {StickValue(GamepadAxis::LeftX), StickValue(GamepadAxis::LeftY)}; }
// Returns the clamped value without the dead zone, unlike gamepadLeftStick, so small resting
// offsets show up here.
float Input::GetGamepadAxis(GamepadAxis a) {
    if (int(a) < 0 || int(a) >= kPadAxes || !S().padConnected) return 0;
    return S().padAxes[int(a)];
}
static bool PadIndex(GamepadButton b) { return int(b) >= 0 && int(b) < kPadButtons; }
bool Input::GetGamepadButtonDown(GamepadButton b) { return PadIndex(b) && S().pad.down[int(b)]; }
bool Input::GetGamepadButton(GamepadButton b) { return PadIndex(b) && S().pad.held[int(b)]; }
bool Input::GetGamepadButtonUp(GamepadButton b) { return PadIndex(b) && S().pad.up[int(b)]; }

}  // namespace Engine
