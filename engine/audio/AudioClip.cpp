/*
 * Turns encoded sound bytes into 16-bit samples in memory and, on first demand, into an OpenAL
 * buffer. LoadFile and the registered asset loader both feed Decode, which reads through
 * libsndfile callbacks, folds the result to at most two channels and passes the floats to Create.
 * The upload waits until NativeBuffer is called. The buffer id is stored with the device
 * generation it was made under and counts only while that generation is current.
 */
#include "engine/audio/AudioClip.h"

#include <AL/al.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/assets/Assets.h"
#include "engine/audio/AudioNative.h"
#include "engine/audio/AudioSystem.h"

namespace Engine {

namespace {

// libsndfile reading from a string in memory.
struct MemoryFile {
    const std::string* bytes;
    sf_count_t pos = 0;
};

sf_count_t MemLength(void* user) { return sf_count_t(static_cast<MemoryFile*>(user)->bytes->size()); }
// The target is clamped to the string, so MemRead never starts outside it. With 100 bytes,
// SEEK_END with -10 gives 90, and SEEK_CUR with 20 from there gives 100, not 110.
sf_count_t MemSeek(sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    sf_count_t size = sf_count_t(m->bytes->size());
    sf_count_t p = whence == SEEK_SET ? offset : whence == SEEK_CUR ? m->pos + offset : size + offset;
    m->pos = std::clamp<sf_count_t>(p, 0, size);
    return m->pos;
}
sf_count_t MemRead(void* ptr, sf_count_t count, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    // Near the end this is a short read of what is left; at the end it is 0, which tells
    // libsndfile there is no more data.
    sf_count_t n = std::min<sf_count_t>(count, sf_count_t(m->bytes->size()) - m->pos);
    if (n <= 0) return 0;
    std::memcpy(ptr, m->bytes->data() + m->pos, size_t(n));
    m->pos += n;
    return n;
}
sf_count_t MemWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t MemTell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

// Clamping first keeps the product inside int16_t. The scale is symmetric: 1 gives 32767, -1 gives
// -32767, and 0.5 gives 16383.5, which rounds to 16384.
int16_t ToPcm(float v) { return int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)); }

std::string BaseName(const std::string& display) {
    std::string n = display;
    if (auto s = n.find_last_of("/\\"); s != std::string::npos) n = n.substr(s + 1);
    // The d > 0 test keeps a name that is nothing but an extension: "Sounds/Jump.wav" becomes
    // "Jump", while ".wav" stays as it is.
    if (auto d = n.find_last_of('.'); d != std::string::npos && d > 0) n = n.substr(0, d);
    return n;
}

struct DecodedClip {
    std::shared_ptr<AudioClip> clip;
};

// Registers during static initialisation. The first function reads and decodes without calling
// OpenAL, so it can run on the loading thread; the second only hands over the finished clip.
const bool kLoaderRegistered = [] {
    Assets::RegisterLoader<AudioClip, DecodedClip>(
        {".wav", ".ogg", ".flac"},
        [](const AssetPath& p, std::string& error) -> std::shared_ptr<DecodedClip> {
            std::string bytes;
            if (!p.ReadBytes(bytes, error)) return nullptr;
            auto clip = AudioClip::Decode(bytes, p.display, error);
            if (!clip) return nullptr;
            // Replaces the name Decode derived from the display text with the last part of the
            // asset path.
            auto slash = p.path.find_last_of('/');
            clip->SetName(slash == std::string::npos ? p.path : p.path.substr(slash + 1));
            return std::make_shared<DecodedClip>(DecodedClip{std::move(clip)});
        },
        [](const AssetPath&, DecodedClip& decoded, std::string&) { return decoded.clip; });
    return true;
}();

}  // namespace

AudioClip::~AudioClip() { ReleaseNative(); }

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int channels, int frequency,
                                             const std::vector<float>& interleaved) {
    std::shared_ptr<AudioClip> c(new AudioClip());
    c->name_ = std::move(name);
    c->channels_ = std::clamp(channels, 1, 2);
    // A rate of at least 1 keeps later divisions by the frequency defined.
    c->frequency_ = std::max(1, frequency);
    // Integer division drops an incomplete last frame: 5 values in stereo make 2 frames, and the
    // fifth value is ignored.
    c->frames_ = int(interleaved.size() / size_t(c->channels_));
    c->pcm_.resize(size_t(c->frames_) * size_t(c->channels_));
    for (size_t i = 0; i < c->pcm_.size(); ++i) c->pcm_[i] = ToPcm(interleaved[i]);
    return c;
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::string& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the sound file " + file;
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return Decode(ss.str(), file, error);
}

std::shared_ptr<AudioClip> AudioClip::Decode(const std::string& bytes, const std::string& display, std::string& error) {
    // Holds only a pointer to bytes, so both must outlive the open handle f.
    MemoryFile mem{&bytes};
    SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
    SF_INFO info{};
    SNDFILE* f = sf_open_virtual(&io, SFM_READ, &info, &mem);
    if (!f) {
        error = display + ": not a sound file that can be decoded (WAV, OGG or FLAC): " + sf_strerror(nullptr);
        return nullptr;
    }
    if (info.channels < 1 || info.samplerate < 1 || info.frames < 0) {
        sf_close(f);
        error = display + ": the sound file has no channels or no sample rate";
        return nullptr;
    }
    std::vector<float> raw(size_t(info.frames) * size_t(info.channels));
    // Counts frames, not single values. A file may hold fewer frames than its header announces, so
    // raw is trimmed to what was really read.
    sf_count_t got = raw.empty() ? 0 : sf_readf_float(f, raw.data(), info.frames);
    sf_close(f);
    if (got < 0) got = 0;
    raw.resize(size_t(got) * size_t(info.channels));

    // More than two channels are mixed down: even channels to the left, odd to the right.
    std::vector<float> out;
    int channels = info.channels;
    if (channels > 2) {
        out.resize(size_t(got) * 2);
        // Dividing each sum by the number of channels in it keeps the mix within the input's
        // range. Three channels of 0.6, 0.2 and 0.4 have left = 2 and right = 1, giving 0.5 and
        // 0.2.
        const int left = (channels + 1) / 2, right = channels / 2;
        for (sf_count_t i = 0; i < got; ++i) {
            float l = 0, r = 0;
            for (int c = 0; c < channels; ++c) (c % 2 ? r : l) += raw[size_t(i) * size_t(channels) + size_t(c)];
            out[size_t(i) * 2] = l / float(left);
            out[size_t(i) * 2 + 1] = r / float(right);
        }
        channels = 2;
    } else {
        out = std::move(raw);
    }
    return Create(BaseName(display), channels, info.samplerate, out);
}

unsigned AudioClip::NativeBuffer() {
    if (!AudioSystem::EnsureOpen()) return 0;
    if (buffer_ && generation_ == AudioSystem::generation()) return buffer_;
    // An id from another device generation is forgotten, not deleted, because it means nothing to
    // the present device.
    buffer_ = 0;
    ALuint b = 0;
    // Clears any error left by an earlier call, so the next check reports on alGenBuffers alone.
    alGetError();
    alGenBuffers(1, &b);
    if (alGetError() != AL_NO_ERROR) return 0;
    // An empty clip still gets one silent frame: the mixer rejects empty buffers.
    static const int16_t kSilence[2] = {0, 0};
    const void* data = pcm_.empty() ? static_cast<const void*>(kSilence) : static_cast<const void*>(pcm_.data());
    ALsizei size = pcm_.empty() ? ALsizei(sizeof(int16_t) * size_t(channels_)) : ALsizei(pcm_.size() * sizeof(int16_t));
    alBufferData(b, channels_ == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, data, size, frequency_);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &b);
        return 0;
    }
    // Stored only after the upload succeeded, so a failure leaves 0 here and the next call tries
    // again.
    buffer_ = b;
    generation_ = AudioSystem::generation();
    AudioNative::Track(this);
    return buffer_;
}

void AudioClip::ReleaseNative() {
    // The generation test matters: on a newer device the same number could belong to another
    // clip's buffer.
    if (buffer_ && generation_ == AudioSystem::generation()) {
        ALuint b = buffer_;
        alDeleteBuffers(1, &b);
    }
    buffer_ = 0;
    generation_ = 0;
    AudioNative::Untrack(this);
}

}  // namespace Engine
