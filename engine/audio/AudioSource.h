#pragma once
// Plays a clip on a game object: a two-dimensional voice (no position, no
// distance fall-off) with a loop flag, pitch and linear volume.
//
// isPlaying is true from Play until Stop, Pause, or the end of a non-looping
// clip. Play resumes a paused source where it stopped and restarts any other
// from `time` (0 unless set). `time` is the playback position in seconds and can
// be set while playing (a seek) or before Play. Disabling the component stops
// it; enabling it plays the clip when playOnAwake is set.
#include <memory>

#include "engine/assets/Reflection.h"
#include "engine/scene/Component.h"

namespace Engine {

class AudioClip;

class AudioSource : public Behaviour {
    ENGINE_REFLECTED(AudioSource)
public:
    AudioSource() = default;
    ~AudioSource() override;

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    // Changing the clip stops the source.
    void SetClip(std::shared_ptr<AudioClip> clip);
    bool loop() const { return loop_; }
    void SetLoop(bool loop);
    // Playback speed and pitch factor (0.01 to 10; 1 plays as recorded).
    float pitch() const { return pitch_; }
    void SetPitch(float pitch);
    // Linear amplitude, 0 to 1.
    float volume() const { return volume_; }
    void SetVolume(float volume);
    bool mute() const { return mute_; }
    void SetMute(bool mute);
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool p) { playOnAwake_ = p; }

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    bool isPlaying() const;
    bool isPaused() const;

    // Playback position in seconds (0 .. clip length).
    float time() const;
    void SetTime(float seconds);
    // Playback position in sample frames.
    int timeSamples() const;
    void SetTimeSamples(int samples);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Internal: forgets the mixer's voice (the device is closing); playback stops.
    void ReleaseNative();

private:
    unsigned Voice() const;  // the mixer's source, made on demand (0 without a device)
    void ApplyProperties() const;
    int State() const;

    std::shared_ptr<AudioClip> clip_;
    bool loop_ = false;
    float pitch_ = 1.0f;
    float volume_ = 1.0f;
    bool mute_ = false;
    bool playOnAwake_ = true;
    float pendingTime_ = 0;  // position to start from while not playing
    mutable unsigned voice_ = 0;
    mutable uint64_t generation_ = 0;
};

}  // namespace Engine
