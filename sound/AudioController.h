#pragma once
// Restarts or fades out one audio source; meant to be bound to scene events,
// controls or animations.
#include <cstdint>

#include "engine/assets/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace Engine {
class AudioSource;
}

namespace Utilities {

class AudioController : public Engine::Behaviour {
    ENGINE_REFLECTED(AudioController)
public:
    void Awake() override;

    // Stops a running fade (pausing the source), rewinds, restores the volume the
    // source had when this component was created and plays.
    void Replay();
    // Starts a smooth-step fade to 0 over _fadeOutDuration; an earlier fade that still
    // runs is not stopped, only the newest is remembered.
    void FadeOut();

    void SetAudioSource(Engine::AudioSource* source) { _audioSource = source; }
    void SetFadeOutDuration(float seconds) { _fadeOutDuration = seconds; }
    float DefaultVolume() const { return _defaultVolume; }
    bool IsFading() const { return _audioSequence != 0; }

private:
    Engine::Ref<Engine::AudioSource> _audioSource;
    float _fadeOutDuration = 0.3f;  // editor range 0 to 5
    uint64_t _audioSequence = 0;    // the fade started last (0: none)
    float _defaultVolume = 1;
};

}  // namespace Utilities
