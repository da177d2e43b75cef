#pragma once
// A decoded sound: 16-bit PCM, mono or stereo (files with more channels are mixed
// down to stereo), kept in memory and handed to the mixer as one buffer.
//
// Clips are assets: Assets::Load<AudioClip>("Sounds/Jump") finds
// assets/Sounds/Jump.wav, .ogg or .flac (decoded by libsndfile), and
// Assets::LoadAsync<AudioClip>(path) decodes on the loading thread; both report a
// missing or undecodable file with a message naming it. Clips made in code come
// from Create. Main thread only (decoding excepted).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class AudioClip {
public:
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // A clip from interleaved samples in -1..1 (frames × channels values; 1 or 2 channels).
    static std::shared_ptr<AudioClip> Create(std::string name, int channels, int frequency,
                                             const std::vector<float>& interleaved);
    // Decodes a WAV, OGG (Vorbis) or FLAC file; nullptr and an error naming the file.
    static std::shared_ptr<AudioClip> LoadFile(const std::string& file, std::string& error);
    // Decodes file contents held in memory; `display` names the file in errors.
    static std::shared_ptr<AudioClip> Decode(const std::string& bytes, const std::string& display, std::string& error);

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Sample frames (one value per channel each).
    int samples() const { return frames_; }
    // Seconds.
    float length() const { return frequency_ > 0 ? float(frames_) / float(frequency_) : 0.0f; }
    // Interleaved 16-bit samples.
    const std::vector<int16_t>& data() const { return pcm_; }

    // Internal: the mixer's buffer for this clip, made on demand (0 without a device).
    unsigned NativeBuffer();
    // Internal: forgets the mixer's buffer (the device is closing).
    void ReleaseNative();

private:
    AudioClip() = default;
    std::string name_;
    int channels_ = 1;
    int frequency_ = 44100;
    int frames_ = 0;
    std::vector<int16_t> pcm_;
    unsigned buffer_ = 0;
    uint64_t generation_ = 0;
};

}  // namespace Engine
