// The CPU particle system: bursts emit their counts at their times, the rate
// adds particles per second, particles die at the end of their lifetime, and
// the renderer draws them.
#include "engine/render/ParticleSystem.h"
#include "tests/engine/render/RenderTestUtil.h"

namespace Engine::RenderTest {
namespace {

// Steps particle systems by hand and compares the number of living particles with the count worked
// out from bursts, rate and lifetime. MakeSystem supplies a cleared, stopped system, a test sets
// its values and calls Play, and then Advance moves time in steps of 1/60 s. The last test leaves
// the stepping to Frame and checks the drawn pixels.
class ParticleTest : public RenderFixture {
protected:
    ParticleSystem* MakeSystem() {
        GameObject* go = GameObject::Create("Particles");
        ParticleSystem* ps = go->AddComponent<ParticleSystem>();
        // Drops anything the system may have started when it was added, so that the count begins
        // at 0 with the test's own Play.
        ps->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
        ps->rateOverTime = 0;
        // Longer than the burst tests run, so no particle dies there and the counts can only grow.
        ps->startLifetime = 10;
        ps->randomSeed = 3;
        return ps;
    }
};

TEST_F(ParticleTest, BurstsEmitTheirCountsAtTheirTimes) {
    struct Step {
        float until;  // seconds since play
        int expected;
    };
    struct Case {
        const char* name;
        std::vector<ParticleBurst> bursts;
        bool looping;
        float duration;
        std::vector<Step> steps;
    };
    // A burst lists time, count, cycles, interval and probability. {0.1, 2, 3, 0.1, 1} emits 2
    // particles at 0.1, 0.2 and 0.3 s, giving 2, 4 and 6. When looping with a duration of 0.5 s, a
    // burst at 0 comes again at 0.5 and 1.0 s.
    const Case cases[] = {
        {"one at the start", {{0, 5, 1, 0.01f, 1}}, false, 1, {{0.02f, 5}, {0.5f, 5}}},
        {"two times", {{0, 5, 1, 0.01f, 1}, {0.25f, 3, 1, 0.01f, 1}}, false, 1, {{0.2f, 5}, {0.3f, 8}, {0.9f, 8}}},
        {"repeated cycles", {{0.1f, 2, 3, 0.1f, 1}}, false, 1, {{0.15f, 2}, {0.25f, 4}, {0.35f, 6}, {0.6f, 6}}},
        {"looping", {{0, 4, 1, 0.01f, 1}}, true, 0.5f, {{0.2f, 4}, {0.55f, 8}, {1.05f, 12}}},
        {"never (probability 0)", {{0, 4, 1, 0.01f, 0}}, false, 1, {{0.5f, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystem* ps = MakeSystem();
        ps->bursts = c.bursts;
        ps->looping = c.looping;
        ps->duration = c.duration;
        ps->Play();
        float t = 0;
        const float dt = 1.0f / 60.0f;
        // Time runs on from one step to the next, so the expected counts are totals since Play.
        // The small allowance in the loop's condition absorbs the rounding error of adding dt.
        for (const Step& s : c.steps) {
            while (t + dt <= s.until + 1e-4f) ps->Advance(dt), t += dt;
            EXPECT_EQ(ps->particleCount(), s.expected) << "at " << t << " s";
        }
        Object::DestroyImmediate(ps->gameObject());
    }
}

TEST_F(ParticleTest, RateLifetimeEmitAndStop) {
    ParticleSystem* ps = MakeSystem();
    ps->rateOverTime = 20;
    ps->startLifetime = 0.5f;
    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    for (int i = 0; i < 15; ++i) ps->Advance(1.0f / 60.0f);  // 0.25 s
    // 20 per second for 0.25 s makes 5.
    EXPECT_EQ(ps->particleCount(), 5);
    for (int i = 0; i < 45; ++i) ps->Advance(1.0f / 60.0f);  // 1 s: the first half has died
    EXPECT_EQ(ps->particleCount(), 10) << "steady state: rate × lifetime";
    // Emit adds its particles at once, on top of those from the rate.
    ps->Emit(7);
    EXPECT_EQ(ps->particleCount(), 17);
    ps->Stop();
    EXPECT_FALSE(ps->isEmitting());
    // 40 steps are 0.67 s, longer than the lifetime of 0.5 s, so the particles left by Stop have
    // all died.
    for (int i = 0; i < 40; ++i) ps->Advance(1.0f / 60.0f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    ps->Restart();
    EXPECT_TRUE(ps->isPlaying());
    ps->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_TRUE(ps->isStopped());
}

TEST_F(ParticleTest, GravityAndStartValuesShapeTheMotion) {
    ParticleSystem* ps = MakeSystem();
    ps->shape = ParticleSystemShape::Point;
    ps->startSpeed = 0;
    ps->gravityModifier = 1;
    ps->startColor = Color::red;
    ps->startSize = 0.3f;
    ps->Play();
    ps->Emit(1);
    // Gravity changes the velocity before each move, so y ends at about -4.987. Moving first would
    // give -4.823, well outside the tolerance.
    for (int i = 0; i < 60; ++i) ps->Advance(1.0f / 60.0f);
    ASSERT_EQ(ps->particleCount(), 1);
    const auto& p = ps->particles()[0];
    // Semi-implicit Euler over 60 steps of 1/60 s: y = -g·dt²·(1+…+60).
    EXPECT_NEAR(p.position.y, -9.81f * (1.0f / 3600.0f) * 1830.0f, 1e-3f);
    EXPECT_NEAR(p.velocity.y, -9.81f, 1e-3f);
    EXPECT_EQ(p.color, Color::red);
    EXPECT_FLOAT_EQ(p.size, 0.3f);
}

TEST_F(ParticleTest, TheRendererDrawsThePlayingSystem) {
    Camera* cam = MakeCamera({0, 0, -5}, {0, 0, 0});
    ParticleSystem* ps = MakeSystem();
    ps->gameObject()->AddComponent<ParticleSystemRenderer>();
    ps->shape = ParticleSystemShape::Point;
    ps->startSpeed = 0;
    ps->startSize = 1.0f;
    ps->startColor = Color::yellow;
    ps->bursts = {{0, 3, 1, 0.01f, 1}};
    ps->Play();
    // Nothing here calls Advance: the frame itself must move the system on for the burst at time 0
    // to appear.
    Frame();
    EXPECT_EQ(ps->particleCount(), 3);
    EXPECT_TRUE(Near(PixelAt(cam->WorldToScreenPoint({0, 0, 0})), Color32(255, 255, 0, 255), 1));
    // A particle of size 1 reaches 0.5 from its centre, so 1.2 to the side is background.
    EXPECT_TRUE(Near(PixelAt(cam->WorldToScreenPoint({1.2f, 0, 0})), Color32(0, 0, 0, 255), 0));
}

}  // namespace
}  // namespace Engine::RenderTest
