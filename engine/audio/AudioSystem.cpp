/*
 * Owns the OpenAL device and its context, kept in a single static Device reached through D(). Open
 * closes what was open, then opens a playback or loopback device, falling back from the first to
 * the second. With a loopback device, Advance turns elapsed seconds into whole sample frames,
 * renders them in blocks, measures their peak and writes them to the capture file if one is open.
 * Close takes things down in order: capture, voices and buffers, context, device. A successful
 * Open raises the generation that sources compare with the stamp on their voice.
 */
#include "engine/audio/AudioSystem.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/audio/AudioNative.h"
#include "engine/core/Log.h"

namespace Engine {

namespace {

// Offline mixing rate: the common rate of game audio, and 1/60 s is a whole number
// of samples (800) at it, so frame-driven mixing carries no remainder.
constexpr int kOfflineRate = 48000;
// Largest block mixed in one call (bounded scratch memory for long advances).
constexpr int kBlockFrames = 4096;

struct Device {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    AudioOutput output = AudioOutput::None;
    int rate = 0;
    // Raised by each successful Open and kept through Close, so a stamp from an earlier device
    // does not match a later one. The first device gets 1, which leaves 0 to mean closed.
    uint64_t generation = 0;
    double pendingSeconds = 0;  // offline: time not yet mixed (under one sample)
    int64_t mixed = 0;
    float peak = 0;
    // Outlives the device: SetVolume works while closed, and MakeContext applies the value to each
    // new context.
    float volume = 1;
    std::vector<float> scratch;
    SNDFILE* capture = nullptr;
    std::string captureFile;
    int64_t captured = 0;
    bool warnedNoAudio = false;
    LPALCLOOPBACKOPENDEVICESOFT loopbackOpen = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;
};

// The largest magnitude among the samples, taken in eight independent lanes so that
// the compiler can use vector instructions (one running maximum cannot be split).
float PeakOf(const float* samples, size_t count) {
    constexpr size_t kLanes = 8;
    float lane[kLanes] = {};
    size_t i = 0;
    for (; i + kLanes <= count; i += kLanes)
        for (size_t k = 0; k < kLanes; ++k) {
            const float a = std::fabs(samples[i + k]);
            lane[k] = lane[k] < a ? a : lane[k];
        }
    float peak = 0;
    // The samples that fill no whole group of lanes: for 19, the loop above takes 16 and this one
    // 3.
    for (; i < count; ++i) peak = std::max(peak, std::fabs(samples[i]));
    for (float v : lane) peak = std::max(peak, v);
    return peak;
}

Device& D() {
    static Device d;
    return d;
}

// On failure the context is left null but the device stays open; the caller has to close it.
bool MakeContext(const ALCint* attributes, std::string& error) {
    Device& d = D();
    d.context = alcCreateContext(d.device, attributes);
    if (!d.context || !alcMakeContextCurrent(d.context)) {
        error = "cannot create the audio mixing context";
        if (d.context) alcDestroyContext(d.context);
        d.context = nullptr;
        return false;
    }
    alListenerf(AL_GAIN, d.volume);
    return true;
}

bool OpenOffline(std::string& error) {
    Device& d = D();
    // The loopback device needs no sound server; keep OpenAL Soft from probing for one.
    setenv("ALSOFT_DRIVERS", "null", 0);
    d.loopbackOpen = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    d.render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!d.loopbackOpen || !d.render) {
        error = "this OpenAL has no loopback (offline) mixing";
        return false;
    }
    d.device = d.loopbackOpen(nullptr);
    if (!d.device) {
        error = "cannot open the offline audio device";
        return false;
    }
    // The scratch buffer, PeakOf's count and the capture all rely on two interleaved floats per
    // frame, so this format must change together with them.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, kOfflineRate, 0};
    if (!MakeContext(attributes, error)) {
        alcCloseDevice(d.device);
        d.device = nullptr;
        return false;
    }
    d.output = AudioOutput::Offline;
    d.rate = kOfflineRate;
    return true;
}

bool OpenPlayback(std::string& error) {
    Device& d = D();
    d.device = alcOpenDevice(nullptr);
    if (!d.device) {
        error = "no sound device";
        return false;
    }
    if (!MakeContext(nullptr, error)) {
        alcCloseDevice(d.device);
        d.device = nullptr;
        return false;
    }
    ALCint rate = 0;
    alcGetIntegerv(d.device, ALC_FREQUENCY, 1, &rate);
    d.output = AudioOutput::Playback;
    d.rate = rate > 0 ? rate : 44100;
    return true;
}

}  // namespace

bool AudioSystem::Open(AudioOutput output, std::string& error) {
    Close();
    if (output == AudioOutput::None) return true;
    Device& d = D();
    bool ok = false;
    if (output == AudioOutput::Playback) {
        std::string why;
        ok = OpenPlayback(why);
        if (!ok) {
            // Not an error: the game plays on, silently, with the same timing.
            Log::Warning("[Audio] " + why + ": playing silently (sound is mixed off-line with the frame clock)");
            d.warnedNoAudio = true;
            ok = OpenOffline(error);
        }
    } else {
        ok = OpenOffline(error);
    }
    if (!ok) return false;
    ++d.generation;
    d.pendingSeconds = 0;
    d.mixed = 0;
    d.peak = 0;
    return true;
}

bool AudioSystem::EnsureOpen() {
    if (IsOpen()) return true;
    std::string error;
    if (Open(AudioOutput::Offline, error)) return true;
    // A failed playback open sets this flag as well, so the fallback is not reported twice. The
    // flag is not reset: while no device opens, each call tries again without a message.
    if (!D().warnedNoAudio) Log::Warning("[Audio] " + error + ": playing without sound");
    D().warnedNoAudio = true;
    return false;
}

void AudioSystem::Close() {
    Device& d = D();
    // Comes before the rate is cleared, because the logged length is worked out from it.
    StopCapture();
    if (!d.device) return;
    // Voices and buffers belong to the device: let their owners forget them first.
    AudioNative::ReleaseAll();
    // ReleaseAll needed the context current for its OpenAL calls and the device pointer set, since
    // generation() gives 0 without it and sources would skip deleting their voices.
    alcMakeContextCurrent(nullptr);
    if (d.context) alcDestroyContext(d.context);
    alcCloseDevice(d.device);
    d.context = nullptr;
    d.device = nullptr;
    d.output = AudioOutput::None;
    d.rate = 0;
}

bool AudioSystem::IsOpen() { return D().device != nullptr; }
AudioOutput AudioSystem::output() { return D().output; }
int AudioSystem::sampleRate() { return D().rate; }
uint64_t AudioSystem::generation() { return IsOpen() ? D().generation : 0; }
int64_t AudioSystem::mixedFrames() { return D().mixed; }
float AudioSystem::lastPeak() { return D().peak; }
float AudioSystem::volume() { return D().volume; }

void AudioSystem::SetVolume(float v) {
    D().volume = std::clamp(v, 0.0f, 1.0f);
    if (IsOpen()) alListenerf(AL_GAIN, D().volume);
}

void AudioSystem::Advance(double seconds) {
    Device& d = D();
    // Written as a negation so that a NaN is turned away along with zero and negative times.
    if (d.output != AudioOutput::Offline || !(seconds > 0)) return;
    d.pendingSeconds += seconds;
    // At 48000 Hz, 0.00003 s is 1.44 frames: one is mixed and 0.44 of a frame stays pending. The
    // 1e-6 lets a sum that rounding left just under 800 still count as 800; the remainder may then
    // be slightly negative, which the check below resets to 0.
    int64_t frames = int64_t(std::floor(d.pendingSeconds * d.rate + 1e-6));
    d.pendingSeconds -= double(frames) / d.rate;
    if (d.pendingSeconds < 0) d.pendingSeconds = 0;
    d.peak = 0;
    // Nothing plays and nothing records: the mix would be silence that nobody takes,
    // so only the mixer's clock moves on.
    if (!d.capture && !AudioNative::AnyPlaying()) {
        d.mixed += frames;
        return;
    }
    d.scratch.resize(size_t(kBlockFrames) * 2);
    // 10000 frames are mixed as 4096, 4096 and 1808. During a capture silent stretches pass
    // through here too, so the file keeps pace with the clock.
    while (frames > 0) {
        int n = int(std::min<int64_t>(frames, kBlockFrames));
        d.render(d.device, d.scratch.data(), n);
        d.peak = std::max(d.peak, PeakOf(d.scratch.data(), size_t(n) * 2));
        if (d.capture) d.captured += sf_writef_float(d.capture, d.scratch.data(), n);
        frames -= n;
        d.mixed += n;
    }
}

}  // namespace Engine

namespace Engine {

bool AudioSystem::StartCapture(const std::string& file, std::string& error) {
    Device& d = D();
    // A capture already running is finished even if the new one then fails.
    StopCapture();
    if (d.output != AudioOutput::Offline) {
        error = file + ": sound can only be recorded from the offline mixer";
        return false;
    }
    SF_INFO info{};
    info.channels = 2;
    info.samplerate = d.rate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    d.capture = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!d.capture) {
        error = file + ": cannot write the sound recording (" + sf_strerror(nullptr) + ")";
        return false;
    }
    // Samples beyond full scale are clipped, not wrapped around.
    sf_command(d.capture, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    d.captureFile = file;
    // Reset here rather than in StopCapture, so capturedFrames still gives the total after the
    // file is closed.
    d.captured = 0;
    return true;
}

void AudioSystem::StopCapture() {
    Device& d = D();
    if (!d.capture) return;
    sf_close(d.capture);
    d.capture = nullptr;
    Log::Info("[Audio] recorded " + std::to_string(double(d.captured) / std::max(d.rate, 1)) + " s of sound to " +
              d.captureFile);
}

bool AudioSystem::IsCapturing() { return D().capture != nullptr; }
int64_t AudioSystem::capturedFrames() { return D().captured; }

}  // namespace Engine
