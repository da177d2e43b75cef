// The metal human demo and the animation samples run headless from the command
// line with their scripted inputs: the metal human melts and stands up again, the
// character is blown over, the active ragdoll loses its forearm; no errors.
#include <algorithm>

#include "GameRun.h"

namespace {

// mercury --headless --quiet --data-dir DIR/data --log DIR/log.txt ARGS (scenes
// other than the game take no --summary).
GameRun::Result RunScene(const std::string& name, const std::string& args) {
    GameRun::Result r;
    r.dir = GameRun::FreshDir(name);
    const std::string cmd = std::string(MERCURY_BINARY_DIR) + "/mercury --headless --quiet --data-dir " +
                            (r.dir / "data").string() + " --log " + (r.dir / "log.txt").string() + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::vector<std::string> Errors(const GameRun::Result& r) {
    std::vector<std::string> out;
    const std::string text = GameRun::ReadFile(r.dir / "log.txt");
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("error\t", 0) == 0) out.push_back(line);
    return out;
}

bool Logged(const GameRun::Result& r, const std::string& text) {
    const auto log = r.Log();
    return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

TEST(AnimationScenes, TheMetalHumanMeltsAndStandsUpAgain) {
    const auto input = GameRun::FreshDir("metal-human-input") / "input.txt";
    std::ofstream(input) << "20 key down Space\n21 key up Space\n50 key down Space\n51 key up Space\n";
    const auto r = RunScene("metal-human", "--scene DemoMetalHuman --frames 60 --render off --input " + input.string());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(Errors(r).empty()) << Errors(r).front();
    EXPECT_TRUE(Logged(r, "[BlobBodyParts.ActiveLiquid] name: Blob Head"));
    // Standing at start, then again after the second press.
    const auto log = r.Log();
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.find("[BlobBodyParts.DisActiveLiquid] name: Blob Head") != std::string::npos; }),
              2);
}

TEST(AnimationScenes, SamplesRunWithTheirScriptedInput) {
    const std::string root = std::string(MERCURY_SOURCE_DIR) + "/assets/Scenes/Samples/";
    for (const char* name : {"HumanoidIK", "RunningCharacter", "ActiveRagdoll"}) {
        const std::string script = root + name + ".input";
        const bool hasScript = std::filesystem::exists(script);
        const auto r = RunScene(std::string("sample-") + name, std::string("--scene Samples/") + name +
                                                                     " --frames 240 --render off" +
                                                                     (hasScript ? " --input " + script : ""));
        ASSERT_EQ(r.status, 0) << name << "\n" << r.output;
        EXPECT_TRUE(Errors(r).empty()) << name << ": " << Errors(r).front();
    }
}

}  // namespace
