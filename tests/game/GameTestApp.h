/*
 * Runs the real flow code frame by frame against levels whose outcome the test decides. A test
 * writes the level files first, then calls BuildScene, which loads the level list from disk, then
 * steps with Frames. It steers the flow by setting flags on the TestLevel that Current returns,
 * and reads the effect from State, the level's counters, the saved text and the log lines.
 * BuildScene fills the scene pointers of the fixture, so State, Current and RootChildren are
 * usable only after it.
 */
#pragma once
// A headless application for the game-flow tests: one fixed step per frame
// (frame time = fixed step = 0.02 s), no engine subsystems, stored settings in a
// fresh folder, and an asset root of its own holding a level list and level
// templates whose root is a TestLevel: a level whose outcome flags the test sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/ServiceLocator.h"
#include "engine/app/Application.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/Selectable.h"
#include "game/Level.h"
#include "game/LevelManager.h"
#include "game/Main.h"
#include "game/UIManager.h"
#include "input/InputController.h"

namespace GameTest {

namespace fs = std::filesystem;

// A level whose flags are set by the test; it counts the calls Main makes.
class TestLevel : public Game::Level {
    ENGINE_REFLECTED(TestLevel)
public:
    // The flags are independent and stay as the test set them, so several can be true at once to
    // check which outcome wins.
    bool cleared = false, failed = false, restart = false;
    int initCalls = 0, startCalls = 0, fixedCalls = 0, frameCalls = 0, lateCalls = 0;
    // Grows only while startCalls is 0: two fixed updates before StartLevel and three after it
    // leave this at 2 and fixedCalls at 5.
    int fixedCallsBeforeStart = 0;
    // Replaces the base method without calling it, so the UI manager has to be stored and
    // initialized here. A null one is accepted.
    void InitLevel(Game::UIManager* ui) override {
        _uiManager = ui;
        if (ui) ui->Initialize();
        ++initCalls;
    }
    // Unlike the other overrides this one still runs the base code, after the count has gone up.
    void StartLevel() override {
        ++startCalls;
        Level::StartLevel();
    }
    bool IsCleared() const override { return cleared; }
    bool IsFailed() const override { return failed; }
    bool IsNeededRestart() const override { return restart; }
    // The three update overrides only count and leave the base versions out, so no level logic can
    // change the flags behind the test's back.
    void ManualUpdate(Game::GameStateMachine&, Utilities::InputController&) override { ++frameCalls; }
    void ManualFixedUpdate(Game::GameStateMachine&, Utilities::InputController&) override {
        ++fixedCalls;
        if (startCalls == 0) ++fixedCallsBeforeStart;
    }
    void ManualLateUpdate(Game::GameStateMachine&, Utilities::InputController&) override { ++lateCalls; }
};

struct GameApp : ::testing::Test {
    Engine::Application app;
    fs::path assets;
    fs::path data;
    // Held by pointer because the capture has to begin after the application is initialized and
    // end after it is shut down.
    std::unique_ptr<Engine::ScopedMemoryLog> log;
    Game::Main* main = nullptr;
    Game::LevelManager* levelManager = nullptr;
    Game::UIManager* ui = nullptr;
    Engine::Button* retry = nullptr;
    Engine::GameObject* levelRoot = nullptr;

    void SetUp() override {
        Engine::Log::SetStderrEnabled(false);
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A slash left in the name would turn it into nested folders: "Case/0" becomes "Case_0".
        std::replace(name.begin(), name.end(), '/', '_');  // parameterised tests are named "Test/Case"
        assets = fs::path(::testing::TempDir()) / ("mercury-game-assets-" + name);
        data = fs::path(::testing::TempDir()) / ("mercury-game-data-" + name);
        // TearDown leaves both folders on disk, so they are emptied here. Otherwise a save or
        // level file from an earlier run would leak into this one.
        fs::remove_all(assets);
        fs::remove_all(data);
        fs::create_directories(assets / "Levels");
        fs::create_directories(assets / "Settings");
        Engine::AppSettings s;
        s.headless = true;
        s.subsystems = {"none"};
        s.dataDir = data.string();
        s.frameDt = 0.02f;
        std::string error;
        // A failure here ends SetUp and skips the test body, but TearDown still runs, then with
        // log still null.
        ASSERT_TRUE(app.Initialize(s, error)) << error;
        Engine::Assets::SetRoot(assets.string());
        log = std::make_unique<Engine::ScopedMemoryLog>();
    }
    void TearDown() override {
        // The memory log goes after the shutdown, so it is still in place for whatever is logged
        // on the way down.
        app.Shutdown();
        Engine::Assets::SetRoot("");
        log.reset();
        Engine::Log::SetStderrEnabled(true);
    }

    static void Write(const fs::path& file, const nlohmann::json& j) {
        // The stream is a temporary: it closes at the end of this statement, so the file is
        // complete before anything loads it. It creates no folders; SetUp has made the two in use.
        std::ofstream(file) << j.dump(2);
    }
    // Level templates named `names` (root object names) and a list of `listed` entries.
    void WriteLevels(const std::vector<std::string>& names, std::vector<std::string> listed = {}) {
        // Pass a different list to get entries without a template: names {"A"} with listed {"A",
        // "B"} lists a second level that has no file.
        if (listed.empty()) listed = names;
        for (const std::string& n : names)
            Write(assets / "Levels" / (n + ".json"), {{"name", n}, {"components", {{{"type", "TestLevel"}}}}});
        // Made an array explicitly, so that with no entries the file holds [] and not null.
        nlohmann::json levels = nlohmann::json::array();
        for (const std::string& n : listed) levels.push_back("Levels/" + n);
        Write(assets / "Settings" / "LevelList.json", {{"type", "LevelListAsset"}, {"fields", {{"Levels", levels}}}});
    }
    void SetSavedIndex(int index) {
        // An index of 3 is stored as {"LevelIndex":3}, under the same key that Saved reads.
        Engine::StoredSettings::Instance().SetString("SAVE_DATA_KEY", "{\"LevelIndex\":" + std::to_string(index) + "}");
        Engine::StoredSettings::Instance().Save();
    }
    std::string Saved() { return Engine::StoredSettings::Instance().GetString("SAVE_DATA_KEY", ""); }

    // The game scene in code: level root (optionally with a leftover level), level
    // manager, UI manager with a retry button and sliders, service locator and Main.
    void BuildScene(bool leftoverLevel = false) {
        Engine::Scene& scene = app.ResetScene("Game");
        // Lives until the function returns, so it spans the creation of the components and the
        // references handed to them afterwards.
        Engine::SceneBuildScope batch(&scene);
        levelRoot = scene.CreateGameObject("LevelRoot");
        if (leftoverLevel) {
            Engine::GameObject* left = scene.CreateGameObject("Leftover");
            left->transform()->SetParent(levelRoot->transform(), false);
            left->AddComponent<TestLevel>();
        }
        Engine::GameObject* lmObject = scene.CreateGameObject("LevelManager");
        levelManager = lmObject->AddComponent<Game::LevelManager>();
        levelManager->SetLevelRoot(levelRoot->transform());
        // Reads the list that WriteLevels wrote, which is why that call has to come first.
        levelManager->SetLevelList(Engine::Assets::Load<Game::LevelListAsset>("Settings/LevelList"));
        Engine::GameObject* uiObject = scene.CreateGameObject("UI");
        auto* stage = scene.CreateGameObject("StageSlider")->AddComponent<Engine::Slider>();
        auto* progress = scene.CreateGameObject("ProgressSlider")->AddComponent<Engine::Slider>();
        retry = scene.CreateGameObject("RetryButton")->AddComponent<Engine::Button>();
        ui = uiObject->AddComponent<Game::UIManager>();
        ui->SetWidgets(stage, progress, retry);
        auto* locator = scene.CreateGameObject("ServiceLocator")->AddComponent<Utilities::ServiceLocator>();
        // Created last, because it is given pointers to the objects above.
        main = scene.CreateGameObject("Main")->AddComponent<Game::Main>();
        main->SetReferences(levelManager, ui, locator);
    }

    // Reaching play takes several frames: with a level listed, the state is Loading one frame
    // after BuildScene and Playing after three.
    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) app.RunFrame();
    }
    // Null when there is no current level or when it is not a TestLevel.
    TestLevel* Current() const { return dynamic_cast<TestLevel*>(levelManager->CurrentLevel()); }
    Game::GameState State() const { return main->CurrentState(); }
    int RootChildren() const { return levelRoot->transform()->childCount(); }
    std::vector<std::string> Lines(const std::string& prefix) const {
        std::vector<std::string> out;
        // Searching backwards from position 0 can match only at the start of the message, so
        // "[Main]" finds "[Main] change state" but not a line that mentions it later.
        for (auto& m : log->sink().Messages())
            if (m.rfind(prefix, 0) == 0) out.push_back(m);
        return out;
    }
};

}  // namespace GameTest
