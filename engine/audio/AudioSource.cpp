/*
 * Plays a clip through one OpenAL source, the voice, which Play creates on first need through
 * Voice. Setters store their value and push it to an existing voice with ApplyProperties; a voice
 * made later gets the stored values then. The voice is stamped with the device generation, and
 * State treats a voice with another stamp as not playing. While the source is neither playing nor
 * paused, the position lives in pendingTime_, which Play hands to the voice.
 */
#include "engine/audio/AudioSource.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioNative.h"
#include "engine/audio/AudioSystem.h"

namespace Engine {

ENGINE_REGISTER_COMPONENT(AudioSource);

void AudioSource::Reflect(Reflection::TypeBuilder<AudioSource>& b) {
    b.Property("clip", &AudioSource::clip, &AudioSource::SetClip)
        .Property("loop", &AudioSource::loop, &AudioSource::SetLoop)
        .Property("pitch", &AudioSource::pitch, &AudioSource::SetPitch)
        .Property("volume", &AudioSource::volume, &AudioSource::SetVolume)
        .Property("mute", &AudioSource::mute, &AudioSource::SetMute)
        .Field("playOnAwake", &AudioSource::playOnAwake_);
}

namespace {
// OpenAL Soft's pitch range; a pitch of 0 is not a valid voice speed.
constexpr float kMinPitch = 0.01f;
constexpr float kMaxPitch = 10.0f;
}  // namespace

AudioSource::~AudioSource() { ReleaseNative(); }

unsigned AudioSource::Voice() const {
    if (voice_ && generation_ == AudioSystem::generation()) return voice_;
    voice_ = 0;
    if (!AudioSystem::EnsureOpen()) return 0;
    ALuint s = 0;
    // Clears an older error, so the check below sees only what alGenSources did.
    alGetError();
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR) return 0;
    voice_ = s;
    // Read after EnsureOpen, which may itself open a device and raise the generation.
    generation_ = AudioSystem::generation();
    // A screen-space voice: at the listener, no distance fall-off.
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(s, AL_POSITION, 0, 0, 0);
    alSourcef(s, AL_ROLLOFF_FACTOR, 0);
    AudioNative::Track(const_cast<AudioSource*>(this));
    ApplyProperties();
    return voice_;
}

void AudioSource::ApplyProperties() const {
    if (!voice_) return;
    alSourcei(voice_, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
    alSourcef(voice_, AL_PITCH, pitch_);
    alSourcef(voice_, AL_GAIN, mute_ ? 0.0f : volume_);
}

void AudioSource::ReleaseNative() {
    // Names can repeat between devices, so deleting one with an old stamp could hit another
    // source's voice.
    if (voice_ && generation_ == AudioSystem::generation()) {
        ALuint s = voice_;
        alSourceStop(s);
        // OpenAL refuses to delete a buffer that a source still holds, so it is detached here;
        // ReleaseAll can then go on to the clips.
        alSourcei(s, AL_BUFFER, 0);
        alDeleteSources(1, &s);
    }
    voice_ = 0;
    generation_ = 0;
    AudioNative::Untrack(this);
}

int AudioSource::State() const {
    // Queries do not create a voice, so asking isPlaying or time does not open a device.
    if (!voice_ || generation_ != AudioSystem::generation()) return AL_INITIAL;
    ALint state = AL_INITIAL;
    alGetSourcei(voice_, AL_SOURCE_STATE, &state);
    return state;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    if (clip == clip_) return;
    // OpenAL rejects a buffer change on a playing or paused voice, so stopping comes first.
    Stop();
    clip_ = std::move(clip);
    pendingTime_ = 0;
    if (voice_ && generation_ == AudioSystem::generation()) alSourcei(voice_, AL_BUFFER, 0);
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    ApplyProperties();
}

void AudioSource::SetPitch(float pitch) {
    // A NaN would pass through clamp unchanged, hence the finite check: 0 becomes 0.01, 50 becomes
    // 10, NaN becomes 1.
    pitch_ = std::isfinite(pitch) ? std::clamp(pitch, kMinPitch, kMaxPitch) : 1.0f;
    ApplyProperties();
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    ApplyProperties();
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    ApplyProperties();
}

void AudioSource::Play() {
    if (!clip_) return;
    unsigned v = Voice();
    if (!v) return;
    const int state = State();
    if (state == AL_PAUSED) {
        alSourcePlay(v);
        AudioNative::MarkStarted(this);
        return;
    }
    unsigned buffer = clip_->NativeBuffer();
    if (!buffer) return;
    alSourceStop(v);
    alSourcei(v, AL_BUFFER, ALint(buffer));
    ApplyProperties();
    alSourcePlay(v);
    AudioNative::MarkStarted(this);
    if (pendingTime_ > 0) alSourcef(v, AL_SEC_OFFSET, std::min(pendingTime_, clip_->length()));
    // Used once: the next restart begins at 0 unless SetTime is called again while idle.
    pendingTime_ = 0;
}

void AudioSource::Stop() {
    pendingTime_ = 0;
    if (voice_ && generation_ == AudioSystem::generation()) alSourceStop(voice_);
}

void AudioSource::Pause() {
    if (State() == AL_PLAYING) alSourcePause(voice_);
}

void AudioSource::UnPause() {
    if (State() == AL_PAUSED) {
        alSourcePlay(voice_);
        AudioNative::MarkStarted(this);
    }
}

bool AudioSource::isPlaying() const { return State() == AL_PLAYING; }
bool AudioSource::isPaused() const { return State() == AL_PAUSED; }

float AudioSource::time() const {
    const int state = State();
    if (state != AL_PLAYING && state != AL_PAUSED) return pendingTime_;
    ALfloat t = 0;
    alGetSourcef(voice_, AL_SEC_OFFSET, &t);
    return t;
}

void AudioSource::SetTime(float seconds) {
    float len = clip_ ? clip_->length() : 0.0f;
    float t = std::isfinite(seconds) ? std::clamp(seconds, 0.0f, len) : 0.0f;
    const int state = State();
    if (state == AL_PLAYING || state == AL_PAUSED) alSourcef(voice_, AL_SEC_OFFSET, t);
    else pendingTime_ = t;
}

int AudioSource::timeSamples() const {
    const int state = State();
    // With 0.5 s pending at 44100 Hz this gives 22050; rounding absorbs a product just below a
    // whole frame.
    if (state != AL_PLAYING && state != AL_PAUSED)
        return clip_ ? int(std::lround(pendingTime_ * float(clip_->frequency()))) : 0;
    ALint s = 0;
    alGetSourcei(voice_, AL_SAMPLE_OFFSET, &s);
    return s;
}

void AudioSource::SetTimeSamples(int samples) {
    if (!clip_) return;
    // SetTime clamps the result, so -100 lands at 0 and a count past the end at the clip's length.
    SetTime(float(samples) / float(clip_->frequency()));
}

void AudioSource::OnEnable() {
    if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { ReleaseNative(); }

}  // namespace Engine
