#include "engine/core/Log.h"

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

struct LogState {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
    bool stderrEnabled = true;
    LogLevel stderrLevel = LogLevel::Info;
};

LogState& State() {
    static LogState* state = new LogState();  // never destroyed: logging stays valid during static teardown
    return *state;
}

}  // namespace

FileLogSink::FileLogSink(const std::string& path) { file_ = std::fopen(path.c_str(), "w"); }

FileLogSink::~FileLogSink() {
    if (file_) std::fclose(file_);
}

void FileLogSink::Write(LogLevel level, std::string_view message) {
    if (!file_) return;
    std::string line = std::string(LogLevelName(level)) + "\t" + OneLine(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fflush(file_);
}

void MemoryLogSink::Write(LogLevel level, std::string_view message) {
    std::lock_guard lock(mutex_);
    entries_.push_back({level, std::string(message)});
}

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

void Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    std::vector<std::shared_ptr<LogSink>> sinks;
    bool toStderr;
    {
        std::lock_guard lock(s.mutex);
        sinks = s.sinks;
        toStderr = s.stderrEnabled && level >= s.stderrLevel;
    }
    if (toStderr) {
        std::string line = std::string("[") + LogLevelName(level) + "] " + std::string(message) + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
    for (auto& sink : sinks) sink->Write(level, message);
}

void UserError(std::string_view message) {
    constexpr size_t kMaxLength = 400;
    std::string text(message.substr(0, kMaxLength));
    if (message.size() > kMaxLength) text += "...";
    std::vector<std::shared_ptr<LogSink>> sinks;
    {
        std::lock_guard lock(State().mutex);
        sinks = State().sinks;
    }
    std::fprintf(stderr, "mercury: %s\n", text.c_str());
    for (auto& sink : sinks) sink->Write(LogLevel::Error, text);
}

void Info(std::string_view message) { Write(LogLevel::Info, message); }
void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Error(std::string_view message) { Write(LogLevel::Error, message); }

void AddSink(std::shared_ptr<LogSink> sink) {
    std::lock_guard lock(State().mutex);
    State().sinks.push_back(std::move(sink));
}

void RemoveSink(const std::shared_ptr<LogSink>& sink) {
    std::lock_guard lock(State().mutex);
    auto& v = State().sinks;
    v.erase(std::remove(v.begin(), v.end(), sink), v.end());
}

void SetStderrEnabled(bool enabled) {
    std::lock_guard lock(State().mutex);
    State().stderrEnabled = enabled;
}

void SetStderrLevel(LogLevel level) {
    std::lock_guard lock(State().mutex);
    State().stderrLevel = level;
}

}  // namespace Log

ScopedMemoryLog::ScopedMemoryLog() : sink_(std::make_shared<MemoryLogSink>()) { Log::AddSink(sink_); }
ScopedMemoryLog::~ScopedMemoryLog() { Log::RemoveSink(sink_); }

}  // namespace Engine
