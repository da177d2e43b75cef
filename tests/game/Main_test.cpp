// Main's game flow: start-up, deferred state changes, outcome checks, retries,
// the result sequences, progression with wrap-around and the saved index.
#include "GameTestApp.h"
#include "game/GameEvents.h"

namespace GameTest {
namespace {

using Game::GameState;

// The tests write a list of test levels, may set a saved index, build the scene and then step the
// whole app with Frames. The level list and the index come before BuildScene, since start-up works
// from them. Outcomes are raised as flags on the current test level or through the buttons, and
// are read back from the state, the log, the saved text and the statistics. A state change asked
// for in one step is carried out in the next, which is why many tests step twice between a cause
// and its effect.
TEST_F(GameApp, StartUpLoadsTheSavedLevelInTheFirstStepAndPlaysInTheNext) {
    WriteLevels({"A", "B", "C"});
    SetSavedIndex(1);
    BuildScene();
    Frames(1);
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->gameObject()->name(), "B");
    EXPECT_EQ(State(), GameState::Loading);
    EXPECT_EQ(Current()->initCalls, 1);
    EXPECT_EQ(Current()->startCalls, 0);
    // The new level got its first fixed step in the step that loaded it.
    EXPECT_EQ(Current()->fixedCallsBeforeStart, 1);
    Frames(1);
    EXPECT_EQ(State(), GameState::Playing);
    EXPECT_EQ(Current()->startCalls, 1);
    EXPECT_EQ(Saved(), "{\"LevelIndex\":1}");
    EXPECT_NE(Utilities::ServiceLocator::Resolve<Game::GameStateMachine>(), nullptr);
    EXPECT_NE(Utilities::ServiceLocator::Resolve<Utilities::InputController>(), nullptr);
    EXPECT_EQ(Utilities::ServiceLocator::Resolve<Game::Main::SaveDataType>(), main->SaveData());
}

TEST_F(GameApp, TheStartUpLogIsInOrder) {
    WriteLevels({"A"});
    // No saved index is set, so the first expected line tells of save data being created.
    BuildScene();
    // Two steps reach Playing; the third shows that nothing more is logged after it.
    Frames(3);
    std::vector<std::string> lines;
    // A search from position 0 that returns 0 means the line starts with that text. Two of the
    // tags are left open so that they also match lines naming a method, such as the one for
    // loading the save data.
    for (auto& m : log->sink().Messages())
        if (m.rfind("[Main", 0) == 0 || m.rfind("[LevelManger]", 0) == 0 || m.rfind("[SaveDataWrapper", 0) == 0)
            lines.push_back(m);
    const std::vector<std::string> expected = {
        "[SaveDataWrapper.Load] not exists data and create data",
        "[Main] on before change state - current state: None, next state: Loading",
        "[Main] change state - on enter: loading state",
        "[LevelManger] LoadLevel - level index: 0, level count: 1",
        "[LevelManger] LoadLevel - current level obj name: A",
        "[Main] on before change state - current state: Loading, next state: Playing",
        "[Main] change state - on enter: playing state",
    };
    // The whole list is compared, so an extra, missing or swapped line fails as well.
    EXPECT_EQ(lines, expected);
}

TEST_F(GameApp, ALevelLeftUnderTheRootIsInactiveAtOnceAndGoneAfterStartUp) {
    WriteLevels({"A"});
    BuildScene(true);
    // The leftover level is still a child before the first step, but switched off, so it cannot
    // take part in start-up.
    ASSERT_EQ(RootChildren(), 1);
    EXPECT_FALSE(levelRoot->transform()->GetChild(0)->gameObject()->activeSelf());
    Frames(1);
    // Still one child, but a different one: the leftover is gone and the loaded level has taken
    // its place.
    ASSERT_EQ(RootChildren(), 1);
    EXPECT_EQ(levelRoot->transform()->GetChild(0)->gameObject()->name(), "A");
}

TEST_F(GameApp, ARetryPressOutsidePlayingIsIgnoredAndNotRemembered) {
    WriteLevels({"A", "B"});
    BuildScene();
    Frames(3);
    ASSERT_EQ(State(), GameState::Playing);

    // In Loading: a restart asks for Loading; the press is reported in the step that
    // enters it.
    Current()->restart = true;
    // This step only asks for Loading, so the press below falls into the step that enters it.
    Frames(1);
    retry->onClick.Invoke();
    Frames(1);
    ASSERT_EQ(State(), GameState::Loading);
    // Enough steps to be Playing again and to act on the press, had it been remembered.
    Frames(4);
    EXPECT_EQ(State(), GameState::Playing);
    EXPECT_TRUE(Lines("[Main.OnClickRetryLevelButton]").empty());
    // Exactly two loads: start-up and the restart. A third would come from the press.
    EXPECT_EQ(Lines("[LevelManger] LoadLevel - level index: 0, level count: 2").size(), 2u);

    // In Completed: the sequence runs on and advances.
    Current()->cleared = true;
    Frames(2);
    ASSERT_EQ(State(), GameState::Completed);
    retry->onClick.Invoke();
    Frames(3);
    // The press has not cut the hold short.
    EXPECT_EQ(State(), GameState::Completed);
    EXPECT_TRUE(Lines("[Main.OnClickRetryLevelButton]").empty());
    Frames(130);  // 2.5 s hold
    EXPECT_EQ(State(), GameState::Playing);
    // The cleared level moved the index from 0 to 1, so the failure below happens on the second
    // level.
    EXPECT_EQ(levelManager->CurrentLevelIndex(), 1);
    EXPECT_TRUE(Lines("[Main.OnClickRetryLevelButton]").empty());

    // In Failed.
    Current()->failed = true;
    Frames(2);
    ASSERT_EQ(State(), GameState::Failed);
    retry->onClick.Invoke();
    Frames(3);
    EXPECT_EQ(State(), GameState::Failed);
    Frames(110);  // 2 s hold, then the same level again
    EXPECT_EQ(State(), GameState::Playing);
    EXPECT_EQ(levelManager->CurrentLevelIndex(), 1);
    EXPECT_TRUE(Lines("[Main.OnClickRetryLevelButton]").empty());
}

TEST_F(GameApp, ARetryPressWhilePlayingReloadsTheSameLevel) {
    WriteLevels({"A", "B"});
    SetSavedIndex(1);
    BuildScene();
    Frames(3);
    // A weak handle: the old level must be gone, which its address cannot tell
    // (the allocator may hand the same address to the new level).
    Engine::Ref<TestLevel> before = Current();
    retry->onClick.Invoke();
    Frames(1);
    EXPECT_EQ(State(), GameState::Playing);  // requested, carried out at the next step
    Frames(1);
    EXPECT_EQ(State(), GameState::Loading);
    EXPECT_FALSE(before) << "the previous level still exists";
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->gameObject()->name(), "B");
    EXPECT_EQ(Lines("[Main.OnClickRetryLevelButton]").size(), 1u);
}

TEST_F(GameApp, ClearedAndRetryInOneStepReloadTheSameLevelWithoutResult) {
    WriteLevels({"A", "B"});
    BuildScene();
    Frames(3);
    ASSERT_EQ(State(), GameState::Playing);
    // A weak handle: the old level must be gone, which its address cannot tell
    // (the allocator may hand the same address to the new level).
    Engine::Ref<TestLevel> before = Current();
    before->cleared = true;
    retry->onClick.Invoke();
    Frames(1);  // Completed requested, then replaced by Loading
    Frames(1);
    EXPECT_EQ(Lines("[Main.OnClickRetryLevelButton]").size(), 1u);
    EXPECT_TRUE(Lines("[Main] change state - on enter: completed state").empty());
    EXPECT_EQ(levelManager->CurrentLevelIndex(), 0);
    ASSERT_NE(Current(), nullptr);
    EXPECT_FALSE(before) << "the previous level still exists";
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->gameObject()->name(), "A");
    EXPECT_EQ(main->Statistics().retries, 1);
    EXPECT_EQ(main->Statistics().levelsCleared, 0);
}

TEST_F(GameApp, ARestartReloadsTheSameLevelAndSavesTheSameIndex) {
    WriteLevels({"A", "B", "C"});
    SetSavedIndex(2);
    BuildScene();
    Frames(3);
    // A weak handle: the old level must be gone, which its address cannot tell
    // (the allocator may hand the same address to the new level).
    Engine::Ref<TestLevel> before = Current();
    ASSERT_TRUE(before);
    before->restart = true;
    Frames(2);
    EXPECT_FALSE(before) << "the previous level still exists";
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->gameObject()->name(), "C");
    EXPECT_EQ(RootChildren(), 1);
    EXPECT_EQ(Lines("[LevelManger] LoadLevel - level index: 2, level count: 3").size(), 2u);
    EXPECT_EQ(Saved(), "{\"LevelIndex\":2}");
    EXPECT_EQ(main->Statistics().restarts, 1);
}

TEST_F(GameApp, ClearingTheLastLevelContinuesWithLevelZeroAfterTheHold) {
    WriteLevels({"A", "B", "C"});
    SetSavedIndex(2);
    BuildScene();
    Frames(3);
    Current()->cleared = true;
    Frames(1);  // Completed requested
    Frames(1);  // Completed entered: the sequence starts
    ASSERT_EQ(State(), GameState::Completed);
    // Taken once Completed has been entered, so the measured time is the hold without the step
    // that requested it. The loop below gives up after 5 s, so a stuck sequence fails the test and
    // does not hang it.
    const float began = Engine::Time::time();
    while (State() == GameState::Completed && Engine::Time::time() - began < 5.0f) Frames(1);
    EXPECT_NEAR(Engine::Time::time() - began, 2.5f, 0.05f);
    // From index 2 the next would be 3, which with three levels wraps to 0.
    EXPECT_EQ(Lines("[LevelManger] NextLevel - level index: 0, level count: 3").size(), 1u);
    Frames(2);
    EXPECT_EQ(State(), GameState::Playing);
    EXPECT_EQ(Current()->gameObject()->name(), "A");
    // The new index is saved, so the next start would begin with the first level and not repeat
    // the last.
    EXPECT_EQ(Saved(), "{\"LevelIndex\":0}");
    EXPECT_EQ(main->Statistics().levelsCleared, 1);
}

TEST_F(GameApp, AFailedLevelReloadsAtTheSameIndexAfterTheFailedHold) {
    WriteLevels({"A", "B"});
    SetSavedIndex(1);
    BuildScene();
    Frames(3);
    Current()->failed = true;
    Frames(2);
    ASSERT_EQ(State(), GameState::Failed);
    // One line means that the sequence was started once, on entry, and not again in every step of
    // the state.
    EXPECT_EQ(Lines("[Main.FailedLevelSequence]").size(), 1u);
    const float began = Engine::Time::time();
    while (State() == GameState::Failed && Engine::Time::time() - began < 5.0f) Frames(1);
    EXPECT_NEAR(Engine::Time::time() - began, 2.0f, 0.05f);
    Frames(2);
    // Failing must leave the index alone: after the hold the second level is loaded again.
    EXPECT_EQ(levelManager->CurrentLevelIndex(), 1);
    EXPECT_EQ(Current()->gameObject()->name(), "B");
}

TEST_F(GameApp, OutcomesAreReadInTheirOrderOnlyWhilePlaying) {
    WriteLevels({"A", "B"});
    BuildScene();
    // One step only, so the level is loaded but its outcomes are not yet being read.
    Frames(1);
    // Flags raised before Playing are not read in Loading.
    Current()->restart = true;
    Current()->cleared = true;
    // This step enters Playing, finds both flags still up and requests one change, which the
    // following step carries out.
    Frames(1);
    ASSERT_EQ(State(), GameState::Playing);
    Frames(1);
    // Cleared wins over restart.
    EXPECT_EQ(State(), GameState::Completed);
    EXPECT_EQ(main->Statistics().restarts, 0);
}

TEST_F(GameApp, TheNextLevelControlAdvancesAndReloads) {
    WriteLevels({"A", "B"});
    BuildScene();
    Frames(3);
    // Called directly on Main, so no button has to exist for it.
    main->OnClickNextLevelButton();
    Frames(2);
    EXPECT_EQ(Current()->gameObject()->name(), "B");
    EXPECT_EQ(Lines("[Main.OnClickNextLevelButton] ").size(), 1u);
    // The advanced index is saved as well, not just used for this load.
    EXPECT_EQ(Saved(), "{\"LevelIndex\":1}");
}


// The game's events, recorded in order: what listeners (sound, feedback) hear of
// a start, a clear, a restart and a retry.
struct EventLog {
    using E = Game::GameEvents;
    std::vector<std::string> lines;
    Engine::EventToken started, cleared, restart, retry;
    EventLog() {
        started = E::LevelStarted.Subscribe([this](int i) { lines.push_back("started " + std::to_string(i)); });
        cleared = E::LevelCleared.Subscribe([this](int i) { lines.push_back("cleared " + std::to_string(i)); });
        restart = E::RestartZoneHit.Subscribe([this] { lines.push_back("restart"); });
        retry = E::RetryPressed.Subscribe([this] { lines.push_back("retry"); });
    }
    ~EventLog() {
        E::LevelStarted.Unsubscribe(started);
        E::LevelCleared.Unsubscribe(cleared);
        E::RestartZoneHit.Unsubscribe(restart);
        E::RetryPressed.Unsubscribe(retry);
    }
};

TEST_F(GameApp, TheGameRaisesItsEventsOncePerStartClearRestartAndRetry) {
    EventLog events;
    WriteLevels({"A", "B"});
    BuildScene();
    Frames(3);
    EXPECT_EQ(events.lines, (std::vector<std::string>{"started 0"}));
    Current()->restart = true;
    Frames(3);
    retry->onClick.Invoke();
    Frames(3);
    Current()->cleared = true;
    const float began = Engine::Time::time();
    while (Engine::Time::time() - began < 3.5f) Frames(1);
    const std::vector<std::string> expected = {"started 0", "restart", "started 0", "retry",
                                               "started 0", "cleared 0", "started 1"};
    EXPECT_EQ(events.lines, expected);
}
}  // namespace
}  // namespace GameTest
