#include "engine/render/GL.h"

#include "engine/core/Log.h"

namespace Engine::RenderGL {
namespace {
unsigned g_generation = 1;
bool g_hasContext = false;
bool g_drawingOff = false;
}  // namespace

bool DrawingOff() { return g_drawingOff; }
void SetDrawingOff(bool off) { g_drawingOff = off; }

unsigned ContextGeneration() { return g_generation; }
bool HasContext() { return g_hasContext; }
void OnContextCreated() {
    ++g_generation;
    g_hasContext = true;
}
void OnContextDestroyed() {
    ++g_generation;
    g_hasContext = false;
}

bool CheckErrors(const char* where) {
    if (!g_hasContext) return true;
    bool ok = true;
    for (int i = 0; i < 8; ++i) {
        GLenum e = glGetError();
        if (e == GL_NO_ERROR) break;
        ok = false;
        Log::Error(std::string("[Render] GL error 0x") + [&] {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%04X", unsigned(e));
            return std::string(buf);
        }() + " in " + where);
    }
    return ok;
}

}  // namespace Engine::RenderGL
