/*
 * Keeps analytics records in memory and on disk until an HTTP endpoint takes them. Tracking calls
 * become numbered JSON records that go into records_ and then, as lines, into a journal. A writer
 * thread flushes that journal and from time to time folds it into one outbox file, while a worker
 * thread posts the oldest record and removes it once it is accepted or refused. The threads share
 * the record list, the flags and the counters under mutex_, and hand results back through a queue
 * that DispatchMainThread runs. Start has to come before anything is sent, and Shutdown stops the
 * worker before the writer so that the last file shows what was delivered.
 */
#include "engine/services/AttributionClient.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <regex>
#include <system_error>

#include "engine/core/Diagnostics.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/Journal.h"
#include "engine/storage/StoredSettings.h"

namespace Engine {

namespace fs = std::filesystem;
using ordered_json = nlohmann::ordered_json;

namespace {

constexpr const char* kOutboxFile = "attribution-outbox.json";
// ReadState treats a file with another number here as unusable and, when repairing, moves it
// aside.
constexpr int kOutboxVersion = 1;
// The worker asks for the outbox to be rewritten after this many deliveries in a
// row (and when it runs dry): a kill in between only causes duplicates, which the
// collector drops.
constexpr int kWritesEvery = 16;
// After a failed write the writer tries again this much later (or at shutdown).
constexpr auto kWriteRetry = std::chrono::seconds(1);

struct Endpoint {
    std::string schemeHostPort;  // "http://127.0.0.1:8080"
    std::string path;            // "/records"
};

bool ParseEndpoint(const std::string& url, Endpoint& out, std::string& error) {
    static const std::regex pattern(R"(^(https?)://([A-Za-z0-9.\-]+|\[[0-9A-Fa-f:.]+\])(?::([0-9]{1,5}))?(/[^\s]*)?$)");
    std::smatch m;
    if (!std::regex_match(url, m, pattern)) {
        error = "expected an http:// or https:// URL (scheme, host, optional port and path), got '" + url + "'";
        return false;
    }
    if (m[3].matched) {
        // The pattern lets through at most five digits, so stoi cannot overflow; the range check
        // is still needed for 0 and for 65536 to 99999.
        int port = std::stoi(m[3].str());
        if (port < 1 || port > 65535) {
            error = "the port of '" + url + "' is outside 1 to 65535";
            return false;
        }
    }
    ENGINE_STRING_CONCAT_WARNINGS_OFF
    out.schemeHostPort = m[1].str() + "://" + m[2].str() + (m[3].matched ? ":" + m[3].str() : "");
    ENGINE_STRING_CONCAT_WARNINGS_ON
    out.path = m[4].matched && !m[4].str().empty() ? m[4].str() : "/";
    return true;
}

// Accepts just the form DeviceId makes: 32 lower-case hex digits. Upper-case digits or dashes
// fail, so such a stored value is replaced.
bool IsDeviceId(const std::string& text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Fills the text from its right end, four bits at a time, so small values get leading zeros and
// bits beyond the given digits are cut off: Hex(0x2f, 4) is "002f".
std::string Hex(uint64_t value, int digits) {
    static const char* kDigits = "0123456789abcdef";
    std::string out(size_t(digits), '0');
    for (int i = digits - 1; i >= 0; --i) {
        out[size_t(i)] = kDigits[value & 0xF];
        value >>= 4;
    }
    return out;
}

// UTC with a resolution of one second, written without colons, for use in a file name. Two calls
// in the same second give the same text, which is why ReadState adds a counter.
std::string TimestampNow() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &utc);
    return buffer;
}

// The counterpart of AttributionFromJson: both must use the same keys, or an attribution saved in
// the outbox loses that member on the next load.
ordered_json AttributionToJson(const AttributionData& a) {
    ordered_json j = ordered_json::object();
    j["adid"] = a.adid;
    j["network"] = a.network;
    j["adgroup"] = a.adgroup;
    j["campaign"] = a.campaign;
    j["creative"] = a.creative;
    j["click_label"] = a.clickLabel;
    j["tracker_name"] = a.trackerName;
    j["tracker_token"] = a.trackerToken;
    j["cost_type"] = a.costType;
    // Left out when absent, so that reading it back gives no amount rather than an amount of zero.
    if (a.costAmount) j["cost_amount"] = *a.costAmount;
    j["cost_currency"] = a.costCurrency;
    return j;
}

// Reads the members that are there and of the right type; others stay empty.
AttributionData AttributionFromJson(const nlohmann::json& j) {
    AttributionData a;
    auto text = [&](const char* key, std::string& into) {
        auto it = j.find(key);
        if (it != j.end() && it->is_string()) into = it->get<std::string>();
    };
    text("adid", a.adid);
    text("network", a.network);
    text("adgroup", a.adgroup);
    text("campaign", a.campaign);
    text("creative", a.creative);
    text("click_label", a.clickLabel);
    text("tracker_name", a.trackerName);
    text("tracker_token", a.trackerToken);
    text("cost_type", a.costType);
    if (auto it = j.find("cost_amount"); it != j.end() && it->is_number()) a.costAmount = it->get<double>();
    text("cost_currency", a.costCurrency);
    return a;
}

// A function-local static, so the slot exists from its first use whatever the order of static
// initialisation. Hold InstanceMutex while touching it.
std::unique_ptr<AttributionClient>& InstanceSlot() {
    static std::unique_ptr<AttributionClient> instance;
    return instance;
}

std::mutex& InstanceMutex() {
    static std::mutex m;
    return m;
}

}  // namespace

// What ReadState found on the disk. Messages are collected here instead of being logged, so Load
// can log them while ReadOutbox drops them.
struct AttributionClient::Loaded {
    std::deque<Record> records;
    size_t fromFile = 0;  // of them, read from the outbox file
    uint64_t nextSeq = 1;
    uint64_t covered = 0;  // the highest sequence number the outbox file and the journal cover
    std::optional<AttributionData> attribution;
    bool journalFound = false;
    enum class Level { Info, Warning, Error };
    std::vector<std::pair<Level, std::string>> messages;
    void Say(Level level, std::string text) { messages.emplace_back(level, std::move(text)); }
};

// State that needs httplib's types, plus the handshake by which Shutdown cuts off a request of the
// worker.
struct AttributionClient::Impl {
    Endpoint endpoint;
    bool hasEndpoint = false;
    bool costDataWanted = false;  // guarded by the client's mutex
    // Guards http, not the client's records. The worker clears the pointer under this lock before
    // its client object goes away, so whoever holds the lock and sees a non-null pointer can use
    // it.
    std::mutex httpMutex;
    httplib::Client* http = nullptr;  // the worker's client while it runs
    // Set as the worker's last step; Shutdown goes on stopping requests until it sees this.
    std::atomic<bool> workerDone{false};
};

// Keys are unique: setting one again replaces its value and keeps its place in the order.
void AttributionEvent::AddCallbackParameter(std::string key, std::string value) {
    for (auto& [k, v] : parameters_)
        if (k == key) {
            v = std::move(value);
            return;
        }
    parameters_.emplace_back(std::move(key), std::move(value));
}

// ---- the process-wide client ----

AttributionClient& AttributionClient::Instance() {
    // The lock is held while the client is built, which includes reading the outbox, so two
    // threads asking first cannot build two clients.
    std::lock_guard lock(InstanceMutex());
    auto& slot = InstanceSlot();
    if (!slot) {
        AttributionClientOptions options;
        options.directory = StoredSettings::Instance().Directory();
        slot = std::make_unique<AttributionClient>(std::move(options));
    }
    return *slot;
}

// The old client is destroyed before the new one is built. Its shutdown writes the outbox, and a
// new client on the same directory must read the file after that write, not before it.
void AttributionClient::ResetInstance(AttributionClientOptions options) {
    std::unique_ptr<AttributionClient> old;
    {
        std::lock_guard lock(InstanceMutex());
        old = std::move(InstanceSlot());
    }
    old.reset();  // stops its worker outside the lock
    auto client = std::make_unique<AttributionClient>(std::move(options));
    std::lock_guard lock(InstanceMutex());
    InstanceSlot() = std::move(client);
}

// The client is taken out under the lock and destroyed at the end of the function, after the lock
// is released, since its shutdown joins threads and writes a file. A later call of Instance builds
// a new one.
void AttributionClient::ShutdownInstance() {
    std::unique_ptr<AttributionClient> old;
    {
        std::lock_guard lock(InstanceMutex());
        old = std::move(InstanceSlot());
    }
}

bool AttributionClient::ValidEndpoint(const std::string& url, std::string& error) {
    Endpoint e;
    return ParseEndpoint(url, e, error);
}

// ---- life ----

AttributionClient::AttributionClient(AttributionClientOptions options)
    : options_(std::move(options)), impl_(std::make_unique<Impl>()) {
    // The order below matters: Load reads through journal_, so that is made first, and the writer
    // thread starts last, so that Load can fill the shared state without a lock.
    outboxPath_ = options_.directory / kOutboxFile;
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
    random_.seed(seed);
    // An endpoint that cannot be parsed leaves hasEndpoint false. Start then launches no worker,
    // but records are still collected and written, ready for a run with a good endpoint.
    if (!options_.endpoint.empty()) {
        std::string error;
        if (ParseEndpoint(options_.endpoint, impl_->endpoint, error)) {
            impl_->hasEndpoint = true;
        } else {
            Log::Warning("[Attribution] endpoint " + error + "; records are kept in " + outboxPath_.string());
            options_.endpoint.clear();
        }
    }
    // With a limit of zero, Commit would drop each record right after adding it.
    if (options_.outboxLimit == 0) options_.outboxLimit = 1;
    journal_ = std::make_unique<Journal>(outboxPath_);
    Load();
    writer_ = std::thread([this] { WriterLoop(); });
}

// Shutdown can be called earlier by hand; this second call then returns early.
AttributionClient::~AttributionClient() { Shutdown(); }

// Ends in a fixed order: open batch, worker, writer, last error. Each step relies on the one
// before it having finished, and the writer has to come after the worker because the worker may
// still ask for a write as it leaves its loop.
void AttributionClient::Shutdown() {
    if (!batched_.empty()) {  // a batch still open: its records are kept
        // Set to zero so that a batch ended after this finds nothing open and does nothing.
        batchDepth_ = 0;
        std::vector<Record> records = std::move(batched_);
        batched_.clear();
        Commit(records);
    }
    {
        std::lock_guard lock(mutex_);
        // True just after a complete shutdown: the flag is set and neither thread is left to join.
        if (stopping_ && !worker_.joinable() && !writer_.joinable()) return;
        stopping_ = true;
    }
    // Wakes the worker from either of its waits, for a record or for the next attempt; both check
    // stopping_.
    wake_.notify_all();
    if (worker_.joinable()) {
        // A request under way is cut off; calling stop until the worker ends also
        // covers a request that began just after the first call.
        while (!impl_->workerDone.load()) {
            {
                std::lock_guard lock(impl_->httpMutex);
                if (impl_->http) impl_->http->stop();
            }
            // The lock is released while sleeping, so the worker can take it to clear its client
            // pointer and finish.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        worker_.join();
    }
    // The writer's last write of the outbox file, waited for: what the worker
    // delivered is forgotten on the disk too, and the journal is retired.
    {
        // Set after the worker has been joined, so the writer's last snapshot cannot miss a
        // delivery.
        std::lock_guard lock(mutex_);
        stopWriter_ = true;
    }
    writerWake_.notify_all();
    if (writer_.joinable()) writer_.join();
    std::string error;
    {
        std::lock_guard lock(mutex_);
        // Swapping empties the stored error, so it is logged once.
        error.swap(lastError_);
    }
    // No frame dispatches after this: said here, on the caller's thread.
    if (!error.empty()) Log::Error("[Attribution] " + error);
}

// Rebuilds the state from the outbox file and then the journal lines newer than it. With repair an
// unusable file is renamed out of the way; without it nothing on the disk is changed here. It uses
// no member state and takes no lock, so both Load and the static ReadOutbox can call it.
void AttributionClient::ReadState(const fs::path& outboxPath, Journal& journal, bool repair, Loaded& loaded) {
    using Level = Loaded::Level;
    std::error_code ec;
    bool haveCovered = false;
    uint64_t highestInFile = 0;
    // Drops what was taken from the file. As haveCovered is false and highestInFile is 0, the
    // covered number becomes 0 below, so the journal's records are still loaded even though the
    // file is lost.
    auto unusable = [&](const std::string& problem) {
        loaded.records.clear();
        loaded.attribution.reset();
        loaded.nextSeq = 1;
        highestInFile = 0;
        haveCovered = false;
        if (!repair) return;
        fs::path aside = outboxPath.string() + ".corrupt-" + TimestampNow();
        // Looks for a free name, adding -2, -3 and so on, because rename would silently replace an
        // earlier file set aside in the same second.
        for (int n = 2; fs::exists(aside, ec); ++n) aside = outboxPath.string() + ".corrupt-" + TimestampNow() + "-" + std::to_string(n);
        if (::rename(outboxPath.c_str(), aside.c_str()) == 0)
            loaded.Say(Level::Warning, "[Attribution] " + outboxPath.string() + " is unusable: " + problem + "; moved it to " +
                                           aside.string() + " and started with an empty outbox");
        else
            loaded.Say(Level::Error, "[Attribution] " + outboxPath.string() + " is unusable: " + problem +
                                         "; it could not be moved aside and the next write replaces it");
    };
    // A lambda called on the spot, so that its early returns leave just the file part and the
    // journal below is read in any case. A missing file is no error: it gives an empty outbox.
    [&] {
        if (!fs::exists(outboxPath, ec)) return;
        std::string text, error;
        if (!ReadWholeFile(outboxPath, text, error)) return unusable(error);
        // Parsing with exceptions turned off: bad text gives a discarded value, which the next
        // line tests.
        nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) return unusable("it is not a JSON object");
        if (auto it = doc.find("version"); it == doc.end() || !it->is_number_integer() || it->get<int>() != kOutboxVersion)
            return unusable("/version: expected " + std::to_string(kOutboxVersion));
        auto records = doc.find("records");
        if (records == doc.end() || !records->is_array()) return unusable("/records: expected an array");
        if (auto it = doc.find("next_seq"); it != doc.end() && it->is_number_unsigned()) loaded.nextSeq = it->get<uint64_t>();
        if (auto it = doc.find("journal_seq"); it != doc.end() && it->is_number_unsigned()) {
            loaded.covered = it->get<uint64_t>();
            haveCovered = true;
        }
        if (auto it = doc.find("attribution"); it != doc.end() && it->is_object())
            loaded.attribution = AttributionFromJson(*it);
        // One bad entry costs that entry alone; the others are kept. The id and seq are required
        // because delivery erases by id and the journal is matched by seq.
        for (size_t i = 0; i < records->size(); ++i) {
            const nlohmann::json& r = (*records)[i];
            auto id = r.is_object() ? r.find("id") : r.end();
            auto seq = r.is_object() ? r.find("seq") : r.end();
            if (!r.is_object() || id == r.end() || !id->is_string() || seq == r.end() || !seq->is_number_unsigned()) {
                loaded.Say(Level::Warning, "[Attribution] " + outboxPath.string() + ": /records/" + std::to_string(i) +
                                               " is not a record with an id and a seq; skipped");
                continue;
            }
            // Re-serialised in the member order it was written in.
            ordered_json kept = ordered_json::parse(r.dump());
            loaded.records.push_back(Record{id->get<std::string>(), seq->get<uint64_t>(), kept.dump()});
            highestInFile = std::max(highestInFile, seq->get<uint64_t>());
        }
    }();
    // Counted before the journal is added, so Load can tell a file over the limit from a journal
    // that pushed the total over it.
    loaded.fromFile = loaded.records.size();
    // A file written before there was a journal covers what it holds.
    if (!haveCovered) loaded.covered = highestInFile;
    // A record in the file counts as covered even if journal_seq is lower; otherwise its journal
    // line would load it a second time.
    loaded.covered = std::max(loaded.covered, highestInFile);

    // The journal: lines after what the file covers, in order. A line the file
    // covers already was written before the last snapshot (a kill between the
    // snapshot and the retirement of its journal leaves both).
    Journal::Contents journal_contents = journal.Read();
    loaded.journalFound = !journal_contents.files.empty();
    for (const std::string& error : journal_contents.errors)
        loaded.Say(Level::Error, "[Attribution] " + error + "; its records are not loaded and the file is kept");
    for (const Journal::Line& line : journal_contents.lines) {
        nlohmann::json r = nlohmann::json::parse(line.text, nullptr, false);
        auto id = r.is_object() ? r.find("id") : r.end();
        auto seq = r.is_object() ? r.find("seq") : r.end();
        if (!r.is_object() || id == r.end() || !id->is_string() || seq == r.end() || !seq->is_number_unsigned()) {
            loaded.Say(Level::Warning, "[Attribution] " + line.file.string() + ": line " + std::to_string(line.number) +
                                           " is not a record with an id and a seq; skipped");
            continue;
        }
        const uint64_t n = seq->get<uint64_t>();
        // Raising covered with each accepted line also drops repeated numbers. If the file covers
        // 40 and the journal holds 39, 40, 41 and 42, just 41 and 42 are added, covered ends at 42
        // and the next number is at least 43.
        if (n <= loaded.covered) continue;
        loaded.records.push_back(Record{id->get<std::string>(), n, line.text});
        loaded.covered = n;
    }
    for (const fs::path& torn : journal_contents.tornFiles)
        loaded.Say(Level::Info, "[Attribution] " + torn.string() +
                                    ": its last line was cut off (a write ended by a kill or a full disk, so never "
                                    "reported as tracked); left out");
    // Numbers must not be reused: a new record numbered at or below covered would be skipped as
    // already known at the next start. The file's next_seq still wins when it is higher.
    loaded.nextSeq = std::max(loaded.nextSeq, loaded.covered + 1);
}

// Runs in the constructor before the writer thread exists, which is why it sets shared members
// without taking mutex_.
void AttributionClient::Load() {
    RemoveStaleTemporaries(outboxPath_);  // of writes a kill cut short
    Loaded loaded;
    ReadState(outboxPath_, *journal_, true, loaded);
    for (const auto& [level, text] : loaded.messages) {
        if (level == Loaded::Level::Info) Log::Info(text);
        else if (level == Loaded::Level::Warning) Log::Warning(text);
        else Log::Error(text);
    }
    records_ = std::move(loaded.records);
    nextSeq_ = loaded.nextSeq;
    committedSeq_ = loaded.covered;
    attribution_ = std::move(loaded.attribution);
    // The bound holds for the file and the journal together. Journal lines beyond
    // it repeat drops that the run which wrote them made (and warned of) already;
    // a file holding more than the limit means the limit was lowered.
    const size_t limit = options_.outboxLimit;
    if (loaded.fromFile > limit)
        Log::Warning("[Attribution] " + outboxPath_.string() + " holds " + std::to_string(loaded.fromFile) +
                     " records, more than the outbox's limit of " + std::to_string(limit) + "; dropped the oldest " +
                     std::to_string(loaded.fromFile - limit));
    // Oldest records go first, the same rule as in Commit. Trimming also asks for a rewrite, so
    // that the file no longer holds what was dropped.
    const bool trimmed = records_.size() > limit;
    while (records_.size() > limit) records_.pop_front();
    // A journal found is folded into the file (and retired) by the writer soon.
    compactWanted_ = loaded.journalFound || trimmed;
}

// Reads what a client on this directory would load, without making one: no threads, no log lines,
// and an unusable file stays where it is. The newest records up to limit are returned as JSON
// text, oldest first.
std::vector<std::string> AttributionClient::ReadOutbox(const fs::path& directory, size_t limit) {
    const fs::path path = directory / kOutboxFile;
    Journal journal(path);
    Loaded loaded;
    ReadState(path, journal, false, loaded);
    while (loaded.records.size() > limit) loaded.records.pop_front();
    std::vector<std::string> out;
    for (const Record& r : loaded.records) out.push_back(r.json);
    return out;
}

// ---- tracking (main thread) ----

void AttributionClient::Start(AttributionConfig config) {
    if (started_) {
        Log::Warning("[Attribution] Start called again; ignored");
        return;
    }
    // Set before the deferred calls run below, and together with config_, because AppendRecord
    // takes the app token and the environment from it.
    started_ = true;
    config_ = std::move(config);
    {
        std::lock_guard lock(mutex_);
        impl_->costDataWanted = config_.costDataWanted;
    }
    ordered_json session = ordered_json::object();
    session["cost_data"] = config_.costDataWanted;
    // The session record is added before the deferred ones, so it has the lowest number of this
    // run and is delivered ahead of them.
    AppendRecord("session", session);
    // Runs what was tracked before Start, in call order. These records get their id, time and
    // number now, not when they were tracked.
    for (auto& pending : beforeStart_) pending();
    beforeStart_.clear();
    // Started last and only with a usable endpoint; without one the records stay in the outbox.
    if (impl_->hasEndpoint && !worker_.joinable()) worker_ = std::thread([this] { WorkerLoop(); });
}

void AttributionClient::TrackEvent(const AttributionEvent& event) {
    ordered_json body = ordered_json::object();
    body["event_token"] = event.token();
    ordered_json params = ordered_json::object();
    for (const auto& [k, v] : event.callbackParameters()) params[k] = v;
    body["callback_params"] = std::move(params);
    if (!started_) {
        // The body is copied, since the event may be gone when Start runs this. The lambda is
        // mutable because AppendRecord moves the values out of the body.
        beforeStart_.push_back([this, body]() mutable { AppendRecord("event", body); });
        return;
    }
    AppendRecord("event", body);
}

// Follows the same path as TrackEvent, deferral before Start included.
void AttributionClient::TrackAdRevenue(const AttributionAdRevenue& revenue) {
    ordered_json body = ordered_json::object();
    body["source"] = revenue.source;
    body["revenue"] = revenue.amount;
    body["currency"] = revenue.currency;
    body["ad_network"] = revenue.adNetwork;
    body["ad_unit"] = revenue.adUnit;
    body["placement"] = revenue.placement;
    if (!started_) {
        beforeStart_.push_back([this, body]() mutable { AppendRecord("ad_revenue", body); });
        return;
    }
    AppendRecord("ad_revenue", body);
}

std::string AttributionClient::NewId() {
    // A version-4 UUID from 122 random bits.
    uint64_t hi = random_(), lo = random_();
    // Clears four bits and sets them to 4, the version digit that opens the third group.
    hi = (hi & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL;
    // Sets the top two bits to binary 10, the UUID variant, so the fourth group starts with 8, 9,
    // a or b. Six fixed bits out of 128 leave the 122 random ones.
    lo = (lo & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;
    std::string h = Hex(hi, 16), l = Hex(lo, 16);
    // Cuts the 32 digits into groups of 8, 4, 4, 4 and 12.
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + l.substr(0, 4) + "-" + l.substr(4);
}

// Takes the id from the first source that has a valid one: the cached member, the settings, the
// newest record carrying one, or else new random digits. An id from either of the last two is
// stored in the settings, so later runs find it there.
std::string AttributionClient::DeviceId() {
    if (!deviceId_.empty()) return deviceId_;
    StoredSettings& settings = options_.settings ? *options_.settings : StoredSettings::Instance();
    std::string stored = settings.GetString(DEVICE_ID_KEY);
    if (IsDeviceId(stored)) {
        deviceId_ = stored;
        return deviceId_;
    }
    // Made on the first start of an install, inside its first level's load, and put
    // on the disk by the settings' background writer so that the load never waits
    // for the flush. A run killed before that write still left the records that
    // carry the id in the outbox: the id is taken back from the newest of them, so
    // that one install never shows as two devices.
    {
        std::lock_guard lock(mutex_);
        // Walks from the newest record back and stops at the first valid id. Records that do not
        // parse or carry no valid id are passed over.
        for (auto it = records_.rbegin(); it != records_.rend() && deviceId_.empty(); ++it) {
            nlohmann::json r = nlohmann::json::parse(it->json, nullptr, false);
            if (r.is_object() && r.contains("device_id") && r["device_id"].is_string() &&
                IsDeviceId(r["device_id"].get<std::string>()))
                deviceId_ = r["device_id"].get<std::string>();
        }
    }
    if (deviceId_.empty()) {
        if (!stored.empty())
            Log::Warning(std::string("[Attribution] the stored ") + DEVICE_ID_KEY + " is not a device id; made a new one");
        // Two times 16 digits make the 32 that IsDeviceId asks for.
        deviceId_ = Hex(random_(), 16) + Hex(random_(), 16);
    }
    settings.SetString(DEVICE_ID_KEY, deviceId_);
    settings.SaveInBackground();
    return deviceId_;
}

// Puts the common members in front of the body's own, numbers the record and either commits it or
// holds it for the open batch. The body is used up: its values are moved out. A body member named
// like a common one would replace it.
void AttributionClient::AppendRecord(const char* kind, ordered_json& body) {
    ordered_json record = ordered_json::object();
    record["id"] = NewId();
    record["kind"] = kind;
    record["created_at"] = DateTime::UtcNow().ToIso8601();
    record["app_token"] = config_.appToken.value_or("");
    record["environment"] = config_.environment == AttributionEnvironment::Production ? "production" : "sandbox";
    // Called before mutex_ is taken below, because DeviceId may take that lock itself.
    record["device_id"] = DeviceId();
    for (auto& [k, v] : body.items()) record[k] = std::move(v);

    std::vector<Record> one;
    {
        std::lock_guard lock(mutex_);
        // Numbered under the lock because the writer reads nextSeq_ for its snapshot. A batched
        // record gets its number here too, though it is committed later.
        const uint64_t seq = nextSeq_++;
        record["seq"] = seq;
        one.push_back(Record{record["id"].get<std::string>(), seq, record.dump()});
    }
    if (batchDepth_ > 0) {
        batched_.push_back(std::move(one.front()));
        return;
    }
    Commit(one);
}

// Batches nest: records are held until the outermost EndBatch and then go to the journal in one
// append.
void AttributionClient::BeginBatch() { ++batchDepth_; }

void AttributionClient::EndBatch() {
    // An EndBatch without an open batch is ignored, so the depth cannot fall below zero.
    if (batchDepth_ == 0) return;
    if (--batchDepth_ > 0 || batched_.empty()) return;
    std::vector<Record> records = std::move(batched_);
    batched_.clear();
    Commit(records);
}

// Adds records to memory first and to the journal second. Compact relies on that order: a line
// found in a rotated journal then belongs to a record the snapshot has already seen. The records
// are moved out of added, which afterwards serves for its count alone.
void AttributionClient::Commit(std::vector<Record>& added) {
    std::string lines;
    {
        std::lock_guard lock(mutex_);
        size_t size = 0;
        for (const Record& r : added) size += r.json.size() + 1;
        lines.reserve(size);
        for (Record& r : added) {
            lines += r.json;
            lines += '\n';
            // Moves on here, not when the number is given out. If 8 and 9 wait in a batch, a
            // snapshot says next_seq 10 but journal_seq 7, so their journal lines, written later,
            // are still loaded after a restart.
            committedSeq_ = std::max(committedSeq_, r.seq);
            records_.push_back(std::move(r));
            ++stats_.tracked;
        }
        // The front may be the very record the worker is sending, which is why the worker keeps a
        // copy and erases by id.
        while (records_.size() > options_.outboxLimit) {
            const Record& oldest = records_.front();
            Log::Warning("[Attribution] the outbox is full (" + std::to_string(options_.outboxLimit) +
                         " records); dropped the oldest record " + oldest.id + " (seq " + std::to_string(oldest.seq) +
                         ")");
            records_.pop_front();
            ++stats_.dropped;
        }
    }
    // One write() to the journal, outside the lock (the worker and the frame's
    // dispatch go on) and never waiting for the disk: the writer flushes it.
    std::string error;
    const bool appended = journal_->Append(lines, error);
    bool say = false;
    {
        std::lock_guard lock(mutex_);
        if (appended) {
            journalDirty_ = true;
            // Counted for the writer, which rewrites the outbox file once as many lines as the
            // outbox limit have piled up.
            journalLines_ += added.size();
            reportedKeptInMemory_ = false;
        } else {
            // The writer tries the outbox file instead; said once until a write succeeds again.
            compactWanted_ = true;
            say = !reportedKeptInMemory_;
            reportedKeptInMemory_ = true;
        }
    }
    writerWake_.notify_one();
    if (say)
        Log::Error("[Attribution] " + std::to_string(added.size()) + " record(s) kept in memory only: " +
                   outboxPath_.string() + " could not be written (" + error +
                   "), and so are the next ones until it can be");
    // Wakes the worker, which may be waiting for a record. This is done even if the append failed,
    // as the records are in memory and can be delivered all the same.
    wake_.notify_all();
}

// Builds the outbox file's text; the caller must hold mutex_. It is put together by hand because
// each record is already JSON text, so nothing has to be parsed or written out again.
std::string AttributionClient::SnapshotLocked() const {
    std::string text;
    size_t size = 64;
    // The two extra bytes per record are for the comma and the line break between records.
    for (const Record& r : records_) size += r.json.size() + 2;
    text.reserve(size + 256);
    text += "{\"version\":";
    text += std::to_string(kOutboxVersion);
    text += ",\"next_seq\":";
    text += std::to_string(nextSeq_);
    text += ",\"journal_seq\":";
    text += std::to_string(committedSeq_);
    text += ",\"attribution\":";
    text += attribution_ ? AttributionToJson(*attribution_).dump() : "null";
    text += ",\"records\":[";
    for (size_t i = 0; i < records_.size(); ++i) {
        if (i) text += ",\n";
        text += records_[i].json;
    }
    text += "]}\n";
    return text;
}

// Replaces the outbox file with the current state and deletes the journal files it covers. The
// steps must stay in this order: rotate, capture, write, retire. Retiring before the write
// succeeded would leave a moment in which a kill loses records. Called without mutex_ held, as it
// takes the lock itself for the capture.
bool AttributionClient::Compact(bool last, std::string& error) {
    // The journal first: every line of the generations rotated out is in the
    // state captured after this (or delivered, refused, dropped), since a
    // record enters records_ before its line is written.
    std::vector<fs::path> covered = journal_->Rotate(!last);
    // Collected in a member, because after a failed write these files remain the records' copy on
    // the disk; the next write that succeeds retires them as well.
    toRetire_.insert(toRetire_.end(), covered.begin(), covered.end());
    std::string text;
    {
        std::lock_guard lock(mutex_);
        text = SnapshotLocked();
    }
    if (options_.beforeOutboxWrite) options_.beforeOutboxWrite();
    if (!WriteFileAtomically(outboxPath_, text, error)) return false;
    Journal::Retire(toRetire_);
    toRetire_.clear();
    return true;
}

// Reports each error text once until a write succeeds and clears the set. With direct it is stored
// for Shutdown to log; otherwise it is queued for the main thread. The caller holds mutex_.
void AttributionClient::ReportWriteErrorLocked(const std::string& error, bool direct) {
    if (!reportedWriteErrors_.insert(error).second) return;
    if (direct) lastError_ = error;
    else mainQueue_.push_back([error] { Log::Error("[Attribution] " + error); });
}

// Sleeps until something needs writing, then either flushes the journal or rewrites the outbox
// file. mutex_ is held except during disk work, so tracking and delivery are not held up by a slow
// disk.
void AttributionClient::WriterLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stopWriter_) break;
        if (!journalDirty_ && !compactWanted_) {
            // This wait has no predicate; after any wake-up, spurious ones included, the loop
            // starts over and tests the flags again.
            writerWake_.wait(lock);
            continue;
        }
        if (std::chrono::steady_clock::now() < retryWritesAt_) {
            // After a failure the pause is kept even if new records wake the thread, but
            // stopWriter_ at the top of the loop ends it at once.
            writerWake_.wait_until(lock, retryWritesAt_);
            continue;
        }
        const bool compact = compactWanted_ || journalLines_ >= options_.outboxLimit ||
                             journal_->BytesInUse() >= options_.compactJournalBytes;
        // Cleared before the lock is released, so a record that arrives during the write sets it
        // again and gets its own pass. Clearing it afterwards would lose that request.
        journalDirty_ = false;
        if (compact) {
            compactWanted_ = false;
            journalLines_ = 0;
        }
        // Lets the Wait functions tell a write under way from one that is finished, as the flags
        // are already cleared by now.
        writerBusy_ = true;
        lock.unlock();
        std::string error;
        const bool ok = compact ? Compact(false, error) : journal_->Sync(error);
        lock.lock();
        writerBusy_ = false;
        if (ok) {
            reportedWriteErrors_.clear();
            reportedKeptInMemory_ = false;
        } else {
            // Kept for the next try; a folder that cannot be written is not hammered.
            if (compact) compactWanted_ = true;
            else journalDirty_ = true;
            retryWritesAt_ = std::chrono::steady_clock::now() + kWriteRetry;
            ReportWriteErrorLocked(error, false);
        }
    }
    // The last write: the state as it ends, the journal retired. Made whenever
    // something changed since the last one; otherwise only an empty journal
    // generation opened in advance is left, and deleted.
    if (!journalDirty_ && !compactWanted_ && journalLines_ == 0 && toRetire_.empty() && journal_->BytesInUse() == 0) {
        lock.unlock();
        Journal::Retire(journal_->Rotate(false));
        lock.lock();
    } else {
        // The write below covers whatever the flags asked for. The worker has been joined by now,
        // so it cannot set them again.
        journalDirty_ = compactWanted_ = false;
        journalLines_ = 0;
        writerBusy_ = true;
        lock.unlock();
        std::string error;
        const bool ok = Compact(true, error);
        lock.lock();
        writerBusy_ = false;
        // Stored instead of queued, because Shutdown logs it right after joining this thread.
        if (!ok) ReportWriteErrorLocked(error, true);
    }
}

// ---- results on the main thread ----

void AttributionClient::PostToMain(std::function<void()> action) { mainQueue_.push_back(std::move(action)); }

// Swaps the queue out and runs the actions without the lock, so a callback may track events or
// query the client. Actions posted meanwhile wait for the next call.
void AttributionClient::DispatchMainThread() {
    std::vector<std::function<void()>> actions;
    {
        std::lock_guard lock(mutex_);
        if (mainQueue_.empty()) return;
        actions.swap(mainQueue_);
    }
    for (auto& a : actions) a();
}

// Returns a copy, as the worker may replace the attribution at any time.
std::optional<AttributionData> AttributionClient::Attribution() const {
    std::lock_guard lock(mutex_);
    return attribution_;
}

std::vector<std::string> AttributionClient::PendingRecords() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    out.reserve(records_.size());
    for (const Record& r : records_) out.push_back(r.json);
    return out;
}

size_t AttributionClient::PendingCount() const {
    std::lock_guard lock(mutex_);
    return records_.size();
}

AttributionClientStats AttributionClient::Stats() const {
    std::lock_guard lock(mutex_);
    return stats_;
}

// Polls until the outbox is empty in memory and on the disk. Without a running worker, pending
// records make it wait for the whole timeout. After the timeout it looks only at whether records
// remain, not at whether the file was written.
bool AttributionClient::WaitUntilDelivered(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        {
            // Delivered, and the emptied outbox written too.
            std::lock_guard lock(mutex_);
            if (records_.empty() && !stats_.inFlight && !journalDirty_ && !compactWanted_ && !writerBusy_) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return PendingCount() == 0;
}

// Polls until the writer has nothing left to do. While writes keep failing the request stays set,
// so this ends in false at the timeout.
bool AttributionClient::WaitUntilWritten(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        {
            std::lock_guard lock(mutex_);
            if (!journalDirty_ && !compactWanted_ && !writerBusy_) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// ---- delivery (worker thread) ----

void AttributionClient::WorkerLoop() {
    // Lives on this thread's stack for the whole loop, which lets one connection serve many
    // records.
    httplib::Client http(impl_->endpoint.schemeHostPort);
    auto seconds = [](double s, time_t& sec, time_t& usec) {
        // At least a millisecond, so a zero or negative option does not become a zero timeout. For
        // example, 2.5 becomes 2 s and 500000 microseconds.
        s = std::max(0.001, s);
        sec = time_t(s);
        usec = time_t((s - double(sec)) * 1e6);
    };
    time_t sec, usec;
    seconds(options_.connectTimeoutSeconds, sec, usec);
    http.set_connection_timeout(sec, usec);
    seconds(options_.requestTimeoutSeconds, sec, usec);
    http.set_read_timeout(sec, usec);
    http.set_write_timeout(sec, usec);
    http.set_keep_alive(true);
    // A request is a header and a body written apart: without this the body waits
    // for the answer to the header's packet (tens of milliseconds a record).
    http.set_tcp_nodelay(true);
    {
        std::lock_guard lock(impl_->httpMutex);
        impl_->http = &http;
    }
    // Log lines name the endpoint without its query or fragment, which may carry a key.
    const std::string& path = impl_->endpoint.path;
    // "/records?k=1" is logged as "/records"; with neither sign present find_first_of gives npos
    // and the whole path is kept.
    const std::string target = impl_->endpoint.schemeHostPort + path.substr(0, path.find_first_of("?#"));

    int failuresInRow = 0;
    int deliveredSinceWrite = 0;
    auto nextAttempt = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (records_.empty()) {
            deliveredSinceWrite = 0;
            wake_.wait(lock, [&] { return stopping_ || !records_.empty(); });
            continue;
        }
        if (std::chrono::steady_clock::now() < nextAttempt) {
            // The predicate tests stopping_ alone, so new records do not cut the back-off short;
            // only a shutdown does.
            wake_.wait_until(lock, nextAttempt, [&] { return stopping_; });
            continue;
        }
        // A copy, because Commit may drop the front record while the lock is released for the
        // request.
        const Record record = records_.front();
        stats_.inFlight = true;
        ++stats_.attempts;
        lock.unlock();
        httplib::Result result = http.Post(impl_->endpoint.path, record.json, "application/json");
        lock.lock();
        stats_.inFlight = false;
        // The answer is not looked at when stopping, even if it arrived: the record stays in the
        // outbox and is sent again in a later run.
        if (stopping_) break;

        // 0 stands for no answer at all. It counts as neither accepted nor refused, so the record
        // is retried.
        const int status = result ? result->status : 0;
        const bool ok = status >= 200 && status < 300;
        // Sending the same record again would not help with most 4xx answers, so it is dropped.
        // 408 (timeout) and 429 (too many requests) are passing conditions and are retried, as are
        // 3xx and 5xx.
        const bool refused = status >= 400 && status < 500 && status != 408 && status != 429;
        auto erase = [&] {
            // Looks the record up by id, since the list may have changed during the request;
            // finding nothing means Commit dropped it, and that is fine.
            auto it = std::find_if(records_.begin(), records_.end(), [&](const Record& r) { return r.id == record.id; });
            if (it != records_.end()) records_.erase(it);
        };
        bool writeNow = false;
        if (ok) {
            erase();
            ++stats_.delivered;
            if (failuresInRow > 0) {
                const int n = failuresInRow;
                PostToMain([n, target] {
                    Log::Info("[Attribution] delivery to " + target + " resumed after " + std::to_string(n) +
                              " failed attempt(s)");
                });
            }
            failuresInRow = 0;
            nextAttempt = std::chrono::steady_clock::now();
            // The count goes up only while records are left, because the first test already
            // settles the case of an empty outbox.
            if (records_.empty() || ++deliveredSinceWrite >= kWritesEvery) writeNow = true;
            // An answer need not be JSON: a body that does not parse is discarded and ignored, and
            // the record still counts as delivered.
            nlohmann::json answer = nlohmann::json::parse(result->body, nullptr, false);
            if (answer.is_object()) {
                auto it = answer.find("attribution");
                if (it != answer.end() && it->is_object()) {
                    AttributionData data = AttributionFromJson(*it);
                    // Cost members are removed before the comparison below; otherwise a change in
                    // cost alone would look like a new attribution to a game that did not ask for
                    // it.
                    if (!impl_->costDataWanted) {
                        data.costType.clear();
                        data.costAmount.reset();
                        data.costCurrency.clear();
                    }
                    // Only a changed attribution is stored and announced, so a collector that
                    // repeats it with each answer causes one callback.
                    if (!attribution_ || !(*attribution_ == data)) {
                        attribution_ = data;
                        writeNow = true;
                        PostToMain([this, data] {
                            if (config_.onAttributionChanged) config_.onAttributionChanged(data);
                        });
                    }
                }
            }
        } else if (refused) {
            erase();
            ++stats_.rejected;
            writeNow = true;
            const std::string id = record.id;
            PostToMain([status, id, target] {
                Log::Warning("[Attribution] " + target + " refused record " + id + " (HTTP " + std::to_string(status) +
                             "); dropped it");
            });
        } else {
            ++stats_.failures;
            ++failuresInRow;
            // The wait doubles with each failure up to the maximum: a base of 2 s and a maximum of
            // 60 s give 2, 4, 8, 16, 32, 60, 60. The exponent stops at 30, so a long outage cannot
            // make the power grow without end.
            const double delay = std::min(options_.retryMaxSeconds,
                                          options_.retryBaseSeconds * std::pow(2.0, double(std::min(failuresInRow - 1, 30))));
            nextAttempt = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(delay));
            // One line for the first failure of a run and then at doubling counts,
            // so a long outage does not fill the log.
            if ((failuresInRow & (failuresInRow - 1)) == 0) {
                // Reached for the failures 1, 2, 4, 8 and so on: a power of two shares no bit with
                // the number below it (4 & 3 is 0), while 6 & 5 is 4.
                const std::string why = result ? "HTTP " + std::to_string(status) : httplib::to_string(result.error());
                const int n = failuresInRow;
                const size_t waiting = records_.size();
                PostToMain([why, n, delay, target, waiting] {
                    char wait[32];
                    std::snprintf(wait, sizeof wait, "%.2f", delay);
                    Log::Warning("[Attribution] delivery to " + target + " failed (" + why + ", attempt " +
                                 std::to_string(n) + "); " + std::to_string(waiting) + " record(s) kept, retrying in " +
                                 wait + " s");
                });
            }
        }
        if (writeNow) {
            // The writer rewrites the file; this thread goes on delivering.
            deliveredSinceWrite = 0;
            compactWanted_ = true;
            writerWake_.notify_one();
        }
    }
    // Deliveries not yet in the file would otherwise be loaded and sent again by the next run.
    if (deliveredSinceWrite > 0) compactWanted_ = true;  // for the writer's last write
    lock.unlock();
    {
        // Must happen before http is destroyed at the end of the function, as Shutdown may be
        // calling stop through the pointer.
        std::lock_guard httpLock(impl_->httpMutex);
        impl_->http = nullptr;
    }
    impl_->workerDone.store(true);
}

}  // namespace Engine
