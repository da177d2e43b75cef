// Runs the mercury executable as a user would and checks its exit status, output and log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

struct RunResult {
    // Stays -1 when popen fails, and is also used when the command does not exit normally. Real
    // exit statuses run from 0 to 255, so no expected status can match it by accident.
    int status = -1;
    std::string output;  // stdout and stderr together
};

// The arguments are pasted unquoted into a shell command, so spaces split them and a path
// containing a space would arrive as two arguments.
RunResult RunMercury(const std::string& args) {
    // The program inherits the sanitizer settings of the test run, leak checks included.
    std::string cmd = std::string(MERCURY_BINARY_DIR) + "/mercury " + args + " 2>&1";
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    // The loop has read to the end of the output by now. Waiting first could hang, with the child
    // blocked on a full pipe.
    int st = pclose(p);
    // pclose returns a wait status, not the exit code, so it has to be unpacked before it can be
    // compared with 0 or 2.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Gives an empty string for a file that cannot be opened, so callers that need the file must check
// that it exists.
std::string ReadFile(const fs::path& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

fs::path FreshDir(const std::string& name) {
    // The process id keeps test processes running side by side apart. Within one process the same
    // name gives the same path, so a second call wipes what the first one left.
    fs::path d = fs::path(::testing::TempDir()) / (name + "-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

}  // namespace

TEST(Cli, HelpListsTheOptions) {
    RunResult r = RunMercury("--help");
    EXPECT_EQ(r.status, 0) << r.output;
    // Plain substring checks: the help text may be worded and laid out freely as long as each name
    // appears somewhere.
    for (const char* opt : {"--headless", "--frames", "--seconds", "--scene", "--data-dir", "--log", "--fixed-dt",
                            "--frame-dt", "--seed", "--help"})
        EXPECT_NE(r.output.find(opt), std::string::npos) << opt << " missing from:\n" << r.output;
}

TEST(Cli, BadArgumentsExitWithStatusTwoAndOneLine) {
    // SHEET, DATA and BROKEN in the arguments are placeholders, replaced by real paths for each
    // run. The number 4294967297 is 2^32 + 1, which would pass as a valid 1 if it were cut to 32
    // bits.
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
        {"--seed 99999999999", "--seed"},
        {"--seed 4294967297", "--seed"},
        {"--sheet-every abc", "--sheet-every"},
        {"--sheet-every=", "--sheet-every"},
        {"--headless --frames 3 --contact-sheet SHEET --sheet-every -1", "--sheet-every"},
        {"--headless --frames 3 --contact-sheet SHEET --sheet-every 0", "--sheet-every"},
        {"--headless --frames 3 --data-dir /nonexistent/x", "/nonexistent/x"},
        {"--headless --frames 3 --data-dir DATA/settings.json", "settings.json"},
        {"--headless --frames 3 --summary /nonexistent/s.json", "/nonexistent/s.json"},
        {"--headless --frames 3 --contact-sheet /nonexistent/s.png", "/nonexistent/s.png"},
        {"--headless --frames 3 --level -1", "--level"},
        {"--headless --frames 3 --level abc", "--level"},
        {"--headless --frames 3 --level 99999", "--level"},
        {"--headless --frames 3 --levels 0", "--levels"},
        {"--headless --frames 3 --levels 4294967297", "--levels"},
        {"--headless --frames 3 --hold-slider 2", "--hold-slider"},
        {"--headless --frames 3 --autoplay-skill 1.5", "--autoplay-skill"},
        {"--headless --frames 3 --autoplay-skill -0.1", "--autoplay-skill"},
        {"--headless --frames 3 --autoplay-skill abc", "--autoplay-skill"},
        {"--headless --frames 3 --scene DemoMercury --autoplay-skill 0.5", "--autoplay-skill"},
        {"--headless --frames 3 --scene DemoMercury --level 1", "DemoMercury"},
        {"--headless --frames 3 --every abc", "--every"},
        {"--headless --frames 3 --record /nonexistent/frames", "/nonexistent/frames"},
        {"--headless --frames 3 --record-audio /nonexistent/a.wav", "/nonexistent/a.wav"},
        {"--headless --frames 3 --log /nonexistent/log.txt", "/nonexistent/log.txt"},
        {"--headless --frames 3 --input /dev/zero", "/dev/zero"},
        {"--headless --frames 3 --frame-jitter 1", "--frame-jitter"},
        {"--headless --frames 3 --render maybe", "--render"},
        {"--headless --frames 3 --scene DemoMercury --autoplay", "--autoplay"},
        {"--headless --frames 3 --scene DemoMetaball --summary DATA/s.json", "--summary"},
        {"--headless --frames 3 --scene DemoMetaball --contact-sheet SHEET", "--contact-sheet"},
        {"--headless --frames 3 --ui-layout /nonexistent/ui.json", "/nonexistent/ui.json"},
        {"--headless --frames 3 --fixed-dt 11", "at most 10"},
        {"--headless --frames 3 --dpi 2001", "at most 2000"},
        // No level loads at all (level 0 broken too): bad data, said once with the file and field.
        {"--headless --frames 3 --assets BROKEN", "Levels/Level01.json: /components/0/type"},
    };
    // A copy of the game's assets whose first level cannot be built.
    const fs::path broken = FreshDir("cli-broken-assets") / "assets";
    // Made once, in a directory of its own, because the loop empties the cli-bad directory for
    // each case. Copying everything leaves the first level as the only difference from the real
    // assets.
    fs::copy(fs::path(MERCURY_SOURCE_DIR) / "assets", broken, fs::copy_options::recursive);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // program reads it.
    std::ofstream(broken / "Levels" / "Level01.json", std::ios::trunc)
        << R"({"name": "Level01", "components": [{"type": "NoSuchComponent"}]})";
    for (auto& c : cases) {
        fs::path data = FreshDir("cli-bad");
        // Gives the DATA/settings.json case a path that exists but is a file, where the option
        // needs a directory.
        std::ofstream(data / "settings.json") << "{}";
        std::string args = c.args;
        // Replaces the first occurrence of each placeholder only, so a case can use each one once.
        // "--summary DATA/s.json" becomes "--summary" with the path of s.json inside this case's
        // directory.
        for (auto [key, value] : {std::pair{"SHEET", (data / "sheet.png").string()}, std::pair{"DATA", data.string()},
                                  std::pair{"BROKEN", broken.string()}})
            if (auto at = args.find(key); at != std::string::npos) args.replace(at, std::string(key).size(), value);
        // Left out when the case brings its own --data-dir, so that the option is not given twice
        // and the case's value is the one tested.
        const std::string dataOption = args.find("--data-dir") == std::string::npos ? "--data-dir " + data.string() : "";
        RunResult r = RunMercury("--headless --quiet --render off " + dataOption + " " + args);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.mentions), std::string::npos) << c.args << "\n" << r.output;
        // One line: the message is said once, and a stopped run prints no summary.
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << c.args << "\n" << r.output;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(r.output.rfind("mercury: ", 0), 0u) << c.args << "\n" << r.output;
    }
}

// --check-level prints one "ok" line for a clean level; for a broken one, one line
// per problem (file and pointer) on stdout and the one "mercury: ..." line, status 2.
TEST(Cli, CheckLevelSaysOkOrListsEveryProblem) {
    fs::path dir = FreshDir("cli-check-level");
    const std::string data = " --data-dir " + (dir / "data").string();
    RunResult ok = RunMercury("--check-level Levels/Level01" + data);
    EXPECT_EQ(ok.status, 0) << ok.output;
    // Compares the whole output, so one extra line fails the test. The short name Levels/Level01
    // is reported with its folder and extension added.
    EXPECT_EQ(ok.output, "assets/Levels/Level01.json: ok\n");

    const fs::path fixtures = fs::path(MERCURY_SOURCE_DIR) / "tests" / "game" / "data" / "levels";
    std::ifstream cleanFile(fixtures / "Clean.json"), faultsFile(fixtures / "SeveralFaults.json");
    // The second file holds a JSON Patch, applied to a copy of the clean level. Its array indexes
    // refer to Clean.json, so reordering components or children there changes what the patch hits
    // and the pointers expected below.
    const auto broken = nlohmann::json::parse(cleanFile).patch(nlohmann::json::parse(faultsFile)["patch"]);
    const fs::path file = dir / "Broken.json";
    std::ofstream(file) << broken.dump(1);
    RunResult bad = RunMercury("--quiet --check-level " + file.string() + data);
    EXPECT_EQ(bad.status, 2) << bad.output;
    EXPECT_NE(bad.output.find(file.string() + ": /components/0/fields/_goalAnchor: missing goal"), std::string::npos)
        << bad.output;
    EXPECT_NE(bad.output.find(file.string() + ": /children/3/children/1/components/0: blob spawner"), std::string::npos)
        << bad.output;
    EXPECT_NE(bad.output.find("mercury: " + file.string() + ": 2 problems"), std::string::npos) << bad.output;
    // Two problem lines and the closing "mercury: " line; a third fault in the patch would change
    // both this count and the "2 problems" text.
    EXPECT_EQ(std::count(bad.output.begin(), bad.output.end(), '\n'), 3) << bad.output;

    RunResult missing = RunMercury("--quiet --check-level Levels/NoSuchLevel" + data);
    EXPECT_EQ(missing.status, 2) << missing.output;
    EXPECT_NE(missing.output.find("NoSuchLevel"), std::string::npos) << missing.output;
}

TEST(Cli, AnOverlongBadValueIsCutInTheMessage) {
    // The whole command travels as a single argument to the shell, and Linux usually limits one
    // argument to 128 KiB, so there is little room to make this value longer.
    RunResult r = RunMercury("--frames " + std::string(100000, 'x'));
    EXPECT_EQ(r.status, 2);
    // The limit covers the complete output, not just the quoted value. On failure only the first
    // 400 characters are printed, to keep the test report readable.
    EXPECT_LT(r.output.size(), 400u) << r.output.substr(0, 400);
}

TEST(Cli, ShortHelpIsHelp) {
    RunResult r = RunMercury("-h");
    EXPECT_EQ(r.status, 0) << r.output;
    // One option name is enough to recognise the help text; HelpListsTheOptions checks the full
    // list.
    EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
}

TEST(Cli, HeadlessEmptySceneRunsAndWritesTheLog) {
    fs::path dir = FreshDir("cli-empty");
    fs::path log = dir / "out.log";
    RunResult r = RunMercury("--headless --frames 120 --scene Empty --data-dir " + (dir / "data").string() +
                             " --log " + log.string());
    ASSERT_EQ(r.status, 0) << r.output;
    // Has to stop the test here: ReadFile would return an empty string for a missing log, and the
    // loop below would then pass without checking a line.
    ASSERT_TRUE(fs::exists(log));
    // Every line of the log file is LEVEL<TAB>MESSAGE.
    std::istringstream lines(ReadFile(log));
    std::string line;
    while (std::getline(lines, line)) {
        // The first tab ends the level, so a message may contain tabs itself. For "info", a tab
        // and "ready", tab is 4 and level is "info". A message spread over several lines would
        // fail here, as its later lines carry no level.
        auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        std::string level = line.substr(0, tab);
        EXPECT_TRUE(level == "info" || level == "warning" || level == "error") << line;
    }
}
