#include "engine/render/GL.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <vector>

#include "engine/core/Log.h"

namespace Engine::RenderGL {
namespace {
unsigned g_generation = 1;
bool g_hasContext = false;
bool g_drawingOff = false;

// Keeps the GL driver's libraries loaded until the process ends. The driver keeps
// a few allocations for the life of the process; were it unloaded before exit (a
// display terminated, SDL unloading its GL library), they would be unreachable
// and, with their code unmapped, the leak checker could not tell whose they are
// nor suppress them by module (scripts/lsan.supp).
void KeepDriverResident() {
    static bool done = false;
    if (done) return;
    done = true;
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            const char* n = info->dlpi_name;
            for (const char* part : {"_dri.so", "libgallium", "libEGL_mesa", "libGLX_mesa", "libglapi"})
                if (n && std::strstr(n, part)) {
                    static_cast<std::vector<std::string>*>(out)->push_back(n);
                    break;
                }
            return 0;
        },
        &names);
    // RTLD_NOLOAD only takes a further reference to what is loaded already, now never to be unloaded.
    for (const std::string& n : names) dlopen(n.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}
}  // namespace

bool DrawingOff() { return g_drawingOff; }
void SetDrawingOff(bool off) { g_drawingOff = off; }

unsigned ContextGeneration() { return g_generation; }
bool HasContext() { return g_hasContext; }
void OnContextCreated() {
    ++g_generation;
    g_hasContext = true;
    KeepDriverResident();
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
