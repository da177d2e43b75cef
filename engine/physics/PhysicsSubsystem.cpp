// Plugs the 3D and 2D simulations into the application's fixed step: one step of
// each per fixed step of the loop, after every FixedUpdate, with its reports.
#include "engine/app/Application.h"
#include "engine/physics/Physics.h"
#include "engine/physics2d/Physics2D.h"

namespace Engine {

class PhysicsSubsystem : public Subsystem {
public:
    const char* Name() const override { return "PhysicsSubsystem"; }
    void FixedStep(float dt) override {
        if (Physics::autoSimulation()) Physics::Simulate(dt);
        if (Physics2D::autoSimulation()) Physics2D::Simulate(dt);
    }
    void OnSceneUnloading(Scene&) override {
        // Reports of the old scene are not delivered to the new one.
        Physics::DiscardPendingReports();
        Physics2D::DiscardPendingReports();
    }
    void OnSceneLoaded(Scene&) override {
        Physics::DiscardPendingReports();
        Physics2D::DiscardPendingReports();
    }
    void Shutdown() override {
        Physics::DiscardPendingReports();
        Physics2D::DiscardPendingReports();
    }
};

ENGINE_SUBSYSTEM(PhysicsSubsystem, 100);

}  // namespace Engine
