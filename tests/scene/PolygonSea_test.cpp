// The polygon sea follows its target along z only and cross-fades its base
// colour through per-renderer shader values over fixed-step time.
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "scene/PolygonSeaController.h"
#include "tests/scene/SceneTestScene.h"

namespace SceneTest {
namespace {

using Engine::Color;
using Engine::Vector3;
using Utilities::PolygonSeaController;

::testing::AssertionResult Same(Color a, Color b) {
    // All four channels are compared, alpha included, so a colour that differs in opacity alone
    // does not count as the same.
    for (int i = 0; i < 4; ++i)
        if (std::abs(a[i] - b[i]) > 1e-3f)
            return ::testing::AssertionFailure() << "(" << a.r << ", " << a.g << ", " << a.b << ", " << a.a << ") vs (" << b.r
                                                 << ", " << b.g << ", " << b.b << ", " << b.a << ")";
    return ::testing::AssertionSuccess();
}

// Nothing is built in SetUp. The pointers stay null until a test calls MakeSea with its own
// positions and fade duration.
struct SeaTest : SceneFixture {
    Engine::GameObject* target = nullptr;
    Engine::MeshRenderer* renderer = nullptr;
    PolygonSeaController* sea = nullptr;

    // Both positions are set before the sea wakes because it takes its distance to the target at
    // that moment. The follow tests move the target before the first fixed step, so a distance
    // taken any later would already contain the move.
    void MakeSea(Vector3 seaPosition, Vector3 targetPosition, float duration = 1.0f) {
        target = Make("Boat");
        target->transform()->SetPosition(targetPosition);
        Engine::GameObject* go = Make("Sea");
        go->transform()->SetPosition(seaPosition);
        go->AddComponent<Engine::MeshFilter>()->sharedMesh = Engine::Mesh::Builtin("Plane");
        renderer = go->AddComponent<Engine::MeshRenderer>();
        // Set before the component wakes, as a scene file would.
        go->SetActive(false);
        sea = go->AddComponent<PolygonSeaController>();
        sea->SetSeaRenderer(renderer);
        sea->SetOffsetTarget(target->transform());
        sea->SetTransitionDuration(duration);
        go->SetActive(true);
    }
    // Reads the rate from the renderer's own values, which are what the shader gets. The
    // controller's TransitionRate() is checked separately, so the two cannot drift apart
    // unnoticed.
    float Rate() const { return renderer->propertyBlock().GetFloat("_TransitionRate"); }
    Color Shown(const char* name) const { return renderer->propertyBlock().GetColor(name); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) FixedStep();
    }
};

struct FollowCase {
    std::string name;
    Vector3 seaStart, targetStart, targetMovedTo, expected;
};
class SeaFollow : public SeaTest, public ::testing::WithParamInterface<FollowCase> {};

// The expected z is the sea's start plus the distance the target has moved: 20 + (15 - 0) = 35
// going forward, 10 + (-6 - 4) = 0 going back. The x and y of the sea keep their start values
// whatever the target does.
TEST_P(SeaFollow, FollowsTheTargetAlongZOnly) {
    const FollowCase& c = GetParam();
    MakeSea(c.seaStart, c.targetStart);
    target->transform()->SetPosition(c.targetMovedTo);
    FixedStep();
    const Vector3 p = sea->transform()->position();
    EXPECT_NEAR(p.x, c.expected.x, 1e-4);
    EXPECT_NEAR(p.y, c.expected.y, 1e-4);
    EXPECT_NEAR(p.z, c.expected.z, 1e-4);
    EXPECT_FALSE(renderer->HasPropertyBlock()) << "before any SetBaseColor the step only moves the sea";
    EXPECT_TRUE(NoWarnings());
}
INSTANTIATE_TEST_SUITE_P(
    Moves, SeaFollow,
    ::testing::Values(FollowCase{"Forward", {0, -1, 20}, {0, 0, 0}, {0, 0, 15}, {0, -1, 35}},
                      FollowCase{"SidewaysAndUpIgnored", {3, -2, 5}, {1, 1, 1}, {40, 30, 1}, {3, -2, 5}},
                      FollowCase{"Backward", {0, 0, 10}, {0, 0, 4}, {7, -9, -6}, {0, 0, 0}},
                      FollowCase{"OffsetKeptFromStart", {-5, 0, -3}, {2, 2, 2}, {0, 0, 2.5f}, {-5, 0, -2.5f}}),
    [](const auto& info) { return info.param.name; });

TEST_F(SeaTest, FirstColourShowsAtOnceAndLaterOnesCrossFade) {
    const Color a(0.2f, 0.4f, 0.8f, 1), b(0.9f, 0.3f, 0.1f, 1);
    MakeSea({0, 0, 0}, {0, 0, 0}, 1.0f);
    // The first colour has nothing to fade from. The rate goes straight to 1, the earlier colour
    // stays all zero and the timer is not started, so further steps change nothing.
    sea->SetBaseColor(a);
    EXPECT_FLOAT_EQ(sea->TransitionRate(), 1.0f);
    EXPECT_FLOAT_EQ(Rate(), 1.0f);
    EXPECT_TRUE(Same(Shown("_BaseColor"), a));
    EXPECT_TRUE(Same(Shown("_BeforeBaseColor"), Color(0, 0, 0, 0)));
    ASSERT_NE(sea->TransitionTimer(), nullptr);
    EXPECT_FALSE(sea->TransitionTimer()->IsStarted()) << "the timer waits idle";
    Steps(10);
    EXPECT_FLOAT_EQ(Rate(), 1.0f);

    // From the second colour on, the old target moves to _BeforeBaseColor and the rate drops to 0
    // in the same call, before any step has run.
    sea->SetBaseColor(b);
    EXPECT_TRUE(Same(Shown("_BeforeBaseColor"), a));
    EXPECT_TRUE(Same(Shown("_BaseColor"), b));
    EXPECT_FLOAT_EQ(Rate(), 0.0f);
    // Fixed steps of 0.02 s over a 1 s fade.
    struct Point {
        int steps;
        float rate;
    };
    int done = 0;
    // The step counts are totals since the fade began, so each round runs only the difference, for
    // example 24 steps to get from 1 to 25. The rate is steps * 0.02 s over the duration: 25 steps
    // give 0.5, 50 give 1, and after that it stays at 1.
    for (Point p : std::vector<Point>{{1, 0.02f}, {25, 0.5f}, {49, 0.98f}, {50, 1.0f}, {60, 1.0f}}) {
        Steps(p.steps - done);
        done = p.steps;
        EXPECT_NEAR(Rate(), p.rate, 1e-3) << p.steps << " steps";
        EXPECT_NEAR(sea->TransitionRate(), p.rate, 1e-3) << p.steps << " steps";
    }
}

// No step runs between the two calls, yet the first colour already counts as the previous target.
// With a fade of 0.5 s, five steps give 0.1 / 0.5 = 0.2, and 25 steps complete it.
TEST_F(SeaTest, TwoColoursInOneFrameFadeFromTheFirstToTheSecond) {
    const Color a(0, 1, 0, 1), b(0, 0, 1, 1);
    MakeSea({0, 0, 0}, {0, 0, 0}, 0.5f);
    sea->SetBaseColor(a);
    sea->SetBaseColor(b);
    EXPECT_TRUE(Same(Shown("_BeforeBaseColor"), a));
    EXPECT_TRUE(Same(Shown("_BaseColor"), b));
    Steps(5);
    EXPECT_NEAR(Rate(), 0.2f, 1e-3);
    Steps(20);
    EXPECT_FLOAT_EQ(Rate(), 1.0f);
}

TEST_F(SeaTest, ANewColourDuringAFadeStartsOverFromThePreviousTarget) {
    const Color a(1, 0, 0, 1), b(0, 1, 0, 1), c(0, 0, 1, 1);
    MakeSea({0, 0, 0}, {0, 0, 0}, 1.0f);
    sea->SetBaseColor(a);
    sea->SetBaseColor(b);
    Steps(20);
    EXPECT_NEAR(Rate(), 0.4f, 1e-3);
    // The time of the broken-off fade is dropped. Ten steps after this call the rate is 0.2, where
    // a timer that ran on would give 0.6.
    sea->SetBaseColor(c);
    EXPECT_FLOAT_EQ(Rate(), 0.0f);
    EXPECT_TRUE(Same(Shown("_BeforeBaseColor"), b)) << "the previous target, not the colour on screen";
    EXPECT_TRUE(Same(Shown("_BaseColor"), c));
    Steps(10);
    EXPECT_NEAR(Rate(), 0.2f, 1e-3);
}

// The controller shares the renderer's property block with other code. SetBaseColor has to add its
// values to what the block holds, as setting a fresh block would lose _WaveHeight.
TEST_F(SeaTest, OtherValuesOfTheRendererSurvive) {
    MakeSea({0, 0, 0}, {0, 0, 0});
    Engine::MaterialPropertyBlock block;
    block.SetFloat("_WaveHeight", 2.0f);
    renderer->SetPropertyBlock(block);
    sea->SetBaseColor(Color(1, 1, 1, 1));
    EXPECT_FLOAT_EQ(renderer->propertyBlock().GetFloat("_WaveHeight"), 2.0f);
}

// The sea is built by hand because MakeSea always sets a target. The message carries the object's
// name, so the unset field can be found in a scene.
TEST_F(SeaTest, WithoutATargetTheSeaStaysAndSaysSo) {
    Engine::GameObject* go = Make("Lonely Sea");
    go->transform()->SetPosition({1, 2, 3});
    go->AddComponent<PolygonSeaController>();
    Steps(3);
    EXPECT_EQ(go->transform()->position(), Vector3(1, 2, 3));
    EXPECT_TRUE(log->Contains("[PolygonSeaController] Lonely Sea: _offsetTarget is not set"));
}

}  // namespace
}  // namespace SceneTest
