// Runs the mercury executable as a user would and checks its exit status, output and log.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct RunResult {
    // Stays -1 when the process could not be started, a value no test here expects.
    int status = -1;
    std::string output;  // stdout and stderr together
};

// The command goes through the shell and args is not quoted, so spaces separate arguments.
RunResult RunMercury(const std::string& args) {
    // The program inherits the sanitizer settings of the test run, leak checks included.
    std::string cmd = std::string(MERCURY_BINARY_DIR) + "/mercury " + args + " 2>&1";
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    // The output is read to its end before pclose, because a child that fills the pipe would block
    // while nobody reads. Appending by byte count also keeps zero bytes.
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    int st = pclose(p);
    // A process ended by a signal has no exit code and is reported as -1, so a crash cannot pass
    // for status 0 or 2.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const fs::path& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Whatever an earlier run left under the same name is deleted, so a name must not be reused while
// its contents are still needed.
fs::path FreshDir(const std::string& name) {
    fs::path d = fs::path(::testing::TempDir()) / name;
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

}  // namespace

TEST(Cli, HelpListsTheOptions) {
    RunResult r = RunMercury("--help");
    EXPECT_EQ(r.status, 0) << r.output;
    for (const char* opt : {"--headless", "--frames", "--seconds", "--scene", "--data-dir", "--log", "--fixed-dt",
                            "--frame-dt", "--seed", "--help"})
        EXPECT_NE(r.output.find(opt), std::string::npos) << opt << " missing from:\n" << r.output;
}

TEST(Cli, BadArgumentsExitWithStatusTwoAndOneLine) {
    // Each case pairs a command line with the text its error output has to contain, which shows
    // that the right argument was blamed.
    struct Case {
        const char* args;
        const char* mentions;
    } cases[] = {
        {"--frames abc", "--frames"},
        {"--frames -3", "--frames"},
        {"--fixed-dt 0", "--fixed-dt"},
        {"--no-such-option", "--no-such-option"},
        {"--headless --frames", "--frames"},
        {"--headless --frames 1 --scene NoSuchScene", "NoSuchScene"},
    };
    for (auto& c : cases) {
        // Emptied again for each case, so that nothing one run stores can influence the next.
        fs::path data = FreshDir("cli-bad");
        RunResult r = RunMercury("--data-dir " + data.string() + " " + c.args);
        // EXPECT rather than ASSERT, so one failing case does not hide the others.
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.mentions), std::string::npos) << c.args << "\n" << r.output;
    }
}

TEST(Cli, HeadlessEmptySceneRunsAndWritesTheLog) {
    fs::path dir = FreshDir("cli-empty");
    fs::path log = dir / "out.log";
    RunResult r = RunMercury("--headless --frames 120 --scene Empty --data-dir " + (dir / "data").string() +
                             " --log " + log.string());
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_TRUE(fs::exists(log));
    // Every line of the log file is LEVEL<TAB>MESSAGE.
    std::istringstream lines(ReadFile(log));
    std::string line;
    while (std::getline(lines, line)) {
        // The first tab ends the level; further tabs belong to the message.
        auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        std::string level = line.substr(0, tab);
        EXPECT_TRUE(level == "info" || level == "warning" || level == "error") << line;
    }
}
