// List and array operations: order, empty lists, the walk of FindWith, random
// sampling with exclusions, shuffling and the missing-entry trim.
#include "collections/ListUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "collections/ArrayUtilities.h"
#include "engine/core/Random.h"

namespace {

using Utilities::ArrayUtilities;
using Utilities::ListUtilities;

// A key to compare by, plus an id equal to the element's position in the lists below. Two elements
// with key 1 compare equal, so the id is what shows which of them a walk picked.
struct Item {
    int key;
    int id;  // tells equal keys apart
};

// An empty list yields the element type's zero value: 0 for int, nullptr for a pointer. A caller
// therefore can't tell an empty list from one whose end element is zero without asking IsEmpty.
TEST(ListUtilities, FirstLastAndShiftGiveNoneOnEmpty) {
    std::vector<int> empty;
    EXPECT_EQ(ListUtilities::First(empty), 0);
    EXPECT_EQ(ListUtilities::Last(empty), 0);
    EXPECT_EQ(ListUtilities::TryShiftQueue(empty), 0);
    EXPECT_TRUE(ListUtilities::IsEmpty(empty));
    std::vector<std::string> words{"a", "b", "c"};
    EXPECT_EQ(ListUtilities::First(words), "a");
    EXPECT_EQ(ListUtilities::Last(words), "c");
    // TryShiftQueue changes the list it is given, removing the front element as it returns it. It
    // runs after the First and Last checks because they need all three words.
    EXPECT_EQ(ListUtilities::TryShiftQueue(words), "a");
    EXPECT_EQ(words, (std::vector<std::string>{"b", "c"}));
    std::vector<int*> pointers;
    EXPECT_EQ(ListUtilities::First(pointers), nullptr);
}

// The callbacks count their own calls, which shows where each walk ends. Some stops at the first
// true (2 == 2, second call); All stops at the first false (1 < 2 holds, 2 < 2 does not, again two
// calls).
TEST(ListUtilities, PredicatesStopAtTheDecidingElement) {
    std::vector<int> list{1, 2, 3, 4};
    int calls = 0;
    EXPECT_TRUE(ListUtilities::Some(list, [&](int v) { ++calls; return v == 2; }));
    EXPECT_EQ(calls, 2);
    // Reset so that the next count covers the All walk alone.
    calls = 0;
    EXPECT_FALSE(ListUtilities::All(list, [&](int v) { ++calls; return v < 2; }));
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(ListUtilities::Every(list, [](int v) { return v > 0; }));
    // On an empty list the callback has no say: All is true although its callback would return
    // false, and Some is false although its callback would return true.
    EXPECT_TRUE(ListUtilities::All(std::vector<int>{}, [](int) { return false; }));
    EXPECT_FALSE(ListUtilities::Some(std::vector<int>{}, [](int) { return true; }));
}

// Both walks accept a callback with or without an index parameter. In the backward walk the index
// is still the element's position in the list, not the number of visits so far, hence z2 first and
// x0 last.
TEST(ListUtilities, EachExecVisitsInOrderWithIndices) {
    std::vector<std::string> list{"x", "y", "z"};
    std::string forward, backward, indexed;
    ListUtilities::EachExec(list, [&](const std::string& s) { forward += s; });
    ListUtilities::EachExecLast(list, [&](const std::string& s) { backward += s; });
    ListUtilities::EachExec(list, [&](const std::string& s, int i) { indexed += s + std::to_string(i); });
    EXPECT_EQ(forward, "xyz");
    EXPECT_EQ(backward, "zyx");
    EXPECT_EQ(indexed, "x0y1z2");
    std::string lastIndexed;
    ListUtilities::EachExecLast(list, [&](const std::string& s, int i) { lastIndexed += s + std::to_string(i); });
    EXPECT_EQ(lastIndexed, "z2y1x0");
}

// The value 8 stands at positions 1 and 2; the index 1 shows that the first match wins.
TEST(ListUtilities, FindAndFindIndex) {
    std::vector<int> list{5, 8, 8, 3};
    EXPECT_EQ(ListUtilities::Find(list, [](int v) { return v > 6; }), 8);
    EXPECT_EQ(ListUtilities::FindIndex(list, [](int v) { return v > 6; }), 1);
    // A failed Find gives 0, which looks the same as finding a stored 0. FindIndex gives -1, which
    // is no valid position, so it is the one to use when that difference matters.
    EXPECT_EQ(ListUtilities::Find(list, [](int v) { return v > 60; }), 0);
    EXPECT_EQ(ListUtilities::FindIndex(list, [](int v) { return v > 60; }), -1);
}

// FindWith walks from the end, and the callback gets the element first and the current candidate
// second. Here the candidate starts as {9, 4}; {1, 3} replaces it since 1 < 9; {7, 2} does not;
// {1, 1} does not, since 1 < 1 is false; {4, 0} does not. The result is id 3.
TEST(ListUtilities, FindWithSmallerGivesTheSmallestNearestTheEnd) {
    const std::vector<Item> list{{4, 0}, {1, 1}, {7, 2}, {1, 3}, {9, 4}};
    const Item found = ListUtilities::FindWith(list, [](const Item& e, const Item& c) { return e.key < c.key; });
    EXPECT_EQ(found.key, 1);
    EXPECT_EQ(found.id, 3);
    // With "not larger", equal elements nearer the start take over.
    const Item first = ListUtilities::FindWith(list, [](const Item& e, const Item& c) { return e.key <= c.key; });
    // The same walk reaches {1, 3}, then {1, 1} replaces it because 1 <= 1 holds, and {4, 0} fails
    // 4 <= 1.
    EXPECT_EQ(first.id, 1);
    // The last element is the first candidate.
    const Item none = ListUtilities::FindWith(list, [](const Item&, const Item&) { return false; });
    EXPECT_EQ(none.id, 4);
    EXPECT_EQ(ListUtilities::FindWith(std::vector<int>{}, [](int, int) { return true; }), 0);
}

// The callbacks may change the element type (int to string) and may take the index: the second
// element gives 2 * 10 + 1 = 21. Flat joins the returned lists end to end, so 1 and 3 become {1,
// 2} and {3, 4}, then one list of four.
TEST(ListUtilities, FilterMapAndFlatKeepOrder) {
    std::vector<int> list{1, 2, 3, 4, 5};
    EXPECT_EQ(ListUtilities::Filter(list, [](int v) { return v % 2 == 1; }), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(ListUtilities::Map(list, [](int v) { return std::to_string(v * v); }),
              (std::vector<std::string>{"1", "4", "9", "16", "25"}));
    EXPECT_EQ(ListUtilities::Map(list, [](int v, int i) { return v * 10 + i; }),
              (std::vector<int>{10, 21, 32, 43, 54}));
    EXPECT_EQ(ListUtilities::Flat(std::vector<int>{1, 3}, [](int v) { return std::vector<int>{v, v + 1}; }),
              (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(ListUtilities::Map(std::vector<int>{}, [](int v) { return v; }).empty());
}

// The second argument holds positions, not values. With 0 and 2 excluded only "b" is left, so 200
// draws in a row must give it; a pick that ignored the exclusions would almost surely miss at
// least once.
TEST(ListUtilities, SampleWithExcludedIndicesNeverPicksThem) {
    const std::vector<std::string> list{"a", "b", "c"};
    for (int i = 0; i < 200; ++i) EXPECT_EQ(ListUtilities::Sample(list, {0, 2}), "b");
    // With no position left to draw, the result is the element type's empty value and the call
    // still returns.
    EXPECT_EQ(ListUtilities::Sample(list, {0, 1, 2}), "");
}

// Seeding the engine's default generator fixes the draws, so the counts below are the same on each
// run and the replay further down can work. A Sample with a generator of its own would break the
// replay.
TEST(ListUtilities, SampleDrawsEveryIndexFromTheEnginesGenerator) {
    Engine::Random::SeedDefault(1234);
    const std::vector<int> list{10, 20, 30, 40};
    std::map<int, int> counts;
    std::vector<int> first;
    for (int i = 0; i < 4000; ++i) {
        int v = ListUtilities::Sample(list);
        ++counts[v];
        if (i < 16) first.push_back(v);
    }
    // Four distinct keys mean that each value of the list was drawn at least once and that nothing
    // outside the list came up.
    ASSERT_EQ(counts.size(), 4u);
    for (auto& [value, n] : counts) EXPECT_GT(n, 800) << value;  // 1000 expected each
    // The same seed gives the same draws.
    Engine::Random::SeedDefault(1234);
    // The 4000 earlier draws moved the generator on; the reseed just above puts it back to its
    // start, so the first 16 draws must repeat one by one.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(ListUtilities::Sample(list), first[size_t(i)]);
    // Exclusion picks uniformly among the rest.
    std::map<int, int> rest;
    // Excludes position 1, which holds the value 20. The 3000 draws are then shared by three
    // values, about 1000 each, so the bound of 800 leaves wide room for chance.
    for (int i = 0; i < 3000; ++i) ++rest[ListUtilities::Sample(list, {1})];
    EXPECT_EQ(rest.count(20), 0u);
    for (int v : {10, 30, 40}) EXPECT_GT(rest[v], 800) << v;
}

// Difference drops every occurrence of a value found in the second list and keeps duplicates of
// the others in order: both 2s survive while both 1s go. DifferenceList splits one list by a
// predicate, and both halves keep the source order.
TEST(ListUtilities, RangeDifferenceAndPartition) {
    EXPECT_EQ(ListUtilities::Range(4), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(ListUtilities::CreateIndicesList(0), std::vector<int>{});
    EXPECT_EQ(ListUtilities::Difference(std::vector<int>{1, 2, 2, 3, 1, 4}, std::vector<int>{1, 3}),
              (std::vector<int>{2, 2, 4}));
    auto pair = ListUtilities::DifferenceList(std::vector<int>{1, 2, 3, 4, 5}, [](int v) { return v > 2; });
    EXPECT_EQ(pair.TrueList, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(pair.FalseList, (std::vector<int>{1, 2}));
}

// The callback turns an element into a number: 2 - 3 + 7 = 6, divided by 3 elements gives 2. An
// empty list gives 0 for all three functions, so Average must not reach a division by a count of
// zero.
TEST(ListUtilities, SumsAveragesAndMinimum) {
    const std::vector<Item> items{{2, 0}, {-3, 1}, {7, 2}};
    auto key = [](const Item& i) { return float(i.key); };
    EXPECT_EQ(ListUtilities::Accumulate(items, key), 6.0f);
    EXPECT_EQ(ListUtilities::Average(items, key), 2.0f);
    EXPECT_EQ(ListUtilities::Min(items, key), -3.0f);
    const std::vector<Item> none;
    EXPECT_EQ(ListUtilities::Accumulate(none, key), 0.0f);
    EXPECT_EQ(ListUtilities::Average(none, key), 0.0f);
    EXPECT_EQ(ListUtilities::Min(none, key), 0.0f);
    // Min does not start from 0: all positive values give the smallest of them.
    EXPECT_EQ(ListUtilities::Min(std::vector<float>{5, 3, 9}, [](float v) { return v; }), 3.0f);
}

// The callback takes the element first and the accumulator second. With digits the order shows: 0
// * 10 + 1 = 1, then 12, then 123; a walk from the end would give 321.
TEST(ListUtilities, ReduceRunsFirstToLastWithTheAccumulatorSecond) {
    const std::vector<std::string> list{"a", "b", "c"};
    EXPECT_EQ(ListUtilities::Reduce(list, [](const std::string& e, std::string acc) { return acc + e; },
                                    std::string(">")),
              ">abc");
    EXPECT_EQ(ListUtilities::Reduce(std::vector<int>{1, 2, 3}, [](int e, int acc) { return acc * 10 + e; }, 0), 123);
}

// Range(50) is already ascending, so sorting the shuffled copy must give it back. This shows that
// no element was lost or doubled, and that the source list was left as it was.
TEST(ListUtilities, ShuffleIsAPermutation) {
    std::vector<int> list = ListUtilities::Range(50);
    std::vector<int> shuffled = ListUtilities::Shuffle(list);
    EXPECT_NE(shuffled, list);  // 1 in 50! to fail by chance
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, list);
    EXPECT_TRUE(ListUtilities::Shuffle(std::vector<int>{}).empty());
}

// What counts as missing depends on the element type: nullptr for pointers, an empty optional for
// optionals. An optional that holds 0 has a value and stays.
TEST(ListUtilities, TrimDropsMissingEntriesOnly) {
    int a = 1, b = 2;
    EXPECT_EQ(ListUtilities::Trim(std::vector<int*>{&a, nullptr, &b, nullptr}), (std::vector<int*>{&a, &b}));
    EXPECT_EQ(ListUtilities::Trim(std::vector<std::optional<int>>{1, std::nullopt, 0}),
              (std::vector<std::optional<int>>{1, 0}));
    // Plain values are never missing, zero included.
    EXPECT_EQ(ListUtilities::Trim(std::vector<int>{0, 1, 0}), (std::vector<int>{0, 1, 0}));
}

// TryAddIfNotExists returns false and leaves the list alone when the value is there.
// TryRemoveIfNotExists removes a value that is there and returns true; it returns false when it
// finds none.
TEST(ListUtilities, AddAndRemoveIfPresent) {
    std::vector<int> list{1, 2, 1};
    EXPECT_FALSE(ListUtilities::TryAddIfNotExists(list, 2));
    EXPECT_TRUE(ListUtilities::TryAddIfNotExists(list, 3));
    EXPECT_EQ(list, (std::vector<int>{1, 2, 1, 3}));
    EXPECT_TRUE(ListUtilities::TryRemoveIfNotExists(list, 1));
    EXPECT_EQ(list, (std::vector<int>{2, 1, 3}));  // first occurrence only
    EXPECT_FALSE(ListUtilities::TryRemoveIfNotExists(list, 7));
}

TEST(ArrayUtilities, JoinKeepsBothInOrder) {
    EXPECT_EQ(ArrayUtilities::Join(std::vector<int>{1, 2}, std::vector<int>{3, 4, 5}),
              (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(ArrayUtilities::Join(std::vector<int>{}, std::vector<int>{3, 4, 5}), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(ArrayUtilities::Merge(std::vector<int>{7}, std::vector<int>{}), (std::vector<int>{7}));
}

// The second argument of First is a position counted from 0: 2 gives the third element, and 3, one
// past the end, gives 0 instead of reading outside the array.
TEST(ArrayUtilities, ElementAccess) {
    const std::vector<int> array{4, 5, 6};
    EXPECT_EQ(ArrayUtilities::First(array), 4);
    EXPECT_EQ(ArrayUtilities::First(array, 2), 6);
    EXPECT_EQ(ArrayUtilities::First(array, 3), 0);
    EXPECT_EQ(ArrayUtilities::Last(array), 6);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(ArrayUtilities::Sample(array), 6);  // the last, never random
    EXPECT_EQ(ArrayUtilities::ToList(array), array);
    EXPECT_EQ(ArrayUtilities::Map(array, [](int v) { return v * 2; }), (std::vector<int>{8, 10, 12}));
    EXPECT_EQ(ArrayUtilities::Filter(array, [](int v) { return v != 5; }), (std::vector<int>{4, 6}));
    std::string visited;
    ArrayUtilities::EachExec(array, [&](int v, int i) { visited += std::to_string(v) + ":" + std::to_string(i) + " "; });
    EXPECT_EQ(visited, "4:0 5:1 6:2 ");
}

}  // namespace
