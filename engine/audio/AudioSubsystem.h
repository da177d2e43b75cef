#pragma once
// The audio subsystem: opens the sound device when the application starts (the
// off-line mixer in headless runs and where there is no device) and, for the
// off-line mixer, mixes each frame's time at the start of the frame, so playback
// positions follow the frame clock.
#include "engine/app/Subsystem.h"

namespace Engine {

class AudioSubsystem : public Subsystem {
public:
    const char* Name() const override { return "AudioSubsystem"; }
    bool Initialize(Application& app, std::string& error) override;
    void Shutdown() override;
    void BeginFrame() override;
};

}  // namespace Engine
