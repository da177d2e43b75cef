#pragma once
// Internal to engine/render: the OpenGL entry points (libepoxy) and the
// bookkeeping that ties GL object names to the context that made them.
// Never include this from a public header.
#include <epoxy/gl.h>

#include <string>

namespace Engine::RenderGL {

// Bumped whenever a context is created or destroyed. A GL name recorded under
// another generation belongs to a dead context: it is neither used nor deleted,
// and the resource uploads itself again on its next use.
unsigned ContextGeneration();
bool HasContext();
void OnContextCreated();
void OnContextDestroyed();
// True while the render subsystem runs with `--render off`: GPU objects are not
// made, and that is no error.
bool DrawingOff();
void SetDrawingOff(bool off);

// Logs and clears pending GL errors; returns false if there was one.
bool CheckErrors(const char* where);

}  // namespace Engine::RenderGL
