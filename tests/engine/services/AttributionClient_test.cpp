// The attribution client over a real collector on 127.0.0.1: the outbox holds
// every record before anything is sent and across restarts, kills and outages;
// delivery keeps order and a collector sees each record once; a failing or
// hanging collector never holds up the main thread; the device id is made once.
#include "engine/services/AttributionClient.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <thread>

#include "CollectorProcess.h"
#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/StoredSettings.h"

namespace {

namespace fs = std::filesystem;
using CollectorTest::CollectorProcess;
using Engine::AttributionClient;
using Engine::AttributionClientOptions;
using nlohmann::json;

struct ClientTest : ::testing::Test {
    fs::path dir;
    std::unique_ptr<Engine::StoredSettings> settings;
    std::unique_ptr<Engine::ScopedMemoryLog> log;

    void SetUp() override {
        Engine::Log::SetStderrEnabled(false);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = fs::path(::testing::TempDir()) / ("mercury-attribution-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        settings = std::make_unique<Engine::StoredSettings>(dir);
        log = std::make_unique<Engine::ScopedMemoryLog>();
    }
    void TearDown() override {
        settings->Flush();  // a background save (the device id's) must not race the folder's removal
        log.reset();
        Engine::Log::SetStderrEnabled(true);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    AttributionClientOptions Options(const std::string& endpoint = "") {
        AttributionClientOptions o;
        o.directory = dir;
        o.endpoint = endpoint;
        o.settings = settings.get();
        o.retryBaseSeconds = 0.02;
        o.retryMaxSeconds = 0.2;
        o.connectTimeoutSeconds = 2;
        o.requestTimeoutSeconds = 5;
        return o;
    }
    static void Track(AttributionClient& c, const std::string& tag) {
        Engine::AttributionEvent e("tok");
        e.AddCallbackParameter("n", tag);
        c.TrackEvent(e);
    }
    json OutboxFile() const {
        std::string text, error;
        EXPECT_TRUE(Engine::ReadWholeFile(dir / "attribution-outbox.json", text, error)) << error;
        return json::parse(text);
    }
    // What a start on the folder would load now (the outbox file and the journal).
    std::vector<json> OnDisk(size_t limit = SIZE_MAX) const {
        std::vector<json> out;
        for (const auto& text : AttributionClient::ReadOutbox(dir, limit)) out.push_back(json::parse(text));
        return out;
    }
    // The journal generations in the folder.
    std::vector<fs::path> JournalFiles() const {
        std::vector<fs::path> out;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().rfind("attribution-outbox.json.journal-", 0) == 0)
                out.push_back(entry.path());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Polls a condition for up to `seconds` (a bound for a broken build, not a timing check).
    template <class F>
    static bool Eventually(F&& f, double seconds = 20) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (f()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return f();
    }
    static std::vector<std::string> Tags(const std::vector<json>& records) {
        std::vector<std::string> out;
        for (const auto& r : records)
            if (r["kind"] == "event") out.push_back(r["callback_params"]["n"]);
        return out;
    }
};

TEST_F(ClientTest, EveryRecordIsOnTheDiskWhenTrackReturnsAndAfterARestart) {
    std::vector<std::string> ids;
    {
        AttributionClient client(Options());
        Engine::AttributionConfig config;
        config.appToken = "abcdef123456";
        client.Start(config);
        Track(client, "a");
        const std::vector<json> disk = OnDisk();
        ASSERT_EQ(disk.size(), 2u);  // the session, then the event
        EXPECT_EQ(disk[0]["kind"], "session");
        const json& e = disk[1];
        EXPECT_EQ(e["kind"], "event");
        EXPECT_EQ(e["event_token"], "tok");
        EXPECT_EQ(e["app_token"], "abcdef123456");
        EXPECT_EQ(e["environment"], "production");
        EXPECT_EQ(e["device_id"], client.DeviceId());
        EXPECT_EQ(e["callback_params"]["n"], "a");
        EXPECT_TRUE(std::regex_match(e["id"].get<std::string>(),
                                     std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
        Engine::AttributionAdRevenue revenue("src");
        revenue.SetRevenue(0.5, "USD");
        client.TrackAdRevenue(revenue);
        for (const auto& r : OnDisk()) ids.push_back(r["id"]);
    }
    // No temporary file is left behind, and the journal is folded into the outbox file.
    settings->Flush();  // the device id's save, which the settings' background writer makes
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    EXPECT_TRUE(JournalFiles().empty());
    EXPECT_EQ(OutboxFile()["records"].size(), 3u);
    AttributionClient again(Options());
    std::vector<std::string> reloaded;
    for (const auto& text : again.PendingRecords()) reloaded.push_back(json::parse(text)["id"]);
    EXPECT_EQ(reloaded, ids);
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
    // Order continues across runs.
    again.Start({});
    EXPECT_GT(json::parse(again.PendingRecords().back())["seq"].get<uint64_t>(),
              json::parse(again.PendingRecords()[2])["seq"].get<uint64_t>());
}

// A data directory not made yet (a first start) is made by the first append.
TEST_F(ClientTest, TheFirstAppendMakesTheDataDirectory) {
    auto options = Options();
    options.directory = dir / "first" / "start";
    AttributionClient client(options);
    client.Start({});
    Track(client, "a");
    const auto records = AttributionClient::ReadOutbox(options.directory);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(json::parse(records[1])["callback_params"]["n"], "a");
    EXPECT_TRUE(log->sink().Messages(Engine::LogLevel::Error).empty());
}

TEST_F(ClientTest, AFullOutboxDropsTheOldestWithAWarning) {
    auto options = Options();
    options.outboxLimit = 3;
    AttributionClient client(options);
    client.Start({});
    for (const char* tag : {"1", "2", "3", "4", "5"}) Track(client, tag);
    std::vector<json> kept;
    for (const auto& t : client.PendingRecords()) kept.push_back(json::parse(t));
    EXPECT_EQ(Tags(kept), (std::vector<std::string>{"3", "4", "5"}));
    EXPECT_EQ(Tags(OnDisk(3)), (std::vector<std::string>{"3", "4", "5"}));
    EXPECT_EQ(client.Stats().dropped, 3u);
    auto warnings = log->sink().Messages(Engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_NE(warnings[0].find("the outbox is full (3 records); dropped the oldest record"), std::string::npos);
}

// A folder where no file can be made (whoever runs the test, root too): every write of
// the outbox fails the same way, and each cause is said once, not once a record.
TEST_F(ClientTest, AnOutboxThatCannotBeWrittenIsReportedOncePerCause) {
    auto options = Options();
    options.directory = "/proc/self";
    AttributionClient client(options);
    client.Start({});
    for (const char* tag : {"1", "2", "3", "4", "5"}) Track(client, tag);
    EXPECT_EQ(client.PendingRecords().size(), 6u);  // the session and the five, in memory
    client.Shutdown();  // the writer's tries of the outbox file, the last one included
    client.DispatchMainThread();
    const auto errors = log->sink().Messages(Engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(errors);
    for (const std::string& e : errors) EXPECT_NE(e.find("/proc/self/attribution-outbox.json"), std::string::npos) << e;
}

struct BadOutbox {
    const char* name;
    const char* text;
    const char* problem;
};

void PrintTo(const BadOutbox& c, std::ostream* os) { *os << c.name; }

class ClientBadOutbox : public ClientTest, public ::testing::WithParamInterface<BadOutbox> {};

TEST_P(ClientBadOutbox, IsMovedAsideWithAWarningAndTheClientStartsEmpty) {
    std::ofstream(dir / "attribution-outbox.json") << GetParam().text;
    AttributionClient client(Options());
    EXPECT_EQ(client.PendingCount(), 0u);
    auto warnings = log->sink().Messages(Engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(GetParam().problem), std::string::npos) << warnings[0];
    int aside = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        aside += entry.path().filename().string().rfind("attribution-outbox.json.corrupt-", 0) == 0;
    EXPECT_EQ(aside, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClientBadOutbox,
                         ::testing::Values(BadOutbox{"NotJson", "{\"records\": [", "not a JSON object"},
                                           BadOutbox{"WrongVersion", R"({"version": 7, "records": []})", "/version"},
                                           BadOutbox{"RecordsNotArray", R"({"version": 1, "records": {}})", "/records"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClientTest, ARecordWithoutAnIdIsSkippedAndTheRestKept) {
    std::ofstream(dir / "attribution-outbox.json")
        << R"({"version":1,"next_seq":5,"records":[{"seq":1},{"id":"x","seq":2,"kind":"event"}]})";
    AttributionClient client(Options());
    ASSERT_EQ(client.PendingCount(), 1u);
    EXPECT_TRUE(log->sink().Contains("/records/0 is not a record"));
}

TEST_F(ClientTest, ABatchIsWrittenOnceAtItsOutermostEnd) {
    AttributionClient client(Options());
    client.Start({});
    {
        Engine::AttributionBatch outer(client);
        Track(client, "a");
        {
            Engine::AttributionBatch inner(client);
            Track(client, "b");
        }
        EXPECT_EQ(client.PendingCount(), 1u);  // the session only: nothing of the batch yet
        EXPECT_EQ(OnDisk().size(), 1u);
        Track(client, "c");
    }
    std::vector<json> kept;
    for (const auto& t : client.PendingRecords()) kept.push_back(json::parse(t));
    EXPECT_EQ(Tags(kept), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Tags(OnDisk()), (std::vector<std::string>{"a", "b", "c"}));
    // A batch still open at shutdown is kept too.
    client.BeginBatch();
    Track(client, "d");
    client.Shutdown();
    EXPECT_EQ(OutboxFile()["records"].size(), 5u);
    EXPECT_TRUE(JournalFiles().empty());
}

TEST_F(ClientTest, TheDeviceIdIsMadeOnceAndStored) {
    std::string id;
    {
        AttributionClient client(Options());
        id = client.DeviceId();
    }
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << id;
    settings->Flush();  // saved by the settings' background writer
    Engine::StoredSettings reread(dir);
    EXPECT_EQ(reread.GetString(AttributionClient::DEVICE_ID_KEY), id);
    AttributionClient again(Options());
    EXPECT_EQ(again.DeviceId(), id);
    Engine::StoredSettings other(dir / "other");
    auto o = Options();
    o.settings = &other;
    o.directory = dir / "other";
    EXPECT_NE(AttributionClient(o).DeviceId(), id);
}

TEST_F(ClientTest, AnIdLostWithAKilledRunIsTakenBackFromItsRecords) {
    std::string id;
    {
        AttributionClient client(Options());
        client.Start({});
        Track(client, "a");
        id = client.DeviceId();
    }
    ASSERT_FALSE(OnDisk().empty());
    // Settings as a run killed before their background write leaves them: no id.
    Engine::StoredSettings unsaved(dir / "unsaved");
    auto o = Options();
    o.settings = &unsaved;
    AttributionClient again(o);
    EXPECT_EQ(again.DeviceId(), id);
    EXPECT_EQ(unsaved.GetString(AttributionClient::DEVICE_ID_KEY), id);
    // With nothing in the outbox to take it from, a new install gets a new id.
    Engine::StoredSettings other(dir / "other");
    auto n = Options();
    n.settings = &other;
    n.directory = dir / "other";
    EXPECT_NE(AttributionClient(n).DeviceId(), id);
}

TEST_F(ClientTest, RecordsTrackedBeforeStartFollowTheSessionRecord) {
    AttributionClient client(Options());
    Track(client, "early");
    EXPECT_EQ(client.PendingCount(), 0u);
    Engine::AttributionConfig config;
    config.appToken = "abcdef123456";
    client.Start(config);
    auto records = client.PendingRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(json::parse(records[0])["kind"], "session");
    EXPECT_EQ(json::parse(records[1])["app_token"], "abcdef123456");
    client.Start(config);
    EXPECT_TRUE(log->sink().Contains("[Attribution] Start called again; ignored"));
}

TEST_F(ClientTest, DeliveryKeepsOrderAndTheCallbackRunsOnTheMainThreadOnChangeOnly) {
    CollectorProcess collector;
    ASSERT_TRUE(collector.Start(dir / "received.jsonl", {"--attribution", R"({"network":"Net","tracker_token":"t1","cost_amount":2.5,"cost_type":"CPI","cost_currency":"USD"})"}));
    int calls = 0;
    std::thread::id callbackThread;
    Engine::AttributionData seen;
    {
        AttributionClient client(Options(collector.Url()));
        Engine::AttributionConfig config;
        config.costDataWanted = true;
        config.onAttributionChanged = [&](const Engine::AttributionData& d) {
            ++calls;
            callbackThread = std::this_thread::get_id();
            seen = d;
        };
        client.Start(std::move(config));
        for (int i = 0; i < 5; ++i) Track(client, std::to_string(i));
        ASSERT_TRUE(client.WaitUntilDelivered(std::chrono::seconds(20)));
        EXPECT_EQ(calls, 0);  // nothing runs off the main thread's dispatch
        client.DispatchMainThread();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(callbackThread, std::this_thread::get_id());
        EXPECT_EQ(seen.network, "Net");
        EXPECT_EQ(seen.adid, client.DeviceId());
        EXPECT_EQ(seen.costAmount, 2.5);
        ASSERT_TRUE(client.Attribution());
        EXPECT_EQ(client.Stats().delivered, 6u);
        EXPECT_TRUE(OutboxFile()["records"].empty());
    }
    auto received = collector.Received();
    ASSERT_EQ(received.size(), 6u);
    EXPECT_EQ(received[0]["kind"], "session");
    EXPECT_EQ(Tags(received), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    // The next run with the same attribution: no callback, as nothing changed.
    AttributionClient next(Options(collector.Url()));
    Engine::AttributionConfig config;
    config.costDataWanted = true;
    config.onAttributionChanged = [&](const Engine::AttributionData&) { ++calls; };
    next.Start(std::move(config));
    ASSERT_TRUE(next.WaitUntilDelivered(std::chrono::seconds(20)));
    next.DispatchMainThread();
    EXPECT_EQ(calls, 1);
}

TEST_F(ClientTest, WithoutCostDataTheCostFieldsStayEmpty) {
    CollectorProcess collector;
    ASSERT_TRUE(collector.Start(dir / "received.jsonl", {"--attribution", R"({"cost_amount":2.5,"cost_type":"CPI"})"}));
    AttributionClient client(Options(collector.Url()));
    client.Start({});
    ASSERT_TRUE(client.WaitUntilDelivered(std::chrono::seconds(20)));
    ASSERT_TRUE(client.Attribution());
    EXPECT_FALSE(client.Attribution()->costAmount);
    EXPECT_EQ(client.Attribution()->costType, "");
}

TEST_F(ClientTest, ACollectorDownForAWhileThenUpReceivesEverythingInOrder) {
    int port = 0;
    {
        CollectorProcess probe;  // finds a free port, then frees it
        ASSERT_TRUE(probe.Start(dir / "probe.jsonl"));
        port = probe.port;
    }
    // The query carries a key: log lines name the endpoint without it.
    AttributionClient client(Options("http://127.0.0.1:" + std::to_string(port) + "/records?key=s3cret"));
    client.Start({});
    std::vector<std::string> tracked;
    for (int i = 0; i < 10; ++i) {
        tracked.push_back(std::to_string(i));
        Track(client, tracked.back());
    }
    ASSERT_TRUE(Eventually([&] { return client.Stats().failures >= 3; }));
    client.DispatchMainThread();
    EXPECT_TRUE(log->sink().Contains("[Attribution] delivery to http://127.0.0.1:" + std::to_string(port) +
                                     "/records failed ("));
    EXPECT_EQ(client.PendingCount(), 11u);
    CollectorProcess collector;
    ASSERT_TRUE(collector.Start(dir / "received.jsonl", {}, port));
    ASSERT_TRUE(client.WaitUntilDelivered(std::chrono::seconds(20)));
    client.DispatchMainThread();
    EXPECT_TRUE(log->sink().Contains("resumed after"));
    for (const std::string& line : log->sink().Messages()) EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
    auto received = collector.Received();
    EXPECT_EQ(Tags(received), tracked);
    EXPECT_EQ(received.size(), 11u);
}

struct Failing {
    const char* name;
    std::vector<std::string> args;
};

void PrintTo(const Failing& c, std::ostream* os) { *os << c.name; }

class ClientFailingCollector : public ClientTest, public ::testing::WithParamInterface<Failing> {};

// The main thread goes on tracking and dispatching while a request is refused
// over and over or hangs; nothing is lost and shutting down cuts a hanging request.
TEST_P(ClientFailingCollector, NeverHoldsUpTheMainThreadAndLosesNothing) {
    CollectorProcess collector;
    ASSERT_TRUE(collector.Start(dir / "received.jsonl", GetParam().args));
    const bool hang = GetParam().args[0] == "--hang";
    auto options = Options(collector.Url());
    options.requestTimeoutSeconds = hang ? 600 : 5;  // a hanging request stays in flight all along
    {
        AttributionClient client(options);
        client.Start({});
        ASSERT_TRUE(Eventually([&] { return hang ? client.Stats().inFlight : client.Stats().failures >= 2; }));
        for (int i = 0; i < 20; ++i) {
            Track(client, std::to_string(i));
            client.DispatchMainThread();
        }
        EXPECT_EQ(client.PendingCount(), 21u);
        if (hang) EXPECT_TRUE(client.Stats().inFlight);  // the request still hangs: the tracking did not wait for it
        else EXPECT_TRUE(log->sink().Contains("failed (HTTP 500, attempt 1)"));
    }  // the client stops here, a hanging request cut off
    AttributionClient reread(Options());
    EXPECT_EQ(reread.PendingCount(), 21u);
    EXPECT_TRUE(collector.Received().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ClientFailingCollector,
                         ::testing::Values(Failing{"ServerError", {"--status", "500"}}, Failing{"Hang", {"--hang"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Holds the first outbox write made off the test's own thread until released.
struct HeldWrite {
    std::thread::id owner = std::this_thread::get_id();
    std::mutex m;
    std::condition_variable cv;
    bool used = false, held = false, released = false;
    void OnWrite() {
        std::unique_lock lock(m);
        if (std::this_thread::get_id() == owner || used) return;
        used = held = true;
        cv.notify_all();
        cv.wait(lock, [&] { return released; });
        held = false;
    }
    bool WaitHeld() {
        std::unique_lock lock(m);
        return cv.wait_for(lock, std::chrono::seconds(20), [&] { return held; });
    }
    void Release() {
        {
            std::lock_guard lock(m);
            released = true;
        }
        cv.notify_all();
    }
};

// The outbox file is rewritten by the writer thread (after deliveries too); while
// such a write is under way (a slow disk, held here), the main thread's frame
// step, the inspection operations and tracking all go on, delivery too, and a
// record tracked meanwhile is on the disk when Track returns.
TEST_F(ClientTest, AnOutboxWriteOnTheWriterDoesNotHoldUpTheMainThread) {
    CollectorProcess collector;
    ASSERT_TRUE(collector.Start(dir / "received.jsonl"));
    HeldWrite gate;
    auto options = Options(collector.Url());
    options.beforeOutboxWrite = [&gate] { gate.OnWrite(); };
    AttributionClient client(options);
    struct ReleaseAtEnd {
        HeldWrite& gate;
        ~ReleaseAtEnd() { gate.Release(); }
    } releaseAtEnd{gate};  // before the client stops, whatever fails
    client.Start({});
    ASSERT_TRUE(gate.WaitHeld());  // the writer is in its first write of the outbox file

    auto frame = std::async(std::launch::async, [&] {
        client.DispatchMainThread();
        Track(client, "meanwhile");
        return OnDisk();
    });
    const bool frameReturned = frame.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // Delivery goes on while the file write is held.
    const bool delivered = Eventually([&] { return collector.Received().size() == 2; });
    gate.Release();
    ASSERT_TRUE(frameReturned) << "the frame step or the tracking waited for the writer's file write";
    EXPECT_TRUE(delivered);
    // No file write had ended, so nothing delivered was forgotten on the disk yet:
    // the journal held the session and the record tracked meanwhile.
    EXPECT_EQ(Tags(frame.get()), (std::vector<std::string>{"meanwhile"}));
    ASSERT_TRUE(client.WaitUntilDelivered(std::chrono::seconds(20)));
    EXPECT_EQ(Tags(collector.Received()), (std::vector<std::string>{"meanwhile"}));
    EXPECT_TRUE(OutboxFile()["records"].empty());
}

TEST_F(ClientTest, RecordsTheServiceRefusesAreDroppedWithAWarning) {
    CollectorProcess collector;
    ASSERT_TRUE(collector.Start(dir / "received.jsonl", {"--status", "400"}));
    AttributionClient client(Options(collector.Url()));
    client.Start({});
    Track(client, "x");
    ASSERT_TRUE(client.WaitUntilDelivered(std::chrono::seconds(20)));
    client.DispatchMainThread();
    EXPECT_EQ(client.Stats().rejected, 2u);
    EXPECT_TRUE(log->sink().Contains("(HTTP 400); dropped it"));
}

TEST(AttributionEndpoint, OnlyHttpUrlsWithAHostAreAccepted) {
    const std::vector<std::pair<std::string, bool>> table = {
        {"http://127.0.0.1:8080/records", true}, {"https://collect.example.org", true},
        {"http://[::1]:9/x", true},              {"ftp://host/x", false},
        {"http://", false},                      {"127.0.0.1:80", false},
        {"http://host:99999/", false},           {"http://host/a b", false},
        {"file:///etc/passwd", false}};
    for (const auto& [url, ok] : table) {
        std::string error;
        EXPECT_EQ(AttributionClient::ValidEndpoint(url, error), ok) << url << ": " << error;
    }
}

// Tracking is faster than delivery here (nothing waits for the disk): the bound,
// tested on its own, is lifted so that every record reported must arrive.
constexpr size_t kNoBound = 1000000;

// Children track events and report each one once Track has returned; each is
// killed with SIGKILL at a random moment. Afterwards one client delivers what is
// left: every reported record reaches the collector exactly once.
TEST_F(ClientTest, RecordsSurviveKillsAtRandomMomentsAndArriveOnce) {
    CollectorProcess collector;
    ASSERT_TRUE(collector.Start(dir / "received.jsonl"));
    std::mt19937 random(20240531);  // fixed: the same kill moments on every run
    std::uniform_int_distribution<int> delayMs(2, 60);
    std::set<std::string> reported;
    for (int round = 0; round < 12; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            Engine::Log::SetStderrEnabled(false);
            Engine::StoredSettings childSettings(dir);
            auto o = Options(round % 3 == 2 ? "" : collector.Url());  // some rounds off-line
            o.settings = &childSettings;
            o.outboxLimit = kNoBound;
            AttributionClient client(o);
            client.Start({});
            for (int i = 0;; ++i) {
                const std::string tag = std::to_string(round) + "-" + std::to_string(i);
                Track(client, tag);
                const std::string line = tag + "\n";
                if (::write(fds[1], line.data(), line.size()) < 0) ::_exit(3);
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
        }
        ::close(fds[1]);
        // The random moment is counted from the child's first tracked record.
        std::string text;
        char buffer[4096];
        ssize_t n;
        while (text.find('\n') == std::string::npos && (n = ::read(fds[0], buffer, sizeof buffer)) > 0)
            text.append(buffer, size_t(n));
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
        ::close(fds[0]);
        // Only whole lines were reported after Track returned.
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            reported.insert(text.substr(start, end - start));
    }
    ASSERT_GE(reported.size(), 12u);  // at least one a round
    auto lastOptions = Options(collector.Url());
    lastOptions.outboxLimit = kNoBound;
    AttributionClient last(lastOptions);
    EXPECT_FALSE(log->sink().Contains("unusable"));  // every kill left a whole outbox file
    last.Start({});
    ASSERT_TRUE(last.WaitUntilDelivered(std::chrono::seconds(60)));
    auto received = collector.Received();
    std::map<std::string, int> times;
    std::set<std::string> ids;
    for (const auto& r : received) {
        EXPECT_TRUE(ids.insert(r["id"].get<std::string>()).second) << "duplicate " << r["id"];
        if (r["kind"] == "event") ++times[r["callback_params"]["n"]];
    }
    for (const auto& tag : reported) EXPECT_EQ(times[tag], 1) << tag;
    for (const auto& [tag, count] : times) EXPECT_EQ(count, 1) << tag;
}

// ---- the journal: tracking never waits for the disk ----

// Counts the storage layer's flushes to the disk on each thread.
struct SyncCounter {
    static std::mutex& Mutex() {
        static std::mutex m;
        return m;
    }
    static std::map<std::thread::id, int>& Counts() {
        static std::map<std::thread::id, int> counts;
        return counts;
    }
    static void OnSync() {
        std::lock_guard lock(Mutex());
        ++Counts()[std::this_thread::get_id()];
    }
    SyncCounter() {
        Counts().clear();
        Engine::SetSyncObserver(&OnSync);
    }
    ~SyncCounter() { Engine::SetSyncObserver(nullptr); }
    int On(std::thread::id thread) {
        std::lock_guard lock(Mutex());
        return Counts()[thread];
    }
    int Elsewhere(std::thread::id thread) {
        std::lock_guard lock(Mutex());
        int n = 0;
        for (const auto& [id, count] : Counts())
            if (id != thread) n += count;
        return n;
    }
};

// Tracking, single records and batches, with the journal rotated and the outbox
// file rewritten many times meanwhile, and the shutdown that waits for the last
// write: not one flush to the disk on the tracking thread, all of them on the
// writer's; and everything tracked is on the disk.
TEST_F(ClientTest, TrackingNeverFlushesToTheDiskOnTheCallingThread) {
    auto options = Options();
    options.compactJournalBytes = 1024;  // a rewrite of the outbox file every few records
    const auto self = std::this_thread::get_id();
    std::vector<std::string> tracked;
    std::optional<SyncCounter> syncs;
    {
        // Counted from the start: the install's device id, made and saved on first
        // use, is saved by the settings' background writer too.
        syncs.emplace();
        AttributionClient client(options);
        (void)client.DeviceId();
        client.Start({});
        for (int i = 0; i < 60; ++i) {
            if (i % 4 == 0) {
                Engine::AttributionBatch batch(client);
                for (int k = 0; k < 3; ++k) {
                    tracked.push_back(std::to_string(i) + "." + std::to_string(k));
                    Track(client, tracked.back());
                }
            } else {
                tracked.push_back(std::to_string(i));
                Track(client, tracked.back());
            }
        }
        ASSERT_TRUE(client.WaitUntilWritten(std::chrono::seconds(20)));
        EXPECT_EQ(Tags(OnDisk()), tracked);
        EXPECT_GT(syncs->Elsewhere(self), 0);  // the counter does see the writer's flushes
    }
    EXPECT_EQ(syncs->On(self), 0);
    EXPECT_EQ(Tags(OnDisk()), tracked);
    const json file = OutboxFile();
    std::vector<json> inFile(file["records"].begin(), file["records"].end());
    EXPECT_EQ(Tags(inFile), tracked);  // the last write folded everything into the outbox file
    EXPECT_TRUE(JournalFiles().empty());
}

// A child tracks `count` events (each reported once Track returned) with its
// writer stuck in a write of the outbox file that never ends (from the first
// quarter on: a kill between the journal's rotation and the file's replacement),
// and is killed with SIGKILL. Returns the tags reported.
template <class Configure>
std::vector<std::string> TrackThenKill(ClientTest& test, int count, Configure configure) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    pid_t child = ::fork();
    if (child < 0) return {};
    if (child == 0) {
        ::close(fds[0]);
        Engine::Log::SetStderrEnabled(false);
        Engine::StoredSettings childSettings(test.dir);
        auto o = test.Options();
        o.settings = &childSettings;
        o.compactJournalBytes = 1024;
        static std::atomic<bool> held{false};
        o.beforeOutboxWrite = [] {
            held = true;
            for (;;) ::pause();
        };
        configure(o);
        AttributionClient client(o);
        client.Start({});
        for (int i = 0; i < count; ++i) {
            if (i == count / 4)  // the journal holds enough to be compacted: wait for the stuck write
                for (int wait = 0; !held && wait < 20000; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const std::string tag = std::to_string(i);
            ClientTest::Track(client, tag);
            const std::string line = tag + "\n";
            if (::write(fds[1], line.data(), line.size()) < 0) ::_exit(3);
        }
        if (!held || ::write(fds[1], "end\n", 4) < 0) ::_exit(3);
        for (;;) ::pause();
    }
    ::close(fds[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while (text.find("end\n") == std::string::npos && (n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(n));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(fds[0]);
    std::vector<std::string> tags;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        if (text.substr(start, end - start) != "end") tags.push_back(text.substr(start, end - start));
    return tags;
}

TEST_F(ClientTest, AfterAKillBeforeTheOutboxFileIsRewrittenTheJournalIsReplayedLeavingOutATornLine) {
    const std::vector<std::string> tracked = TrackThenKill(*this, 40, [](AttributionClientOptions&) {});
    ASSERT_EQ(tracked.size(), 40u);
    const std::vector<fs::path> journals = JournalFiles();
    ASSERT_GE(journals.size(), 2u);  // the generation rotated out and the one in use
    // A kill in the middle of an append: the newest generation ends in a torn line.
    {
        std::ofstream torn(journals.back(), std::ios::app);
        torn << R"({"id":"0c5e2b1e-0000-4000-8000-000000000000","kind":"event","callback_params":{"n":"torn"},"se)";
    }
    std::vector<std::string> ids;
    {
        AttributionClient again(Options());
        std::vector<json> loaded;
        for (const auto& t : again.PendingRecords()) loaded.push_back(json::parse(t));
        ASSERT_EQ(loaded.size(), 41u);
        EXPECT_EQ(loaded[0]["kind"], "session");
        EXPECT_EQ(Tags(loaded), tracked);
        EXPECT_TRUE(log->sink().Contains("its last line was cut off"));
        EXPECT_TRUE(log->sink().Messages(Engine::LogLevel::Warning).empty())
            << ::testing::PrintToString(log->sink().Messages(Engine::LogLevel::Warning));
        again.Start({});
        Track(again, "after");
        for (const auto& t : again.PendingRecords()) ids.push_back(json::parse(t)["id"]);
    }
    // The next run's last write folded the old journal and its own into the file.
    EXPECT_TRUE(JournalFiles().empty());
    const json file = OutboxFile();
    ASSERT_EQ(file["records"].size(), 43u);
    uint64_t previous = 0;
    std::vector<std::string> fileIds;
    for (const auto& r : file["records"]) {
        EXPECT_GT(r["seq"].get<uint64_t>(), previous);  // order kept across the runs
        previous = r["seq"].get<uint64_t>();
        fileIds.push_back(r["id"]);
    }
    EXPECT_EQ(fileIds, ids);
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
}

// The bound holds for the journal and the outbox file together: a run killed
// with its journal holding more than the limit starts with the newest records
// only; a live run keeps the disk near the limit.
TEST_F(ClientTest, TheOutboxBoundCoversTheJournalAndTheFile) {
    const std::vector<std::string> tracked =
        TrackThenKill(*this, 12, [](AttributionClientOptions& o) { o.outboxLimit = 3; });
    ASSERT_EQ(tracked.size(), 12u);
    ASSERT_GT(OnDisk().size(), 3u);  // the journal holds more than the limit
    {
        auto options = Options();
        options.outboxLimit = 3;
        AttributionClient again(options);
        std::vector<json> loaded;
        for (const auto& t : again.PendingRecords()) loaded.push_back(json::parse(t));
        EXPECT_EQ(Tags(loaded), (std::vector<std::string>{"9", "10", "11"}));
    }
    EXPECT_EQ(OutboxFile()["records"].size(), 3u);
    EXPECT_TRUE(JournalFiles().empty());

    // Live: each record is small, far below the journal's byte threshold, so only
    // the bound's own rule keeps the journal short.
    auto options = Options();
    options.outboxLimit = 3;
    AttributionClient client(options);
    client.Start({});
    for (int i = 0; i < 30; ++i) {
        Track(client, "live" + std::to_string(i));
        ASSERT_TRUE(client.WaitUntilWritten(std::chrono::seconds(20)));
        // At rest: the file holds at most the limit, the journal fewer lines than it.
        EXPECT_LE(OnDisk().size(), 2 * options.outboxLimit - 1) << "after " << i;
    }
    EXPECT_EQ(Tags(OnDisk(3)), (std::vector<std::string>{"live27", "live28", "live29"}));
}

// What a start makes of the files found in the folder.
struct OnDiskCase {
    std::string name;
    std::optional<std::string> outbox;
    std::vector<std::pair<std::string, std::vector<std::string>>> journals;  // file name, lines
    std::vector<std::string> expected;
    std::string warning;  // a warning that must be said, or "" for none
};

void PrintTo(const OnDiskCase& c, std::ostream* os) { *os << c.name; }

std::string Rec(int seq, const std::string& tag) {
    return json{{"id", "id-" + std::to_string(seq)}, {"seq", seq}, {"kind", "event"}, {"callback_params", {{"n", tag}}}}
        .dump();
}

std::string OutboxText(const char* head, const std::vector<std::string>& records) {
    std::string text = std::string("{") + head + "\"records\":[";
    for (size_t i = 0; i < records.size(); ++i) text += (i ? "," : "") + records[i];
    return text + "]}";
}

class ClientOnDisk : public ClientTest, public ::testing::WithParamInterface<OnDiskCase> {};

TEST_P(ClientOnDisk, LoadsEachRecordOnceInOrder) {
    const OnDiskCase& c = GetParam();
    if (c.outbox) std::ofstream(dir / "attribution-outbox.json") << *c.outbox;
    for (const auto& [name, lines] : c.journals) {
        std::ofstream out(dir / name);
        for (const auto& line : lines) out << line << "\n";
    }
    EXPECT_EQ(Tags(OnDisk()), c.expected);  // the same, read without changing anything
    {
        AttributionClient client(Options());
        std::vector<json> loaded;
        for (const auto& t : client.PendingRecords()) loaded.push_back(json::parse(t));
        EXPECT_EQ(Tags(loaded), c.expected);
        const auto warnings = log->sink().Messages(Engine::LogLevel::Warning);
        if (!c.warning.empty()) {
            ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(warnings);
            EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
        } else {
            EXPECT_TRUE(warnings.empty()) << ::testing::PrintToString(warnings);
        }
        ASSERT_TRUE(client.WaitUntilWritten(std::chrono::seconds(20)));
        EXPECT_TRUE(JournalFiles().empty());  // folded into the file and retired
    }
    EXPECT_EQ(Tags(OnDisk()), c.expected);
    // A record's sequence number is never given out again.
    AttributionClient next(Options());
    next.Start({});
    uint64_t highest = 0;
    for (const auto& t : next.PendingRecords()) {
        const uint64_t seq = json::parse(t)["seq"];
        EXPECT_GT(seq, highest);
        highest = seq;
    }
}

std::vector<OnDiskCase> OnDiskCases() {
    const std::string j = "attribution-outbox.json.journal-";
    return {
        // A kill after the file was replaced, before its journal was retired: both hold a, b.
        {"FileAndJournalOverlap",
         OutboxText(R"("version":1,"next_seq":3,"journal_seq":2,)", {Rec(1, "a"), Rec(2, "b")}),
         {{j + "1", {Rec(1, "a"), Rec(2, "b"), Rec(3, "c")}}},
         {"a", "b", "c"},
         ""},
        // Records delivered (1, 2) and forgotten in the file stay forgotten.
        {"DeliveredStayForgotten",
         OutboxText(R"("version":1,"next_seq":4,"journal_seq":3,)", {Rec(3, "c")}),
         {{j + "1", {Rec(1, "a"), Rec(2, "b"), Rec(3, "c"), Rec(4, "d")}}},
         {"c", "d"},
         ""},
        // An outbox file from before the journal: it covers what it holds.
        {"FileWithoutJournal", OutboxText(R"("version":1,"next_seq":3,)", {Rec(1, "a"), Rec(2, "b")}), {}, {"a", "b"}, ""},
        // No file yet; generations in numeric order (9 before 10).
        {"JournalOnly", std::nullopt, {{j + "10", {Rec(3, "c")}}, {j + "9", {Rec(1, "a"), Rec(2, "b")}}}, {"a", "b", "c"}, ""},
        {"UnreadableLineInTheMiddle",
         std::nullopt,
         {{j + "1", {Rec(1, "a"), "{\"not\": \"a record\"}", Rec(3, "c")}}},
         {"a", "c"},
         "journal-1: line 2 is not a record"},
        // An unusable file is set aside; the journal's records are still there.
        {"UnusableFileJournalKept", std::string("{"), {{j + "1", {Rec(1, "a"), Rec(2, "b")}}}, {"a", "b"}, "is unusable"},
    };
}

INSTANTIATE_TEST_SUITE_P(Cases, ClientOnDisk, ::testing::ValuesIn(OnDiskCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
