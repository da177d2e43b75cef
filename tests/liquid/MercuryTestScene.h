#pragma once
// A small physics scene for the mercury tests: a scene of its own, the log in
// memory, a mercury manager whose settings asset has one Default entry, and
// bodies built in code under the manager's mercury root. Step() is one fixed step
// as the level runs it (the manager's fixed step, then the physics step with its
// trigger and joint-break reports); Frame() is the manager's frame step and the
// end of the frame (destroyed components go).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "liquid/MercuryBodyBuilder.h"
#include "liquid/MercuryController.h"
#include "liquid/MercuryManager.h"
#include "liquid/MercurySettings.h"

namespace MercuryTest {

using namespace Raymarching;
using Engine::Vector3;
using Engine::Vector4;

constexpr float kFixedStep = 0.02f;

struct MercuryScene : ::testing::Test {
    Engine::Scene scene{"MercuryTest"};
    Engine::ScopedMemoryLog log;
    Engine::GameObject* managerObject = nullptr;
    Engine::GameObject* root = nullptr;
    MercuryManager* manager = nullptr;
    std::shared_ptr<MercurySettingsAsset> settings = std::make_shared<MercurySettingsAsset>();
    std::shared_ptr<MercurySurfaceAsset> surfaces = std::make_shared<MercurySurfaceAsset>();

    void SetUp() override {
        Engine::Log::SetStderrEnabled(false);
        Engine::Physics::ResetSettings();
        Engine::TimeDriver::Reset();
        Engine::Scene::SetActive(&scene);
        MercurySettings entry;
        entry._mercuryControllerType = MercuryControllerType::Default;
        entry._mercurySurfaceAsset = surfaces;
        settings->MercurySettingsInfos().push_back(entry);
        managerObject = scene.CreateGameObject("MercuryManager");
        manager = managerObject->AddComponent<MercuryManager>();
        root = scene.CreateGameObject("MercuryRoot");
        manager->SetMercuryRoot(root);
        manager->SetMercurySettingsAsset(settings);
    }
    void TearDown() override {
        scene.Clear();
        Engine::TimeDriver::Reset();
        Engine::Physics::DiscardPendingReports();
        Engine::Scene::SetActive(nullptr);
    }

    MercuryController* Body(const std::string& name, Vector3 position, MercuryBodyOptions o = {}) {
        o.name = name;
        o.parent = root->transform();
        o.position = position;
        MercuryController* body = BuildMercuryBody(o);
        EXPECT_NE(body, nullptr) << name;
        return body;
    }
    MercuryController* Player(Vector3 position, MercuryBodyOptions o = {}) {
        o.forceCore = true;
        return Body("Player", position, o);
    }

    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            Engine::TimeDriver::BeginFixedStep();
            manager->ManualFixedUpdate();
            Engine::Physics::Simulate(kFixedStep);
            Engine::TimeDriver::EndFixedStep();
        }
    }
    void Frame() {
        manager->ManualUpdate();
        scene.FlushDestroys();
    }
    // Moves a body and its bounds (the simulation takes the new pose at the next step).
    static void Teleport(MercuryController* body, Vector3 p) {
        body->transform()->SetPosition(p);
        body->Rigidbody()->SetVelocity(Vector3::zero);
    }

    std::vector<std::string> MercuryLog() const {
        std::vector<std::string> out;
        for (auto& m : log->Messages(Engine::LogLevel::Info))
            if (m.rfind("[MercuryController.", 0) == 0) out.push_back(m);
        return out;
    }
    bool Logged(const std::string& line) const {
        auto lines = MercuryLog();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    static std::vector<MercuryController*> Children(const MercuryController* body) {
        std::vector<MercuryController*> out;
        for (auto& c : body->AllConnectedOtherMercuryControllers()) out.push_back(c.Get());
        return out;
    }
    static std::vector<MercuryController*> InBounds(const MercuryController* body) {
        std::vector<MercuryController*> out;
        for (auto& c : body->InBoundsMercuryControllers()) out.push_back(c.Get());
        return out;
    }
    // The spring joint components on a body's object that are not going away.
    static int LiveJointCount(const MercuryController* body) {
        int n = 0;
        for (auto* j : body->gameObject()->GetComponents<Engine::SpringJoint>())
            if (!j->IsDestroyRequested()) ++n;
        return n;
    }
};

// The structure every body must keep: an attached body has a parent, is not core
// and has exactly one live joint whose connected body is the parent's; a root has
// neither parent nor joint.
inline void ExpectAttached(const MercuryController* body, const MercuryController* parent) {
    SCOPED_TRACE(body->gameObject()->name());
    EXPECT_FALSE(body->IsCore());
    EXPECT_TRUE(body->HasConnected());
    EXPECT_EQ(body->ConnectedMercuryController(), parent);
    ASSERT_NE(body->SpringJoint(), nullptr);
    EXPECT_EQ(body->SpringJoint()->connectedBody(), parent->Rigidbody());
    EXPECT_EQ(MercuryScene::LiveJointCount(body), 1);
}
inline void ExpectRoot(const MercuryController* body) {
    SCOPED_TRACE(body->gameObject()->name());
    EXPECT_TRUE(body->IsCore());
    EXPECT_FALSE(body->HasConnected());
    EXPECT_EQ(body->ConnectedMercuryController(), nullptr);
    EXPECT_EQ(body->SpringJoint(), nullptr);
    EXPECT_EQ(MercuryScene::LiveJointCount(body), 0);
}

}  // namespace MercuryTest
