// Orbiting arrangements: the angles to the target's position and facing, the path
// points of the preview, the linear updater's constant turn per step and the
// ping-pong updater's swings with their phase, built in code and from a template.
#include <cmath>

#include <nlohmann/json.hpp>

#include "GameTestScene.h"
#include "engine/assets/Template.h"
#include "engine/render/LineRenderer.h"
#include "game/SphericalArrangement.h"

namespace GameTest {
namespace {

using Utilities::SphericalArrangementController;
using Utilities::SphericalArrangementLinearUpdater;
using Utilities::SphericalArrangementPingPongUpdater;

// Compares axis by axis, so the tolerance limits each component and not the distance between the
// points.
void ExpectNear(Vector3 a, Vector3 b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Build overwrites target and controller, so both pointers and Polar() refer to the arrangement
// built last and must not be used between scene.Clear() and the next Build.
struct Orbit : GameScene {
    GameObject* target = nullptr;
    SphericalArrangementController* controller = nullptr;
    // An arrangement object placing a separate target.
    GameObject* Build(float polar, float elevation, float radius) {
        target = Object("Satellite");
        GameObject* go = scene.CreateGameObject("Orbit");
        controller = go->AddComponent<SphericalArrangementController>();
        controller->SetTargetTransform(target->transform());
        controller->SetPolar(polar);
        controller->SetElevation(elevation);
        controller->SetRadius(radius);
        return go;
    }
    float Polar() const { return controller->Polar(); }
};

// Expected positions follow radius * (cos e * cos p, sin e, cos e * sin p), with p the polar and e
// the elevation angle. Radius 2 at elevation 45 gives 2 * 0.7071 = 1.414 on x and y. At elevation
// 90 forward is the world's up axis, so up tips over to -x, the value that (-sin e, cos e, 0)
// reaches there.
TEST_F(Orbit, AnglesGiveThePositionAndAFacingAwayFromTheCentre) {
    const float s = std::sqrt(0.5f);
    const struct {
        const char* name;
        float polar, elevation, radius;
        Vector3 position, forward, up;
    } cases[] = {
        {"on +x", 0, 0, 2, {2, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {"polar 90 is +z", 90, 0, 1, {0, 0, 1}, {0, 0, 1}, {0, 1, 0}},
        {"polar 180", 180, 0, 3, {-3, 0, 0}, {-1, 0, 0}, {0, 1, 0}},
        {"elevation 45", 0, 45, 2, {2 * s, 2 * s, 0}, {s, s, 0}, {-s, s, 0}},
        {"elevation 90 is straight up, facing up", 0, 90, 4, {0, 4, 0}, {0, 1, 0}, {-1, 0, 0}},
        {"angles beyond a turn are not wrapped", 450, 0, 1, {0, 0, 1}, {0, 0, 1}, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.polar, c.elevation, c.radius);
        Step();
        Engine::Transform* t = target->transform();
        ExpectNear(t->position(), c.position);
        ExpectNear(t->forward(), c.forward);
        ExpectNear(t->up(), c.up, 2e-3f);
        scene.Clear();
    }
    Build(30, 10, 0);  // the centre has no outward direction
    Step();
    ExpectNear(target->transform()->position(), {0, 0, 0});
    EXPECT_LT(Quaternion::Angle(target->transform()->rotation(), Quaternion::identity), 0.01f);
}

TEST_F(Orbit, ThePlacementCanBeTurnedOff) {
    Build(90, 0, 1);
    // Switched off before the first step, so the placement seen after it can only come from the
    // start.
    controller->EnabledAutoUpdateTransform(false);
    Step();  // the start places it once, as an editor shows it
    ExpectNear(target->transform()->position(), {0, 0, 1});
    controller->SetPolar(180);
    Step(3);
    ExpectNear(target->transform()->position(), {0, 0, 1});
    // An explicit call still places the target, now with the polar angle set above.
    controller->PlaceTarget();
    ExpectNear(target->transform()->position(), {-1, 0, 0});
}

// Equal ends with a non-zero step mean a full turn, with a zero step a fixed angle. The start
// counts too: 360 / 10 + 1 = 37 points, and 300 to 30 spans 90 degrees, so 90 / 10 + 1 = 10. With
// both angles turning, polar needs 36 steps and elevation 18, so polar decides. A limit of 5 ends
// at 40 degrees, which is 0.6981317 radians. The limit is also what ends a path whose steps are
// zero.
TEST_F(Orbit, PathPointsCoverFullAndPartialCirclesAndStopAtTheCount) {
    Build(0, 0, 1);
    const struct {
        const char* name;
        float fromP, toP, dP, fromE, toE, dE;
        int max;
        size_t count;
        Vector3 last;
    } cases[] = {
        {"full polar circle", 0, 0, 10, 0, 0, 0, 360, 37, {1, 0, 0}},
        {"a quarter of the polar circle", 0, 90, 10, 0, 0, 0, 360, 10, {0, 0, 1}},
        {"the polar span wraps past 360", 300, 30, 10, 0, 0, 0, 360, 10, {0.8660254f, 0, 0.5f}},
        {"full elevation circle, polar fixed", 0, 0, 0, 0, 0, 30, 360, 13, {1, 0, 0}},
        {"both full: the longer one decides", 0, 0, 10, 0, 0, 20, 360, 37, {1, 0, 0}},
        {"the count limit", 0, 0, 10, 0, 0, 0, 5, 5, {std::cos(0.6981317f), 0, std::sin(0.6981317f)}},
        {"a path that does not advance ends at the count", 0, 90, 0, 0, 0, 0, 50, 50, {1, 0, 0}},
        {"the first point is always there", 0, 0, 10, 0, 0, 0, 0, 1, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto points = controller->GetOrbitPositions(c.fromP, c.toP, c.dP, c.fromE, c.toE, c.dE, c.max, true);
        ASSERT_EQ(points.size(), c.count);
        // GetOrbitPositions takes degrees but SphericalToCartesian takes radians, hence the factor
        // pi / 180.
        ExpectNear(points.front(), SphericalArrangementController::SphericalToCartesian(1, c.fromP * 0.017453292f,
                                                                                       c.fromE * 0.017453292f));
        ExpectNear(points.back(), c.last, 1e-3f);
        for (const Vector3& p : points) EXPECT_NEAR(p.Magnitude(), 1.0f, 1e-4f);
    }
}

// The turn counts steps, not seconds: 50 steps reach 50 degrees and 10 longer ones add 10. Scaled
// by time, those last 0.5 seconds would add 25 and end at 75.
TEST_F(Orbit, LinearUpdaterTurnsFiftyDegreesASecondAtOneDegreePerStep) {
    GameObject* go = Build(0, 0, 1);
    auto* updater = go->AddComponent<SphericalArrangementLinearUpdater>();
    updater->SetSpeeds(1.0f, 0.0f);
    controller->AddBehaviour(updater);
    Step(50);  // one second of 0.02 s steps
    EXPECT_NEAR(Polar(), 50.0f, 1e-4f);
    const float a = 50.0f * 0.017453292f;
    ExpectNear(target->transform()->position(), {std::cos(a), 0, std::sin(a)});
    // Not scaled by time: a longer step turns no faster per step.
    Engine::Time::SetFixedDeltaTime(0.05f);
    Step(10);
    EXPECT_NEAR(Polar(), 60.0f, 1e-4f);
}

TEST_F(Orbit, LinearUpdaterPreviewIsTheFullTurnAhead) {
    GameObject* go = Build(0, 0, 2);
    auto* line = go->AddComponent<Engine::LineRenderer>();
    auto* updater = go->AddComponent<SphericalArrangementLinearUpdater>();
    updater->SetSpeeds(-2.0f, 0.0f);  // the preview steps by |speed| x 5 = 10 degrees
    updater->SetOrbitLine(line);
    controller->AddBehaviour(updater);
    Step();  // Start draws the preview
    // The start plus 36 steps of 10 degrees make 37 points. Point 9 lies at 90 degrees, on +z,
    // although the speed is negative: the preview runs towards growing polar angles.
    ASSERT_EQ(line->positionCount(), 37);
    ExpectNear(line->GetPosition(0), {2, 0, 0});
    ExpectNear(line->GetPosition(9), {0, 0, 2});
}

struct PingPong : Orbit {
    SphericalArrangementPingPongUpdater* updater = nullptr;
    // Steps of 1/32 s (exact in binary, so the timers meet their periods on the
    // step): 32 steps a period.
    void Swing(float polarOffset, float elevationOffset = 0.0f, Engine::AnimationCurve curve = {}) {
        Engine::Time::SetFixedDeltaTime(1.0f / 32.0f);
        GameObject* go = Build(20, 5, 1);
        // Kept inactive until the updater is set up and registered, so activation finds both done.
        // The initial angles can then be read before any step has run.
        go->SetActive(false);
        updater = go->AddComponent<SphericalArrangementPingPongUpdater>();
        updater->Setup({10, 1, polarOffset, curve}, {10, 1, elevationOffset, curve});
        controller->AddBehaviour(updater);
        go->SetActive(true);
    }
};

// The swing adds 2 * rate * 10 degrees in the first half of a period and 2 * (1 - rate) * 10 in
// the second. Step 8 has rate 8 / 32 = 0.25 and gives 5, step 16 gives 10, step 24 gives 5 again.
// Step 33 is one step into the second period and so matches step 1.
TEST_F(PingPong, AnIdentitySwingGoesOutAndBackOncePerPeriod) {
    Swing(0.0f);
    EXPECT_FLOAT_EQ(updater->InitialPolar(), 20.0f);
    EXPECT_FLOAT_EQ(updater->InitialElevation(), 5.0f);
    const struct {
        int step;
        float polar, elevation;  // above the initial angles
    } table[] = {
        {1, 0.625f, 0.625f}, {8, 5, 5}, {16, 10, 10}, {24, 5, 5}, {31, 0.625f, 0.625f},
        {32, 0.625f, 0.625f},  // the completing step only restarts the timers: the angles stay
        {33, 0.625f, 0.625f}, {48, 10, 10},
    };
    int done = 0;
    for (const auto& row : table) {
        // The table holds absolute step numbers and only the difference is run, so its rows must
        // stay in ascending order.
        Step(row.step - done);
        done = row.step;
        EXPECT_NEAR(Polar() - 20.0f, row.polar, 1e-3f) << "step " << row.step;
        EXPECT_NEAR(controller->Elevation() - 5.0f, row.elevation, 1e-3f) << "step " << row.step;
    }
}

// The phase is added to the rate. Step 1 reads 1/32 + 0.5 = 17/32, already on the way back: 2 *
// 15/32 * 10 = 9.375. Step 16 reaches rate 1, back at the initial angles, and step 31 wraps past 1
// to 15/32, which gives 9.375 on the way out.
TEST_F(PingPong, ThePhaseOffsetStartsAtTheFarEnd) {
    Swing(0.5f, 0.5f);
    const struct {
        int step;
        float polar, elevation;
    } table[] = {{1, 9.375f, 9.375f}, {16, 0, 0}, {31, 9.375f, 9.375f}};
    int done = 0;
    for (const auto& row : table) {
        Step(row.step - done);
        done = row.step;
        EXPECT_NEAR(Polar() - 20.0f, row.polar, 1e-3f) << "step " << row.step;
        EXPECT_NEAR(controller->Elevation() - 5.0f, row.elevation, 1e-3f) << "step " << row.step;
    }
}

TEST_F(PingPong, TheCurveEasesTheSwing) {
    const auto ease = Engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
    Swing(0.0f, 0.0f, ease);
    Step(8);  // rate 0.25: both read the curve at 0.25
    // These two expectations come from the curve itself. The last check needs a curve value below
    // 0.2, since 2 * 0.2 * 10 = 4, so a straight line would fail it.
    EXPECT_NEAR(Polar() - 20.0f, 2.0f * ease.Evaluate(0.25f) * 10.0f, 1e-3f);
    EXPECT_NEAR(controller->Elevation() - 5.0f, 2.0f * ease.Evaluate(0.25f) * 10.0f, 1e-3f);
    EXPECT_LT(Polar() - 20.0f, 4.0f) << "slower than the straight swing (5) near its ends";
}

// The refs name ids within the same template: 3 is the child that serves as the target, 4 the
// updater on the root. Both are declared after the controller that points to them.
TEST_F(Orbit, PlacedFromALevelTemplate) {
    const nlohmann::json orbit = {
        {"name", "Orbiting Crate"},
        {"id", 1},
        {"components",
         {{{"type", "SphericalArrangementController"},
           {"id", 2},
           {"fields",
            {{"_targetTransform", {{"ref", 3}}},
             {"_polar", 0},
             {"_elevation", 0},
             {"_radius", 3},
             {"_sphericalArrangementBehaviours", nlohmann::json::array({{{"ref", 4}}})}}}},
          {{"type", "SphericalArrangementLinearUpdater"}, {"id", 4}, {"fields", {{"_movePolarSpeed", 2}}}}}},
        {"children", {{{"name", "Crate"}, {"id", 3}}}}};
    auto tmpl = Engine::Template::FromJson(orbit, "orbit");
    GameObject* go = Engine::Instantiate(*tmpl);
    ASSERT_NE(go, nullptr) << ::testing::PrintToString(log->Messages(Engine::LogLevel::Error));
    // 45 steps at 2 degrees each put the crate on +z at radius 3.
    Step(45);  // 90 degrees
    ExpectNear(go->transform()->Find("Crate")->position(), {0, 0, 3}, 1e-3f);
    EXPECT_TRUE(log->Messages(Engine::LogLevel::Error).empty());
}

}  // namespace
}  // namespace GameTest
