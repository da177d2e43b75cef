// Clips decoded from WAV, OGG and FLAC, loaded by resource path (also
// asynchronously), and sources mixed off-line with the frame clock: position,
// end of a non-looping clip, loop, pitch, pause, seek, volume.
#include <gtest/gtest.h>
#include <unistd.h>
#include <sndfile.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Reflection.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// Sound files are synthesised with libsndfile, decoded back into clips, loaded through Assets and
// finally played by sources whose mix moves on one frame at a time. The sine built here is the
// common signal: WriteSound stores it in files, and SourceTest::Tone wraps it as an in-memory
// clip. ClipAssetTest works on an asset root on disk and has to undo its changes to the shared
// Assets state. SourceTest owns a headless application with off-line output, so positions and
// peaks change with the number of frames run and not with the wall clock.
std::vector<float> Sine(int frames, int channels, int rate, float hz = 440, float amp = 0.5f) {
    std::vector<float> v(size_t(frames) * size_t(channels));
    // Samples are interleaved and all channels of a frame get the same value: in stereo, frame 3
    // fills elements 6 and 7.
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            v[size_t(i) * size_t(channels) + size_t(c)] = amp * std::sin(6.2831853f * hz * float(i) / float(rate));
    return v;
}

// Writes a sound file with libsndfile; format e.g. SF_FORMAT_WAV | SF_FORMAT_PCM_16.
void WriteSound(const std::string& file, int format, int channels, int rate, int frames) {
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    // For writing, libsndfile needs channels, rate and format filled in beforehand; it returns
    // null for an unsupported combination or a path it cannot create.
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    // A fatal assertion returns from this helper only, so the calling test carries on and meets
    // the missing file itself.
    ASSERT_NE(f, nullptr) << file << ": " << sf_strerror(nullptr);
    auto data = Sine(frames, channels, rate);
    // The count is in frames, not floats: 800 frames of six channels consume 4800 values.
    sf_writef_float(f, data.data(), frames);
    sf_close(f);
}

// ctest runs every case in a process of its own, in parallel: each process gets its own folder.
std::string TempDir(const std::string& name) {
    fs::path p = fs::path(::testing::TempDir()) / (name + "-" + std::to_string(::getpid()));
    // Accepts a folder that already exists, so asking twice for one name within a process gives
    // the same folder.
    fs::create_directories(p);
    return p.string();
}

// One file to write, and with it the values expected after decoding. Frames are counted per
// channel, so the length is frames / rate: 11025 / 22050 = 0.5 s.
struct Format {
    const char* ext;
    int format;
    int channels;
    int rate;
    int frames;
};

TEST(AudioClipTest, DecodesWavOggAndFlac) {
    const std::string dir = TempDir("mercury-audio-formats");
    const std::vector<Format> formats = {
        {".wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, 11025},
        {".ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100, 44100},
        {".flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 48000, 24000},
        // Six channels are mixed down to two.
        {".wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 6, 8000, 800},
    };
    for (size_t i = 0; i < formats.size(); ++i) {
        const auto& f = formats[i];
        // The index keeps the two .wav cases apart and comes back in the clip's name, which is the
        // file name without folder and extension.
        const std::string file = dir + "/clip" + std::to_string(i) + f.ext;
        WriteSound(file, f.format, f.channels, f.rate, f.frames);
        std::string error;
        auto clip = AudioClip::LoadFile(file, error);
        ASSERT_TRUE(clip) << file << ": " << error;
        EXPECT_EQ(clip->channels(), std::min(f.channels, 2)) << file;
        EXPECT_EQ(clip->frequency(), f.rate) << file;
        EXPECT_EQ(clip->samples(), f.frames) << file;
        EXPECT_NEAR(clip->length(), float(f.frames) / float(f.rate), 1e-6f) << file;
        EXPECT_EQ(clip->name(), "clip" + std::to_string(i));
        // The decoded signal is the sine that was written (lossy Vorbis only roughly).
        const int probe = f.rate / 440 / 4;  // a quarter period: the crest
        // The integer divisions land beside the crest, not on it (22050 / 440 / 4 = 12, 8000 / 440
        // / 4 = 4), so the expected value is computed at the probed frame instead of being taken
        // as 0.5.
        const float expect = 0.5f * std::sin(6.2831853f * 440.0f * float(probe) / float(f.rate));
        // Clip data is interleaved on a 16-bit scale. The index therefore uses the clip's channel
        // count, which for the six-channel file is 2 and not 6, and 32767 brings the sample back
        // to the -1..1 range.
        EXPECT_NEAR(clip->data()[size_t(probe) * size_t(clip->channels())] / 32767.0f, expect, 0.05f) << file;
    }
}

TEST(AudioClipTest, UndecodableAndMissingFilesAreNamed) {
    std::string error;
    // The second argument is no file on disk here; it is the name that the error message has to
    // carry.
    EXPECT_FALSE(AudioClip::Decode("definitely not audio", "assets/Sounds/Broken.wav", error));
    EXPECT_NE(error.find("assets/Sounds/Broken.wav"), std::string::npos) << error;
    // Emptied so that the last check sees only what LoadFile reports.
    error.clear();
    EXPECT_FALSE(AudioClip::LoadFile("/nonexistent/x.wav", error));
    EXPECT_NE(error.find("/nonexistent/x.wav"), std::string::npos) << error;
}

// The root holds one clip that decodes and one .ogg that is plain text. Loading goes through
// static Assets state, so each case sets the root up and leaves it unloaded and unset.
struct ClipAssetTest : ::testing::Test {
    std::string root;
    void SetUp() override {
        Log::SetStderrEnabled(false);
        root = TempDir("mercury-audio-assets");
        fs::create_directories(root + "/Sounds");
        // 4410 frames at 44100 Hz make the 0.1 s and the 4410 samples that the cases below expect.
        WriteSound(root + "/Sounds/Beep.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, 4410);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a test loads it.
        std::ofstream(root + "/Sounds/Noise.ogg") << "not a vorbis stream";
        Assets::SetRoot(root);
    }
    void TearDown() override {
        Assets::UnloadAll();
        Assets::SetRoot("");
    }
    // Drives a request to its end: each pass waits for the loading thread, then pumps what it has
    // handed over. After 1000 passes it gives up without a failure of its own, so callers assert
    // isDone() afterwards.
    template <class R>
    static void Finish(const R& request) {
        for (int i = 0; i < 1000 && !request.isDone(); ++i) {
            Assets::WaitForLoadingThread();
            Assets::PumpAsync();
        }
    }
};

TEST_F(ClipAssetTest, LoadsByResourcePathAndUnloads) {
    auto clip = Assets::Load<AudioClip>("Sounds/Beep");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "Beep");
    EXPECT_NEAR(clip->length(), 0.1f, 1e-6f);
    EXPECT_EQ(Assets::Load<AudioClip>("Sounds/Beep"), clip) << "one clip per path";
    EXPECT_TRUE(Assets::IsLoaded("Sounds/Beep"));
    // The result is the number of assets dropped. The path then counts as not loaded, and the next
    // load has to build another clip object.
    EXPECT_EQ(Assets::Unload("Sounds/Beep"), 1u);
    EXPECT_FALSE(Assets::IsLoaded("Sounds/Beep"));
    EXPECT_NE(Assets::Load<AudioClip>("Sounds/Beep"), clip) << "loaded anew after unloading";
}

TEST_F(ClipAssetTest, AsynchronousLoadCompletes) {
    auto request = Assets::LoadAsync<AudioClip>("Sounds/Beep");
    ASSERT_TRUE(request.valid());
    Finish(request);
    ASSERT_TRUE(request.isDone());
    EXPECT_FALSE(request.failed()) << request.error();
    ASSERT_TRUE(request.asset());
    EXPECT_EQ(request.asset()->samples(), 4410);
    EXPECT_EQ(request.typeName(), "AudioClip");
}

TEST_F(ClipAssetTest, SourcesTakeTheirClipByPathInTemplates) {
    Scene scene("clips");
    // The previous active scene is put back at the end, before the local scene goes out of scope;
    // otherwise the active pointer would outlive the scene it points to.
    Scene* before = Scene::Active();
    Scene::SetActive(&scene);
    auto* source = GameObject::Create("Speaker", &scene)->AddComponent<AudioSource>();
    std::string error;
    // A clip field takes a string and resolves it as a resource path, which is why this case needs
    // the asset root of the fixture.
    ASSERT_TRUE(Reflection::SetField(source, "clip", "Sounds/Beep", error)) << error;
    ASSERT_TRUE(source->clip());
    EXPECT_EQ(source->clip()->name(), "Beep");
    // A path that cannot be loaded makes the assignment itself fail, with the path in the error,
    // instead of quietly setting an empty clip.
    EXPECT_FALSE(Reflection::SetField(source, "clip", "Sounds/Missing", error));
    EXPECT_NE(error.find("Sounds/Missing"), std::string::npos) << error;
    ASSERT_TRUE(Reflection::SetField(source, "loop", true, error)) << error;
    ASSERT_TRUE(Reflection::SetField(source, "volume", 0.25, error)) << error;
    EXPECT_TRUE(source->loop());
    EXPECT_FLOAT_EQ(source->volume(), 0.25f);
    scene.Clear();
    Scene::SetActive(before);
}

// A path that must fail to load, and the text its error must contain.
struct FailedLoad {
    const char* path;
    const char* message;
};

TEST_F(ClipAssetTest, MissingOrBrokenClipFailsItsRequestWithAMessage) {
    // With no file found, only the resource path can be named; for a file that exists but does not
    // decode, the message gives the file with its extension.
    const std::vector<FailedLoad> cases = {
        {"Sounds/Missing", "Sounds/Missing"},
        {"Sounds/Noise", "Sounds/Noise.ogg"},
    };
    for (auto& c : cases) {
        auto request = Assets::LoadAsync<AudioClip>(c.path);
        Finish(request);
        ASSERT_TRUE(request.isDone()) << c.path;
        EXPECT_TRUE(request.failed()) << c.path;
        EXPECT_EQ(request.asset(), nullptr);
        EXPECT_NE(request.error().find(c.message), std::string::npos) << request.error();
        // The blocking load must fail with the same text as the asynchronous one.
        std::string error;
        EXPECT_FALSE(Assets::TryLoad<AudioClip>(c.path, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

struct AnyLoad {
    const char* path;
    bool hasAsset;
    const char* assetType;  // what came back ("" when nothing did)
    bool isClip;
};

TEST_F(ClipAssetTest, ALoadOfAnyTypeSaysWhatCameBack) {
    // The "type" entry decides which asset the JSON becomes, here one that is no clip.
    std::ofstream(root + "/Sounds/Material.json") << R"({"type": "PhysicMaterial"})";
    const std::vector<AnyLoad> cases = {
        {"Sounds/Beep", true, "AudioClip", true},
        {"Sounds/Material", true, "PhysicMaterial", false},
        {"Sounds/Missing", false, "", false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The type passed in does not filter the result: asking with AudioClip still brings back a
        // PhysicMaterial, and the type is sorted out afterwards by As, which gives null on a
        // mismatch.
        auto request = Assets::LoadAsyncAny(c.path, typeid(AudioClip));
        Finish(request);
        ASSERT_TRUE(request.isDone());
        EXPECT_EQ(request.hasAsset(), c.hasAsset);
        if (c.hasAsset) {
            EXPECT_EQ(request.assetTypeName(), c.assetType);
        }
        EXPECT_EQ(request.As<AudioClip>() != nullptr, c.isClip);
        // As also accepts a base type: the material answers as ScriptableAsset, while a clip does
        // not.
        EXPECT_EQ(request.As<ScriptableAsset>() != nullptr, c.hasAsset && !c.isClip);
    }
    // No Finish is needed here: the first case left the clip loaded, so the new request has its
    // asset at once.
    EXPECT_EQ(Assets::Load<AudioClip>("Sounds/Beep"), Assets::LoadAsyncAny("Sounds/Beep", typeid(AudioClip)).As<AudioClip>())
        << "shared with typed loads";
}

// A headless application with only the audio subsystem: every frame mixes 1/60 s.
struct SourceTest : ::testing::Test {
    Application app;
    // Belongs to its game object in the application's scene; valid from SetUp until the
    // application shuts down.
    AudioSource* source = nullptr;
    void SetUp() override {
        Log::SetStderrEnabled(false);
        AppSettings s;
        s.headless = true;
        s.subsystems = {"AudioSubsystem"};
        s.dataDir = ::testing::TempDir() + "mercury-audio-test";
        std::string error;
        ASSERT_TRUE(app.Initialize(s, error)) << error;
        // All timing below rests on off-line output, where a frame mixes a fixed amount; a real
        // device would run at its own pace.
        ASSERT_EQ(AudioSystem::output(), AudioOutput::Offline);
        app.ResetScene();
        auto* go = GameObject::Create("Speaker");
        source = go->AddComponent<AudioSource>();
    }
    void TearDown() override { app.Shutdown(); }
    // Runs n frames, which is n / 60 s of sound: 12 frames are 0.2 s.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) app.RunFrame();
    }
    // A mono tone of amplitude 0.5 and 440 Hz. The checks for a peak above 0.2 build on that
    // amplitude.
    static std::shared_ptr<AudioClip> Tone(float seconds, int rate = 48000) {
        return AudioClip::Create("tone", 1, rate, Sine(int(seconds * float(rate)), 1, rate));
    }
};

// One mixed block of slack: the mixer may start a voice on the block after Play.
constexpr float kSlack = 1.0f / 60.0f + 1e-4f;

TEST_F(SourceTest, PositionAdvancesWithTheFrameClockAndANonLoopingClipEnds) {
    source->SetClip(Tone(0.5f));
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    Frames(12);  // 0.2 s mixed
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.2f, kSlack);
    EXPECT_GT(AudioSystem::lastPeak(), 0.2f) << "the tone is heard";
    const float t1 = source->time();
    Frames(6);
    // Taking the difference of two positions cancels the late start of the voice, so the tolerance
    // can be far below kSlack.
    EXPECT_NEAR(source->time() - t1, 0.1f, 1e-4f) << "exactly the frame time";
    // 12 + 6 + 20 frames are 0.63 s, beyond the 0.5 s of the clip even with a block of delay.
    Frames(20);  // past the end
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0f);
    Frames(1);
    EXPECT_EQ(AudioSystem::lastPeak(), 0.0f) << "silence after the end";
}

TEST_F(SourceTest, LoopingClipWrapsAround) {
    source->SetClip(Tone(0.1f));
    source->SetLoop(true);
    source->Play();
    Frames(15);  // 0.25 s
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(std::fmod(source->time(), 0.1f), 0.05f, kSlack);
    // This is what proves the wrap: the fmod above would also accept an unwrapped 0.25.
    EXPECT_LT(source->time(), 0.1f);
}

TEST_F(SourceTest, PitchScalesTheSpeed) {
    source->SetClip(Tone(1.0f));
    source->SetPitch(2.0f);
    source->Play();
    // Gets the start of the voice out of the way, so that the baseline holds none of its delay.
    Frames(1);
    const float t0 = source->time();
    Frames(6);  // 0.1 s of real time
    EXPECT_NEAR(source->time() - t0, 0.2f, 1e-3f);
}

TEST_F(SourceTest, PauseHoldsThePositionAndPlayResumes) {
    source->SetClip(Tone(1.0f));
    source->Play();
    Frames(6);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->isPaused());
    const float held = source->time();
    Frames(6);
    EXPECT_FLOAT_EQ(source->time(), held);
    source->Play();  // resumes, does not restart
    EXPECT_TRUE(source->isPlaying());
    Frames(6);
    // A restart would read about 0.1 here, while held is already near 0.1 and the sum near 0.2.
    EXPECT_NEAR(source->time(), held + 0.1f, 1e-3f);
    // Unlike Pause, Stop gives up the position.
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0f);
}

TEST_F(SourceTest, PositionCanBeSetBeforeAndDuringPlayback) {
    source->SetClip(Tone(1.0f));
    source->SetTime(0.5f);
    EXPECT_FLOAT_EQ(source->time(), 0.5f);
    source->Play();
    EXPECT_NEAR(source->time(), 0.5f, 1e-3f);
    Frames(6);
    EXPECT_NEAR(source->time(), 0.6f, kSlack);
    source->SetTime(0.1f);
    EXPECT_NEAR(source->time(), 0.1f, 1e-3f);
    // 24000 samples at the clip's 48000 Hz are 0.5 s.
    source->SetTimeSamples(24000);
    EXPECT_NEAR(source->time(), 0.5f, 1e-3f);
    EXPECT_NEAR(source->timeSamples(), 24000, 2);
    source->SetTime(9.0f);  // beyond the end: held at the end
    EXPECT_LE(source->time(), 1.0f);
}

TEST_F(SourceTest, VolumeAndMuteReachTheMix) {
    source->SetClip(Tone(2.0f));
    source->SetLoop(true);
    source->Play();
    // A new setting is heard only in blocks mixed after it, so frames run before each reading. A
    // block of 1/60 s spans about seven periods of the tone and so contains its crest.
    Frames(3);
    const float full = AudioSystem::lastPeak();
    EXPECT_GT(full, 0.2f);
    source->SetVolume(0.5f);
    Frames(3);
    EXPECT_NEAR(AudioSystem::lastPeak(), full * 0.5f, full * 0.05f);
    source->SetMute(true);
    Frames(3);
    EXPECT_EQ(AudioSystem::lastPeak(), 0.0f);
    EXPECT_TRUE(source->isPlaying()) << "muted is still playing";
    // Out-of-range volumes are clamped, here to 1.
    source->SetVolume(7.0f);
    EXPECT_EQ(source->volume(), 1.0f);
}

TEST_F(SourceTest, DisablingStopsAndEnablingPlaysOnAwake) {
    source->SetClip(Tone(1.0f));
    source->Play();
    Frames(2);
    source->SetEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    source->SetEnabled(true);
    EXPECT_TRUE(source->isPlaying()) << "playOnAwake is on by default";
    source->SetEnabled(false);
    // Set while the source is disabled, since the flag is consulted at the moment of enabling.
    source->SetPlayOnAwake(false);
    source->SetEnabled(true);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(SourceTest, ChangingTheClipStopsAndAnEmptySourceDoesNothing) {
    // No clip has been set yet, so Play has nothing to start.
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    source->SetClip(Tone(1.0f));
    source->Play();
    source->SetClip(Tone(0.5f));
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(SourceTest, ClosingTheDeviceKeepsSourcesAndClipsUsable) {
    auto clip = Tone(1.0f);
    source->SetClip(clip);
    source->Play();
    Frames(2);
    // Closing ends playback, but source and clip survive it and need no new set-up after Open.
    AudioSystem::Close();
    EXPECT_FALSE(source->isPlaying());
    std::string error;
    ASSERT_TRUE(AudioSystem::Open(AudioOutput::Offline, error)) << error;
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    Frames(6);
    // Playback began again from zero: had the two frames before Close counted, this would read
    // about 0.133, outside the slack.
    EXPECT_NEAR(source->time(), 0.1f, kSlack);
}

}  // namespace

namespace {

TEST_F(SourceTest, TheOfflineMixCanBeRecordedToAWavFile) {
    const std::string file = TempDir("mercury-audio-capture") + "/mix.wav";
    std::string error;
    ASSERT_TRUE(AudioSystem::StartCapture(file, error)) << error;
    Frames(6);  // 0.1 s of silence
    source->SetClip(Tone(0.2f));
    source->Play();
    Frames(30);
    // The capture has to end before the file is opened for reading, as the frame count is read
    // from the finished file.
    AudioSystem::StopCapture();
    EXPECT_FALSE(AudioSystem::IsCapturing());
    SF_INFO info{};
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(info.samplerate, 48000);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // 6 silent frames and 30 with the source make 36, each 48000 / 60 = 800 samples per channel.
    EXPECT_EQ(info.frames, 36 * 800) << "every mixed sample, 1/60 s a frame";
    std::vector<float> samples(size_t(info.frames) * 2);
    sf_readf_float(f, samples.data(), info.frames);
    sf_close(f);
    float before = 0, during = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        // The silent part is 6 * 800 = 4800 samples per channel, doubled because the stereo data
        // is interleaved.
        float& peak = i < 2 * 4800 ? before : during;  // the first 0.1 s, then the rest
        peak = std::max(peak, std::fabs(samples[i]));
    }
    EXPECT_EQ(before, 0.0f) << "silence before the tone";
    EXPECT_GT(during, 0.2f) << "the tone is in the file";
    // A file that cannot be created is reported by StartCapture itself, with its path.
    EXPECT_FALSE(AudioSystem::StartCapture("/nonexistent/dir/mix.wav", error));
    EXPECT_NE(error.find("/nonexistent/dir/mix.wav"), std::string::npos) << error;
}

}  // namespace
