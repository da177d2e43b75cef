// Headless autoplay runs against the development collector: a first run sends
// the first-open and session records and a start and an end record per level
// with the kit's level count; later runs send no first open; a run while the
// collector is down keeps its records and a later one delivers them, so the
// collector ends with every record of the install once, in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "../engine/services/CollectorProcess.h"
#include "GameRun.h"
#include "engine/core/Diagnostics.h"
#include "engine/core/Log.h"
#include "engine/services/AttributionClient.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/StoredSettings.h"

namespace {

using CollectorTest::CollectorProcess;
using nlohmann::json;
namespace fs = std::filesystem;

// The install's records: what the collector kept plus what is still in the run's outbox, by seq.
std::vector<json> AllRecords(const CollectorProcess& collector, const fs::path& data) {
    std::vector<json> all = collector.Received();
    std::set<std::string> ids;
    for (const auto& r : all) ids.insert(r["id"]);
    std::string text, error;
    if (Engine::ReadWholeFile(data / "attribution-outbox.json", text, error)) {
        const json outbox = json::parse(text);
        for (const auto& r : outbox["records"])
            if (ids.insert(r["id"].get<std::string>()).second) all.push_back(r);
    }
    std::sort(all.begin(), all.end(), [](const json& a, const json& b) { return a["seq"] < b["seq"]; });
    return all;
}

// "name:index" for the generic events ("level_start:0"), the bare name for the others.
std::vector<std::string> Events(const std::vector<json>& records, uint64_t afterSeq = 0) {
    std::vector<std::string> out;
    for (const auto& r : records) {
        if (r["kind"] != "event" || r["seq"].get<uint64_t>() <= afterSeq) continue;
        const json& p = r["callback_params"];
        std::string e = p["event_name"];
        ENGINE_STRING_CONCAT_WARNINGS_OFF
        if (p.contains("level_index")) e += ":" + p["level_index"].get<std::string>();
        ENGINE_STRING_CONCAT_WARNINGS_ON
        out.push_back(e);
    }
    return out;
}

// Level starts carry the number of levels ended before them; ends count up from `first`.
void ExpectLevels(const std::vector<std::string>& events, int first, int levels) {
    int ended = first;
    int starts = 0;
    for (const auto& e : events) {
        if (e.rfind("level_start:", 0) == 0) {
            EXPECT_EQ(e, "level_start:" + std::to_string(ended));
            ++starts;
        } else if (e.rfind("level_end:", 0) == 0) {
            EXPECT_EQ(e, "level_end:" + std::to_string(ended));
            ++ended;
        }
    }
    EXPECT_EQ(ended - first, levels);
    EXPECT_GE(starts, levels);
}

int KitLevels(const GameRun::Result& r) {
    const auto stored = r.StoredSettings();
    return json::parse(stored["Pelor.HyperCasual.CpiTestKit.SaveData"].get<std::string>())["levelIndex"];
}

TEST(AttributionRun, AutoplayRunsDeliverEveryRecordOfTheInstallInOrder) {
    const fs::path dir = GameRun::FreshDir("attribution-collector");
    CollectorProcess collector;
    ASSERT_TRUE(collector.Start(dir / "received.jsonl"));
    const std::string endpoint = " --attribution-endpoint " + collector.Url();

    // First run.
    GameRun::Result first = GameRun::Run("attribution-run", "--autoplay --levels 3 --render off" + endpoint);
    ASSERT_EQ(first.status, 0) << first.output;
    const fs::path data = first.dir / "data";
    auto records = AllRecords(collector, data);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0]["kind"], "session");
    EXPECT_EQ(records[0]["app_token"], "k4v9mercx2tq");
    auto events = Events(records);
    ASSERT_GE(events.size(), 8u);
    EXPECT_EQ(events[0], "pl_first_open");
    EXPECT_EQ(events[1], "pl_session_start");
    ExpectLevels(events, 0, 3);
    EXPECT_EQ(KitLevels(first), 3);
    const auto log = first.Log();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                            [](const std::string& l) { return l.rfind("[Analytics] level_end level_index=2 ", 0) == 0; }));
    // The optimizer decided at start and after each level.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("TryChangeReso: ", 0) == 0; }), 3);
    EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                            [](const std::string& l) { return l.rfind("[SystemService.Awake] actual new dpi: ", 0) == 0; }));
    const uint64_t firstRunLast = records.back()["seq"];

    // Second run of the same install: no first open, the kit counts on.
    GameRun::Result second = GameRun::Run("attribution-run", "--autoplay --levels 2 --render off" + endpoint, false);
    ASSERT_EQ(second.status, 0) << second.output;
    records = AllRecords(collector, data);
    events = Events(records, firstRunLast);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0], "pl_session_start");
    EXPECT_EQ(std::count(events.begin(), events.end(), "pl_first_open"), 0);
    ExpectLevels(events, 3, 2);
    EXPECT_EQ(KitLevels(second), 5);

    // A run while the collector is down keeps its records...
    const int port = collector.port;
    collector.Stop();
    GameRun::Result offline = GameRun::Run("attribution-run", "--autoplay --levels 1 --render off" + endpoint, false);
    ASSERT_EQ(offline.status, 0) << offline.output;
    const auto offlineLog = offline.Log();
    EXPECT_TRUE(std::any_of(offlineLog.begin(), offlineLog.end(), [](const std::string& l) {
        return l.find("[Attribution] delivery to ") == 0 && l.find(" failed (") != std::string::npos;
    }));
    std::string outbox, error;
    ASSERT_TRUE(Engine::ReadWholeFile(data / "attribution-outbox.json", outbox, error)) << error;
    EXPECT_GE(json::parse(outbox)["records"].size(), 4u);  // session, pl_session_start, level start and end

    // ...and once the collector is back, the next run delivers them before its own.
    ASSERT_TRUE(collector.Start(dir / "received.jsonl", {}, port));
    GameRun::Result back = GameRun::Run("attribution-run", "--autoplay --levels 1 --render off" + endpoint, false);
    ASSERT_EQ(back.status, 0) << back.output;
    {
        // What the last run had no time to send goes with the next start of the install.
        Engine::Log::SetStderrEnabled(false);
        Engine::StoredSettings settings(data);
        Engine::AttributionClientOptions options;
        options.directory = data;
        options.endpoint = collector.Url();
        options.settings = &settings;
        Engine::AttributionClient next(options);
        next.Start({});
        ASSERT_TRUE(next.WaitUntilDelivered(std::chrono::seconds(60)));
        Engine::Log::SetStderrEnabled(true);
    }
    const auto received = collector.Received();
    std::set<std::string> ids;
    for (size_t i = 0; i < received.size(); ++i) {
        EXPECT_TRUE(ids.insert(received[i]["id"].get<std::string>()).second) << "duplicate at " << i;
        // Nothing lost and nothing out of order: the install's sequence numbers, one after another.
        EXPECT_EQ(received[i]["seq"].get<uint64_t>(), i + 1) << i;
    }
    ExpectLevels(Events(received), 0, 7);
    EXPECT_EQ(KitLevels(back), 7);
}

}  // namespace
