#pragma once
// Stored settings: a persistent store from text keys to text values, kept in
// one file, `settings.json`, in a data directory. The file holds one JSON
// object whose members are the keys, each with its value as a JSON string.
//
// Values are read and written in memory; `Save()` writes them to the file.
// Saving writes `settings.json.tmp`, flushes it to the disk and renames it over
// `settings.json`, so the file on disk is always either the old or the new
// content, never a half-written mix. A file that cannot be read as a JSON
// object is moved aside to `settings.json.corrupt-<timestamp>` with a warning
// and the store starts empty; the old file is never silently lost.
//
// The file is read lazily, on the first access. All operations are
// thread-safe (one mutex per store); the game uses them from its main thread.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>

namespace Engine {

class StoredSettings {
public:
    // The process-wide store. It starts on `DefaultDirectory()`; the
    // application moves it with `SetDirectory` (from `--data-dir DIR`) before
    // the first access.
    static StoredSettings& Instance();

    // `$XDG_DATA_HOME/mercury/`, else `$HOME/.local/share/mercury/`, else
    // `./mercury/` when neither variable is set (or set to a relative path,
    // which the XDG rules say to ignore).
    static std::filesystem::path DefaultDirectory();

    // A store on `directory` (created on the first save if missing). Nothing is
    // read until the first access.
    explicit StoredSettings(std::filesystem::path directory);
    ~StoredSettings();

    StoredSettings(const StoredSettings&) = delete;
    StoredSettings& operator=(const StoredSettings&) = delete;

    // Switches to `directory` and reads its `settings.json` now. Values set
    // since the last `Save()` are dropped; the new directory's file is the truth.
    void SetDirectory(std::filesystem::path directory);
    std::filesystem::path Directory() const;
    // `Directory() / "settings.json"`.
    std::filesystem::path FilePath() const;

    // The value stored under `key`, or `defaultValue` if there is none.
    std::string GetString(std::string_view key, std::string_view defaultValue = "");
    // The value under `key` read as a decimal integer (the whole text, in the
    // range of int), or `defaultValue` if the key is absent or does not parse.
    int GetInt(std::string_view key, int defaultValue = 0);
    // The value under `key` read as a decimal floating-point number ('.' as
    // the separator whatever the locale; "inf" and "nan" accepted), or
    // `defaultValue` if the key is absent or does not parse.
    float GetFloat(std::string_view key, float defaultValue = 0.0f);

    void SetString(std::string_view key, std::string_view value);
    // Stores the decimal text of `value`.
    void SetInt(std::string_view key, int value);
    // Stores the shortest text that reads back as exactly `value`, with '.'.
    void SetFloat(std::string_view key, float value);

    bool HasKey(std::string_view key);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes every value to the file (temporary file, flush, rename). Creates
    // the directory if missing. Returns false and logs an error naming the
    // file if it cannot be written; the values stay in memory either way.
    bool Save();
    // The same write on a thread of its own, so the caller never waits for the disk
    // (a level load saves the reached level). Saves are written in order; a newer
    // snapshot replaces one still waiting. Errors are logged as Save() logs them.
    void SaveInBackground();
    // Waits until every background save is on the disk (at exit; before reading the file).
    void Flush();

private:
    void EnsureLoadedLocked();
    void LoadLocked();
    void MoveAsideLocked(const std::filesystem::path& file, std::string_view problem);
    // Writes `text` to a new set-aside name next to `file`; the name, or "" on failure.
    std::string CopyAsideLocked(const std::filesystem::path& file, const std::string& text);
    // The file's text for the values now (reads the file first if it was not read).
    std::string SerializeLocked();
    // Writes `text` as directory/settings.json (temporary file, flush, rename). Called
    // with writeMutex_ held: the members below it are the writer's.
    bool WriteLocked(const std::filesystem::path& directory, const std::string& text);
    // WriteLocked for snapshot number `sequence`, unless a newer one was written already.
    bool WriteSnapshotLocked(const std::filesystem::path& directory, const std::string& text, uint64_t sequence);
    void ReportSaveErrorLocked(const std::string& message);
    // Takes the folder's advisory lock once (warning when another instance holds it).
    void LockDirectoryLocked(const std::filesystem::path& directory);
    void RemoveStaleTemporariesLocked(const std::filesystem::path& directory);
    void WriterLoop();

    mutable std::mutex mutex_;
    std::filesystem::path directory_;
    std::map<std::string, std::string, std::less<>> values_;
    bool loaded_ = false;
    uint64_t snapshots_ = 0;  // snapshots taken (under mutex_)
    // The writing side: one write at a time, from Save() or the background writer.
    std::mutex writeMutex_;
    uint64_t written_ = 0;  // the newest snapshot written
    std::set<std::string> reportedSaveErrors_;
    int lockFd_ = -1;
    std::filesystem::path lockDirectory_;

    // The background writer: the newest snapshot not yet written, and its thread.
    struct Pending {
        std::filesystem::path directory;
        std::string text;
        uint64_t sequence = 0;
    };
    std::mutex queueMutex_;
    std::condition_variable queueChanged_;
    std::optional<Pending> pending_;
    bool writing_ = false;
    bool stopWriter_ = false;
    std::thread writer_;
};

}  // namespace Engine
