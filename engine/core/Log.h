#pragma once
// The engine log: information, warning and error messages, one message a line,
// sent to every installed sink (stderr by default, a file, memory for tests).
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Info, Warning, Error };

// "info", "warning" or "error".
const char* LogLevelName(LogLevel level);

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view message) = 0;
};

// Writes "LEVEL<TAB>MESSAGE" lines to a file. Newlines inside a message are
// written as the two characters "\n" so that one message stays one line.
class FileLogSink : public LogSink {
public:
    explicit FileLogSink(const std::string& path);
    ~FileLogSink() override;
    bool IsOpen() const { return file_ != nullptr; }
    void Write(LogLevel level, std::string_view message) override;

private:
    std::FILE* file_ = nullptr;
};

// Keeps every message in memory; tests read it back.
class MemoryLogSink : public LogSink {
public:
    struct Entry {
        LogLevel level;
        std::string message;
    };
    void Write(LogLevel level, std::string_view message) override;
    std::vector<Entry> Entries() const;
    std::vector<std::string> Messages() const;
    // Messages of one level only.
    std::vector<std::string> Messages(LogLevel level) const;
    bool Contains(std::string_view text) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

namespace Log {
void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);
void Write(LogLevel level, std::string_view message);
// Whether a message of `level` would be recorded anywhere (stderr at its level, or
// any other sink). Code that builds a message text only for the log asks first:
//     if (Log::Records(LogLevel::Info)) Log::Info("reached " + name);
bool Records(LogLevel level);
// A message for the person who started the program (a bad option, unreadable data):
// one line "mercury: MESSAGE" on stderr whatever the stderr settings, and an error in
// the other sinks (the log file, tests), so it is said once and still recorded. An
// overlong message is cut (the offending text may be huge).
void UserError(std::string_view message);

void AddSink(std::shared_ptr<LogSink> sink);
void RemoveSink(const std::shared_ptr<LogSink>& sink);
// Turns the stderr sink on or off (on by default; tests and quiet runs turn it off).
void SetStderrEnabled(bool enabled);
// Messages below this level are not written to stderr (file and memory sinks get all).
void SetStderrLevel(LogLevel level);
}  // namespace Log

// Installs a memory sink for the lifetime of the object (for tests).
class ScopedMemoryLog {
public:
    ScopedMemoryLog();
    ~ScopedMemoryLog();
    MemoryLogSink& sink() { return *sink_; }
    const MemoryLogSink* operator->() const { return sink_.get(); }

private:
    std::shared_ptr<MemoryLogSink> sink_;
};

}  // namespace Engine
