#include "engine/storage/StoredSettings.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "engine/core/Files.h"
#include "engine/core/JsonUtil.h"
#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"

namespace Engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "settings.json";
constexpr const char* kTempSuffix = ".tmp";
constexpr const char* kCorruptSuffix = ".corrupt-";
// Stored settings are a few keys of short text; anything far larger is not ours.
constexpr unsigned long long kMaxFileBytes = 16ull << 20;

// "20240131T154502Z" (UTC), used to name a moved-aside file.
std::string TimestampNow() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &utc);
    return buffer;
}

// Strips the "[json.exception.parse_error.101] " prefix from a parser message,
// keeping the part that says where and what ("parse error at line 1, column 2: ...").
std::string ParserMessage(const std::exception& e) {
    std::string text = e.what();
    if (!text.empty() && text[0] == '[') {
        size_t end = text.find("] ");
        if (end != std::string::npos) text.erase(0, end + 2);
    }
    return text;
}

}  // namespace

StoredSettings& StoredSettings::Instance() {
    // Never destroyed, so code running during static teardown can still use it.
    static StoredSettings* instance = new StoredSettings(DefaultDirectory());
    return *instance;
}

fs::path StoredSettings::DefaultDirectory() {
    // The XDG base directory rules: a relative $XDG_DATA_HOME is invalid and ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "mercury";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "mercury";
    return fs::path("mercury");
}

StoredSettings::StoredSettings(fs::path directory) : directory_(std::move(directory)) {}

StoredSettings::~StoredSettings() {
    {
        std::lock_guard queue(queueMutex_);
        stopWriter_ = true;
    }
    queueChanged_.notify_all();
    if (writer_.joinable()) writer_.join();  // writes what is still pending first
    if (lockFd_ >= 0) ::close(lockFd_);       // releases the folder's lock
}

void StoredSettings::SetDirectory(fs::path directory) {
    Flush();  // a save still on its way belongs to the old folder, and may be read again
    std::lock_guard lock(mutex_);
    directory_ = std::move(directory);
    LoadLocked();
}

fs::path StoredSettings::Directory() const {
    std::lock_guard lock(mutex_);
    return directory_;
}

fs::path StoredSettings::FilePath() const {
    std::lock_guard lock(mutex_);
    return directory_ / kFileName;
}

std::string StoredSettings::GetString(std::string_view key, std::string_view defaultValue) {
    std::lock_guard lock(mutex_);
    EnsureLoadedLocked();
    auto it = values_.find(key);
    return it != values_.end() ? it->second : std::string(defaultValue);
}

int StoredSettings::GetInt(std::string_view key, int defaultValue) {
    std::string text = GetString(key, {});
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty() ? value : defaultValue;
}

float StoredSettings::GetFloat(std::string_view key, float defaultValue) {
    std::string text = GetString(key, {});
    float value = 0.0f;
    const char* end = text.data() + text.size();
    // from_chars is locale-independent and does not skip spaces or accept '+'.
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty() ? value : defaultValue;
}

void StoredSettings::SetString(std::string_view key, std::string_view value) {
    std::lock_guard lock(mutex_);
    EnsureLoadedLocked();
    auto it = values_.find(key);
    if (it != values_.end()) it->second.assign(value);
    else values_.emplace(std::string(key), std::string(value));
}

void StoredSettings::SetInt(std::string_view key, int value) { SetString(key, std::to_string(value)); }

void StoredSettings::SetFloat(std::string_view key, float value) {
    char buffer[64];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);  // shortest round trip
    SetString(key, std::string_view(buffer, ec == std::errc() ? static_cast<size_t>(ptr - buffer) : 0));
}

bool StoredSettings::HasKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    EnsureLoadedLocked();
    return values_.find(key) != values_.end();
}

void StoredSettings::DeleteKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    EnsureLoadedLocked();
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

void StoredSettings::DeleteAll() {
    std::lock_guard lock(mutex_);
    // Mark loaded: the file's old content must not come back on the next access.
    loaded_ = true;
    values_.clear();
}

bool StoredSettings::Save() {
    std::string text;
    fs::path directory;
    uint64_t sequence;
    {
        std::lock_guard lock(mutex_);
        text = SerializeLocked();
        directory = directory_;
        sequence = ++snapshots_;
    }
    // This snapshot is newer than any save still waiting for the background writer,
    // which is dropped; one being written is finished first, so the file ends as this.
    {
        std::lock_guard queue(queueMutex_);
        pending_.reset();
    }
    std::lock_guard write(writeMutex_);
    return WriteSnapshotLocked(directory, text, sequence);
}

bool StoredSettings::WriteSnapshotLocked(const fs::path& directory, const std::string& text, uint64_t sequence) {
    // An older snapshot that reaches the disk after a newer one would undo it.
    if (sequence < written_) return true;
    written_ = sequence;
    return WriteLocked(directory, text);
}

void StoredSettings::SaveInBackground() {
    Pending snapshot;
    {
        std::lock_guard lock(mutex_);
        snapshot.text = SerializeLocked();
        snapshot.directory = directory_;
        snapshot.sequence = ++snapshots_;
    }
    {
        std::lock_guard queue(queueMutex_);
        pending_ = std::move(snapshot);  // a newer snapshot replaces one not yet written
        if (!writer_.joinable()) writer_ = std::thread([this] { WriterLoop(); });
    }
    queueChanged_.notify_all();
}

void StoredSettings::Flush() {
    std::unique_lock queue(queueMutex_);
    queueChanged_.wait(queue, [this] { return !pending_ && !writing_; });
}

void StoredSettings::WriterLoop() {
    std::unique_lock queue(queueMutex_);
    for (;;) {
        queueChanged_.wait(queue, [this] { return pending_ || stopWriter_; });
        if (!pending_) return;  // stopping with nothing left to write
        Pending job = std::move(*pending_);
        pending_.reset();
        writing_ = true;
        queue.unlock();
        {
            std::lock_guard write(writeMutex_);
            WriteSnapshotLocked(job.directory, job.text, job.sequence);
        }
        queue.lock();
        writing_ = false;
        queueChanged_.notify_all();
    }
}

std::string StoredSettings::SerializeLocked() {
    // Read the file first: saving an unread store would wipe what is on disk.
    EnsureLoadedLocked();
    const fs::path file = directory_ / kFileName;
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, value] : values_) object[key] = value;
    std::string text;
    try {
        text = object.dump(2);
    } catch (const nlohmann::json::exception&) {
        // A key or value that is not UTF-8 cannot be written as JSON text.
        for (const auto& [key, value] : values_) {
            try {
                (void)nlohmann::json(key).dump();
                (void)nlohmann::json(value).dump();
            } catch (const nlohmann::json::exception&) {
                Log::Warning("Stored settings: the entry '" + nlohmann::json(key).dump(-1, ' ', false,
                                 nlohmann::json::error_handler_t::replace) +
                             "' is not UTF-8 text; its invalid bytes are saved as U+FFFD in " + QuotedPath(file));
            }
        }
        text = object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    text += '\n';
    return text;
}

bool StoredSettings::WriteLocked(const fs::path& dir, const std::string& text) {
    const fs::path file = dir / kFileName;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        ReportSaveErrorLocked("Stored settings: cannot save " + QuotedPath(file) + ": cannot create the directory: " +
                              ec.message());
        return false;
    }
    LockDirectoryLocked(dir);
    // A temporary file of this process and this save alone, flushed and renamed over
    // the file: two instances on one folder never write into each other's file, a
    // crash leaves the old or the new content, and the last complete save wins.
    std::string error;
    if (!WriteFileAtomically(file, text, error)) {
        ReportSaveErrorLocked("Stored settings: " + error);
        return false;
    }
    RemoveStaleTemporariesLocked(dir);
    reportedSaveErrors_.clear();  // a cause that comes back after a good save is news again
    return true;
}

void StoredSettings::ReportSaveErrorLocked(const std::string& message) {
    // A full disk or a read-only folder fails every save the same way: say it once.
    if (reportedSaveErrors_.insert(message).second) Log::Error(message);
}

void StoredSettings::LockDirectoryLocked(const fs::path& dir) {
    if (lockFd_ >= 0 && lockDirectory_ == dir) return;
    if (lockFd_ >= 0) ::close(lockFd_);
    lockDirectory_ = dir;
    const fs::path lockFile = dir / (std::string(kFileName) + ".lock");
    lockFd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd_ < 0) return;  // a folder that takes no lock file still saves
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        Log::Warning("Stored settings: " + QuotedPath(dir) +
                     " is in use by another running instance of the game; whichever saves last keeps its settings");
}

void StoredSettings::RemoveStaleTemporariesLocked(const fs::path& dir) {
    // Temporaries left by a save that was killed: the old fixed name, and those of
    // processes that no longer run. Another live process's file is left alone.
    std::error_code ec;
    const std::string prefix = std::string(kFileName) + kTempSuffix;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        bool stale = name == prefix;
        if (!stale && name.size() > prefix.size() + 1 && name[prefix.size()] == '-') {
            const long pid = std::strtol(name.c_str() + prefix.size() + 1, nullptr, 10);
            stale = pid > 0 && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
        }
        if (stale) fs::remove(it->path(), ec);
    }
}

void StoredSettings::EnsureLoadedLocked() {
    if (!loaded_) LoadLocked();
}

void StoredSettings::LoadLocked() {
    loaded_ = true;
    values_.clear();
    const fs::path file = directory_ / kFileName;

    std::error_code ec;
    if (!fs::exists(file, ec)) return;  // first run: an empty store

    // An empty file leaves the text empty, which the parser rejects.
    std::string text, problem;
    if (!ReadRegularFile(file.string(), kMaxFileBytes, text, problem)) {
        MoveAsideLocked(file, problem);
        return;
    }

    if (std::string why; !JsonUtil::CheckLimits(text, why)) {
        MoveAsideLocked(file, "it cannot be read: " + why);
        return;
    }
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        MoveAsideLocked(file, "it is not valid JSON (" + ParserMessage(e) + ")");
        return;
    }
    if (!document.is_object()) {
        MoveAsideLocked(file, std::string("its top level is ") + document.type_name() + ", not a JSON object");
        return;
    }
    bool keptAside = false;
    for (auto& [key, value] : document.items()) {
        if (value.is_string()) {
            values_.emplace(key, value.get<std::string>());
        } else if (value.is_structured()) {
            // Not a value this store can hold; the next save would drop it, so the whole
            // file is copied aside first (once), like every other unusable content.
            std::string where;
            if (!keptAside) {
                keptAside = true;
                where = CopyAsideLocked(file, text);
            }
            Log::Warning("Stored settings: " + QuotedPath(file) + ": the value of '" + key + "' is " +
                         value.type_name() + ", not text; it is skipped" +
                         (where.empty() ? std::string(" and dropped at the next save")
                                        : "; the file as it was is kept in " + QuotedPath(where)));
        } else {
            // A number, true/false or null written by hand: keep its JSON text,
            // which is what GetInt and GetFloat read anyway.
            values_.emplace(key, value.dump());
        }
    }
}

namespace {

// A name for a set-aside copy of `file` that no earlier copy has.
fs::path AsideName(const fs::path& file) {
    const std::string base = file.string() + kCorruptSuffix + TimestampNow();
    fs::path aside = base;
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec); ++n) aside = base + "-" + std::to_string(n);
    return aside;
}

}  // namespace

std::string StoredSettings::CopyAsideLocked(const fs::path& file, const std::string& text) {
    const fs::path aside = AsideName(file);
    std::string error;
    return WriteFileAtomically(aside, text, error) ? aside.string() : std::string();
}

void StoredSettings::MoveAsideLocked(const fs::path& file, std::string_view problem) {
    const fs::path aside = AsideName(file);

    if (::rename(file.c_str(), aside.c_str()) == 0) {
        Log::Warning("Stored settings: " + QuotedPath(file) + " is unusable: " + std::string(problem) +
                     "; moved it to " + QuotedPath(aside) + " and started with empty settings");
    } else {
        // The file stays where it is; the next save replaces it, which the log says.
        Log::Error("Stored settings: " + QuotedPath(file) + " is unusable: " + std::string(problem) +
                   "; moving it to " + QuotedPath(aside) + " failed (" + ErrnoText(errno) +
                   "); started with empty settings and the next save overwrites it");
    }
}

}  // namespace Engine
