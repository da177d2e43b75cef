#pragma once
// Internal: the GL context of a run. Windowed runs make an SDL GL context on the
// application's window; headless runs make an EGL surfaceless context on Mesa
// (llvmpipe renders on the CPU) and draw into an off-screen framebuffer.
#include <memory>
#include <string>

namespace Engine {

class GraphicsDevice {
public:
    virtual ~GraphicsDevice() = default;
    virtual bool IsHeadless() const = 0;
    // Shows the finished frame (windowed) or does nothing (headless).
    virtual void Present() = 0;
    virtual void SetVSync(bool on) {}

    // Creation reports a readable reason instead of failing hard.
    static std::unique_ptr<GraphicsDevice> CreateHeadless(std::string& error);
    static std::unique_ptr<GraphicsDevice> CreateWindowed(void* sdlWindow, std::string& error);
};

}  // namespace Engine
