#include "engine/audio/AudioSubsystem.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Time.h"

namespace Engine {

bool AudioSubsystem::Initialize(Application& app, std::string& error) {
    return AudioSystem::Open(app.platform().IsHeadless() ? AudioOutput::Offline : AudioOutput::Playback, error);
}

void AudioSubsystem::Shutdown() { AudioSystem::Close(); }

void AudioSubsystem::BeginFrame() {
    // The sound of the frame that just ended: the mixer catches up with the clock.
    AudioSystem::Advance(Time::unscaledDeltaTime());
}

ENGINE_SUBSYSTEM(AudioSubsystem, 200);

}  // namespace Engine
