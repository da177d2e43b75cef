/*
 * Carries input from SDL and from a replayed script into Input's event queue and has the frame's
 * snapshot built from it. Initialize subscribes TranslateSdlEvent to the platform's native events
 * in windowed runs, in headless runs a script is the only source set up here. TranslateSdlEvent
 * turns SDL's key, button, finger and axis codes and its coordinates into the engine's own and
 * queues the result. BeginFrame then lets the active script add its events, samples, and applies
 * the requested cursor state to SDL. The open controller and the finger numbers live in one static
 * state, which Shutdown has to clear.
 */
#include "engine/input/InputSubsystem.h"

#include <SDL.h>

#include <algorithm>
#include <map>
#include <optional>
#include <memory>

#include "engine/app/Application.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/ScriptedInput.h"

namespace Engine {

namespace {

// Initialize reads this option back with CommandLine::Get, so the name has to be spelled the same
// in both places.
CommandLineOption optInput("--input", "FILE", "replay the scripted input in FILE (see README: Scripted input)");

// The range tests add an offset to the first key of a run, so SDLK_d, 3 past SDLK_a, becomes
// KeyCode::A + 3 = D. This holds only while the letters, digits, keypad digits and function keys
// stay consecutive and in this order in KeyCode. Keypad 0 is in the switch because SDL numbers it
// after keypad 9. A key with no counterpart gives nullopt, and the caller drops the event.
std::optional<KeyCode> FromSdlKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return KeyCode(int(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return KeyCode(int(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return KeyCode(int(KeyCode::F1) + (k - SDLK_F1));
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return KeyCode(int(KeyCode::Keypad1) + (k - SDLK_KP_1));
    switch (k) {
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_RETURN: return KeyCode::Return;
        // Android's back key arrives as the application-control back key.
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return KeyCode::Escape;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_INSERT: return KeyCode::Insert;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        case SDLK_PAGEUP: return KeyCode::PageUp;
        case SDLK_PAGEDOWN: return KeyCode::PageDown;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_KP_0: return KeyCode::Keypad0;
        case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
        case SDLK_KP_PLUS: return KeyCode::KeypadPlus;
        case SDLK_KP_MINUS: return KeyCode::KeypadMinus;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_RALT: return KeyCode::RightAlt;
        case SDLK_MINUS: return KeyCode::Minus;
        case SDLK_EQUALS: return KeyCode::Equals;
        case SDLK_COMMA: return KeyCode::Comma;
        case SDLK_PERIOD: return KeyCode::Period;
        case SDLK_SLASH: return KeyCode::Slash;
        default: return std::nullopt;
    }
}

// Maps by name, not by number, so GamepadButton can be reordered without regard to SDL. Buttons
// with no counterpart give nullopt and queue nothing.
std::optional<GamepadButton> FromSdlButton(Uint8 b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return GamepadButton::A;
        case SDL_CONTROLLER_BUTTON_B: return GamepadButton::B;
        case SDL_CONTROLLER_BUTTON_X: return GamepadButton::X;
        case SDL_CONTROLLER_BUTTON_Y: return GamepadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK: return GamepadButton::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE: return GamepadButton::Guide;
        case SDL_CONTROLLER_BUTTON_START: return GamepadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return GamepadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return GamepadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return GamepadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return GamepadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return GamepadButton::DPadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return GamepadButton::DPadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return GamepadButton::DPadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return GamepadButton::DPadRight;
        default: return std::nullopt;
    }
}

// SDL mouse buttons (1 left, 2 middle, 3 right, 4, 5) to 0 primary, 1 secondary, 2 middle, 3, 4.
int FromSdlMouseButton(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        // The extra buttons only shift down by one: SDL's 4 becomes 3 and 5 becomes 4. Right and
        // middle need their own cases because their order is swapped.
        default: return int(b) - 1;
    }
}

// State that has to last from one SDL event to the next. controllerId is -1 while no controller is
// open, otherwise it is the instance id that later button, axis and removal events are compared
// with.
struct SdlState {
    std::map<SDL_FingerID, int> fingers;  // SDL finger -> our small finger id
    SDL_GameController* controller = nullptr;
    SDL_JoystickID controllerId = -1;
};
SdlState& Sdl() {
    static SdlState s;
    return s;
}

// Looks up the small id of an SDL finger, and assigns one when `create` is set. Without `create`
// an unknown finger gives -1.
int FingerIdFor(SDL_FingerID id, bool create) {
    auto& m = Sdl().fingers;
    if (auto it = m.find(id); it != m.end()) return it->second;
    if (!create) return -1;
    // The lowest free number, like a phone's finger ids.
    int n = 0;
    // Tries 0, 1, 2 and so on until no finger in the map holds the number. With 0 and 2 in use, 0
    // is taken and 1 is free, so the new finger gets 1.
    for (bool taken = true; taken; ++n) {
        taken = false;
        for (auto& [k, v] : m)
            if (v == n) taken = true;
        if (!taken) break;
    }
    m[id] = n;
    return n;
}

}  // namespace

// Called for each native event. Event kinds without a case here, and codes without an engine
// counterpart, queue nothing.
void TranslateSdlEvent(const void* sdlEvent, void* window, int width, int height) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    int ww = width, wh = height;
    if (window) SDL_GetWindowSize(static_cast<SDL_Window*>(window), &ww, &wh);
    // Drawable pixels per window unit, which is more than 1 on high-density screens: a drawable
    // 1600 wide in a window 800 wide gives 2, so x = 100 lands on pixel 200. Without a window the
    // two sizes are equal and the scale is 1. A window size of 0 also falls back to 1 to avoid
    // dividing by it.
    const float sx = ww > 0 ? float(width) / float(ww) : 1.0f;
    const float sy = wh > 0 ? float(height) / float(wh) : 1.0f;
    // Window coordinates (top-left origin, points) to pixels from the bottom-left.
    auto pixel = [&](int x, int y) { return Vector2(float(x) * sx, float(height) - float(y) * sy); };
    switch (e.type) {
        case SDL_MOUSEMOTION:
            // In relative mode, which BeginFrame turns on for a locked cursor, only the motion is
            // of use, so a delta is sent in place of a position. Its y is negated because SDL
            // counts downwards.
            if (SDL_GetRelativeMouseMode()) {
                InputEvent r;
                r.type = InputEvent::Type::MouseRelative;
                r.delta = {float(e.motion.xrel) * sx, -float(e.motion.yrel) * sy};
                Input::QueueEvent(r);
            } else {
                Input::QueueEvent(InputEvent::MouseMove(pixel(e.motion.x, e.motion.y)));
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            Input::QueueEvent(InputEvent::MouseDown(FromSdlMouseButton(e.button.button), pixel(e.button.x, e.button.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            Input::QueueEvent(InputEvent::MouseUp(FromSdlMouseButton(e.button.button), pixel(e.button.x, e.button.y)));
            break;
        case SDL_MOUSEWHEEL: {
            InputEvent w;
            w.type = InputEvent::Type::MouseWheel;
            // With a flipped (natural scrolling) wheel SDL reports the opposite sign, so
            // multiplying by -1 keeps positive y meaning away from the user.
            float dir = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            w.delta = {float(e.wheel.x) * dir, float(e.wheel.y) * dir};
            Input::QueueEvent(w);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const bool down = e.type == SDL_FINGERDOWN;
            // Only a finger going down may claim a number. Motion or lift of a finger that is not
            // in the map gets -1 and is dropped.
            int id = FingerIdFor(e.tfinger.fingerId, down);
            if (id < 0) break;
            // SDL gives finger positions as fractions of the window from 0 to 1, so they are
            // multiplied by the drawable size directly and need no window scale. On a 1000 pixel
            // high drawable, y = 0.25 from the top becomes 750 from the bottom.
            Vector2 p(e.tfinger.x * float(width), (1.0f - e.tfinger.y) * float(height));
            TouchPhase phase = down ? TouchPhase::Began : (e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved);
            Input::QueueEvent(InputEvent::TouchAt(id, phase, p));
            // The number is freed only after the Ended event has been queued with it, from then on
            // the next finger down can get it again.
            if (e.type == SDL_FINGERUP) Sdl().fingers.erase(e.tfinger.fingerId);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // SDL keeps sending key-down events while a key is held. Only the first is a real
            // press, so the repeats are left out.
            if (e.key.repeat) break;
            if (auto k = FromSdlKey(e.key.keysym.sym))
                Input::QueueEvent(e.type == SDL_KEYDOWN ? InputEvent::KeyDown(*k) : InputEvent::KeyUp(*k));
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Keys released while another window has the focus never report here.
                for (int k = 1; k < int(KeyCode::Count); ++k)
                    if (Input::GetKey(KeyCode(k))) Input::QueueEvent(InputEvent::KeyUp(KeyCode(k)));
            }
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // Only one controller is used at a time; others added while it is open are ignored. If
            // opening fails, the state stays empty and the next added device is tried.
            if (!Sdl().controller) {
                // For an added device `which` is a device index, while removal, button and axis
                // events carry an instance id. The id is therefore read from the opened controller
                // and kept for those comparisons.
                Sdl().controller = SDL_GameControllerOpen(e.cdevice.which);
                if (Sdl().controller) {
                    Sdl().controllerId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(Sdl().controller));
                    InputEvent c;
                    c.type = InputEvent::Type::GamepadConnected;
                    Input::QueueEvent(c);
                }
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (Sdl().controller && e.cdevice.which == Sdl().controllerId) {
                SDL_GameControllerClose(Sdl().controller);
                Sdl().controller = nullptr;
                Sdl().controllerId = -1;
                InputEvent c;
                c.type = InputEvent::Type::GamepadDisconnected;
                Input::QueueEvent(c);
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (e.cbutton.which != Sdl().controllerId) break;
            if (auto b = FromSdlButton(e.cbutton.button))
                Input::QueueEvent(e.type == SDL_CONTROLLERBUTTONDOWN ? InputEvent::GamepadButtonDown(*b)
                                                                     : InputEvent::GamepadButtonUp(*b));
            break;
        case SDL_CONTROLLERAXISMOTION: {
            if (e.caxis.which != Sdl().controllerId) break;
            // The raw axis runs from -32768 to 32767, so dividing by 32767 can fall just below -1,
            // and the max brings it back. Triggers start at 0 and so give 0 to 1.
            float v = std::max(-1.0f, float(e.caxis.value) / 32767.0f);
            GamepadAxis a;
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX: a = GamepadAxis::LeftX; break;
                case SDL_CONTROLLER_AXIS_LEFTY: a = GamepadAxis::LeftY; v = -v; break;  // SDL's y points down
                case SDL_CONTROLLER_AXIS_RIGHTX: a = GamepadAxis::RightX; break;
                case SDL_CONTROLLER_AXIS_RIGHTY: a = GamepadAxis::RightY; v = -v; break;
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT: a = GamepadAxis::LeftTrigger; break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: a = GamepadAxis::RightTrigger; break;
                // Returns at once, because `a` has no value for an axis that is not mapped.
                default: return;
            }
            Input::QueueEvent(InputEvent::GamepadAxisMove(a, v));
            break;
        }
        default: break;
    }
}

// Clears the input state and any script left from an earlier run before setting up the new one. A
// script that cannot be loaded makes it return false with the reason in `error`.
bool InputSubsystem::Initialize(Application& app, std::string& error) {
    app_ = &app;
    Input::Reset();
    ScriptedInput::Stop();
    windowed_ = !app.platform().IsHeadless();
    Input::SetMousePresent(windowed_);
    if (windowed_) {
        Platform* platform = &app.platform();
        nativeToken_ = platform->onNativeEvent.Subscribe([platform](const void* e) {
            // Window and size are asked for on every event, so positions stay right after a
            // resize.
            TranslateSdlEvent(e, platform->NativeWindow(), platform->Width(), platform->Height());
        });
        // Controllers already plugged in report as added devices once the subsystem is up.
        if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    if (auto path = CommandLine::Get("--input")) {
        auto script = std::make_shared<ScriptedInput>();
        if (!script->LoadFile(*path, error)) return false;
        Log::Info("[Input] replaying " + *path + " (" + std::to_string(script->lineCount()) + " actions)");
        // The current frame count becomes the script's frame 0, so an action written for frame 1
        // plays when the count is one higher.
        ScriptedInput::Play(script, Time::frameCount());
    }
    return true;
}

// Unsubscribes first, while app_ still points to the application. The controller and finger map
// are static and outlive this object, so they are emptied here, or a later run would start with
// them.
void InputSubsystem::Shutdown() {
    if (app_ && nativeToken_) app_->platform().onNativeEvent.Unsubscribe(nativeToken_);
    nativeToken_ = 0;
    if (Sdl().controller) {
        SDL_GameControllerClose(Sdl().controller);
        Sdl().controller = nullptr;
        Sdl().controllerId = -1;
    }
    Sdl().fingers.clear();
    if (windowed_) SDL_SetRelativeMouseMode(SDL_FALSE);
    ScriptedInput::Stop();
    app_ = nullptr;
}

// The order matters: the script queues its events before Input::Sample, so an action for this
// frame is seen in this frame's snapshot and not one frame late.
void InputSubsystem::BeginFrame() {
    ScriptedInput::TickActive(Time::frameCount());
    Input::Sample(Time::unscaledDeltaTime());
    if (windowed_ && app_) {
        auto* window = static_cast<SDL_Window*>(app_->platform().NativeWindow());
        CursorLockMode lock = Input::cursorLockState();
        // SDL is called only when the wanted mode differs from the applied one. While there is no
        // window appliedLock_ stays as it is, so the change is tried again on the next frame.
        if (lock != appliedLock_ && window) {
            // Both settings are written on each change, so going from Locked to Confined switches
            // relative mode off as well as the grab on.
            SDL_SetRelativeMouseMode(lock == CursorLockMode::Locked ? SDL_TRUE : SDL_FALSE);
            SDL_SetWindowGrab(window, lock == CursorLockMode::Confined ? SDL_TRUE : SDL_FALSE);
            appliedLock_ = lock;
        }
        if (Input::cursorVisible() != appliedVisible_) {
            appliedVisible_ = Input::cursorVisible();
            SDL_ShowCursor(appliedVisible_ ? SDL_ENABLE : SDL_DISABLE);
        }
    }
}

ENGINE_SUBSYSTEM(InputSubsystem, 0);

}  // namespace Engine
