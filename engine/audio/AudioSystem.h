#pragma once
// The audio device. Sounds are mixed by OpenAL Soft into one of two outputs:
//
//   - Playback: the machine's sound device (windowed runs with a device); the
//     device's own clock moves the playback positions.
//   - Offline: a loopback device that mixes only when told to, by Advance(seconds).
//     Headless runs, tests and machines without a sound device use it, and the
//     engine advances it by each frame's time, so playback positions follow the
//     frame clock exactly and a run sounds (and measures) the same everywhere.
//
// The audio subsystem opens the device when the application starts and advances
// an offline device at the start of every frame. Clips and sources that are used
// while no device is open open an offline device on demand. Main thread only.
#include <cstdint>
#include <string>

namespace Engine {

enum class AudioOutput { None, Playback, Offline };

class AudioSystem {
public:
    // Opens the output (closing any open one). Playback falls back to Offline when the
    // machine has no usable sound device. False with an error when nothing could be opened.
    static bool Open(AudioOutput output, std::string& error);
    // Opens an offline device if none is open; false when even that fails (reported
    // once, as a warning: the program goes on without sound).
    static bool EnsureOpen();
    static void Close();
    static bool IsOpen();
    static AudioOutput output();
    // Mixing rate of the device (48000 for offline mixing).
    static int sampleRate();

    // Offline output: mixes the next `seconds` of sound (rounded to whole samples, with
    // the remainder carried to the next call). Playback output: does nothing.
    static void Advance(double seconds);
    // Sample frames mixed offline since the device was opened.
    static int64_t mixedFrames();
    // Largest absolute sample value of the last Advance (0 for silence); tests use it
    // to hear whether something plays.
    static float lastPeak();

    // Capture of the offline mix: every sample mixed from now on is appended to a WAV
    // file (16-bit stereo at the mixing rate, 48 kHz) until StopCapture. Needs the offline
    // output; false with an error naming the file when it cannot be written.
    static bool StartCapture(const std::string& file, std::string& error);
    // Finishes the file (its header then holds the length). Called by Close too.
    static void StopCapture();
    static bool IsCapturing();
    // Sample frames written to the capture file so far.
    static int64_t capturedFrames();

    // Master volume (the listener's gain), linear 0..1.
    static float volume();
    static void SetVolume(float volume);

    // Internal: changes every time a device is opened, so clips and sources know when
    // their mixer objects have to be made again.
    static uint64_t generation();
};

}  // namespace Engine
