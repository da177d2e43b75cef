/*
 * Exercises a key-to-text settings store that keeps its values in settings.json inside a given
 * folder. The usual pattern is to change and save through one store object, then read through a
 * fresh one on the same folder, so the result has to come from disk and not from memory. Other
 * tests plant a file first and check what loading makes of it, both in the values returned and in
 * the warnings captured by a scoped memory log. Loading happens on first access, so the log must
 * exist before the first getter or HasKey call. Two tests fork a second writer to check that the
 * file stays one complete save under concurrent saves and sudden kills.
 */
#include "engine/storage/StoredSettings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

// Copies the raw bytes through the stream buffer without newline translation. A file that cannot
// be opened gives an empty string, so callers that care check for existence separately.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Replaces the whole file with exactly these bytes and adds no newline, so truncated or non-UTF-8
// content lands as given. The stream closes on return, so a store can read the file straight away.
void WriteFile(const fs::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The error_code overload makes a folder that cannot be opened give an empty list instead of an
// exception. Directory iteration has no fixed order, so a caller expecting several copies must not
// rely on their positions.
std::vector<fs::path> CorruptCopies(const fs::path& directory) {
    std::vector<fs::path> found;
    std::error_code ec;
    // Searching with rfind at position 0 is a prefix test: whatever follows the dash is accepted.
    for (const auto& entry : fs::directory_iterator(directory, ec))
        if (entry.path().filename().string().rfind("settings.json.corrupt-", 0) == 0) found.push_back(entry.path());
    return found;
}

// A fresh directory per test, removed afterwards.
class StoredSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name combines the process id with the suite and test name, so test processes
        // running in parallel do not share files.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        // Parameterised tests have slashes in their names, which would turn one folder name into
        // nested folders; "A/B" becomes "A_B".
        for (char& c : name)
            if (c == '/') c = '_';
        dir_ = fs::temp_directory_path() / ("mercury-settings-" + std::to_string(::getpid()) + "-" + name);
        // A run that died before its teardown may have left a folder under the same process id and
        // name, so it is cleared before use.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Many tests provoke warnings and errors on purpose. TearDown switches stderr output back
        // on.
        Engine::Log::SetStderrEnabled(false);
    }
    void TearDown() override {
        Engine::Log::SetStderrEnabled(true);
        // With an error code, a failed cleanup does not throw out of the teardown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path File() const { return dir_ / "settings.json"; }

    fs::path dir_;
};

TEST_F(StoredSettingsTest, ValuesRoundTripThroughTheFile) {
    // Mixes characters that JSON has to escape (newline, quote, tab, backslash) with multi-byte
    // UTF-8 sequences.
    const std::string text = "line one\nline \"two\"\t\\ caf\xC3\xA9 \xE2\x9C\x93";
    // Covers values with no exact binary form, the largest finite float, the smallest subnormal
    // and negative zero.
    const float floats[] = {0.1f, -1.0f / 3.0f, 3.4028235e38f, 1e-45f, -0.0f};
    {
        Engine::StoredSettings settings(dir_);
        settings.SetString("text", text);
        settings.SetString("empty", "");
        settings.SetInt("min", INT_MIN);
        settings.SetInt("max", INT_MAX);
        settings.SetInt("negative", -42);
        for (size_t i = 0; i < std::size(floats); ++i) settings.SetFloat("float" + std::to_string(i), floats[i]);
        ASSERT_TRUE(settings.Save());
    }

    Engine::StoredSettings reloaded(dir_);
    EXPECT_EQ(reloaded.GetString("text"), text);
    EXPECT_TRUE(reloaded.HasKey("empty"));
    EXPECT_EQ(reloaded.GetString("empty", "fallback"), "");
    EXPECT_EQ(reloaded.GetInt("min"), INT_MIN);
    EXPECT_EQ(reloaded.GetInt("max"), INT_MAX);
    EXPECT_EQ(reloaded.GetInt("negative"), -42);
    for (size_t i = 0; i < std::size(floats); ++i) {
        // The default of 99 is none of the stored values, so a missing or unparsable entry shows
        // up as a mismatch.
        float back = reloaded.GetFloat("float" + std::to_string(i), 99.0f);
        EXPECT_EQ(back, floats[i]) << "float" << i;
        // Negative zero compares equal to zero, so the sign bit needs a check of its own.
        EXPECT_EQ(std::signbit(back), std::signbit(floats[i])) << "float" << i;
    }

    // The file is one JSON object from each key to its text.
    auto json = nlohmann::json::parse(ReadFile(File()));
    ASSERT_TRUE(json.is_object());
    // Five keys come from text, empty, min, max and negative; the five floats bring the total to
    // ten.
    EXPECT_EQ(json.size(), 5u + std::size(floats));
    for (auto& [key, value] : json.items()) EXPECT_TRUE(value.is_string()) << key;
    EXPECT_EQ(json["max"], "2147483647");
    EXPECT_EQ(json["float0"], "0.1");  // shortest text, '.' separator
    EXPECT_EQ(json["text"], text);
}

TEST_F(StoredSettingsTest, TypedGettersFallBackWhenTheTextDoesNotParse) {
    struct Case {
        const char* stored;
        std::optional<int> asInt;  // nullopt: the default comes back
        std::optional<float> asFloat;
    };
    // A typed getter accepts a value only when the whole text is a number that fits the type.
    // "12.5" is therefore no int but a valid float, and "7px" is neither. 2147483648 is INT_MAX +
    // 1, too large for int, yet as 2 to the power 31 it is exact in a float.
    const Case cases[] = {
        {"12", 12, 12.0f},
        {"-7", -7, -7.0f},
        {"12.5", std::nullopt, 12.5f},
        {"1e3", std::nullopt, 1000.0f},
        {"abc", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {" 7", std::nullopt, std::nullopt},
        {"7 ", std::nullopt, std::nullopt},
        {"7px", std::nullopt, std::nullopt},
        {"2147483648", std::nullopt, 2147483648.0f},
        {"0,5", std::nullopt, std::nullopt},  // a comma is not a decimal separator here
        {"1e999", std::nullopt, std::nullopt},
    };
    Engine::StoredSettings settings(dir_);
    for (const Case& c : cases) {
        // One key is overwritten in each round. No case stores -99, so getting it back means the
        // default was used.
        settings.SetString("value", c.stored);
        EXPECT_EQ(settings.GetInt("value", -99), c.asInt.value_or(-99)) << '"' << c.stored << '"';
        EXPECT_EQ(settings.GetFloat("value", -99.0f), c.asFloat.value_or(-99.0f)) << '"' << c.stored << '"';
        // The text comes back unchanged even when both typed getters reject it.
        EXPECT_EQ(settings.GetString("value", "default"), c.stored);
    }
    EXPECT_EQ(settings.GetInt("absent", 5), 5);
    EXPECT_EQ(settings.GetFloat("absent", 2.5f), 2.5f);
    EXPECT_EQ(settings.GetString("absent", "none"), "none");
    EXPECT_FALSE(settings.HasKey("absent"));
}

TEST_F(StoredSettingsTest, DeletionsArePersistedBySave) {
    {
        Engine::StoredSettings settings(dir_);
        settings.SetString("a", "1");
        settings.SetString("b", "2");
        settings.SetString("c", "3");
        ASSERT_TRUE(settings.Save());
        // The key is already on disk from the first save, so the second save has to remove it from
        // the file and not merely leave it out of memory. Deleting an unknown key is harmless.
        settings.DeleteKey("a");
        settings.DeleteKey("not there");
        EXPECT_FALSE(settings.HasKey("a"));
        ASSERT_TRUE(settings.Save());
    }
    {
        Engine::StoredSettings settings(dir_);
        EXPECT_FALSE(settings.HasKey("a"));
        EXPECT_EQ(settings.GetString("b"), "2");
        EXPECT_EQ(settings.GetString("c"), "3");
        // This store loaded b and c from the file, so clearing it must also cover entries it did
        // not set itself.
        settings.DeleteAll();
        EXPECT_FALSE(settings.HasKey("b"));
        ASSERT_TRUE(settings.Save());
    }
    Engine::StoredSettings settings(dir_);
    EXPECT_FALSE(settings.HasKey("b"));
    EXPECT_FALSE(settings.HasKey("c"));
    // After DeleteAll and a save the file still exists and holds an empty JSON object.
    EXPECT_EQ(nlohmann::json::parse(ReadFile(File())), nlohmann::json::object());
}

TEST_F(StoredSettingsTest, ReadsTheFileOnFirstAccessAndKeepsItOnSave) {
    // Constructed before the file exists: nothing is read until the first access.
    Engine::StoredSettings early(dir_);
    WriteFile(File(), R"({"kept":"yes","level":"4"})");
    EXPECT_EQ(early.GetInt("level"), 4);

    // Saving a store nobody has read yet must not wipe the file.
    Engine::StoredSettings untouched(dir_);
    ASSERT_TRUE(untouched.Save());
    Engine::StoredSettings writer(dir_);
    // This store sets a key without reading anything first. That "kept" survives the save shows
    // the existing file is merged in, not replaced by the single new key.
    writer.SetString("added", "1");
    ASSERT_TRUE(writer.Save());

    Engine::StoredSettings reloaded(dir_);
    EXPECT_EQ(reloaded.GetString("kept"), "yes");
    EXPECT_EQ(reloaded.GetString("added"), "1");
}

TEST_F(StoredSettingsTest, SaveReplacesTheFileByRenamingATemporaryOne) {
    Engine::StoredSettings settings(dir_);
    settings.SetString("generation", "first");
    ASSERT_TRUE(settings.Save());
    const std::string first = ReadFile(File());

    // A stale temporary file from an interrupted save is neither read nor kept.
    WriteFile(dir_ / "settings.json.tmp", "{half a fi");

    // A reader holding the old file keeps seeing the whole old content: the new
    // content went to another file that was renamed over this one, not written
    // into it.
    int oldFd = ::open(File().c_str(), O_RDONLY);
    // An open descriptor refers to the file itself and not to its name, so it still reaches the
    // old content after a rename over that name.
    ASSERT_GE(oldFd, 0);
    struct stat before {};
    ASSERT_EQ(::fstat(oldFd, &before), 0);

    settings.SetString("generation", "second, and longer than the first");
    ASSERT_TRUE(settings.Save());

    // The buffer is larger than either saved version, so a single read from offset 0 returns the
    // full content and the resize below trims it to the real length.
    std::string seenThroughOld(4096, '\0');
    ssize_t n = ::pread(oldFd, seenThroughOld.data(), seenThroughOld.size(), 0);
    ::close(oldFd);
    ASSERT_GE(n, 0);
    seenThroughOld.resize(static_cast<size_t>(n));
    EXPECT_EQ(seenThroughOld, first);

    struct stat after {};
    ASSERT_EQ(::stat(File().c_str(), &after), 0);
    // The descriptor was open during the save, which kept the old inode in use, so its number
    // could not be reused for the new file. Different numbers therefore prove a replacement.
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_FALSE(fs::exists(dir_ / "settings.json.tmp"));
    EXPECT_EQ(Engine::StoredSettings(dir_).GetString("generation"), "second, and longer than the first");
}

TEST_F(StoredSettingsTest, SaveCreatesMissingDirectories) {
    const fs::path nested = dir_ / "a" / "b";
    Engine::StoredSettings settings(nested);
    settings.SetInt("x", 1);
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(Engine::StoredSettings(nested).GetInt("x"), 1);
}

TEST_F(StoredSettingsTest, SaveThatCannotWriteReturnsFalseAndNamesTheFile) {
    // A regular file in the middle of the path makes creating the folder below it fail whatever
    // the user's permissions, so the test also works as root.
    WriteFile(dir_ / "blocker", "a file where a directory should be");
    Engine::StoredSettings settings(dir_ / "blocker" / "sub");
    settings.SetInt("x", 1);

    Engine::ScopedMemoryLog log;
    EXPECT_FALSE(settings.Save());
    auto errors = log->Messages(Engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(settings.FilePath().string()), std::string::npos) << errors[0];
    EXPECT_EQ(settings.GetInt("x"), 1);  // still in memory
}

TEST_F(StoredSettingsTest, UnusableFileIsMovedAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* name;
        std::string content;
        const char* problem;  // part of the warning that says what was wrong
    };
    // The first group fails to parse. The last three are valid JSON with a top level that is not
    // an object, and for those the warning names the type that was found.
    const Case cases[] = {
        {"truncated", R"({"a":"1","b":)", "not valid JSON"},
        {"garbage", "not json at all", "not valid JSON"},
        {"empty file", "", "not valid JSON"},
        {"trailing text", R"({"a":"1"} {"b":"2"})", "not valid JSON"},
        {"not UTF-8", "{\"a\":\"\xFF\xFE\"}", "not valid JSON"},
        {"array", R"(["a","1"])", "array"},
        {"string", R"("a")", "string"},
        {"number", "42", "number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left a saved file and a moved copy behind, and either would upset the
        // counts below.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        WriteFile(File(), c.content);

        Engine::ScopedMemoryLog log;
        Engine::StoredSettings settings(dir_);
        // This first access triggers the load, which moves the file aside and logs the warning
        // checked next.
        EXPECT_FALSE(settings.HasKey("a"));

        auto warnings = log->Messages(Engine::LogLevel::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(File().string()), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(c.problem), std::string::npos) << warnings[0];

        // Moved aside whole, under a name the warning gives.
        EXPECT_FALSE(fs::exists(File()));
        auto copies = CorruptCopies(dir_);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(ReadFile(copies[0]), c.content);
        EXPECT_NE(warnings[0].find(copies[0].string()), std::string::npos) << warnings[0];

        // The store works normally afterwards and leaves the moved file alone.
        settings.SetString("a", "fresh");
        ASSERT_TRUE(settings.Save());
        EXPECT_EQ(Engine::StoredSettings(dir_).GetString("a"), "fresh");
        EXPECT_EQ(ReadFile(copies[0]), c.content);
    }
}

TEST_F(StoredSettingsTest, SecondCorruptFileDoesNotOverwriteTheFirstCopy) {
    WriteFile(File(), "{first");
    // The temporary store lives for one statement, and HasKey is there only to force the load.
    // Moving the file aside frees the name for the second bad file.
    Engine::StoredSettings(dir_).HasKey("x");
    WriteFile(File(), "{second");
    Engine::StoredSettings(dir_).HasKey("x");

    auto copies = CorruptCopies(dir_);
    ASSERT_EQ(copies.size(), 2u);
    // Compared as a set because the two copies are listed in no particular order.
    std::set<std::string> contents{ReadFile(copies[0]), ReadFile(copies[1])};
    EXPECT_EQ(contents, (std::set<std::string>{"{first", "{second"}));
}

TEST_F(StoredSettingsTest, NonTextValuesAreKeptAsTheirJsonTextOrSkipped) {
    WriteFile(File(), R"({"n": 5, "f": 1.5, "b": true, "z": null, "s": "text",
                         "obj": {"x": 1}, "arr": [1, 2]})");
    Engine::ScopedMemoryLog log;
    Engine::StoredSettings settings(dir_);

    // Scalars are held as their JSON text, so the number 5 reads as the int 5 and as "5", while
    // true and null become "true" and "null". Objects and arrays are skipped with one warning
    // each.
    EXPECT_EQ(settings.GetInt("n"), 5);
    EXPECT_EQ(settings.GetString("n"), "5");
    EXPECT_EQ(settings.GetFloat("f"), 1.5f);
    EXPECT_EQ(settings.GetString("b"), "true");
    EXPECT_EQ(settings.GetString("z"), "null");
    EXPECT_EQ(settings.GetString("s"), "text");
    EXPECT_FALSE(settings.HasKey("obj"));
    EXPECT_FALSE(settings.HasKey("arr"));

    auto warnings = log->Messages(Engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 2u);
    for (const char* key : {"'obj'", "'arr'"}) {
        bool named = false;
        // The key and the file path must appear in the same warning, not spread over two.
        for (auto& w : warnings) named |= w.find(key) != std::string::npos && w.find(File().string()) != std::string::npos;
        EXPECT_TRUE(named) << key;
    }
    // Unlike a file that cannot be parsed, this one stays in place, because most of its entries
    // are usable.
    EXPECT_TRUE(fs::exists(File()));
    // The next save drops what cannot be held, so the file as it was is copied aside.
    auto copies = CorruptCopies(dir_);
    ASSERT_EQ(copies.size(), 1u);
    // The spacing matches the text written above, which shows the copy holds the original bytes
    // and not re-serialised JSON.
    EXPECT_NE(ReadFile(copies[0]).find("\"obj\": {\"x\": 1}"), std::string::npos);
    EXPECT_NE(warnings[0].find(copies[0].string()), std::string::npos) << warnings[0];
}

TEST_F(StoredSettingsTest, OnlyARegularFileOfASaneSizeIsRead) {
    struct Case {
        const char* name;
        // Creates the unusable item at the path where the store looks for settings.json.
        std::function<void(const fs::path&)> make;
        const char* problem;
    };
    const Case cases[] = {
        {"FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }, "not a regular file"},
        {"LinkToDevZero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, "not a regular file"},
        {"Directory", [](const fs::path& f) { fs::create_directories(f); }, "not a regular file"},
        {"Huge",
         [](const fs::path& f) {
             // Writes one brace and extends the file with zeros to 17 x 1,048,576 = 17,825,792
             // bytes, which is over the size the store accepts.
             std::ofstream(f).put('{');
             fs::resize_file(f, 17u << 20);
         },
         "MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        c.make(File());
        Engine::ScopedMemoryLog log;
        Engine::StoredSettings settings(dir_);
        // An ordinary blocking open of a FIFO waits for a writer, and reading /dev/zero has no
        // end, so the store must reject both without trying to read them.
        EXPECT_FALSE(settings.HasKey("a"));  // returns at once, empty
        auto warnings = log->Messages(Engine::LogLevel::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(c.problem), std::string::npos) << warnings[0];
        // Whatever was in the way, even a directory, is moved aside under the corrupt name, which
        // frees the path for the save below.
        EXPECT_EQ(CorruptCopies(dir_).size(), 1u);
        settings.SetString("a", "1");
        EXPECT_TRUE(settings.Save());
        EXPECT_EQ(Engine::StoredSettings(dir_).GetString("a"), "1");
    }
}

TEST_F(StoredSettingsTest, TheSameSaveErrorIsLoggedOncePerCause) {
    fs::create_directories(dir_);
    WriteFile(dir_ / "blocker", "x");
    const struct {
        const char* cause;
        fs::path folder;
    } cases[] = {
        {"a file where the folder must be", dir_ / "blocker" / "sub"},
        // A folder that takes no new file, whoever runs the test (root too): every
        // save fails at its temporary file, which has a new name each time.
        {"a folder where no file can be made", "/proc/self"},
    };
    for (const auto& c : cases) {
        Engine::StoredSettings settings(c.folder);
        Engine::ScopedMemoryLog log;
        // Each round fails twice, once directly and once in the background, with a changed value
        // before each attempt. Ten failures of one cause must leave a single error in the log.
        for (int i = 0; i < 5; ++i) {
            settings.SetInt("n", i);
            EXPECT_FALSE(settings.Save()) << c.cause;
            settings.SetInt("m", i);
            settings.SaveInBackground();
            settings.Flush();
        }
        const auto errors = log->Messages(Engine::LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u) << c.cause;
        EXPECT_NE(errors[0].find(settings.FilePath().string()), std::string::npos) << c.cause << ": " << errors[0];
    }
}

TEST_F(StoredSettingsTest, BackgroundSavesLandInOrderAndASyncSaveWinsOverOlderOnes) {
    Engine::StoredSettings settings(dir_);
    for (int i = 0; i < 50; ++i) {
        settings.SetInt("i", i);
        settings.SaveInBackground();
    }
    settings.Flush();
    // The snapshots carry 0 to 49, so 49 means the newest one was written last. The default of -1
    // would expose a missing key.
    EXPECT_EQ(Engine::StoredSettings(dir_).GetInt("i", -1), 49);
    // A plain save after background ones: the file ends as the plain save wrote it.
    for (int i = 50; i < 60; ++i) {
        settings.SetInt("i", i);
        settings.SaveInBackground();
    }
    // Background saves of 50 to 59 may still be pending here. If one of them were written after
    // the plain save, the file would end with a value such as 59 instead of 100.
    settings.SetInt("i", 100);
    ASSERT_TRUE(settings.Save());
    // Lets any background work still queued finish first, so a late overwrite would be visible in
    // the check below.
    settings.Flush();
    EXPECT_EQ(Engine::StoredSettings(dir_).GetInt("i", -1), 100);
    for (auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// A level load saves in the background: the caller never flushes to the disk,
// the writer thread does, and Flush leaves the last snapshot in the file.
TEST_F(StoredSettingsTest, BackgroundSavesNeverFlushOnTheCallingThread) {
    // Static, so the observer lambda can reach them without capturing anything. The mutex is
    // needed because the observer runs on whichever thread does the flush.
    static std::mutex mutex;
    static std::map<std::thread::id, int> syncs;
    // Static contents outlive the test body, so counts from a repeated run in the same process are
    // dropped.
    syncs.clear();
    Engine::SetSyncObserver([] {
        std::lock_guard lock(mutex);
        ++syncs[std::this_thread::get_id()];
    });
    // Removes the observer on every way out of the test, so later tests do not run it.
    struct Unset {
        ~Unset() { Engine::SetSyncObserver(nullptr); }
    } unset;
    {
        Engine::StoredSettings settings(dir_);
        for (int i = 0; i < 20; ++i) {
            settings.SetInt("level", i);
            settings.SaveInBackground();
        }
        // Waits for the writer before counting; otherwise its flushes might not have been recorded
        // yet.
        settings.Flush();
        std::lock_guard lock(mutex);
        int elsewhere = 0;
        for (const auto& [thread, count] : syncs)
            if (thread != std::this_thread::get_id()) elsewhere += count;
        EXPECT_EQ(syncs[std::this_thread::get_id()], 0);
        EXPECT_GT(elsewhere, 0);  // the observer does see the writer's flushes
    }
    EXPECT_EQ(Engine::StoredSettings(dir_).GetInt("level"), 19);
}

TEST_F(StoredSettingsTest, TwoWritersOnOneFolderNeverLoseACompleteSave) {
    // Two processes saving in turns as fast as they can: every save succeeds and the
    // file always holds one writer's complete content.
    fs::create_directories(dir_);
    // The fork comes before either side builds its store, so parent and child share only the
    // folder. The child reports through its exit code and leaves with _exit, which skips the test
    // framework's shutdown and static destructors in the copied process.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Engine::StoredSettings other(dir_);
        int failures = 0;
        for (int i = 0; i < 200; ++i) {
            other.SetString("writer", "child");
            other.SetInt("i", i);
            failures += other.Save() ? 0 : 1;
        }
        ::_exit(failures == 0 ? 0 : 1);
    }
    Engine::ScopedMemoryLog log;
    Engine::StoredSettings mine(dir_);
    int failures = 0;
    for (int i = 0; i < 200; ++i) {
        mine.SetString("writer", "parent");
        mine.SetInt("i", i);
        failures += mine.Save() ? 0 : 1;
    }
    int status = 0;
    // Both writers have finished once this returns, so the file no longer changes while it is
    // examined.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(log->Messages(Engine::LogLevel::Error).empty());
    Engine::StoredSettings after(dir_);
    EXPECT_TRUE(after.GetString("writer") == "parent" || after.GetString("writer") == "child");
    // Both loops end at 199, so this holds whichever writer saved last.
    EXPECT_EQ(after.GetInt("i", -1), 199);
    EXPECT_TRUE(CorruptCopies(dir_).empty());
    for (auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(StoredSettingsTest, SetDirectoryReadsTheNewDirectory) {
    const fs::path other = dir_ / "other";
    fs::create_directories(other);
    WriteFile(other / "settings.json", R"({"where":"other"})");

    Engine::StoredSettings settings(dir_);
    settings.SetString("where", "unsaved");
    // Switching folders discards the unsaved value, so the next read comes from the new folder's
    // file.
    settings.SetDirectory(other);
    EXPECT_EQ(settings.Directory(), other);
    EXPECT_EQ(settings.FilePath(), other / "settings.json");
    EXPECT_EQ(settings.GetString("where"), "other");

    // The process-wide store works the same way.
    Engine::StoredSettings& global = Engine::StoredSettings::Instance();
    EXPECT_EQ(&global, &Engine::StoredSettings::Instance());
    global.SetDirectory(other);
    EXPECT_EQ(global.GetString("where"), "other");
    global.SetString("from", "instance");
    ASSERT_TRUE(global.Save());
    EXPECT_EQ(Engine::StoredSettings(other).GetString("from"), "instance");
}

// Sets or clears an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    // A null value clears the variable. The old value is copied because the pointer from getenv
    // may become invalid once the environment changes.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    // An empty optional means the variable was not set before, so it is removed again instead of
    // being set to some text.
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers here pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(StoredSettingsDefaultDirectory, FollowsXdgDataHomeThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // An absolute XDG_DATA_HOME wins. When it is unset or relative, the path is built from HOME:
    // "/home/u" gives "/home/u/.local/share/mercury".
    const Case cases[] = {
        {"/data/xdg", "/home/u", "/data/xdg/mercury"},
        {nullptr, "/home/u", "/home/u/.local/share/mercury"},
        {"", "/home/u", "/home/u/.local/share/mercury"},
        {"relative/dir", "/home/u", "/home/u/.local/share/mercury"},
    };
    for (const Case& c : cases) {
        // Both variables are restored at the end of each round, so one case does not affect the
        // next.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(Engine::StoredSettings::DefaultDirectory(), fs::path(c.expected))
            << (c.xdg ? c.xdg : "(unset)");
    }
}

// ---- crash safety ----

std::string ExpectedValue(int i) { return "value-" + std::to_string(i) + "-" + std::string(i % 61, 'x'); }

// Runs in the child: grows the map by one key per save, forever. Writes one byte
// to `readyFd` after the first save so the parent kills it mid-run, not at start-up.
[[noreturn]] void GrowSettingsForever(const fs::path& dir, int readyFd) {
    // The child inherited the fixture's silenced stderr; turning it on lets its errors reach the
    // test output.
    Engine::Log::SetStderrEnabled(true);
    Engine::StoredSettings settings(dir);
    bool signalled = false;
    for (;;) {
        // The first pass picks up the count left by the previous child, so the map keeps growing
        // across iterations. The count is also the next free index: with count 3 the keys are key0
        // to key2, and this pass adds key3 and stores 4. Both changes go into the same save.
        int count = settings.GetInt("count", 0);
        settings.SetString("key" + std::to_string(count), ExpectedValue(count));
        settings.SetInt("count", count + 1);
        // The exit codes 3 and 4 tell a failed save from a failed ready signal in the status the
        // parent prints.
        if (!settings.Save()) ::_exit(3);
        if (!signalled) {
            char byte = 1;
            if (::write(readyFd, &byte, 1) != 1) ::_exit(4);
            ::close(readyFd);
            signalled = true;
        }
    }
}

TEST_F(StoredSettingsTest, WriterKilledAtAnyMomentLeavesAValidFile) {
    // The seed goes into the failure trace so that the same sequence of delays can be tried again.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // Delays of 0 to 4 milliseconds spread the kill over different points of the running save
    // loop.
    std::uniform_int_distribution<int> delayUs(0, 4000);

    int previousCount = 0;
    for (int iteration = 0; iteration < 30; ++iteration) {
        SCOPED_TRACE("iteration " + std::to_string(iteration));
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            // Does not return, so the child cannot run on into the parent's checks.
            GrowSettingsForever(dir_, ready[1]);
        }
        ::close(ready[1]);
        char byte = 0;
        // Blocks until the child has saved once. The parent has closed its own write end, so a
        // child that dies early gives end of file and a result of 0 instead of a hang.
        ssize_t got = ::read(ready[0], &byte, 1);
        ::close(ready[0]);
        if (got == 1) std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        // The child is reaped before anything is asserted about it, so an early failure leaves no
        // process behind and its status can be reported.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_EQ(got, 1) << "the writer ended before its first save, status " << status;
        // A writer that ended by itself with an error code was not killed by the signal and fails
        // here.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer failed, status " << status;

        // The file on disk is always one complete save.
        ASSERT_TRUE(fs::exists(File()));
        // Parsing without exceptions returns a discarded value for bad input, which then fails the
        // object check with a clear message.
        auto json = nlohmann::json::parse(ReadFile(File()), nullptr, false);
        ASSERT_TRUE(json.is_object()) << "settings.json is not a JSON object after the kill";

        Engine::ScopedMemoryLog log;
        Engine::StoredSettings settings(dir_);
        const int count = settings.GetInt("count", -1);
        EXPECT_GT(count, previousCount);  // at least the signalled save survived
        int wrong = 0;
        // Every key below the count must hold the value derived from its index. Together with the
        // absence of the next key, this shows that the count and the keys come from the same save.
        for (int i = 0; i < count; ++i) wrong += settings.GetString("key" + std::to_string(i)) != ExpectedValue(i);
        EXPECT_EQ(wrong, 0) << "of " << count << " keys";
        EXPECT_FALSE(settings.HasKey("key" + std::to_string(count)));
        EXPECT_TRUE(log->Messages(Engine::LogLevel::Warning).empty());
        EXPECT_TRUE(log->Messages(Engine::LogLevel::Error).empty());
        EXPECT_TRUE(CorruptCopies(dir_).empty());
        // The next iteration builds on this folder, so going on after a failure would only repeat
        // the same damage.
        if (::testing::Test::HasFailure()) return;
        previousCount = count;
    }
}

}  // namespace
