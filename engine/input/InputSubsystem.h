#pragma once
// The input subsystem (runs first in every frame): feeds SDL events of windowed
// runs and the scripted input (--input FILE) into Engine::Input and samples the
// frame's snapshot before any game code runs.
#include "engine/app/Subsystem.h"
#include "engine/core/Event.h"
#include "engine/input/Input.h"

namespace Engine {

class InputSubsystem : public Subsystem {
public:
    const char* Name() const override { return "InputSubsystem"; }
    bool Initialize(Application& app, std::string& error) override;
    void Shutdown() override;
    void BeginFrame() override;

private:
    Application* app_ = nullptr;
    EventToken nativeToken_ = 0;
    bool windowed_ = false;
    CursorLockMode appliedLock_ = CursorLockMode::None;
    bool appliedVisible_ = true;
};

// Translates one SDL_Event (passed as const void*) into input events; `window` is the
// SDL window and width/height the drawable size in pixels. Used by the subsystem.
void TranslateSdlEvent(const void* sdlEvent, void* window, int width, int height);

}  // namespace Engine
