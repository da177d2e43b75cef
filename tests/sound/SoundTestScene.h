#pragma once
// A scene with a fake clock and a silent output for the sound tests: the engine's
// clocks are driven by hand (TimeDriver), the offline mixer is advanced by the same
// time (so playback positions follow the fake clock and nothing reaches a device),
// and asynchronous loads are completed at the start of each step, as the engine does
// at the start of each frame.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace SoundTest {

namespace fs = std::filesystem;

// ctest runs each case in a process of its own, in parallel: one folder per process.
inline std::string TempDir(const std::string& name) {
    fs::path p = fs::path(::testing::TempDir()) / (name + "-" + std::to_string(::getpid()));
    fs::create_directories(p);
    return p.string();
}

// A quiet 440 Hz tone of `seconds` at 48 kHz, mono, 16-bit.
inline void WriteTone(const std::string& file, float seconds) {
    SF_INFO info{};
    info.channels = 1;
    info.samplerate = 48000;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << file;
    const int frames = int(seconds * 48000);
    std::vector<float> v(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) v[size_t(i)] = 0.5f * std::sin(6.2831853f * 440.0f * float(i) / 48000.0f);
    sf_writef_float(f, v.data(), frames);
    sf_close(f);
}

struct SoundScene : ::testing::Test {
    std::unique_ptr<Engine::ScopedMemoryLog> log;
    std::unique_ptr<Engine::Scene> scene;
    Engine::Scene* before = nullptr;
    std::string root;

    void SetUp() override {
        Engine::Log::SetStderrEnabled(false);
        log = std::make_unique<Engine::ScopedMemoryLog>();
        Engine::TimeDriver::Reset();
        std::string error;
        ASSERT_TRUE(Engine::AudioSystem::Open(Engine::AudioOutput::Offline, error)) << error;
        root = TempDir("mercury-sound");
        fs::create_directories(root + "/Sounds");
        // Clips named by their length.
        for (auto [name, seconds] : std::vector<std::pair<std::string, float>>{
                 {"One", 1}, {"Two", 2}, {"Three", 3}, {"Four", 4}, {"Five", 5}, {"Short", 0.1f}, {"Half", 0.5f}})
            WriteTone(root + "/Sounds/" + name + ".wav", seconds);
        std::ofstream(root + "/Sounds/Settings.json") << R"({"type": "PhysicMaterial"})";
        Engine::Assets::SetRoot(root);
        before = Engine::Scene::Active();
        scene = std::make_unique<Engine::Scene>("sound");
        Engine::Scene::SetActive(scene.get());
    }
    void TearDown() override {
        scene->Clear();
        Engine::Scene::SetActive(before);
        scene.reset();
        Engine::Assets::WaitForLoadingThread();
        Engine::Assets::PumpAsync();
        Engine::Assets::UnloadAll();
        Engine::Assets::SetRoot("");
        Engine::AudioSystem::Close();
        Engine::TimeDriver::Reset();
    }

    // One frame of `dt` seconds: the clocks move, the mixer catches up, finished loads
    // complete; then `update` (the code under test) runs.
    template <class F>
    void Frame(float dt, F&& update) {
        Engine::TimeDriver::BeginFrame(dt);
        Engine::AudioSystem::Advance(dt);
        Engine::Assets::WaitForLoadingThread();
        Engine::Assets::PumpAsync();
        update();
        scene->RunSequences(false);
    }

    bool Logged(const std::string& line, Engine::LogLevel level) const {
        for (auto& m : log->sink().Messages(level))
            if (m == line) return true;
        return false;
    }
};

}  // namespace SoundTest
