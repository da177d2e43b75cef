// The level checker (mercury --check-level): a table of broken level files, each with
// one fault (a JSON patch on a small clean level, or a raw file where the fault is
// the text itself), must be reported with the file and the JSON pointer of the fault;
// the clean level and every shipped level pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "game/LevelCheck.h"

namespace {

namespace fs = std::filesystem;

// Built from a path fixed at compile time, so the tests find the fixtures from any working
// directory.
const fs::path kFixtures = fs::path(MERCURY_SOURCE_DIR) / "tests" / "game" / "data" / "levels";

// Does not throw on bad text: a malformed or missing file gives a discarded value, for which
// is_object() is false. Callers rely on that check.
nlohmann::json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    return nlohmann::json::parse(in, nullptr, false);
}

// The asset root is the shipped assets here, so a target such as "Levels/..." names a real level.
struct LevelCheckTest : ::testing::Test {
    Engine::Application app;
    void SetUp() override {
        Engine::Log::SetStderrEnabled(false);
        Engine::AppSettings s;
        s.headless = true;
        s.subsystems = {"none"};
        std::string error;
        ASSERT_TRUE(app.Initialize(s, error)) << error;
        Engine::Assets::SetRoot(MERCURY_ASSET_DIR);
    }
    void TearDown() override {
        app.Shutdown();
        Engine::Assets::SetRoot("");
        Engine::Log::SetStderrEnabled(true);
    }
    // The fixture as a file to check: a patch fixture applied to the clean level and
    // written to a temporary file, a raw fixture as it is.
    static std::string FixtureFile(const std::string& name) {
        const fs::path raw = kFixtures / (name + ".json");
        const nlohmann::json fixture = ReadJson(raw);
        // A fixture that does not parse, such as Truncated, also takes this way out, so the
        // checker gets the broken text itself.
        if (!fixture.is_object() || !fixture.contains("patch")) return raw.string();
        // The patch works on a copy of the clean level. An operation that no longer fits
        // Clean.json throws and fails the test, so changes to that file have to be matched in the
        // patches.
        const nlohmann::json level = ReadJson(kFixtures / "Clean.json").patch(fixture["patch"]);
        // Each fixture has its own output name, so cases running side by side do not overwrite
        // each other.
        const fs::path out = fs::path(::testing::TempDir()) / ("broken-level-" + name + ".json");
        std::ofstream(out) << level.dump(1);
        return out.string();
    }
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// The list is complete, not a sample: the test also compares its length with the number of lines
// reported.
struct BrokenCase {
    const char* fixture;
    // Each problem expected: the JSON pointer (after the file name) and a piece of its text.
    std::vector<std::pair<std::string, std::string>> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BrokenCase. Without it a failing case would not be shown by its fixture name.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.fixture; }

// Adds the parameter on top of the shared fixture, so the plain tests below can use LevelCheckTest
// without one.
class BrokenLevels : public LevelCheckTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenLevels, EveryFaultIsReportedWithTheFileAndThePointer) {
    const BrokenCase& c = GetParam();
    const std::string file = FixtureFile(c.fixture);
    const Game::LevelCheckResult r = Game::CheckLevel(file);
    EXPECT_FALSE(r.ok());
    const std::vector<std::string> lines = r.Lines();
    // Catches follow-up reports that one fault should not cause. It does not stop the test, so the
    // texts are still compared below.
    EXPECT_EQ(lines.size(), c.expected.size()) << Joined(lines);
    for (const auto& [pointer, text] : c.expected) {
        // The closing ": " makes the pointer match whole: "/components" does not accept a line
        // about "/components/0", nor "_goalAnchor" one about "_goalAnchor/ref".
        const std::string head = file + ": " + pointer + ": ";
        bool found = false;
        // Every line is searched for each expected problem, so the order of the reports does not
        // matter.
        for (const std::string& line : lines)
            if (line.rfind(head, 0) == 0 && line.find(text) != std::string::npos) found = true;
        EXPECT_TRUE(found) << "no line starts with \"" << head << "\" and says \"" << text << "\" in:\n"
                           << Joined(lines);
    }
}

// Pointers count from 0: "/children/3/children/1/components/0" is the first component of the
// second child of the root's fourth child. They follow the object order in Clean.json, so moving
// objects there shifts them. A fault with no single place in the file is expected under "(the
// level)".
const BrokenCase kBroken[] = {
    {"NoGoalAnchor", {{"/components/0/fields/_goalAnchor", "missing goal"}}},
    {"NoGoalZone", {{"(the level)", "missing goal: the level has no goal zone"}}},
    {"GoalOutOfCameraView", {{"/components/0/fields/_goalAnchor", "unreachable by the camera"}}},
    {"GoalOutsideStage", {{"/components/0/fields/_goalAnchor", "outside the stage"}}},
    {"SpawnerOutsideStage",
     {{"/children/3/children/1/components/0", "blob spawner \"SubSpawner\" at (9, 0.9) lies outside the stage"}}},
    {"SpawnerInsideWall",
     {{"/children/3/children/1/components/0", "inside the solid \"RightWall\" (/children/1/children/1)"}}},
    {"OverlappingZones",
     {{"/children/2/children/1",
       "the goal zone \"GoalZone\" overlaps the restart zone \"RestartPit\" (/children/1/children/2)"}}},
    {"NoPlayerSpawner", {{"(the level)", "no player spawner"}}},
    {"TwoPlayerSpawners", {{"/children/3/children/1/components/0", "a second player spawner"}}},
    {"ZeroTimeLimit", {{"/components/0/fields/_timeLimit", "above 0"}}},
    {"HintOutsideStage", {{"/components/0/fields/_autoplayHints/0", "outside the stage"}}},
    {"NotALevel", {{"/components", "no Level component"}}},
    {"SeveralFaults",
     {{"/components/0/fields/_goalAnchor", "missing goal"},
      {"/children/3/children/1/components/0", "outside the stage"}}},
    // What the template loader rejects comes with its own pointer.
    {"UnknownComponentType", {{"/children/0/components/0/type", "unknown component type \"Levle\""}}},
    {"UnknownField", {{"/components/0/fields/_timelimit", "unknown field"}}},
    {"DanglingReference", {{"/components/0/fields/_goalAnchor/ref", "no object or component has the id 99"}}},
};

// Names each case after its fixture instead of a number. GoogleTest requires these names to be
// unique and made of letters, digits and underscores, which therefore holds for fixture names too.
INSTANTIATE_TEST_SUITE_P(Fixtures, BrokenLevels, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.fixture); });

TEST_F(LevelCheckTest, MalformedJsonIsReportedWithTheFileAndTheLine) {
    const std::string file = FixtureFile("Truncated");
    const Game::LevelCheckResult r = Game::CheckLevel(file);
    ASSERT_FALSE(r.ok());
    // Text that does not parse gives one report and no further ones. Stopping here on any other
    // count also protects the [0] below.
    ASSERT_EQ(r.Lines().size(), 1u) << Joined(r.Lines());
    EXPECT_EQ(r.Lines()[0].rfind(file, 0), 0u) << r.Lines()[0];
    EXPECT_NE(r.Lines()[0].find("line"), std::string::npos) << r.Lines()[0];
}

TEST_F(LevelCheckTest, AMissingLevelOrAPathOutOfTheAssetsIsReported) {
    for (const char* target : {"Levels/NoSuchLevel", "../outside/Level01", ""}) {
        const Game::LevelCheckResult r = Game::CheckLevel(target);
        EXPECT_FALSE(r.ok()) << target;
        // The fault has to show up as a load error, since none of these targets leads to a level
        // that could be examined.
        EXPECT_FALSE(r.loadError.empty()) << target;
    }
}

TEST_F(LevelCheckTest, TheCleanFixtureAndEveryShippedLevelPass) {
    // The checker is given both kinds of target: a full file path for the fixture and asset names
    // without an extension from the list.
    std::vector<std::string> targets = {(kFixtures / "Clean.json").string()};
    const nlohmann::json list = ReadJson(fs::path(MERCURY_ASSET_DIR) / "Settings" / "LevelList.json");
    // Has to stop the test, because the lookup below needs an object.
    ASSERT_TRUE(list.is_object()) << "the level list does not parse";
    for (const auto& entry : list["fields"]["Levels"]) targets.push_back(entry.get<std::string>());
    // With an empty level list the loop would check the fixture alone and still pass.
    ASSERT_GT(targets.size(), 1u);
    for (const std::string& t : targets) {
        const Game::LevelCheckResult r = Game::CheckLevel(t);
        // Does not stop at the first failure, so one run names every level with problems.
        EXPECT_TRUE(r.ok()) << t << ":\n" << Joined(r.Lines());
    }
}

}  // namespace
