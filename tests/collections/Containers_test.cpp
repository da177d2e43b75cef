// The small containers: the ring buffer's turn order over a shared list, the
// stack's order, the weighted picker's thresholds and its distribution over a
// seeded generator, and the vector accumulator's window.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "collections/Containers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace {

using Engine::Vector3;
using Utilities::ProbabilityPair;
using Utilities::ProbabilityPicker;
using Utilities::RingBuffer;
using Utilities::StackBuffer;
using Utilities::Vector3Accumulator;

// Short call sequences with results worked out by hand drive each container, and only the picker
// also gets a statistical test. The ring buffer and the picker are built on a shared pointer to a
// vector, and the ring tests keep that pointer to change the list between turns. Where a call has
// nothing to give, the tests check both the fallback value and the logged message, so the memory
// log must exist before that call.
TEST(RingBufferTest, HandsOutItemsInTurnAndSeesItemsAddedToTheSharedList) {
    auto items = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"A", "B", "C"});
    RingBuffer<std::string> ring(items);
    std::vector<std::string> got;
    for (int i = 0; i < 3; ++i) got.push_back(ring.GetItem());
    items->push_back("D");  // the caller's list is the buffer's list
    // The wrap is decided when an item is asked for, not when the last one is handed out. After
    // three turns the position is 3, which D now fills; wrapping early would have given A here.
    // Both getters advance the same position.
    got.push_back(ring.GetItemIterate());
    got.push_back(ring.GetItem());
    EXPECT_EQ(got, (std::vector<std::string>{"A", "B", "C", "D", "A"}));
    EXPECT_EQ(ring.Count(), 4);
    ring.AddItem("E");
    EXPECT_EQ(items->back(), "E");
    std::string order;
    // Batch starts at index 0 wherever the turn stands: the next turn would be B, yet the walk
    // begins with A.
    ring.Batch([&](const std::string& s, int i) { order += s + std::to_string(i); });
    EXPECT_EQ(order, "A0B1C2D3E4");
}

// The list's owner can shrink it between turns, so the position has to be checked against the
// current size. At position 2 with two items left, the turn restarts at index 0.
TEST(RingBufferTest, EmptyAndShrunkenListsDoNotReadOutOfRange) {
    Engine::ScopedMemoryLog log;
    RingBuffer<int> empty;
    EXPECT_EQ(empty.GetItem(), 0);
    EXPECT_TRUE(log->Contains("[RingBuffer.GetItem] the buffer holds no items"));

    auto items = std::make_shared<std::vector<int>>(std::vector<int>{1, 2, 3});
    RingBuffer<int> ring(items);
    ring.GetItem();
    ring.GetItem();  // the next turn is index 2
    items->resize(2);
    EXPECT_EQ(ring.GetItem(), 1) << "starts again at the first item";
    EXPECT_EQ(ring.GetItem(), 2);
}

TEST(StackBufferTest, PopsInReverseOrderAndAnEmptyPopIsReported) {
    Engine::ScopedMemoryLog log;
    StackBuffer<int> s;
    for (int i : {1, 2, 3}) s.Push(i);
    EXPECT_EQ(s.Count(), 3);
    EXPECT_EQ(s.Pop(), 3);
    s.Push(4);
    EXPECT_EQ(s.Pop(), 4);
    EXPECT_EQ(s.Pop(), 2);
    EXPECT_EQ(s.Pop(), 1);
    EXPECT_EQ(s.Count(), 0);
    // An empty pop returns the same 0 that a pushed zero would, so the log message is what tells
    // them apart.
    EXPECT_EQ(s.Pop(), 0);
    EXPECT_TRUE(log->Contains("[StackBuffer.Pop] the stack is empty"));
}

// Each call puts the pairs into a new list, so pickers do not share state between cases.
ProbabilityPicker<std::string> Picker(std::vector<ProbabilityPair<std::string>> pairs) {
    return ProbabilityPicker<std::string>(std::make_shared<std::vector<ProbabilityPair<std::string>>>(pairs));
}

TEST(ProbabilityPickerTest, ThresholdsOfTheRunningSum) {
    auto picker = Picker({{"A", 30}, {"B", 70}});
    struct Case {
        float r;
        const char* expected;
    };
    // A draw must lie below the running sum to pick an item: A covers 0 up to but not including
    // 30, and B covers 30 up to but not including 100. At 100 no sum is greater, so the result is
    // the empty string with a warning.
    const Case cases[] = {{0, "A"}, {29.99f, "A"}, {30, "B"}, {99.99f, "B"}, {100, ""}};
    for (const auto& c : cases) {
        Engine::ScopedMemoryLog log;
        EXPECT_EQ(picker.SampleAt(c.r), c.expected) << "r = " << c.r;
        EXPECT_EQ(log->Contains("[ProbabilityPicker] invalid probabilites"), std::string(c.expected).empty())
            << "r = " << c.r;
    }
}

TEST(ProbabilityPickerTest, DistributionOverASeededGenerator) {
    struct Case {
        std::vector<ProbabilityPair<std::string>> pairs;
        std::map<std::string, double> share;  // "" is the none result
    };
    // Weights are percentages of 100 and are not scaled to their own sum. In the last case A keeps
    // 0.25 instead of rising to 0.5, and draws from 50 upward pick nothing.
    const Case cases[] = {
        {{{"A", 30}, {"B", 70}}, {{"A", 0.3}, {"B", 0.7}}},
        {{{"A", 10}, {"B", 20}, {"C", 70}}, {{"A", 0.1}, {"B", 0.2}, {"C", 0.7}}},
        {{{"A", 25}, {"B", 25}}, {{"A", 0.25}, {"B", 0.25}, {"", 0.5}}},  // adds up to 50
    };
    constexpr int kDraws = 20000;
    for (const auto& c : cases) {
        Engine::ScopedMemoryLog log;
        auto picker = Picker(c.pairs);
        // A fixed seed, restarted for each case, makes the counts repeatable and independent of
        // the order of the cases.
        Engine::Random random(1234);
        std::map<std::string, int> counts;
        for (int i = 0; i < kDraws; ++i) ++counts[picker.Sample(random)];
        int total = 0;
        for (const auto& [item, share] : c.share) {
            // Binomial standard deviation at 20000 draws is at most 0.0036: 0.015 is four of them.
            EXPECT_NEAR(counts[item] / double(kDraws), share, 0.015) << "item '" << item << "'";
            total += counts[item];
        }
        // An item missing from the share table would be counted but not added here, leaving the
        // total short.
        EXPECT_EQ(total, kDraws) << "no other results";
        // Each draw without a result logs one warning: about 10000 in the last case, none in the
        // others.
        EXPECT_EQ(log->Messages(Engine::LogLevel::Warning).size(), size_t(counts[""]));
    }
}

TEST(Vector3AccumulatorTest, TheFirstPushFillsTheWindowAndLaterPushesSlideIt) {
    Vector3Accumulator acc(4);
    acc.Push({4, 0, 8});
    EXPECT_EQ(acc.Vectors().size(), 4u);
    // Were the unused slots zero, the average would be a quarter of this, (1, 0, 2).
    EXPECT_EQ(acc.AverageVector(), Vector3(4, 0, 8));
    struct Step {
        Vector3 push;
        Vector3 average;
    };
    // Window of the last four pushes: the first push counts four times until it slides out.
    const Step steps[] = {
        {{8, 0, 0}, {5, 0, 6}},    // 4 4 4 8
        {{0, 4, 0}, {4, 1, 4}},    // 4 4 8 0
        {{0, 0, 0}, {3, 1, 2}},    // 4 8 0 0
        {{12, 0, 0}, {5, 1, 0}},   // 8 0 0 12
        {{0, 0, 0}, {3, 1, 0}},    // 0 0 12 0
    };
    // In the first step x is (4 + 4 + 4 + 8) / 4 = 5 and z is (8 + 8 + 8 + 0) / 4 = 6. Small whole
    // numbers divided by four are exact in binary, so no tolerance is needed.
    for (const auto& s : steps) {
        acc.Push(s.push);
        EXPECT_EQ(acc.AverageVector(), s.average);
        EXPECT_EQ(acc.Vectors().size(), 4u);
    }
    EXPECT_EQ(acc.Vectors().back(), Vector3(0, 0, 0));
    // Fill overwrites the whole window at once, so nothing of the earlier pushes remains in the
    // average.
    acc.Fill({1, 1, 1});
    EXPECT_EQ(acc.AverageVector(), Vector3(1, 1, 1));
}

// With no slots, the first push has nothing to fill and the average has no count to divide by, so
// the result must be the zero vector and not NaN.
TEST(Vector3AccumulatorTest, AZeroWindowHoldsNothingAndAveragesToZero) {
    Vector3Accumulator acc(0);
    acc.Push({1, 2, 3});
    acc.Fill({1, 2, 3});
    EXPECT_TRUE(acc.Vectors().empty());
    EXPECT_EQ(acc.AverageVector(), Vector3::zero);
}

}  // namespace
