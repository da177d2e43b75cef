// The physics subsystem in the application's loop: exactly one step of the fixed
// length per fixed step, after FixedUpdate, with the reports inside the fixed step.
#include "PhysicsTestContext.h"
#include "engine/app/Application.h"
#include "engine/core/Time.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"

namespace PhysicsTest {
namespace {

// Runs a headless application with the physics subsystem and checks how the simulation fits into
// the fixed-step loop. A behaviour on a trigger zone writes to a shared journal from FixedUpdate
// and from the trigger report, so the order of the two can be read back after the frames. Falling
// balls in 3D and 2D show that one simulation step ran per fixed step, and switching auto
// simulation off must freeze the 3D ball.
class StepWatcher : public Behaviour {
public:
    std::vector<std::string>* journal = nullptr;
    void FixedUpdate() override { journal->push_back("fixed " + std::to_string(Time::fixedStepCount())); }
    void OnTriggerEnter(Collider*) override {
        journal->push_back(std::string(Time::inFixedTimeStep() ? "in" : "out") + " step " +
                           std::to_string(Time::fixedStepCount()));
    }
};

TEST(PhysicsSubsystem, StepsOncePerFixedStepWithItsReports) {
    Log::SetStderrEnabled(false);
    Physics::ResetSettings();
    Application app;
    AppSettings s;
    s.headless = true;
    // This is the only subsystem requested, yet the 2D ball must fall as well, so it has to drive
    // both simulations.
    s.subsystems = {"PhysicsSubsystem"};
    s.dataDir = ::testing::TempDir() + "mercury-physics-test";
    s.frameDt = 0.05f;  // 2.5 fixed steps of 0.02 per frame
    std::string error;
    ASSERT_TRUE(app.Initialize(s, error)) << error;
    ASSERT_NE(app.FindSubsystem("PhysicsSubsystem"), nullptr);
    Scene& scene = app.ResetScene();
    GameObject* ball = scene.CreateGameObject("ball");
    ball->transform()->SetPosition(Vector3(0, 10, 0));
    ball->AddComponent<Rigidbody>();
    ball->AddComponent<SphereCollider>()->SetRadius(0.5f);
    GameObject* zone = scene.CreateGameObject("zone");
    zone->transform()->SetPosition(Vector3(0, 9.0f, 0));
    auto* box = zone->AddComponent<BoxCollider>();
    box->SetIsTrigger(true);
    std::vector<std::string> journal;
    zone->AddComponent<StepWatcher>()->journal = &journal;
    GameObject* ball2d = scene.CreateGameObject("ball2d");
    ball2d->transform()->SetPosition(Vector3(0, 10, 0));
    ball2d->AddComponent<Rigidbody2D>();
    ball2d->AddComponent<CircleCollider2D>();
    for (int i = 0; i < 8; ++i) app.RunFrame();
    const int64_t steps = Time::fixedStepCount();
    // 8 frames of 0.05 s make 0.4 s, or 20 steps of 0.02 s, so the half steps left over by single
    // frames must carry on into the next.
    EXPECT_EQ(steps, 20);
    const double dt = 0.02;
    // Velocity changes before position, so step k drops the ball by k * 9.81 * dt * dt. Over 20
    // steps that adds up to 0.824, which puts y near 9.176.
    EXPECT_NEAR(ball->transform()->position().y, 10 - 9.81 * dt * dt * steps * (steps + 1) / 2, 1e-3);
    EXPECT_NEAR(ball2d->transform()->position().y, 10 - 9.81 * dt * dt * steps * (steps + 1) / 2, 1e-3);
    // The ball reached the zone in a physics step; the report came inside that fixed step.
    auto it = std::find_if(journal.begin(), journal.end(), [](auto& e) { return e.rfind("in step", 0) == 0; });
    ASSERT_NE(it, journal.end());
    EXPECT_EQ(std::count_if(journal.begin(), journal.end(), [](auto& e) { return e.rfind("out", 0) == 0; }), 0);
    ASSERT_NE(it, journal.begin());
    // "in step " is 8 characters long, so substr(8) leaves just the step number to compare.
    EXPECT_EQ(*(it - 1), "fixed " + it->substr(8));  // after that step's FixedUpdate
    Physics::SetAutoSimulation(false);
    const float y = ball->transform()->position().y;
    app.RunFrame();
    EXPECT_EQ(ball->transform()->position().y, y);
    Physics::SetAutoSimulation(true);
    app.Shutdown();
    EXPECT_EQ(Physics::bodyCount(), 0);
    EXPECT_EQ(Physics2D::bodyCount(), 0);
}

}  // namespace
}  // namespace PhysicsTest
