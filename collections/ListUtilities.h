#pragma once
// Functional operations over lists (std::vector). Each is a pure function of
// its arguments unless it says otherwise. "None" is the empty value of the
// element type: T{} (nullptr for pointers, zero for numbers).
//
// Operations taking a function accept one of an element, and where noted one
// of (element, index) as well.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"

namespace Utilities {

namespace ListDetail {
// A uniform index in [0, count) from the engine's random generator.
int RandomIndex(int count);
// A generator seeded from the clock, for shuffling.
class ShuffleKeys {
public:
    ShuffleKeys();
    uint32_t Next();

private:
    uint64_t state_;
};

template <class T>
struct IsMissingCapable : std::false_type {};
template <class T>
struct IsMissingCapable<T*> : std::true_type {};
template <class T>
struct IsMissingCapable<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct IsMissingCapable<std::unique_ptr<T>> : std::true_type {};
template <class T>
struct IsMissingCapable<std::optional<T>> : std::true_type {};
template <class T>
struct IsMissingCapable<Engine::Ref<T>> : std::true_type {};

// Missing: a null pointer or handle, an empty optional, a destroyed engine
// object. Plain values are never missing.
template <class T>
bool IsMissing(const T& value) {
    if constexpr (IsMissingCapable<T>::value)
        return !value;
    else
        return false;
}

// Calls f(element, index) when it takes two arguments, f(element) otherwise.
template <class F, class T>
decltype(auto) CallWithIndex(F& f, T&& element, int index) {
    if constexpr (std::is_invocable_v<F&, T&&, int>)
        return f(std::forward<T>(element), index);
    else
        return f(std::forward<T>(element));
}
}  // namespace ListDetail

class ListUtilities {
public:
    template <class T>
    struct DifferenceListPair {
        std::vector<T> TrueList;
        std::vector<T> FalseList;
    };

    template <class T>
    static T First(const std::vector<T>& list) {
        return list.empty() ? T{} : list.front();
    }
    template <class T>
    static T Last(const std::vector<T>& list) {
        return list.empty() ? T{} : list.back();
    }
    // Removes and returns the first element; none when empty.
    template <class T>
    static T TryShiftQueue(std::vector<T>& list) {
        if (list.empty()) return T{};
        T first = std::move(list.front());
        list.erase(list.begin());
        return first;
    }
    template <class T>
    static bool IsEmpty(const std::vector<T>& list) {
        return list.empty();
    }

    // True at the first element that satisfies the predicate.
    template <class T, class P>
    static bool Some(const std::vector<T>& list, P predicate) {
        for (const T& e : list)
            if (predicate(e)) return true;
        return false;
    }
    // False at the first element that fails the predicate; true for an empty list.
    template <class T, class P>
    static bool All(const std::vector<T>& list, P predicate) {
        for (const T& e : list)
            if (!predicate(e)) return false;
        return true;
    }
    template <class T, class P>
    static bool Every(const std::vector<T>& list, P predicate) {
        return All(list, predicate);
    }

    // Calls the operation for each element (and its index), first to last.
    template <class T, class F>
    static void EachExec(const std::vector<T>& list, F operation) {
        for (size_t i = 0; i < list.size(); ++i) ListDetail::CallWithIndex(operation, list[i], int(i));
    }
    // Calls the operation for each element (and its index), last to first.
    template <class T, class F>
    static void EachExecLast(const std::vector<T>& list, F operation) {
        for (size_t i = list.size(); i-- > 0;) ListDetail::CallWithIndex(operation, list[i], int(i));
    }

    // The first element that satisfies the predicate; none otherwise.
    template <class T, class P>
    static T Find(const std::vector<T>& list, P predicate) {
        for (const T& e : list)
            if (predicate(e)) return e;
        return T{};
    }
    // The index of the first element that satisfies the predicate; -1 otherwise.
    template <class T, class P>
    static int FindIndex(const std::vector<T>& list, P predicate) {
        for (size_t i = 0; i < list.size(); ++i)
            if (predicate(list[i])) return int(i);
        return -1;
    }
    // Walks from the last element to the first: the last element is the first
    // candidate, and each earlier element for which condition(element,
    // candidate) holds becomes the candidate. With "element < candidate" it
    // gives the smallest element, the one nearest the end among equals.
    template <class T, class C>
    static T FindWith(const std::vector<T>& list, C condition) {
        if (list.empty()) return T{};
        T candidate = list.back();
        for (size_t i = list.size() - 1; i-- > 0;)
            if (condition(list[i], candidate)) candidate = list[i];
        return candidate;
    }

    template <class T, class P>
    static std::vector<T> Filter(const std::vector<T>& list, P predicate) {
        std::vector<T> out;
        for (const T& e : list)
            if (predicate(e)) out.push_back(e);
        return out;
    }
    // The results of the function for each element (and its index), in order.
    template <class T, class F>
    static auto Map(const std::vector<T>& list, F function) {
        using R = std::decay_t<decltype(ListDetail::CallWithIndex(function, list.front(), 0))>;
        std::vector<R> out;
        out.reserve(list.size());
        for (size_t i = 0; i < list.size(); ++i) out.push_back(ListDetail::CallWithIndex(function, list[i], int(i)));
        return out;
    }

    // The element at a uniformly random index; the list must not be empty
    // (none is returned for an empty one).
    template <class T>
    static T Sample(const std::vector<T>& list) {
        if (list.empty()) return T{};
        return list[size_t(ListDetail::RandomIndex(int(list.size())))];
    }
    // The element at a uniformly random index among those not excluded; none
    // when every index is excluded.
    template <class T>
    static T Sample(const std::vector<T>& list, const std::vector<int>& excludeIndices) {
        std::vector<int> allowed;
        for (int i = 0; i < int(list.size()); ++i)
            if (!Contains(excludeIndices, i)) allowed.push_back(i);
        if (allowed.empty()) return T{};
        return list[size_t(allowed[size_t(ListDetail::RandomIndex(int(allowed.size())))])];
    }

    // 0, 1, ..., n - 1.
    static std::vector<int> Range(int n);
    static std::vector<int> CreateIndicesList(int n) { return Range(n); }

    // The elements not contained in exclude (by equality), in order, duplicates kept.
    template <class T>
    static std::vector<T> Difference(const std::vector<T>& list, const std::vector<T>& exclude) {
        std::vector<T> out;
        for (const T& e : list)
            if (!Contains(exclude, e)) out.push_back(e);
        return out;
    }
    // The elements that satisfy the predicate in TrueList, the others in
    // FalseList, each in order.
    template <class T, class P>
    static DifferenceListPair<T> DifferenceList(const std::vector<T>& list, P predicate) {
        DifferenceListPair<T> pair;
        for (const T& e : list) (predicate(e) ? pair.TrueList : pair.FalseList).push_back(e);
        return pair;
    }

    // Sum of the function's values; 0 for an empty list.
    template <class T, class F>
    static float Accumulate(const std::vector<T>& list, F function) {
        float sum = 0.0f;
        for (const T& e : list) sum += static_cast<float>(function(e));
        return sum;
    }
    // Sum of the function's values divided by the count; 0 for an empty list.
    template <class T, class F>
    static float Average(const std::vector<T>& list, F function) {
        if (list.empty()) return 0.0f;
        return Accumulate(list, function) / static_cast<float>(list.size());
    }
    // Smallest function value; 0 for an empty list.
    template <class T, class F>
    static float Min(const std::vector<T>& list, F function) {
        if (list.empty()) return 0.0f;
        float min = static_cast<float>(function(list.front()));
        for (size_t i = 1; i < list.size(); ++i) {
            const float v = static_cast<float>(function(list[i]));
            if (v < min) min = v;
        }
        return min;
    }

    // A new list ordered by one random integer key per element, drawn from a
    // generator seeded from the clock (so not repeatable between runs).
    template <class T>
    static std::vector<T> Shuffle(const std::vector<T>& list) {
        ListDetail::ShuffleKeys keys;
        std::vector<std::pair<uint32_t, size_t>> order;
        order.reserve(list.size());
        for (size_t i = 0; i < list.size(); ++i) order.push_back({keys.Next(), i});
        SortByKey(order);
        std::vector<T> out;
        out.reserve(list.size());
        for (const auto& [key, i] : order) out.push_back(list[i]);
        return out;
    }

    // accumulator = function(element, accumulator) for each element, first to last.
    template <class T, class A, class F>
    static A Reduce(const std::vector<T>& list, F function, A accumulator) {
        for (const T& e : list) accumulator = function(e, accumulator);
        return accumulator;
    }

    // Without the missing entries (null pointers and handles, destroyed engine
    // objects, empty optionals); plain values are kept.
    template <class T>
    static std::vector<T> Trim(const std::vector<T>& list) {
        std::vector<T> out;
        for (const T& e : list)
            if (!ListDetail::IsMissing(e)) out.push_back(e);
        return out;
    }
    // All elements of the lists the function returns, in order.
    template <class T, class F>
    static auto Flat(const std::vector<T>& list, F function) {
        using L = std::decay_t<decltype(function(list.front()))>;
        L out;
        for (const T& e : list)
            for (auto& inner : function(e)) out.push_back(inner);
        return out;
    }

    // Appends the element unless it is already contained.
    template <class T>
    static bool TryAddIfNotExists(std::vector<T>& list, const T& element) {
        if (Contains(list, element)) return false;
        list.push_back(element);
        return true;
    }
    // Removes the first occurrence of the element if it is contained.
    template <class T>
    static bool TryRemoveIfNotExists(std::vector<T>& list, const T& element) {
        for (auto it = list.begin(); it != list.end(); ++it)
            if (*it == element) {
                list.erase(it);
                return true;
            }
        return false;
    }

private:
    template <class T, class U>
    static bool Contains(const std::vector<T>& list, const U& value) {
        for (const T& e : list)
            if (e == value) return true;
        return false;
    }
    static void SortByKey(std::vector<std::pair<uint32_t, size_t>>& order);
};

}  // namespace Utilities
