// What Main keeps doing in every state and in which order it asks a level for its
// outcome: faults here leave the game looking right in a quick try and wrong in play.
#include "GameTestApp.h"

namespace GameTest {
namespace {

using Game::GameState;

TEST_F(GameApp, TheLevelIsDrivenInEveryPhaseWhileTheResultShows) {
    WriteLevels({"A", "B"});
    BuildScene();
    Frames(3);
    ASSERT_EQ(State(), GameState::Playing);
    Current()->cleared = true;
    Frames(2);
    ASSERT_EQ(State(), GameState::Completed);
    const int frames = Current()->frameCalls, fixed = Current()->fixedCalls, late = Current()->lateCalls;
    Frames(10);
    ASSERT_EQ(State(), GameState::Completed);
    // The blobs keep rolling and the camera keeps its place under the result badge.
    EXPECT_EQ(Current()->frameCalls, frames + 10);
    EXPECT_EQ(Current()->fixedCalls, fixed + 10);
    EXPECT_EQ(Current()->lateCalls, late + 10);
}

TEST_F(GameApp, FailedIsCheckedBeforeRestart) {
    WriteLevels({"A"});
    BuildScene();
    Frames(3);
    Current()->failed = true;
    Current()->restart = true;
    Frames(2);
    EXPECT_EQ(State(), GameState::Failed);
    EXPECT_EQ(main->Statistics().restarts, 0);
}

TEST_F(GameApp, ClearedWinsOverFailedAndRestart) {
    WriteLevels({"A"});
    BuildScene();
    Frames(3);
    Current()->cleared = Current()->failed = Current()->restart = true;
    Frames(2);
    EXPECT_EQ(State(), GameState::Completed);
}

TEST_F(GameApp, AskingForTheStateItIsInChangesNothing) {
    WriteLevels({"A", "B"});
    BuildScene();
    Frames(1);
    ASSERT_EQ(State(), GameState::Loading);
    // The next-level control asks for Loading while Loading is current: no second load.
    main->OnClickNextLevelButton();
    Frames(2);
    EXPECT_EQ(State(), GameState::Playing);
    EXPECT_EQ(Lines("[LevelManger] LoadLevel - level index").size(), 1u);
    EXPECT_EQ(Lines("[Main] change state - on enter: loading state").size(), 1u);
}

}  // namespace
}  // namespace GameTest
