#pragma once
// A headless application with input, UI and asset loading (no drawing) whose
// frames each run exactly one fixed step: frame and fixed time are both 0.02 s,
// so tweens (per frame) and fixed-step clocks advance together.
#include <gtest/gtest.h>
#include <unistd.h>

#include "../engine/ui/UiTestScene.h"

namespace scenetest {

using namespace Engine;

struct SceneUiFixture : ::testing::Test {
    Application app;
    Canvas* canvas = nullptr;
    static constexpr float kDt = 0.02f;

    virtual int Width() const { return 540; }
    virtual int Height() const { return 960; }

    void SetUp() override {
        Log::SetStderrEnabled(false);
        AppSettings s;
        s.headless = true;
        s.subsystems = {"InputSubsystem", "UISubsystem"};
        s.dataDir = ::testing::TempDir() + "mercury-scene-test-" + std::to_string(::getpid());
        s.width = Width();
        s.height = Height();
        s.frameDt = kDt;
        s.fixedDt = kDt;
        std::string error;
        ASSERT_TRUE(app.Initialize(s, error)) << error;
        app.ResetScene();
        Tweens::KillAll();
        canvas = uitest::MakeCanvas();
        Canvas::SetScreenSize(Width(), Height());
        Canvas::ForceUpdateCanvases();
    }
    void TearDown() override {
        ScriptedInput::Stop();
        app.Shutdown();
    }
    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) app.RunFrame();
    }
    void Play(const std::string& script, int frames) {
        auto s = std::make_shared<ScriptedInput>();
        std::string error;
        ASSERT_TRUE(s->LoadText(script, "test-input", error)) << error;
        ScriptedInput::Play(s, Time::frameCount());
        Frames(frames);
    }
};

}  // namespace scenetest
