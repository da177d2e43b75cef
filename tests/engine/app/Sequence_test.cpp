// Waiting sequences: start, waits, nesting, time scale, ownership.
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"

using namespace Engine;

namespace {
class Host : public Behaviour {
public:
    std::vector<std::string> log;
    Sequence Inner() {
        log.push_back("inner-start");
        co_await WaitForFixedUpdate();
        log.push_back("inner-fixed@" + std::to_string(Time::fixedStepCount()));
    }
    Sequence Outer() {
        log.push_back("start");
        co_await NextFrame();
        log.push_back("frame@" + std::to_string(Time::frameCount()));
        co_await Inner();
        log.push_back("after-inner");
        co_await WaitForSeconds(1.0f);
        log.push_back("seconds@" + std::to_string(Time::frameCount()));
    }
    Sequence Realtime(float s) {
        co_await WaitForSecondsRealtime(s);
        log.push_back("real@" + std::to_string(Time::frameCount()));
    }
    Sequence Forever() {
        for (;;) {
            co_await NextFrame();
            ++ticks;
        }
    }
    int ticks = 0;
};

struct SeqFixture : ::testing::Test {
    Application app;
    void SetUp() override {
        Log::SetStderrEnabled(false);
        AppSettings s;
        s.headless = true;
        s.subsystems = {"none"};
        s.dataDir = ::testing::TempDir() + "mercury-scene-test";
        s.frameDt = 0.1f;  // five fixed steps a frame
        std::string error;
        ASSERT_TRUE(app.Initialize(s, error)) << error;
        app.ResetScene();
    }
    void TearDown() override {
        app.Shutdown();
        Log::SetStderrEnabled(true);
    }
};
}  // namespace

TEST_F(SeqFixture, RunsToFirstWaitAtOnceAndResumesInOrder) {
    auto* host = GameObject::Create("h")->AddComponent<Host>();
    uint64_t id = host->StartSequence(host->Outer());
    EXPECT_EQ(host->log, (std::vector<std::string>{"start"}));
    app.RunFrame();  // frame 1: resumes after NextFrame, starts Inner up to its wait
    EXPECT_EQ(host->log, (std::vector<std::string>{"start", "frame@1", "inner-start"}));
    app.RunFrame();  // frame 2: the first fixed step of the frame (6) ends Inner
    ASSERT_GE(host->log.size(), 5u);
    EXPECT_EQ(host->log[3], "inner-fixed@6");
    EXPECT_EQ(host->log[4], "after-inner");
    EXPECT_TRUE(host->IsSequenceRunning(id));
    // WaitForSeconds(1) began at fixed time 0.12 (inside step 6): done at game time >= 1.12.
    for (int i = 0; i < 20 && host->log.size() < 6; ++i) app.RunFrame();
    ASSERT_EQ(host->log.size(), 6u);
    EXPECT_EQ(host->log[5], "seconds@12");  // frame 12 is the first with time >= 1.12 (1.2)
    EXPECT_FALSE(host->IsSequenceRunning(id));
}

TEST_F(SeqFixture, GameTimeFollowsTimeScaleAndRealTimeDoesNot) {
    auto* host = GameObject::Create("h")->AddComponent<Host>();
    Time::SetTimeScale(0.5f);
    host->StartSequence([](Host* h) -> Sequence {
        co_await WaitForSeconds(1.0f);
        h->log.push_back("game@" + std::to_string(Time::frameCount()));
    }(host));
    host->StartSequence(host->Realtime(1.0f));
    for (int i = 0; i < 30; ++i) app.RunFrame();
    // 0.1 s real frames at scale 0.5: one game second takes 20 frames, one real second 10.
    EXPECT_EQ(host->log, (std::vector<std::string>{"real@10", "game@20"}));
    // Fixed steps follow scaled time with the step length unchanged: 30 frames * 0.05 / 0.02.
    EXPECT_EQ(Time::fixedStepCount(), 75);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
}

TEST_F(SeqFixture, EndsWithItsOwnerAndCanBeStopped) {
    auto* go = GameObject::Create("h");
    auto* host = go->AddComponent<Host>();
    uint64_t a = host->StartSequence(host->Forever());
    app.RunFrame();
    app.RunFrame();
    EXPECT_EQ(host->ticks, 2);
    host->StopSequence(a);
    app.RunFrame();
    EXPECT_EQ(host->ticks, 2);
    host->StartSequence(host->Forever());
    go->SetActive(false);  // deactivating the object ends its sequences
    go->SetActive(true);
    app.RunFrame();
    EXPECT_EQ(host->ticks, 2);
    host->StartSequence(host->Forever());
    EXPECT_EQ(app.scene().runningSequenceCount(), 1u);
    Object::DestroyImmediate(go);
    EXPECT_EQ(app.scene().runningSequenceCount(), 0u);
    app.RunFrame();
}
