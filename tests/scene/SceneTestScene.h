#pragma once
// A scene of its own for the scene-utility tests: the log in memory, clocks at
// start-up values, and helpers that run fixed steps and frames the way the
// application does (fixed updates with the fixed-step clock, then the frame's
// updates, late updates and the end-of-frame destroys).
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace SceneTest {

struct SceneFixture : ::testing::Test {
    Engine::Scene scene{"SceneTest"};
    Engine::ScopedMemoryLog log;

    void SetUp() override {
        Engine::Log::SetStderrEnabled(false);
        Engine::TimeDriver::Reset();
        Engine::Input::Reset();
        Engine::Scene::SetActive(&scene);
    }
    void TearDown() override {
        scene.Clear();
        Engine::TimeDriver::Reset();
        Engine::Input::Reset();
        Engine::Scene::SetActive(nullptr);
    }

    Engine::GameObject* Make(const std::string& name, Engine::Transform* parent = nullptr) {
        Engine::GameObject* go = scene.CreateGameObject(name);
        if (parent) go->transform()->SetParent(parent, false);
        return go;
    }
    // One fixed step of the given length with every behaviour's FixedUpdate.
    void FixedStep() {
        Engine::TimeDriver::BeginFixedStep();
        scene.RunPendingStarts();
        scene.RunFixedUpdate();
        Engine::TimeDriver::EndFixedStep();
    }
    // One frame of dt seconds: the fixed steps due, then updates and late updates.
    void Frame(float dt = 1.0f / 60.0f) {
        Engine::TimeDriver::BeginFrame(dt);
        Engine::Input::Sample(Engine::Time::unscaledDeltaTime());
        scene.RunPendingStarts();
        const int steps = Engine::TimeDriver::FixedStepsDue(8);
        for (int i = 0; i < steps; ++i) FixedStep();
        scene.RunUpdate();
        scene.RunLateUpdate();
        scene.FlushDestroys();
    }
    bool NoWarnings() const {
        return log->Messages(Engine::LogLevel::Warning).empty() && log->Messages(Engine::LogLevel::Error).empty();
    }
};

}  // namespace SceneTest
