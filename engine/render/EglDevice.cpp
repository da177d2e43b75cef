// The headless device: EGL on Mesa's surfaceless platform. Kept apart from the GL
// code because the EGL and epoxy GL headers cannot share a translation unit.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "engine/render/Device.h"

namespace Engine {
namespace RenderGL {
// Declared again by hand because GL.h would pull in the epoxy headers; the signatures must stay
// the same as there.
void OnContextCreated();
void OnContextDestroyed();
}  // namespace RenderGL

namespace {

// Names the code for error messages. eglGetError also resets the stored error, so callers read it
// straight after the failing call, before any other EGL call.
const char* EglErrorName(EGLint e) {
    switch (e) {
        case EGL_NOT_INITIALIZED: return "EGL_NOT_INITIALIZED";
        case EGL_BAD_ACCESS: return "EGL_BAD_ACCESS";
        case EGL_BAD_ALLOC: return "EGL_BAD_ALLOC";
        case EGL_BAD_ATTRIBUTE: return "EGL_BAD_ATTRIBUTE";
        case EGL_BAD_CONFIG: return "EGL_BAD_CONFIG";
        case EGL_BAD_CONTEXT: return "EGL_BAD_CONTEXT";
        case EGL_BAD_DISPLAY: return "EGL_BAD_DISPLAY";
        case EGL_BAD_MATCH: return "EGL_BAD_MATCH";
        case EGL_BAD_PARAMETER: return "EGL_BAD_PARAMETER";
        default: return "EGL error";
    }
}

// Construction does no EGL work; Create does it all in steps and can stop at any of them. The two
// handles record how far it got, so the destructor can clean up after a partial Create too.
class EglDevice final : public GraphicsDevice {
public:
    ~EglDevice() override {
        if (display_ != EGL_NO_DISPLAY) {
            // A context that is still current is only marked for deletion by eglDestroyContext, so
            // it is released first.
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
            // The display stays initialised for the life of the process: terminating
            // and re-initialising it per device leaks inside Mesa, and the next
            // device (tests make many) gets it back at once.
            RenderGL::OnContextDestroyed();
        }
    }
    bool IsHeadless() const override { return true; }
    void Present() override {}

    bool Create(std::string& error) {
        // Asking without a display returns the client extensions, or null where EGL does not
        // support such a query. Null becomes an empty string and ends in the message below.
        const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        std::string ext = clientExt ? clientExt : "";
        if (ext.find("EGL_MESA_platform_surfaceless") == std::string::npos) {
            error = "headless rendering needs EGL with the Mesa surfaceless platform (install libegl-mesa0 and "
                    "libgl1-mesa-dri)";
            return false;
        }
        // An extension function has to be looked up at run time. The extension check comes first
        // because eglGetProcAddress may return a pointer even for a function that is not
        // supported.
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) {
            error = "headless rendering: EGL has no eglGetPlatformDisplayEXT";
            return false;
        }
        display_ = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, &major, &minor)) {  // no-op when initialised
            error = std::string("headless rendering: cannot initialise the EGL surfaceless display (") +
                    EglErrorName(eglGetError()) + ")";
            // Tells the destructor that there is nothing to release.
            display_ = EGL_NO_DISPLAY;
            return false;
        }
        std::string dext = eglQueryString(display_, EGL_EXTENSIONS);
        // This extension is what allows eglMakeCurrent with a context but no surfaces, as done
        // below.
        if (dext.find("EGL_KHR_surfaceless_context") == std::string::npos) {
            error = "headless rendering: EGL lacks EGL_KHR_surfaceless_context";
            return false;
        }
        // EGL's default API is OpenGL ES, so this must come before eglCreateContext to get a
        // desktop context.
        if (!eglBindAPI(EGL_OPENGL_API)) {
            error = "headless rendering: EGL cannot bind the desktop OpenGL API";
            return false;
        }
        // A null config is accepted only with EGL_KHR_no_config_context; without that extension a
        // real one is chosen.
        EGLConfig config = nullptr;
        if (dext.find("EGL_KHR_no_config_context") == std::string::npos) {
            const EGLint attrs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
            EGLint n = 0;
            // eglChooseConfig succeeds even when nothing matches, so the returned count is checked
            // as well.
            if (!eglChooseConfig(display_, attrs, &config, 1, &n) || n == 0) {
                error = "headless rendering: no EGL configuration for desktop OpenGL";
                return false;
            }
        }
        const EGLint ctxAttrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                   EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
        context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, ctxAttrs);
        if (context_ == EGL_NO_CONTEXT) {
            error = std::string("headless rendering: cannot create an OpenGL 3.3 core context (") +
                    EglErrorName(eglGetError()) + ")";
            return false;
        }
        if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
            error = std::string("headless rendering: cannot make the context current (") +
                    EglErrorName(eglGetError()) + ")";
            return false;
        }
        // Comes last, once the context is current: from here HasContext is true, and GL names from
        // earlier generations count as dead.
        RenderGL::OnContextCreated();
        return true;
    }

private:
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
};

}  // namespace

std::unique_ptr<GraphicsDevice> GraphicsDevice::CreateHeadless(std::string& error) {
    auto d = std::make_unique<EglDevice>();
    // On failure d is destroyed on return, which releases whatever Create had made, and error
    // holds the reason.
    if (!d->Create(error)) return nullptr;
    return d;
}

}  // namespace Engine
