// The game's level flow reaches the CPI kit: entering Playing is a level start,
// entering Completed a level end (with the loop token when the next index wraps
// to 0); the game's bridge releases the analytics queue to attribution and logs
// each event.
#include "game/LevelServices.h"

#include <gtest/gtest.h>

#include "GameTestApp.h"
#include "engine/core/Diagnostics.h"
#include "engine/services/AttributionClient.h"
#include "services/AdjustWrapper.h"
#include "services/CpiTestKit.h"

namespace {

using namespace GameTest;
using nlohmann::json;

struct LevelServicesTest : GameApp {
    void SetUp() override {
        GameApp::SetUp();
        Engine::AttributionClientOptions options;
        options.directory = data;
        Engine::AttributionClient::ResetInstance(options);
        // Keys with tokens, so the token events are seen.
        Write(assets / "Settings" / "AdKeysPrototype.json",
              {{"type", "AdKeysPrototype"},
               {"fields",
                {{"_adjustAppToken", "abcdef123456"},
                 {"_adjustLevelStartEventToken", "start"},
                 {"_adjustLevelEndEventToken", "end"},
                 {"_adjustLevelLoopEventToken", "loop"}}}});
    }
    void TearDown() override {
        Engine::AttributionClient::ShutdownInstance();
        GameApp::TearDown();
    }
    Pelor::HyperCasual::CpiTestKit* AddKit() {
        Engine::GameObject* go = Engine::Scene::Active()->CreateGameObject("CpiKit");
        auto* adjust = go->AddComponent<Pelor::HyperCasual::AdjustWrapper>();
        auto* kit = go->AddComponent<Pelor::HyperCasual::CpiTestKit>();
        kit->SetAdjust(adjust);
        return kit;
    }
    // Token events and generic event names ("=name:index") in order.
    static std::vector<std::string> Sent() {
        std::vector<std::string> out;
        for (const auto& text : Engine::AttributionClient::Instance().PendingRecords()) {
            json r = json::parse(text);
            if (r["kind"] != "event") continue;
            if (!r["event_token"].get<std::string>().empty()) out.push_back(r["event_token"]);
            else {
                ENGINE_STRING_CONCAT_WARNINGS_OFF
                std::string e = "=" + r["callback_params"]["event_name"].get<std::string>();
                if (r["callback_params"].contains("level_index")) e += ":" + r["callback_params"]["level_index"].get<std::string>();
                ENGINE_STRING_CONCAT_WARNINGS_ON
                out.push_back(e);
            }
        }
        return out;
    }
    void Clear() {
        Current()->cleared = true;
        Frames(2);
        ASSERT_EQ(State(), Game::GameState::Completed);
        Frames(132);  // the 2.5 s hold, then the next level plays
        ASSERT_EQ(State(), Game::GameState::Playing);
    }
};

TEST_F(LevelServicesTest, StartsEndsAndTheLoopReachTheKitInOrder) {
    WriteLevels({"A", "B"});
    BuildScene();
    auto* kit = AddKit();
    Frames(3);
    ASSERT_EQ(State(), Game::GameState::Playing);
    Clear();  // A: the next index is 1
    Clear();  // B: the next index wraps to 0
    EXPECT_EQ(Sent(), (std::vector<std::string>{"start", "=pl_first_open", "=pl_session_start", "=level_start:0", "end",
                                                "=level_end:0", "start", "=level_start:1", "end", "loop",
                                                "=level_end:1", "start", "=level_start:2"}));
    EXPECT_EQ(kit->saveDataRecord().levelIndex, 2);
    EXPECT_EQ(Lines("[Analytics] level_end level_index=1 ").size(), 1u);
}

TEST_F(LevelServicesTest, WithoutAKitTheHooksDoNothing) {
    WriteLevels({"A"});
    BuildScene();
    Frames(3);
    Clear();
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
