// The windowed device: an SDL GL context on the application's window.
#include <SDL.h>

#include "engine/render/Device.h"
#include "engine/render/GL.h"

namespace Engine {
namespace {

// Set up in two steps: the constructor only stores the window, which it does not own, and Create
// makes the context. The object is usable only after Create returns true.
class SdlDevice final : public GraphicsDevice {
public:
    explicit SdlDevice(SDL_Window* w) : window_(w) {}
    ~SdlDevice() override {
        if (context_) {
            // The context is released from the thread before it is deleted, and RenderGL is told
            // once it is gone.
            SDL_GL_MakeCurrent(window_, nullptr);
            SDL_GL_DeleteContext(context_);
            RenderGL::OnContextDestroyed();
        }
    }
    bool IsHeadless() const override { return false; }
    void Present() override { SDL_GL_SwapWindow(window_); }
    void SetVSync(bool on) override { SDL_GL_SetSwapInterval(on ? 1 : 0); }

    bool Create(std::string& error) {
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) {
            error = std::string("cannot create an OpenGL 3.3 core context on the window: ") + SDL_GetError();
            return false;
        }
        if (SDL_GL_MakeCurrent(window_, context_) != 0) {
            error = std::string("cannot make the window's GL context current: ") + SDL_GetError();
            return false;
        }
        // Needs a current context, hence its place after SDL_GL_MakeCurrent. The version is ten
        // times major plus minor, so 3.3 reads as 33.
        if (epoxy_gl_version() < 33) {
            error = "the window's OpenGL context is older than 3.3";
            return false;
        }
        RenderGL::OnContextCreated();
        SetVSync(true);
        return true;
    }

private:
    SDL_Window* window_;
    SDL_GLContext context_ = nullptr;
};

}  // namespace

std::unique_ptr<GraphicsDevice> GraphicsDevice::CreateWindowed(void* sdlWindow, std::string& error) {
    if (!sdlWindow) {
        error = "no window to render into";
        return nullptr;
    }
    auto d = std::make_unique<SdlDevice>(static_cast<SDL_Window*>(sdlWindow));
    // On failure d is destroyed here, and its destructor deletes a context that was already
    // created.
    if (!d->Create(error)) return nullptr;
    return d;
}

}  // namespace Engine
