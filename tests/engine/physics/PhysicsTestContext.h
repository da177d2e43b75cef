/*
 * Gives a physics test a fresh active scene, builders that put bodies and colliders into it, and a
 * loop that steps the simulation. The simulation is reached through static calls and outlives a
 * single test, so SetUp resets its settings before the scene exists, and TearDown destroys the
 * scene before it checks the counts and drops pending reports. A Recorder added to a game object
 * turns callbacks into counts and a journal that the test can read after stepping.
 */
#pragma once
// A small test context for the 3D simulation: a scene built in code, body and
// collider builders, a step function, and a behaviour that records every report.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/SpringJoint.h"
#include "engine/scene/Scene.h"

namespace PhysicsTest {

using namespace Engine;

enum class Kind { Static, Dynamic, Kinematic };

// Counts every report a game object receives, and remembers who the other side was.
class Recorder : public Behaviour {
public:
    int triggerEnter = 0, triggerStay = 0, triggerExit = 0;
    int collisionEnter = 0, collisionExit = 0;
    int jointBreaks = 0;
    float lastBreakForce = 0;
    // Grows on stay reports too, so its size is triggerEnter + triggerStay + triggerExit. The
    // pointers are not owned.
    std::vector<Collider*> others;  // other side of each trigger report (may be nullptr)
    std::vector<std::string> journal;
    Collision lastEnter;
    std::function<void(Collider*)> onTriggerEnter;

    void OnTriggerEnter(Collider* other) override {
        ++triggerEnter;
        others.push_back(other);
        journal.push_back("enter");
        // Runs last, so the hook finds this report already counted and journalled.
        if (onTriggerEnter) onTriggerEnter(other);
    }
    // Left out of the journal, which therefore shows the order of enters and exits however many
    // steps an overlap lasts.
    void OnTriggerStay(Collider* other) override {
        ++triggerStay;
        others.push_back(other);
    }
    void OnTriggerExit(Collider* other) override {
        ++triggerExit;
        others.push_back(other);
        journal.push_back("exit");
    }
    void OnCollisionEnter(const Collision& c) override {
        ++collisionEnter;
        lastEnter = c;
        journal.push_back("collision enter");
    }
    void OnCollisionExit(const Collision&) override {
        ++collisionExit;
        journal.push_back("collision exit");
    }
    void OnJointBreak(float force) override {
        ++jointBreaks;
        lastBreakForce = force;
    }
};

// One scene per test; settings restored afterwards.
class Context : public ::testing::Test {
protected:
    std::unique_ptr<Scene> scene;

    // A fixture that overrides this has to call it before using the builders, since they need the
    // scene.
    void SetUp() override {
        Log::SetStderrEnabled(false);
        Physics::ResetSettings();
        scene = std::make_unique<Scene>("physics-test");
        Scene::SetActive(scene.get());
    }
    void TearDown() override {
        scene.reset();
        // Everything leaves the simulation with the scene.
        EXPECT_EQ(Physics::bodyCount(), 0);
        EXPECT_EQ(Physics::colliderCount(), 0);
        EXPECT_EQ(Physics::jointCount(), 0);
        Physics::DiscardPendingReports();
        Physics::ResetSettings();
    }

    // Static means no Rigidbody at all: mass is then ignored and Body() has nothing to find. For
    // the other kinds the position is set before the body is added.
    GameObject* Create(const std::string& name, Vector3 position, Kind kind, float mass = 1.0f) {
        GameObject* go = scene->CreateGameObject(name);
        go->transform()->SetPosition(position);
        if (kind != Kind::Static) {
            auto* rb = go->AddComponent<Rigidbody>();
            rb->SetMass(mass);
            rb->SetIsKinematic(kind == Kind::Kinematic);
        }
        return go;
    }
    GameObject* CreateBox(const std::string& name, Vector3 position, Vector3 size, Kind kind, float mass = 1.0f) {
        GameObject* go = Create(name, position, kind, mass);
        // Size is the full edge length: Vector3::one at x = 5 gives faces at 4.5 and 5.5.
        go->AddComponent<BoxCollider>()->SetSize(size);
        return go;
    }
    GameObject* CreateSphere(const std::string& name, Vector3 position, float radius, Kind kind,
                             float mass = 1.0f) {
        GameObject* go = Create(name, position, kind, mass);
        go->AddComponent<SphereCollider>()->SetRadius(radius);
        return go;
    }
    static Rigidbody* Body(GameObject* go) { return go->GetComponent<Rigidbody>(); }
    static void Simulate(int steps, float dt = 0.02f) {
        for (int i = 0; i < steps; ++i) Physics::Simulate(dt);
    }
};

}  // namespace PhysicsTest
