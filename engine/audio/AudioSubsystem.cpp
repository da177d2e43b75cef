#include "engine/audio/AudioSubsystem.h"

#include "engine/app/Application.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Engine {

namespace {
CommandLineOption optRecordAudio("--record-audio", "FILE",
                                 "write the run's whole sound to FILE (WAV, 48 kHz, 16-bit stereo); the sound is "
                                 "mixed off-line with the frame clock, so a windowed run is silent while recording");
}  // namespace

bool AudioSubsystem::Initialize(Application& app, std::string& error) {
    const std::optional<std::string> record = CommandLine::Get("--record-audio");
    const bool offline = app.platform().IsHeadless() || record.has_value();
    std::string why;
    if (!AudioSystem::Open(offline ? AudioOutput::Offline : AudioOutput::Playback, why)) {
        // No sound at all on this machine: the game still runs.
        AudioSystem::EnsureOpen();
        if (record) {
            error = *record + ": cannot record sound: " + why;
            return false;
        }
        return true;
    }
    if (record && !AudioSystem::StartCapture(*record, error)) {
        AudioSystem::Close();  // this subsystem does not start, so nothing else closes the device
        return false;
    }
    return true;
}

void AudioSubsystem::Shutdown() {
    // The sound of the last frame, which no next frame will mix.
    if (AudioSystem::IsCapturing()) AudioSystem::Advance(Time::unscaledDeltaTime());
    AudioSystem::Close();
}

void AudioSubsystem::BeginFrame() {
    // The sound of the frame that just ended: the mixer catches up with the clock.
    AudioSystem::Advance(Time::unscaledDeltaTime());
}

ENGINE_SUBSYSTEM(AudioSubsystem, 200);

}  // namespace Engine
