#pragma once
// A scene for the physics-library tests: the log in memory, fixed clocks, and a
// frame that runs like the application's (fixed steps due, each with the fixed
// updates and one 3D and one 2D physics step; then the frame updates, the
// sequences, the late updates and the end-of-frame destruction).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace PhysicsLibraryTest {

using Engine::GameObject;
using Engine::Quaternion;
using Engine::Vector3;

struct LibraryScene : ::testing::Test {
    Engine::Scene scene{"PhysicsLibraryTest"};
    Engine::ScopedMemoryLog log;
    // 1/64 s frames and 1/32 s steps are exact in binary, so clocks never drift.
    float frameDt = 1.0f / 64.0f;

    void SetUp() override {
        Engine::Log::SetStderrEnabled(false);
        Engine::Physics::ResetSettings();
        Engine::Physics2D::ResetSettings();
        Engine::TimeDriver::Reset();
        Engine::Time::SetFixedDeltaTime(0.02f);
        Engine::Random::SeedDefault(7);
        Engine::Scene::SetActive(&scene);
    }
    void TearDown() override {
        scene.Clear();
        Engine::Physics::DiscardPendingReports();
        Engine::Physics2D::DiscardPendingReports();
        Engine::Scene::SetActive(nullptr);
        Engine::TimeDriver::Reset();
    }

    GameObject* Object(const std::string& name, Vector3 position = {}, GameObject* parent = nullptr) {
        GameObject* go = scene.CreateGameObject(name);
        if (parent) go->transform()->SetParent(parent->transform(), false);
        go->transform()->SetPosition(position);
        return go;
    }

    // One fixed step alone (the fixed-step clock advances, the frame clock does not).
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            Engine::TimeDriver::BeginFixedStep();
            scene.RunPendingStarts();
            scene.RunFixedUpdate();
            Engine::Physics::Simulate(Engine::Time::fixedDeltaTime());
            Engine::Physics2D::Simulate(Engine::Time::fixedDeltaTime());
            scene.RunSequences(true);
            Engine::TimeDriver::EndFixedStep();
        }
    }

    // One whole frame of frameDt real seconds.
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            Engine::TimeDriver::BeginFrame(frameDt);
            scene.RunPendingStarts();
            const int steps = Engine::TimeDriver::FixedStepsDue(8);
            for (int s = 0; s < steps; ++s) Step();
            scene.RunPendingStarts();
            scene.RunUpdate();
            scene.RunSequences(false);
            scene.RunLateUpdate();
            scene.FlushDestroys();
        }
    }

    std::vector<std::string> Messages(Engine::LogLevel level) const { return log->Messages(level); }
};

inline void ExpectNear(Vector3 a, Vector3 b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

}  // namespace PhysicsLibraryTest
