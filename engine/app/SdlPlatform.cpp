/*
 * Opens a desktop window through SDL2 and supplies the application with native events, the
 * drawable size and real frame times. Initialize has to succeed first: it stores window_, measures
 * the drawable and starts the clock that FrameDelta reads. PumpEvents and SetFullscreen both go
 * through RefreshSize, which keeps width_ and height_ current and raises onResize.
 */
#include <SDL.h>

#include <algorithm>
#include <string>

#include "engine/app/Application.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Log.h"

namespace Engine {

SdlPlatform::~SdlPlatform() { Shutdown(); }

bool SdlPlatform::Initialize(const AppSettings& settings, std::string& error) {
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
#if defined(__unix__) && !defined(__APPLE__) && !defined(__ANDROID__)
    // No display named at all: say so before any video driver is probed, so that
    // no driver library prints its own complaint or stays loaded behind the message.
    auto named = [](const char* variable) {
        const char* v = SDL_getenv(variable);
        return v && *v;
    };
    // A driver named in SDL_VIDEODRIVER may need no display, so naming one skips this check.
    if (!asked && !named("DISPLAY") && !named("WAYLAND_DISPLAY")) {
        error = "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set or cannot be opened); "
                "use --headless to run without one";
        return false;
    }
#endif
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
        error = std::string("cannot open a window (") + SDL_GetError() +
                "); use --headless on a machine without a display";
        return false;
    }
    // Without a display SDL falls back to a driver that draws nowhere (offscreen or
    // dummy), and the game would run invisibly. Unless someone asked for such a driver
    // by name, say that there is no display and stop.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string used = driver ? driver : "";
    // With SDL_VIDEODRIVER=dummy, a "dummy" driver passes; with the variable unset, the same
    // driver is refused.
    if ((used == "offscreen" || used == "dummy" || used == "evdev") && !(asked && used == asked)) {
        error = "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set or cannot be opened); "
                "use --headless to run without one";
        SDL_Quit();
        return false;
    }
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 1);

    // A portrait window like a phone screen, fitted to the desktop's height.
    int w = CommandLine::Has("--width") ? settings.width : 540;
    int h = CommandLine::Has("--height") ? settings.height : 960;
    SDL_Rect usable;
    // Keeps 40 units of the usable height free and preserves the proportions: with 760 usable,
    // 540x960 is scaled by 0.75 to 405x720. The minimum size wins on a very small desktop.
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && h > usable.h - 40) {
        float k = float(usable.h - 40) / float(h);
        w = std::max(160, int(w * k));
        h = std::max(284, int(h * k));
    }
    SDL_Window* window = SDL_CreateWindow("Mercury", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        error = std::string("cannot create the window: ") + SDL_GetError();
        SDL_Quit();
        return false;
    }
    window_ = window;
    float ddpi = 0;
    // An unknown or zero density leaves the default in dpi_.
    if (SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) dpi_ = ddpi;
    RefreshSize();
    // Starts the clock last, so the first FrameDelta does not include the time spent opening the
    // window.
    lastCounter_ = SDL_GetPerformanceCounter();
    return true;
}

void SdlPlatform::Shutdown() {
    // window_ also tells whether SDL is up, so the destructor may call this again after an
    // explicit Shutdown.
    if (window_) {
        SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
        window_ = nullptr;
        SDL_Quit();
    }
}

void SdlPlatform::RefreshSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
    if (w <= 0 || h <= 0) SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &w, &h);
    // One resize can arrive as two window events; comparing sizes keeps listeners from hearing of
    // it twice.
    if (w != width_ || h != height_) {
        width_ = w;
        height_ = h;
        onResize.Invoke(w, h);
    }
}

bool SdlPlatform::PumpEvents() {
    bool keepRunning = true;
    SDL_Event e;
    // The queue is drained even after SDL_QUIT. The event lives on this stack, so listeners must
    // not keep its pointer.
    while (SDL_PollEvent(&e)) {
        onNativeEvent.Invoke(&e);
        switch (e.type) {
            case SDL_QUIT: keepRunning = false; break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                    RefreshSize();
                break;
            case SDL_KEYDOWN:
                // Ignoring key repeat makes a held F11 toggle once.
                if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) SetFullscreen(!fullscreen_);
                break;
            default: break;
        }
    }
    return keepRunning;
}

float SdlPlatform::FrameDelta() {
    unsigned long long now = SDL_GetPerformanceCounter();
    // Ticks are subtracted as integers, before the conversion can lose precision. A long stall is
    // returned in full, without a cap.
    double dt = double(now - lastCounter_) / double(SDL_GetPerformanceFrequency());
    lastCounter_ = now;
    return float(dt);
}

void SdlPlatform::SetFullscreen(bool fullscreen) {
    if (!window_) return;
    // The flag changes only if SDL accepted the switch, so IsFullscreen keeps the last mode that
    // took effect.
    if (SDL_SetWindowFullscreen(static_cast<SDL_Window*>(window_), fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) ==
        0)
        fullscreen_ = fullscreen;
    RefreshSize();
}

}  // namespace Engine
