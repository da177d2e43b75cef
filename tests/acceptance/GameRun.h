#pragma once
// Runs the mercury executable as a player would, headless, and reads back what the
// run left: its output, its log file, its stored settings and its summary.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace GameRun {

namespace fs = std::filesystem;

struct Result {
    int status = -1;
    std::string output;  // stdout and stderr together
    fs::path dir;        // the run's own folder (data, log, summary)
    std::vector<std::string> Log() const;  // the log file's messages (without the level)
    nlohmann::json Summary() const;        // the --summary file (null when missing)
    nlohmann::json StoredSettings() const; // settings.json of the run's data folder
};

inline std::string ReadFile(const fs::path& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A run's own folder; the process id keeps runs of two test processes (two checkouts
// testing at once) out of each other's folders.
inline fs::path RunDir(const std::string& name) {
    return fs::path(::testing::TempDir()) / ("mercury-game-" + name + "-" + std::to_string(::getpid()));
}

inline fs::path FreshDir(const std::string& name) {
    fs::path d = RunDir(name);
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// mercury --headless --data-dir DIR/data --log DIR/log.txt --summary DIR/summary.json ARGS
inline Result Run(const std::string& name, const std::string& args, bool freshData = true) {
    Result r;
    r.dir = RunDir(name);
    if (freshData) r.dir = FreshDir(name);
    fs::create_directories(r.dir);
    const std::string cmd = std::string(MERCURY_BINARY_DIR) + "/mercury --headless --quiet --data-dir " +
                            (r.dir / "data").string() + " --log " + (r.dir / "log.txt").string() + " --summary " +
                            (r.dir / "summary.json").string() + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

inline std::vector<std::string> Result::Log() const {
    std::vector<std::string> out;
    std::istringstream lines(ReadFile(dir / "log.txt"));
    std::string line;
    while (std::getline(lines, line)) {
        const auto tab = line.find('\t');
        out.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
    }
    return out;
}

inline nlohmann::json Result::Summary() const {
    const std::string text = ReadFile(dir / "summary.json");
    return text.empty() ? nlohmann::json() : nlohmann::json::parse(text, nullptr, false);
}

inline nlohmann::json Result::StoredSettings() const {
    const std::string text = ReadFile(dir / "data" / "settings.json");
    return text.empty() ? nlohmann::json() : nlohmann::json::parse(text, nullptr, false);
}

// The level list in play order, from the packaged assets.
inline std::vector<std::string> LevelNames() {
    std::vector<std::string> names;
    const auto list = nlohmann::json::parse(ReadFile(fs::path(MERCURY_SOURCE_DIR) / "assets/Settings/LevelList.json"));
    for (const auto& e : list["fields"]["Levels"]) names.push_back(fs::path(e.get<std::string>()).filename().string());
    return names;
}

// A level template's own time limit for the built-in player (seconds).
inline double TimeLimit(const std::string& level) {
    const auto j =
        nlohmann::json::parse(ReadFile(fs::path(MERCURY_SOURCE_DIR) / "assets/Levels" / (level + ".json")));
    for (const auto& c : j["components"])
        if (c["type"] == "Level") return c["fields"]["_timeLimit"].get<double>();
    return 0;
}

}  // namespace GameRun
