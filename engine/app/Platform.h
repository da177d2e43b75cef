#pragma once
// Where the application runs: a desktop window (SDL2) or off-screen (headless).
#include <string>

#include "engine/core/Event.h"

namespace Engine {

struct AppSettings;

class Platform {
public:
    virtual ~Platform() = default;
    virtual bool Initialize(const AppSettings& settings, std::string& error) = 0;
    virtual void Shutdown() {}
    // Handles pending window-system events; returns false when the user asked to quit.
    virtual bool PumpEvents() = 0;
    // Real seconds the frame that just ended took (headless: the fixed frame time).
    virtual float FrameDelta() = 0;
    virtual bool IsHeadless() const = 0;
    // Screen (window drawable) size in pixels and density in dots per inch.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual float Dpi() const = 0;
    // The SDL window (as an opaque pointer) in windowed runs; nullptr headless.
    virtual void* NativeWindow() const { return nullptr; }
    virtual void SetFullscreen(bool fullscreen) {}
    virtual bool IsFullscreen() const { return false; }
    // Used by the headless device when a test or an option changes the screen size.
    virtual void SetSize(int width, int height) {}

    // Raised with each native event (an SDL_Event*, as const void*) before the
    // platform acts on it; the input layer listens here.
    Event<const void*> onNativeEvent;
    // Raised when the drawable size changes.
    Event<int, int> onResize;
};

class HeadlessPlatform : public Platform {
public:
    bool Initialize(const AppSettings& settings, std::string& error) override;
    bool PumpEvents() override { return true; }
    float FrameDelta() override;
    bool IsHeadless() const override { return true; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    float Dpi() const override { return dpi_; }
    void SetSize(int width, int height) override;

private:
    float frameDelta_ = 1.0f / 60.0f;
    // --frame-jitter: each frame lasts frameDelta_ × (1 ± up to jitter_), drawn from a
    // generator of its own seeded by --seed, so jittered runs repeat and the game's
    // random numbers are the same as without jitter.
    float jitter_ = 0;
    unsigned long long jitterState_ = 0x9E3779B97F4A7C15ull;
    int width_ = 540;
    int height_ = 960;
    float dpi_ = 160;
};

class SdlPlatform : public Platform {
public:
    ~SdlPlatform() override;
    bool Initialize(const AppSettings& settings, std::string& error) override;
    void Shutdown() override;
    bool PumpEvents() override;
    float FrameDelta() override;
    bool IsHeadless() const override { return false; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    float Dpi() const override { return dpi_; }
    void* NativeWindow() const override { return window_; }
    void SetFullscreen(bool fullscreen) override;
    bool IsFullscreen() const override { return fullscreen_; }

private:
    void RefreshSize();
    void* window_ = nullptr;
    int width_ = 540;
    int height_ = 960;
    float dpi_ = 96;
    bool fullscreen_ = false;
    unsigned long long lastCounter_ = 0;
};

}  // namespace Engine
