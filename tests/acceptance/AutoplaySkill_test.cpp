// The less able built-in player (--autoplay-skill) that the difficulty table is
// measured with: a run is repeatable from its seed, the seed changes the play, and
// skill 1 is the exact built-in player.
#include "GameRun.h"

namespace {

// What a run did: the clear time and the frames it took (both exact in headless runs).
std::pair<double, int> Played(const std::string& name, const std::string& args) {
    GameRun::Result r =
        GameRun::Run(name, "--render off --level 0 --levels 1 --seconds " +
                               std::to_string(int(GameRun::TimeLimit(GameRun::LevelNames()[0]))) + " " + args);
    EXPECT_EQ(r.status, 0) << args << "\n" << r.output;
    const auto s = r.Summary();
    if (!s.is_object() || s["levelsCleared"] != 1) {
        ADD_FAILURE() << args << ": the first level was not cleared\n" << r.output;
        return {-1, -1};
    }
    return {s["levels"][0]["seconds"].get<double>(), s["frames"].get<int>()};
}

TEST(AutoplaySkill, ASeededRunRepeatsTheSeedChangesItAndSkillOneIsTheExactPlayer) {
    const auto first = Played("skill-a", "--autoplay-skill 0.2 --seed 7");
    EXPECT_EQ(Played("skill-b", "--autoplay-skill 0.2 --seed 7"), first);
    EXPECT_NE(Played("skill-c", "--autoplay-skill 0.2 --seed 8"), first);
    EXPECT_EQ(Played("skill-d", "--autoplay-skill 1 --seed 7"), Played("skill-e", "--autoplay --seed 7"));
}

}  // namespace
