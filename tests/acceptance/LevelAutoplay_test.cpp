// Every level can be cleared: the built-in player, moving the tilt slider through
// the UI like a finger, clears each level within the level's own time limit, also
// with a jittered frame time after the level before it; and none is cleared by
// holding the slider at one end, or leaving it in the middle, for that long.
#include "GameRun.h"

namespace {

struct LevelCase {
    int index;
    std::string name;
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

std::vector<LevelCase> Levels() {
    std::vector<LevelCase> out;
    const auto names = GameRun::LevelNames();
    for (size_t i = 0; i < names.size(); ++i) out.push_back({int(i), names[i]});
    return out;
}

class LevelAutoplay : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelAutoplay, TheBuiltInPlayerClearsItWithinItsTimeLimit) {
    const LevelCase& c = GetParam();
    const double limit = GameRun::TimeLimit(c.name);
    ASSERT_GT(limit, 0) << c.name;
    GameRun::Result r = GameRun::Run("autoplay-" + c.name, "--render off --autoplay --level " +
                                                               std::to_string(c.index) + " --levels 1 --seconds " +
                                                               std::to_string(int(limit) + 5));
    ASSERT_EQ(r.status, 0) << r.output;
    const auto s = r.Summary();
    ASSERT_TRUE(s.is_object()) << r.output;
    ASSERT_EQ(s["levelsCleared"], 1) << c.name << " was not cleared:\n" << s.dump(1);
    EXPECT_EQ(s["levels"][0]["name"], c.name);
    EXPECT_LE(s["levels"][0]["seconds"].get<double>(), limit) << s.dump(1);
    // The next level was loaded and saved (the last one wraps to level 0).
    const int next = (c.index + 1) % int(GameRun::LevelNames().size());
    EXPECT_EQ(r.StoredSettings().value("SAVE_DATA_KEY", ""), "{\"LevelIndex\":" + std::to_string(next) + "}");
}

// As a player in a window meets it: the frame time jitters (seeded, so the run
// repeats) and the liquid arrives from the previous level, not from a fresh start.
TEST_P(LevelAutoplay, TheBuiltInPlayerClearsItWithAJitteredFrameTimeComingFromThePreviousLevel) {
    const LevelCase& c = GetParam();
    const auto names = GameRun::LevelNames();
    const int previous = (c.index + int(names.size()) - 1) % int(names.size());
    const double limit = GameRun::TimeLimit(c.name);
    const double budget = GameRun::TimeLimit(names[size_t(previous)]) + limit + 10;
    GameRun::Result r = GameRun::Run("jitter-" + c.name, "--render off --autoplay --frame-jitter 0.2 --seed " +
                                                             std::to_string(c.index + 1) + " --level " +
                                                             std::to_string(previous) + " --levels 2 --seconds " +
                                                             std::to_string(int(budget)));
    ASSERT_EQ(r.status, 0) << r.output;
    const auto s = r.Summary();
    ASSERT_EQ(s["levelsCleared"], 2) << s.dump(1);
    EXPECT_EQ(s["levels"][1]["name"], c.name);
    EXPECT_LE(s["levels"][1]["seconds"].get<double>(), limit) << s.dump(1);
}

TEST_P(LevelAutoplay, HoldingTheSliderAtEitherEndOrInTheMiddleNeverClearsIt) {
    const LevelCase& c = GetParam();
    const double limit = GameRun::TimeLimit(c.name);
    for (const char* end : {"0", "1", "0.5"}) {
        // The run ends early once it can no longer clear the level (the liquid at rest,
        // or sent back to the start), at the latest at the level's time limit.
        GameRun::Result r = GameRun::Run("hold-" + c.name, "--render off --stop-when-settled --hold-slider " +
                                                               std::string(end) + " --level " + std::to_string(c.index) +
                                                               " --seconds " + std::to_string(int(limit)));
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.Summary()["levelsCleared"], 0) << c.name << " cleared by holding the slider at " << end;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelAutoplay, ::testing::ValuesIn(Levels()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
