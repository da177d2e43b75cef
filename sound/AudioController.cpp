/*
 * Plays one audio source from the start or fades it out, remembering the newest fade by its
 * sequence id so that Replay can stop it.
 */
#include "sound/AudioController.h"

#include "engine/audio/AudioSource.h"
#include "sound/AudioUtilities.h"

namespace Utilities {

ENGINE_REGISTER_COMPONENT(AudioController);

void AudioController::Reflect(Engine::Reflection::TypeBuilder<AudioController>& b) {
    b.Field("_audioSource", &AudioController::_audioSource).Field("_fadeOutDuration", &AudioController::_fadeOutDuration);
}

void AudioController::Awake() {
    if (Engine::AudioSource* s = _audioSource.Get()) _defaultVolume = s->volume();
}

void AudioController::Replay() {
    Engine::AudioSource* s = _audioSource.Get();
    if (_audioSequence != 0) {
        // The fade must stop before the volume is restored, or its next step would lower the
        // volume again.
        StopSequence(_audioSequence);
        _audioSequence = 0;
        if (s) s->Pause();
    }
    if (!s) return;
    s->SetTime(0);
    s->SetVolume(_defaultVolume);
    s->Play();
}

void AudioController::FadeOut() {
    // The id stays set after the fade has ended.
    _audioSequence = StartSequence(AudioUtilities::FadeOut(_audioSource, _fadeOutDuration, &AudioUtilities::SmoothStep));
}

}  // namespace Utilities
