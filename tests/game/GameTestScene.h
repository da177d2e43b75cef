#pragma once
// A small scene for the game's tests: a scene of its own with the log in memory,
// builders for stage bodies, sliders and the level UI, and a fixed step that
// advances the simulation like the application does (the scene's fixed updates,
// one physics step, the fixed-step sequences).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace GameTest {

using Engine::GameObject;
using Engine::Quaternion;
using Engine::Vector3;

constexpr float kFixedStep = 0.02f;

struct GameScene : ::testing::Test {
    Engine::Scene scene{"GameTest"};
    Engine::ScopedMemoryLog log;

    void SetUp() override {
        Engine::Log::SetStderrEnabled(false);
        Engine::Physics::ResetSettings();
        Engine::TimeDriver::Reset();
        Engine::Scene::SetActive(&scene);
    }
    void TearDown() override {
        scene.Clear();
        Engine::Physics::DiscardPendingReports();
        Engine::Scene::SetActive(nullptr);
        Engine::TimeDriver::Reset();
    }

    GameObject* Object(const std::string& name, Vector3 position = {}, GameObject* parent = nullptr) {
        GameObject* go = scene.CreateGameObject(name);
        if (parent) go->transform()->SetParent(parent->transform(), false);
        go->transform()->SetPosition(position);
        return go;
    }
    // A box collider on a (dynamic unless told) rigid body.
    GameObject* Box(const std::string& name, Vector3 position, Vector3 size, bool withBody = true,
                    GameObject* parent = nullptr) {
        GameObject* go = Object(name, position, parent);
        if (withBody) go->AddComponent<Engine::Rigidbody>();
        go->AddComponent<Engine::BoxCollider>()->SetSize(size);
        return go;
    }

    // One fixed step as the application runs it.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            Engine::TimeDriver::BeginFixedStep();
            scene.RunPendingStarts();
            scene.RunFixedUpdate();
            Engine::Physics::Simulate(kFixedStep);
            scene.RunSequences(true);
            Engine::TimeDriver::EndFixedStep();
        }
    }

    std::vector<std::string> Infos(const std::string& prefix) const {
        std::vector<std::string> out;
        for (auto& m : log->Messages(Engine::LogLevel::Info))
            if (m.rfind(prefix, 0) == 0) out.push_back(m);
        return out;
    }
};

// The z rotation in degrees (-180..180) of a rotation about the world Z axis.
inline float ZAngle(Quaternion q) {
    float z = q.EulerAngles().z;
    return z > 180.0f ? z - 360.0f : z;
}

}  // namespace GameTest
