// The feel effects: the hit stop slowing the clock for a real-time moment and
// restoring it, the shake decaying step by step, the gain rising, holding and
// falling back.
#include <cmath>

#include "LibraryScene.h"
#include "physics/GainKeeper.h"
#include "physics/GlobalHitStopper.h"
#include "physics/ObjectShake.h"

namespace PhysicsLibraryTest {
namespace {

namespace Time = Engine::Time;
using Utilities::GainKeeper;
using Utilities::GlobalHitStopper;
using Utilities::GlobalHitStopperObj;
using Utilities::ObjectShake;

struct HitStop : LibraryScene {
    // Frames until the clock speed is no longer `during`; the real time at that point.
    double RunUntilRestored(float during, int limit = 1000) {
        for (int i = 0; i < limit && Time::timeScale() == during; ++i) Frame();
        return Time::realtimeSinceStartup();
    }
};

TEST_F(HitStop, ComponentDefaultsSlowToAFifthForAFifthOfARealSecondThenRestoreOne) {
    for (float before : {1.0f, 0.5f}) {
        Engine::TimeDriver::Reset();
        Time::SetTimeScale(before);
        auto* stopper = Object("HitStop")->AddComponent<GlobalHitStopperObj>();
        Frame();
        const double start = Time::realtimeSinceStartup();
        stopper->StartDelay();
        EXPECT_FLOAT_EQ(Time::timeScale(), 0.2f);
        EXPECT_TRUE(stopper->Stopper().IsRunning());
        const double end = RunUntilRestored(0.2f);
        // 0.2 real seconds, to the frame; game time moved 0.04 s meanwhile.
        EXPECT_GE(end - start, 0.2 - 1e-6) << "before " << before;
        EXPECT_LE(end - start, 0.2 + frameDt + 1e-6) << "before " << before;
        EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f) << "the component passes false: speed 1, not " << before;
        EXPECT_FALSE(stopper->Stopper().IsRunning());
        scene.Clear();
    }
}

TEST_F(HitStop, RestoresThePreviousSpeedOnlyWhenAsked) {
    const struct {
        bool reverse;
        float restored;
    } cases[] = {{true, 0.5f}, {false, 1.0f}};
    for (const auto& c : cases) {
        Engine::TimeDriver::Reset();
        Time::SetTimeScale(0.5f);
        GlobalHitStopper stopper;
        stopper.StartDelay(0.25f, 0.25f, c.reverse);
        EXPECT_FLOAT_EQ(stopper.TmpTimeScale(), c.restored);
        for (int i = 0; i < 100 && stopper.IsRunning(); ++i) {
            Engine::TimeDriver::BeginFrame(frameDt);
            stopper.Update();
        }
        EXPECT_FALSE(stopper.IsRunning());
        // 0.25 s real at 1/64 s frames is exactly 16 frames.
        EXPECT_NEAR(Time::realtimeSinceStartup(), 0.25, 1e-9);
        EXPECT_FLOAT_EQ(Time::timeScale(), c.restored) << "reverse " << c.reverse;
    }
}

TEST_F(HitStop, ASecondStartDuringAStopIsIgnoredAndDoesNotExtendIt) {
    GlobalHitStopper stopper;
    stopper.StartDelay(0.25f, 0.25f, false);
    for (int i = 0; i < 8; ++i) {
        Engine::TimeDriver::BeginFrame(frameDt);
        stopper.Update();
    }
    stopper.StartDelay(1.0f, 0.5f, true);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.25f);
    int frames = 8;
    while (stopper.IsRunning() && frames < 100) {
        Engine::TimeDriver::BeginFrame(frameDt);
        stopper.Update();
        ++frames;
    }
    EXPECT_EQ(frames, 16);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(HitStop, AStopAtSpeedZeroEndsAfterItsRealTime) {
    // Game time stands still at speed 0, so a timer in game time alone never ends.
    GlobalHitStopper stopper;
    stopper.StartDelay(0.25f, 0.0f, false);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
    int frames = 0;
    while (stopper.IsRunning() && frames < 100) {
        Engine::TimeDriver::BeginFrame(frameDt);
        stopper.Update();
        ++frames;
    }
    EXPECT_EQ(frames, 16);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(HitStop, AStopStartedInsideAFixedStepLastsItsFullTime) {
    // Started from a physics report: the timer still measures from the frame's time.
    auto* stopper = Object("HitStop")->AddComponent<GlobalHitStopperObj>();
    stopper->SetHitStop(0.25f, 0.25f);
    Frame(3);  // the fixed-step clock now trails the frame clock
    ASSERT_LT(Time::fixedTime(), Time::frameTime());
    const double start = Time::realtimeSinceStartup();
    Engine::TimeDriver::BeginFixedStep();
    stopper->StartDelay();
    Engine::TimeDriver::EndFixedStep();
    EXPECT_NEAR(RunUntilRestored(0.25f) - start, 0.25, 1e-6);
}

TEST_F(HitStop, DisabledComponentDoesNothingAndADestroyedOneGivesTheSpeedBack) {
    auto* stopper = Object("HitStop")->AddComponent<GlobalHitStopperObj>();
    stopper->SetEnabledHitStop(false);
    stopper->StartDelay();
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    stopper->SetEnabledHitStop(true);
    stopper->StartDelay();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.2f);
    Engine::Object::Destroy(stopper->gameObject());
    Frame();
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

// ---- shake ----

struct Shake : LibraryScene {
    GameObject* target = nullptr;
    ObjectShake* shake = nullptr;
    const Vector3 rest{1, 2, 3};
    const Quaternion restRotation = Quaternion::Euler(10, 20, 30);
    void SetUp() override {
        LibraryScene::SetUp();
        GameObject* parent = Object("Parent", {5, 0, 0});
        target = Object("Target", {}, parent);
        target->transform()->SetLocalPositionAndRotation(rest, restRotation);
        shake = Object("Shaker")->AddComponent<ObjectShake>();
        shake->SetTargetTransform(target->transform());
    }
};

TEST_F(Shake, DefaultsLast67StepsWithTheIntensityFallingLinearly) {
    shake->BeginShake();
    EXPECT_FLOAT_EQ(shake->CurrentIntensity(), 0.2f);
    int steps = 0;
    while (shake->IsShaking() && steps < 1000) {
        const float i = shake->CurrentIntensity();
        Step();
        if (!shake->IsShaking()) break;  // the step that finds the intensity used up
        ++steps;
        EXPECT_NEAR(shake->CurrentIntensity(), 0.2f - 0.003f * steps, 1e-5f);
        // The offset stays inside the sphere of the intensity used, in the parent's space.
        EXPECT_LE((target->transform()->localPosition() - rest).Magnitude(), i + 1e-5f);
        const Quaternion q = target->transform()->localRotation();
        EXPECT_NEAR(std::sqrt(Quaternion::Dot(q, q)), 1.0f, 1e-5f) << "renormalised";
        EXPECT_LE(Quaternion::Angle(q, restRotation), 60.0f);
    }
    EXPECT_EQ(steps, 67);  // ceil(0.2 / 0.003)
    EXPECT_FALSE(shake->IsShaking());
}

TEST_F(Shake, EndsWhereItStoodAndIgnoresABeginWhileRunning) {
    shake->BeginShake();
    Step(10);
    const float i = shake->CurrentIntensity();
    shake->BeginShake();  // ignored: no reset to full intensity
    EXPECT_FLOAT_EQ(shake->CurrentIntensity(), i);
    shake->StopShake();
    Step();  // the step only notices the stop
    const Vector3 last = target->transform()->localPosition();
    EXPECT_GT((last - rest).Magnitude(), 0.0f) << "the shaken pose is kept, not reset";
    Step(5);
    EXPECT_FALSE(shake->IsShaking());
    ExpectNear(target->transform()->localPosition(), last, 0.0f);
    // A new shake starts again at full intensity around the same rest pose.
    shake->BeginShake();
    EXPECT_FLOAT_EQ(shake->CurrentIntensity(), 0.2f);
    ExpectNear(shake->OriginLocalPosition(), rest);
}

TEST_F(Shake, NoIntensityNoShake) {
    shake->SetShake(0.0f, 0.003f);
    shake->BeginShake();
    EXPECT_TRUE(shake->IsShaking());
    Step();
    EXPECT_FALSE(shake->IsShaking());
    ExpectNear(target->transform()->localPosition(), rest, 0.0f);
}

// ---- gain ----

struct Gain : LibraryScene {
    GainKeeper* gain = nullptr;
    void SetUp() override {
        LibraryScene::SetUp();
        gain = Object("Gain")->AddComponent<GainKeeper>();
    }
};

TEST_F(Gain, RisesHoldsThenFallsAndIsGainingFollowsTheRateNotTheHold) {
    gain->SetChaserDeltaMultiplier(0.5f);
    gain->SetKeepDuration(0.09f);  // ends in the fifth fixed step
    gain->SetRange(10.0f, 20.0f);
    EXPECT_FLOAT_EQ(gain->CurrentValue(), 10.0f);
    gain->BeginGain();
    // Each step halves the distance to 1: 0.5, 0.75, 0.875, ...; the hold covers five steps.
    const float rising[] = {0.5f, 0.75f, 0.875f, 0.9375f, 0.96875f};
    for (float expected : rising) {
        Step();
        EXPECT_FLOAT_EQ(gain->CurrentRate(), expected);
    }
    EXPECT_TRUE(gain->IsGaining());
    EXPECT_NEAR(gain->CurrentValue(), 10.0f + 10.0f * 0.96875f, 1e-4f);
    // The fifth step chased 1 before the hold completed; from the sixth on the rate
    // halves toward 0.
    Step();
    EXPECT_FLOAT_EQ(gain->CurrentRate(), 0.484375f);
    EXPECT_FALSE(gain->IsGaining()) << "0.48 is not above 0.5";
    Step();
    EXPECT_FLOAT_EQ(gain->CurrentRate(), 0.2421875f);
}

TEST_F(Gain, ABeginDuringTheHoldRestartsItAndResetDropsToZeroAtOnce) {
    gain->SetChaserDeltaMultiplier(0.5f);
    gain->SetKeepDuration(0.09f);
    gain->BeginGain();
    Step(4);
    gain->BeginGain();  // hold restarted: five more steps at target 1
    Step(5);
    EXPECT_GT(gain->CurrentRate(), 0.99f);
    Step(2);
    EXPECT_LT(gain->CurrentRate(), 0.6f);
    gain->BeginGain();
    Step();
    gain->Reset();
    EXPECT_FLOAT_EQ(gain->CurrentRate(), 0.0f);
    EXPECT_FLOAT_EQ(gain->CurrentValue(), 0.0f);
}

TEST_F(Gain, DefaultMultiplierZeroNeverMoves) {
    gain->BeginGain();
    Step(50);
    EXPECT_FLOAT_EQ(gain->CurrentRate(), 0.0f);
    EXPECT_FALSE(gain->IsGaining());
}

}  // namespace
}  // namespace PhysicsLibraryTest
