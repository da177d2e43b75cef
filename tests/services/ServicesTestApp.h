#pragma once
// A headless application with no engine subsystems, stored settings in a fresh
// folder, and the process-wide attribution client on that folder without an
// endpoint, so every record a test makes stays in the outbox where the test
// reads it. An optional asset root of the test's own holds keys with tokens.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/assets/Assets.h"
#include "engine/core/Diagnostics.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/services/AttributionClient.h"
#include "engine/storage/StoredSettings.h"
#include "services/Analytics.h"

namespace ServicesTest {

namespace fs = std::filesystem;

// An analytics bridge that records what it is sent.
struct RecordingBridge : Pelor::HyperCasual::IFirebaseWrapper {
    bool initializing = false;
    bool ready = false;
    std::vector<std::string> events;  // custom name, or "#<type>"
    int userProperties = 0;
    bool Initializing() const override { return initializing; }
    bool Ready() const override { return ready; }
    void SendEvent(const Pelor::HyperCasual::Analytics::Event& data) override {
        ENGINE_STRING_CONCAT_WARNINGS_OFF
        events.push_back(data.CustomName().value_or("#" + std::to_string(int(data.Type()))));
        ENGINE_STRING_CONCAT_WARNINGS_ON
    }
    void SendUserProperty(const Pelor::HyperCasual::Analytics::UserProperty&) override { ++userProperties; }
};

struct ServicesApp : ::testing::Test {
    Engine::Application app;
    fs::path data;
    fs::path assets;
    std::unique_ptr<Engine::ScopedMemoryLog> log;

    void SetUp() override {
        Engine::Log::SetStderrEnabled(false);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        data = fs::path(::testing::TempDir()) / ("mercury-services-data-" + name);
        assets = fs::path(::testing::TempDir()) / ("mercury-services-assets-" + name);
        fs::remove_all(data);
        fs::remove_all(assets);
        Engine::AppSettings s;
        s.headless = true;
        s.subsystems = {"none"};
        s.dataDir = data.string();
        std::string error;
        ASSERT_TRUE(app.Initialize(s, error)) << error;
        app.ResetScene("Test");
        Engine::AttributionClientOptions options;
        options.directory = data;
        Engine::AttributionClient::ResetInstance(options);
        log = std::make_unique<Engine::ScopedMemoryLog>();
    }
    void TearDown() override {
        Engine::AttributionClient::ShutdownInstance();
        app.Shutdown();
        Engine::Assets::SetRoot("");
        log.reset();
        Engine::Log::SetStderrEnabled(true);
    }

    // An asset root of the test's own: the real kit templates, and keys whose
    // tokens are named after their role ("session", "start", "end", "loop",
    // "engage", "generic"; empty strings where `empty` says so).
    void UseKeysWithTokens(bool emptyGeneric = false) {
        fs::create_directories(assets / "Settings");
        nlohmann::json fields = {{"_adjustAppToken", "abcdef123456"},
                                 {"_adjustSessionStartEventToken", "session"},
                                 {"_adjustLevelStartEventToken", "start"},
                                 {"_adjustLevelEndEventToken", "end"},
                                 {"_adjustLevelLoopEventToken", "loop"},
                                 {"_adjustEngagementEventToken", "engage"},
                                 {"_adjustGenericEventToken", emptyGeneric ? "" : "generic"}};
        std::ofstream(assets / "Settings" / "AdKeysPrototype.json")
            << nlohmann::json{{"type", "AdKeysPrototype"}, {"fields", fields}}.dump(2);
        fs::copy(fs::path(MERCURY_SOURCE_DIR) / "assets" / "Pelor", assets / "Pelor", fs::copy_options::recursive);
        Engine::Assets::SetRoot(assets.string());
    }

    static Engine::AttributionClient& Client() { return Engine::AttributionClient::Instance(); }

    // The outbox's records of one kind ("event", "session", "ad_revenue"), oldest first.
    static std::vector<nlohmann::json> Records(const std::string& kind = "event") {
        std::vector<nlohmann::json> out;
        for (const std::string& text : Client().PendingRecords()) {
            nlohmann::json j = nlohmann::json::parse(text);
            if (j["kind"] == kind) out.push_back(j);
        }
        return out;
    }
    // The event tokens of the outbox's event records, in order.
    static std::vector<std::string> Tokens() {
        std::vector<std::string> out;
        for (const auto& r : Records()) out.push_back(r["event_token"].get<std::string>());
        return out;
    }
    // The "event_name" parameters of the generic event records, in order.
    static std::vector<std::string> EventNames() {
        std::vector<std::string> out;
        for (const auto& r : Records())
            if (r["callback_params"].contains("event_name")) out.push_back(r["callback_params"]["event_name"]);
        return out;
    }
};

}  // namespace ServicesTest
