// Edge detection of the three flag watchers over sampled sequences.
#include "core/FlagWatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Utilities::FlagWatcher;
using Utilities::OnceFlagWatcher;
using Utilities::TrueFlagWatcher;

// Each value names one way to construct a watcher. The case table holds this tag instead of a
// watcher, so Make can build a fresh one for each run.
enum class Kind { Rising, AnyChange, AnyChangeFromTrue, Once, True };

// The three vectors run in parallel. The test indexes flagged and current by the sample index
// without a bounds check, so both need at least as many entries as samples.
struct WatchCase {
    const char* name;
    Kind kind;
    std::vector<bool> samples;
    std::vector<bool> flagged;  // IsFlagged after each sample
    std::vector<bool> current;  // CurrentFlag after each sample
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failure
// output instead of the raw bytes of the struct.
void PrintTo(const WatchCase& c, std::ostream* os) { *os << c.name; }

// The first constructor argument is the flag held before any sample, and the second limits edges
// to false-to-true changes. With (true, false), a first sample of true is no edge, while with
// (false, false) it would be one.
std::unique_ptr<FlagWatcher> Make(Kind kind) {
    switch (kind) {
        case Kind::Rising: return std::make_unique<FlagWatcher>(false, true);
        case Kind::AnyChange: return std::make_unique<FlagWatcher>(false, false);
        case Kind::AnyChangeFromTrue: return std::make_unique<FlagWatcher>(true, false);
        case Kind::Once: return std::make_unique<OnceFlagWatcher>();
        case Kind::True: return std::make_unique<TrueFlagWatcher>();
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return nullptr;
}

class Watch : public ::testing::TestWithParam<WatchCase> {};

TEST_P(Watch, ReportsTheExpectedEdges) {
    const WatchCase& c = GetParam();
    std::unique_ptr<FlagWatcher> watcher = Make(c.kind);
    // One watcher sees the whole sequence, so the result at sample i depends on the samples before
    // it.
    for (size_t i = 0; i < c.samples.size(); ++i) {
        watcher->Watch(c.samples[i]);
        EXPECT_EQ(watcher->IsFlagged(), c.flagged[i]) << "sample " << i;
        EXPECT_EQ(watcher->CurrentFlag(), c.current[i]) << "sample " << i;
    }
}

constexpr bool F = false, T = true;

// Each row reads samples, flagged, current. In risingEdges, F T T F T flags samples 1 and 4, and
// anyChange flags the fall at sample 3 as well. In the two Once rows current does not simply echo
// the input: after the first edge it reads false even for a true sample. The names become part of
// the test names, so they must be unique and contain only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Watch,
    ::testing::Values(
        WatchCase{"risingEdges", Kind::Rising, {F, T, T, F, T}, {F, T, F, F, T}, {F, T, T, F, T}},
        WatchCase{"anyChange", Kind::AnyChange, {F, T, T, F, T}, {F, T, F, T, T}, {F, T, T, F, T}},
        WatchCase{"anyChangeFromTrue", Kind::AnyChangeFromTrue, {T, F, F, T}, {F, T, F, T}, {T, F, F, T}},
        WatchCase{"onceOnlyFirstRisingEdge", Kind::Once, {F, T, F, T}, {F, T, F, F}, {F, T, F, F}},
        WatchCase{"onceStaysFalseWhileHeld", Kind::Once, {T, T, T}, {T, F, F}, {T, F, F}},
        WatchCase{"trueWatcherIsRisingFromFalse", Kind::True, {T, T, F, T}, {T, F, F, T}, {T, T, F, T}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FlagWatcher, InitReturnsToTheInitialFlagWithoutEdge) {
    FlagWatcher watcher(true, false);
    // Moves the flag away from its initial true and raises an edge, so that Init has both to undo.
    watcher.Watch(false);
    ASSERT_TRUE(watcher.IsFlagged());
    watcher.Init();
    EXPECT_FALSE(watcher.IsFlagged());
    EXPECT_TRUE(watcher.CurrentFlag());
    watcher.Watch(true);  // previous is the initial flag again: no change
    EXPECT_FALSE(watcher.IsFlagged());
}

TEST(FlagWatcher, SetValueSetsTheFlagWithoutEdge) {
    FlagWatcher watcher(false, true);
    watcher.Watch(true);
    ASSERT_TRUE(watcher.IsFlagged());
    watcher.SetValue(false);
    EXPECT_FALSE(watcher.IsFlagged());
    EXPECT_FALSE(watcher.CurrentFlag());
    // Going from false to true here must not count as an edge, and the next Watch must compare
    // against this true rather than the earlier false.
    watcher.SetValue(true);
    watcher.Watch(true);  // already true: no rising edge
    EXPECT_FALSE(watcher.IsFlagged());
}

TEST(OnceFlagWatcher, InitDoesNotRearmIt) {
    OnceFlagWatcher watcher;
    watcher.Watch(true);
    ASSERT_TRUE(watcher.IsFlagged());
    watcher.Init();
    // False then true would be a new rising edge for a plain watcher. Here the single edge was
    // already spent before Init, so neither the edge nor the flag comes back.
    watcher.Watch(false);
    watcher.Watch(true);
    EXPECT_FALSE(watcher.IsFlagged());
    EXPECT_FALSE(watcher.CurrentFlag());
}

}  // namespace
