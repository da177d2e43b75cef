/*
 * Sends each log message to stderr and to the installed sinks, from any thread. Write first
 * compares the level with an atomic threshold, then copies the stderr decision and a pointer to
 * the sink list under the lock, and does the output after releasing it. The functions that change
 * sinks or stderr settings take the same lock and must end with UpdateLowest, or Write would
 * filter by a stale threshold. UserError skips both the threshold and the stderr settings.
 */
#include "engine/core/Log.h"

#include <atomic>

#include <algorithm>
#include <cstdio>

namespace Engine {

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

namespace {

std::string OneLine(std::string_view message) {
    std::string out;
    out.reserve(message.size());
    for (char c : message) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

using SinkList = std::vector<std::shared_ptr<LogSink>>;

// The mutex guards the sink pointer and both stderr settings; lowestRecorded is stored with it
// held.
struct LogState {
    std::mutex mutex;
    // Replaced as a whole when a sink comes or goes, so that a message takes the
    // current list with one reference count instead of copying it.
    std::shared_ptr<const SinkList> sinks = std::make_shared<const SinkList>();
    bool stderrEnabled = true;
    LogLevel stderrLevel = LogLevel::Info;
    // The lowest level any sink records (kNone when none does), read without the lock.
    std::atomic<int> lowestRecorded{int(LogLevel::Info)};
};
// One above Error, so no level reaches it and Records refuses everything.
constexpr int kNone = int(LogLevel::Error) + 1;

// Call with the lock held.
void UpdateLowest(LogState& s) {
    // With stderr at Warning and no sinks the threshold is 1 and Info is dropped early; adding a
    // sink lowers it to 0.
    int lowest = s.stderrEnabled ? int(s.stderrLevel) : kNone;
    if (!s.sinks->empty()) lowest = int(LogLevel::Info);  // file and memory sinks record every level
    // Relaxed order is enough: the value only filters early, and Write reads the real settings
    // under the lock.
    s.lowestRecorded.store(lowest, std::memory_order_relaxed);
}

LogState& State() {
    static LogState* state = new LogState();  // never destroyed: logging stays valid during static teardown
    return *state;
}

}  // namespace

// Mode "w" empties an existing file. If opening fails, file_ is null: IsOpen reports it and Write
// does nothing.
FileLogSink::FileLogSink(const std::string& path) { file_ = std::fopen(path.c_str(), "w"); }

FileLogSink::~FileLogSink() {
    if (file_) std::fclose(file_);
}

void FileLogSink::Write(LogLevel level, std::string_view message) {
    if (!file_) return;
    // The line is built whole and handed over in one fwrite, as this sink has no lock of its own.
    std::string line = std::string(LogLevelName(level)) + "\t" + OneLine(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), file_);
    // Flushed per message, so lines already written survive a crash of the process.
    std::fflush(file_);
}

void MemoryLogSink::Write(LogLevel level, std::string_view message) {
    // Needed because Log::Write calls sinks without its own lock, so several threads can arrive
    // here at once.
    std::lock_guard lock(mutex_);
    entries_.push_back({level, std::string(message)});
}

// Returns a copy, which stays valid while other threads go on logging.
std::vector<MemoryLogSink::Entry> MemoryLogSink::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<std::string> MemoryLogSink::Messages() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& e : entries_) out.push_back(e.message);
    return out;
}

std::vector<std::string> MemoryLogSink::Messages(LogLevel level) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& e : entries_)
        if (e.level == level) out.push_back(e.message);
    return out;
}

// Case-sensitive substring search; an empty text matches as soon as there is one entry.
bool MemoryLogSink::Contains(std::string_view text) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.message.find(text) != std::string::npos; });
}

void MemoryLogSink::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

namespace Log {

bool Records(LogLevel level) { return int(level) >= State().lowestRecorded.load(std::memory_order_relaxed); }

void Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    if (!Records(level)) return;
    std::shared_ptr<const SinkList> sinks;
    bool toStderr;
    {
        std::lock_guard lock(s.mutex);
        sinks = s.sinks;
        // The level is tested again because an installed sink lowers the threshold to Info even
        // when stderr wants only errors.
        toStderr = s.stderrEnabled && level >= s.stderrLevel;
    }
    // One write call per line, so that lines from two threads do not interleave.
    if (toStderr) std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), int(message.size()), message.data());
    // The copied pointer keeps the list and its sinks alive during the loop, so a sink removed
    // meanwhile may still receive this message.
    for (auto& sink : *sinks) sink->Write(level, message);
}

void UserError(std::string_view message) {
    constexpr size_t kMaxLength = 400;
    // Cuts by bytes: a message of 450 becomes 400 plus "...", 403 in all. The copy also gives
    // fprintf a terminated string.
    std::string text(message.substr(0, kMaxLength));
    if (message.size() > kMaxLength) text += "...";
    std::shared_ptr<const SinkList> sinks;
    {
        std::lock_guard lock(State().mutex);
        sinks = State().sinks;
    }
    std::fprintf(stderr, "mercury: %s\n", text.c_str());
    for (auto& sink : *sinks) sink->Write(LogLevel::Error, text);
}

void Info(std::string_view message) { Write(LogLevel::Info, message); }
void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Error(std::string_view message) { Write(LogLevel::Error, message); }

void AddSink(std::shared_ptr<LogSink> sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Changes go into a copy, since other threads may be looping over the current list without the
    // lock.
    auto next = std::make_shared<SinkList>(*s.sinks);
    next->push_back(std::move(sink));
    s.sinks = std::move(next);
    UpdateLowest(s);
}

void RemoveSink(const std::shared_ptr<LogSink>& sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    auto next = std::make_shared<SinkList>(*s.sinks);
    // Compares pointers and drops every match, so a sink added twice goes at once; an unknown one
    // changes nothing.
    next->erase(std::remove(next->begin(), next->end(), sink), next->end());
    s.sinks = std::move(next);
    UpdateLowest(s);
}

void SetStderrEnabled(bool enabled) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.stderrEnabled = enabled;
    UpdateLowest(s);
}

void SetStderrLevel(LogLevel level) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.stderrLevel = level;
    // While any sink is installed the threshold stays at Info, whatever level is set here.
    UpdateLowest(s);
}

}  // namespace Log

// sink_ keeps the same pointer that was added, which the destructor needs to find it in the list.
// The list is global, so messages from other threads land here too.
ScopedMemoryLog::ScopedMemoryLog() : sink_(std::make_shared<MemoryLogSink>()) { Log::AddSink(sink_); }
ScopedMemoryLog::~ScopedMemoryLog() { Log::RemoveSink(sink_); }

}  // namespace Engine
