#pragma once
// The attribution client: the game's side of an install-attribution service.
// It is started with an app token and an environment, tracks events (a token
// and callback parameters) and ad-revenue records, knows the device's id, and
// reports the attribution that the service answers with.
//
// Durability. Every record is on the disk, safe from a killed process, before
// Track… returns and before anything is sent, and the caller never waits for
// the disk: the record is appended as one line to a journal beside the outbox
// file (`attribution-outbox.json.journal-<n>`, one write() with O_APPEND, no
// flush), and the client's writer thread flushes the journal and compacts it:
// it writes the whole outbox (`attribution-outbox.json`, with WriteFileAtomically:
// a temporary file of its own, flushed, renamed, the directory flushed) with the
// highest sequence number it covers, then deletes the journal generations that
// snapshot covers. A start reads the outbox file, then the journal lines with a
// higher sequence, leaving out a line torn by a kill. A power cut may lose what
// the writer had not yet flushed (milliseconds). The outbox holds at most
// `outboxLimit` records, journal and file together; beyond that the oldest is
// dropped with a warning.
//
// Delivery. With an endpoint (an http:// or https:// URL) a worker thread posts
// the outbox's records one at a time, oldest first, as JSON, each with a unique
// "id" so that a collector can drop the duplicates a kill between sending and
// forgetting may cause. A 2xx answer removes the record; a 4xx answer other
// than 408 and 429 means the service refuses it for good, and it is dropped
// with a warning; anything else (5xx, a timeout, no connection) is retried
// after a back-off that doubles from `retryBaseSeconds` up to
// `retryMaxSeconds`, and later records wait behind it, so order is kept. Every
// request has connection and read timeouts, and the main thread never waits for
// the network: results, log lines and the attribution callback are queued and
// run by DispatchMainThread, which the engine calls at the start of each frame.
// The outbox is rewritten (after deliveries too) by the writer thread alone,
// outside the lock that tracking, dispatch and the inspection operations take,
// so a slow disk holds up neither a frame nor a Track….
// Without an endpoint the outbox is kept and nothing is sent.
//
// The device id is a random 128-bit id (32 hexadecimal digits) made on first use
// and kept in the stored settings under "Engine.Attribution.DeviceId".
//
// Main-thread operations: Start, Track…, DeviceId, DispatchMainThread. The
// inspection operations are thread-safe.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Engine {

class Journal;
class StoredSettings;

enum class AttributionEnvironment { Sandbox, Production };

// The attribution the service reports for this install.
struct AttributionData {
    std::string adid;
    std::string network;
    std::string adgroup;
    std::string campaign;
    std::string creative;
    std::string clickLabel;
    std::string trackerName;
    std::string trackerToken;
    std::string costType;
    std::optional<double> costAmount;
    std::string costCurrency;
    bool operator==(const AttributionData&) const = default;
};

struct AttributionConfig {
    // Absent when the game has no token; records then carry an empty one.
    std::optional<std::string> appToken;
    AttributionEnvironment environment = AttributionEnvironment::Production;
    // Whether the cost fields of the attribution are wanted (otherwise they are left empty).
    bool costDataWanted = false;
    // Run on the main thread when the service reports an attribution different
    // from the last one known to this install.
    std::function<void(const AttributionData&)> onAttributionChanged;
    // Who receives the callback, for log lines.
    std::string callbackTarget;
};

// An event: a token and callback parameters (a later value of the same key replaces the earlier).
class AttributionEvent {
public:
    explicit AttributionEvent(std::string token) : token_(std::move(token)) {}
    void AddCallbackParameter(std::string key, std::string value);
    const std::string& token() const { return token_; }
    const std::vector<std::pair<std::string, std::string>>& callbackParameters() const { return parameters_; }

private:
    std::string token_;
    std::vector<std::pair<std::string, std::string>> parameters_;
};

// Revenue earned from one ad impression.
struct AttributionAdRevenue {
    explicit AttributionAdRevenue(std::string sourceName) : source(std::move(sourceName)) {}
    void SetRevenue(double value, std::string currencyCode) {
        amount = value;
        currency = std::move(currencyCode);
    }
    std::string source;
    double amount = 0;
    std::string currency;
    std::string adNetwork;
    std::string adUnit;
    std::string placement;
};

struct AttributionClientOptions {
    // Where the outbox file lives (the data directory).
    std::filesystem::path directory;
    // "" keeps the records in the outbox; otherwise the URL records are posted to.
    std::string endpoint;
    // Records kept at most; a phone that stays off-line for weeks must not fill its disk.
    size_t outboxLimit = 500;
    double retryBaseSeconds = 1.0;
    double retryMaxSeconds = 60.0;
    double connectTimeoutSeconds = 3.0;
    // Longest wait for the answer to one request.
    double requestTimeoutSeconds = 10.0;
    // Where the device id is kept; nullptr for the process-wide stored settings.
    StoredSettings* settings = nullptr;
    // Run on the writer thread just before each write of the outbox file (tests hold a write with it).
    std::function<void()> beforeOutboxWrite;
    // The writer compacts the journal once it holds this many bytes (or
    // `outboxLimit` records) since the last write of the outbox file, after a
    // delivery, and at shutdown; in between it only flushes the journal.
    size_t compactJournalBytes = 64 * 1024;
};

// Counters for tests, benchmarks and the log.
struct AttributionClientStats {
    uint64_t tracked = 0;     // records appended to the outbox
    uint64_t delivered = 0;   // records the endpoint accepted
    uint64_t attempts = 0;    // requests made
    uint64_t failures = 0;    // requests that failed and will be retried
    uint64_t rejected = 0;    // records the endpoint refused for good
    uint64_t dropped = 0;     // records dropped because the outbox was full
    bool inFlight = false;    // a request is under way
};

class AttributionClient {
public:
    // The process-wide client. The engine's attribution subsystem makes it at
    // start-up with the endpoint of the command line or the stored settings;
    // without the subsystem it is made on first use on the stored settings'
    // directory, without an endpoint.
    static AttributionClient& Instance();
    // Replaces the process-wide client (the old one stops and keeps its outbox).
    static void ResetInstance(AttributionClientOptions options);
    // Stops and drops the process-wide client (the next Instance() makes a new one).
    static void ShutdownInstance();

    // Checks an endpoint: http:// or https://, a host, an optional port and path.
    static bool ValidEndpoint(const std::string& url, std::string& error);

    explicit AttributionClient(AttributionClientOptions options);
    ~AttributionClient();
    AttributionClient(const AttributionClient&) = delete;
    AttributionClient& operator=(const AttributionClient&) = delete;

    // Starts the client: records a session and begins delivery. Records tracked
    // before Start wait in memory and are appended right after the session record.
    // A second Start is ignored with a warning.
    void Start(AttributionConfig config);
    bool started() const { return started_; }

    void TrackEvent(const AttributionEvent& event);
    void TrackAdRevenue(const AttributionAdRevenue& revenue);

    // Records tracked between BeginBatch and the matching EndBatch (they nest)
    // are appended to the journal with one write at the outermost EndBatch,
    // which is when they count as tracked (the game groups what one hook tracks).
    void BeginBatch();
    void EndBatch();

    // The install's device id (made and stored on first use).
    std::string DeviceId();
    // The last attribution the service reported (kept in the outbox file across runs).
    std::optional<AttributionData> Attribution() const;

    // Runs what the worker handed to the main thread: log lines and attribution callbacks.
    void DispatchMainThread();

    // Stops the worker (an unanswered request is cut off), then the writer after
    // its last write of the outbox file (waited for).
    void Shutdown();

    // Blocks until nothing is left to send and the emptied outbox is written, or
    // the timeout passes (tools and tests; never on the game's main thread).
    // True when the outbox is empty.
    bool WaitUntilDelivered(std::chrono::milliseconds timeout);
    // Blocks until the writer has flushed or written everything tracked so far, or
    // the timeout passes (tools and tests). True when it has.
    bool WaitUntilWritten(std::chrono::milliseconds timeout);

    // The records a client started on `directory` now would load (outbox file,
    // then journal), oldest first, without changing any file or logging; at most
    // `limit` (the newest). For tools and tests.
    static std::vector<std::string> ReadOutbox(const std::filesystem::path& directory, size_t limit = SIZE_MAX);

    // The outbox's records (each a compact JSON text), oldest first.
    std::vector<std::string> PendingRecords() const;
    size_t PendingCount() const;
    AttributionClientStats Stats() const;
    std::filesystem::path OutboxPath() const { return outboxPath_; }
    const std::string& endpoint() const { return options_.endpoint; }

    // "Engine.Attribution.DeviceId"
    static constexpr const char* DEVICE_ID_KEY = "Engine.Attribution.DeviceId";
    // "Engine.Attribution.Endpoint": the endpoint when the command line gives none.
    static constexpr const char* ENDPOINT_KEY = "Engine.Attribution.Endpoint";

private:
    struct Record {
        std::string id;
        uint64_t seq = 0;
        std::string json;  // the compact JSON text posted to the endpoint
    };
    struct Impl;

    struct Loaded;
    // Reads the outbox file and the journal of `directory` (moving unusable files
    // aside when `repair`); problems go to `loaded`'s messages.
    static void ReadState(const std::filesystem::path& outboxPath, Journal& journal, bool repair, Loaded& loaded);
    void Load();
    // Completes a record body (id, order, time, app, device) and appends it.
    void AppendRecord(const char* kind, nlohmann::ordered_json& body);
    // Appends finished records to the outbox in memory and to the journal.
    void Commit(std::vector<Record>& records);
    // The outbox file's text for the current state (under mutex_).
    std::string SnapshotLocked() const;
    // Rotates the journal and writes the outbox file, then retires the
    // generations it covers (writer thread, without mutex_).
    bool Compact(bool last, std::string& error);
    void PostToMain(std::function<void()> action);
    void WorkerLoop();
    void WriterLoop();
    // Records a failed write of the writer's; a cause is reported once until a write succeeds.
    void ReportWriteErrorLocked(const std::string& error, bool direct);
    std::string NewId();

    AttributionClientOptions options_;
    std::filesystem::path outboxPath_;
    std::unique_ptr<Impl> impl_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Record> records_;
    std::optional<AttributionData> attribution_;
    uint64_t nextSeq_ = 1;
    AttributionClientStats stats_;
    std::vector<std::function<void()>> mainQueue_;
    bool stopping_ = false;
    // Every record with a sequence number up to this one is in records_ or gone
    // (delivered, refused, dropped): what a snapshot taken now covers of the journal.
    uint64_t committedSeq_ = 0;

    // The writer's work (under mutex_): journal bytes not flushed yet, a write of
    // the outbox file wanted (after deliveries, a failed append, a start that
    // found a journal), and journal lines since the last such write.
    std::unique_ptr<Journal> journal_;
    std::condition_variable writerWake_;
    bool journalDirty_ = false;
    bool compactWanted_ = false;
    size_t journalLines_ = 0;
    bool writerBusy_ = false;
    bool stopWriter_ = false;
    std::chrono::steady_clock::time_point retryWritesAt_{};
    std::string lastError_;  // the writer's last-attempt failure at shutdown, for Shutdown to log
    // Writer thread only: journal generations a snapshot on the disk will cover.
    std::vector<std::filesystem::path> toRetire_;
    // A folder that cannot be written fails every write the same way: each cause is
    // logged once, until a write succeeds again (under mutex_).
    std::set<std::string> reportedWriteErrors_;
    bool reportedKeptInMemory_ = false;

    // Main thread only.
    bool started_ = false;
    AttributionConfig config_;
    std::string deviceId_;
    std::vector<std::function<void()>> beforeStart_;
    int batchDepth_ = 0;
    std::vector<Record> batched_;
    std::mt19937_64 random_;

    std::thread worker_;
    std::thread writer_;
};

// Groups the records tracked in a scope into one outbox write (see BeginBatch).
class AttributionBatch {
public:
    explicit AttributionBatch(AttributionClient& client) : client_(client) { client_.BeginBatch(); }
    ~AttributionBatch() { client_.EndBatch(); }
    AttributionBatch(const AttributionBatch&) = delete;
    AttributionBatch& operator=(const AttributionBatch&) = delete;

private:
    AttributionClient& client_;
};

}  // namespace Engine
