// The game scene's controls: keys and the gamepad stick move the tilt slider
// through the UI like a finger (the slider's value comes from pointer events on
// its handle), R retries and Escape quits; with a menu open the keys leave the
// stage alone and Escape closes the menu first. The real game scene, headless,
// with the input, physics and UI subsystems and no drawing, played from its title.
#include <filesystem>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/Selectable.h"
#include "game/GameScreens.h"
#include "game/Main.h"
#include "game/UIManager.h"
#include "gtest/gtest.h"

namespace GameTest {
namespace {

using Engine::Input;
using Engine::InputEvent;
using Engine::KeyCode;

struct Controls : ::testing::Test {
    Engine::Application app;
    std::unique_ptr<Engine::ScopedMemoryLog> log;
    Game::Main* main = nullptr;
    Game::UIManager* ui = nullptr;
    Game::GameScreens* screens = nullptr;

    void SetUp() override {
        Engine::Log::SetStderrEnabled(false);
        const auto data = std::filesystem::path(::testing::TempDir()) / "mercury-game-controls";
        std::filesystem::remove_all(data);
        Engine::AppSettings s;
        s.headless = true;
        s.subsystems = {"AssetLoading", "InputSubsystem", "PhysicsSubsystem", "UISubsystem"};
        s.dataDir = data.string();
        std::string error;
        ASSERT_TRUE(app.Initialize(s, error)) << error;
        Input::Reset();
        log = std::make_unique<Engine::ScopedMemoryLog>();
        ASSERT_TRUE(app.LoadScene("Game", error)) << error;
        main = app.scene().FindObjectOfType<Game::Main>();
        ui = app.scene().FindObjectOfType<Game::UIManager>();
        ASSERT_NE(main, nullptr);
        ASSERT_NE(ui, nullptr);
        screens = app.scene().FindObjectOfType<Game::GameScreens>();
        ASSERT_NE(screens, nullptr);
        Frames(5);
        ASSERT_EQ(main->CurrentState(), Game::GameState::Playing);
        // The game opens on its title; Play, as the title's button does.
        ASSERT_EQ(screens->Current(), Game::GameScreens::Screen::Title);
        screens->Play();
    }
    void TearDown() override {
        app.Shutdown();
        log.reset();
        Engine::Log::SetStderrEnabled(true);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) app.RunFrame();
    }
    float Tilt() const { return ui->StageControlsSliderValue(); }
    bool Logged(const std::string& line) const {
        for (auto& m : log->sink().Messages())
            if (m == line) return true;
        return false;
    }
};

TEST_F(Controls, ArrowKeysAndADDragTheTiltSliderAndLetGo) {
    EXPECT_FLOAT_EQ(Tilt(), 0.5f);
    Input::QueueEvent(InputEvent::KeyDown(KeyCode::RightArrow));
    Frames(20);
    const float right = Tilt();
    EXPECT_GT(right, 0.75f);
    Input::QueueEvent(InputEvent::KeyUp(KeyCode::RightArrow));
    Frames(10);
    // The finger lifted where it was: the slider stays.
    EXPECT_NEAR(Tilt(), right, 0.05f);
    Input::QueueEvent(InputEvent::KeyDown(KeyCode::A));
    Frames(40);
    EXPECT_LT(Tilt(), 0.25f);
    Input::QueueEvent(InputEvent::KeyUp(KeyCode::A));
    Frames(3);
}

TEST_F(Controls, TheLeftStickSetsTheTiltAndLevelsWhenLetGo) {
    InputEvent connected;
    connected.type = InputEvent::Type::GamepadConnected;
    Input::QueueEvent(connected);
    Input::QueueEvent(InputEvent::GamepadAxisMove(Engine::GamepadAxis::LeftX, -1.0f));
    Frames(20);
    EXPECT_LT(Tilt(), 0.1f);
    Input::QueueEvent(InputEvent::GamepadAxisMove(Engine::GamepadAxis::LeftX, 0.0f));
    Frames(20);
    EXPECT_NEAR(Tilt(), 0.5f, 0.02f);
}

TEST_F(Controls, AFingerStillOnTheSliderDragsItBackAfterALevelLoad) {
    Input::QueueEvent(InputEvent::KeyDown(KeyCode::RightArrow));
    Frames(40);
    ASSERT_GT(Tilt(), 0.95f);
    // The retry reloads the level, whose initialisation puts the slider in the middle.
    main->OnClickRetryLevelButton();
    Frames(2);
    EXPECT_LT(Tilt(), 0.95f);
    Frames(10);
    EXPECT_GT(Tilt(), 0.95f);
    Input::QueueEvent(InputEvent::KeyUp(KeyCode::RightArrow));
    Frames(3);
}

TEST_F(Controls, RRetriesAndEscapeQuits) {
    Input::QueueEvent(InputEvent::KeyDown(KeyCode::R));
    Frames(1);
    Input::QueueEvent(InputEvent::KeyUp(KeyCode::R));
    Frames(3);
    EXPECT_TRUE(Logged("[Main.OnClickRetryLevelButton]"));
    EXPECT_EQ(main->Statistics().retries, 1);
    EXPECT_FALSE(app.quitRequested());
    Input::QueueEvent(InputEvent::KeyDown(KeyCode::Escape));
    Frames(2);
    EXPECT_TRUE(app.quitRequested());
}

TEST_F(Controls, WithAMenuOpenKeysLeaveTheStageAndEscapeClosesTheMenuFirst) {
    Input::QueueEvent(InputEvent::KeyDown(KeyCode::P));
    Frames(1);
    Input::QueueEvent(InputEvent::KeyUp(KeyCode::P));
    Frames(1);
    ASSERT_EQ(screens->Current(), Game::GameScreens::Screen::Pause);
    EXPECT_EQ(Engine::Time::timeScale(), 0.0f);
    // Neither the arrows nor R reach the stage or the retry button under the menu.
    Input::QueueEvent(InputEvent::KeyDown(KeyCode::RightArrow));
    Input::QueueEvent(InputEvent::KeyDown(KeyCode::R));
    Frames(20);
    Input::QueueEvent(InputEvent::KeyUp(KeyCode::RightArrow));
    Input::QueueEvent(InputEvent::KeyUp(KeyCode::R));
    Frames(2);
    EXPECT_FLOAT_EQ(Tilt(), 0.5f);
    EXPECT_FALSE(Logged("[Main.OnClickRetryLevelButton]"));
    // Escape: the menu closes, the clock runs again, the game goes on.
    Input::QueueEvent(InputEvent::KeyDown(KeyCode::Escape));
    Frames(1);
    Input::QueueEvent(InputEvent::KeyUp(KeyCode::Escape));
    Frames(1);
    EXPECT_EQ(screens->Current(), Game::GameScreens::Screen::None);
    EXPECT_EQ(Engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(app.quitRequested());
    // The next Escape, with no menu open, quits.
    Input::QueueEvent(InputEvent::KeyDown(KeyCode::Escape));
    Frames(2);
    EXPECT_TRUE(app.quitRequested());
}

}  // namespace
}  // namespace GameTest
