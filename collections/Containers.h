#pragma once
// Small containers: a round-robin buffer, a last-in-first-out stack, a weighted
// random picker and an accumulator that averages the most recent 3D vectors.
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Vector.h"

namespace Utilities {

// Hands out its items in turn, starting again at the first after the last. The
// item list may be shared with the caller (the constructor does not copy it), so
// items the caller appends take part from the next turn on.
template <class T>
class RingBuffer {
public:
    RingBuffer() : _items(std::make_shared<std::vector<T>>()) {}
    explicit RingBuffer(std::shared_ptr<std::vector<T>> items)
        : _items(items ? std::move(items) : std::make_shared<std::vector<T>>()) {}

    void AddItem(T item) { _items->push_back(std::move(item)); }
    int Count() const { return int(_items->size()); }
    const std::shared_ptr<std::vector<T>>& Items() const { return _items; }

    // The item at the current place; the place then moves on by one, wrapping
    // after the last item.
    // An empty buffer logs an error and returns T{}.
    T GetItem() {
        if (_items->empty()) {
            Engine::Log::Error("[RingBuffer.GetItem] the buffer holds no items");
            return T{};
        }
        // The place wraps when it is read rather than when it moves on, so an item
        // appended after the last turn of a round is handed out next, in its order
        // (A, B, C, then D appended: D, then A); a shrunken list starts again at 0.
        if (_currentIndex >= int(_items->size())) _currentIndex = 0;
        T item = (*_items)[size_t(_currentIndex)];
        ++_currentIndex;
        return item;
    }
    T GetItemIterate() { return GetItem(); }

    // Calls f(item) or f(item, index) for every item in list order.
    template <class F>
    void Batch(F&& f) const {
        for (size_t i = 0; i < _items->size(); ++i) {
            if constexpr (std::is_invocable_v<F&, const T&, int>)
                f((*_items)[i], int(i));
            else
                f((*_items)[i]);
        }
    }

private:
    std::shared_ptr<std::vector<T>> _items;
    int _currentIndex = 0;
};

template <class T>
class StackBuffer {
public:
    void Push(T item) { _items.push_back(std::move(item)); }
    // Removes and returns the last item pushed. An empty stack logs an error and returns T{}.
    T Pop() {
        if (_items.empty()) {
            Engine::Log::Error("[StackBuffer.Pop] the stack is empty");
            return T{};
        }
        T item = std::move(_items.back());
        _items.pop_back();
        return item;
    }
    int Count() const { return int(_items.size()); }

private:
    std::vector<T> _items;
};

template <class T>
struct ProbabilityPair {
    T Data{};
    float Percentage = 0.0f;  // the chance in percent
};

// Picks an item with the chance of its percentage. The pair list may be shared
// with the caller.
template <class T>
class ProbabilityPicker {
public:
    explicit ProbabilityPicker(std::shared_ptr<std::vector<ProbabilityPair<T>>> probabilityList)
        : _probabilityList(probabilityList ? std::move(probabilityList)
                                           : std::make_shared<std::vector<ProbabilityPair<T>>>()) {}

    // Draws r uniformly from [0, 100] (both ends possible) and returns the first
    // pair after whose percentage the running sum exceeds r. When none does (the
    // percentages add up to r or less) it logs a warning and returns T{}. The draw
    // comes from the engine's generator unless one is given.
    T Sample() { return Sample(Engine::Random::Default()); }
    T Sample(Engine::Random& random) { return SampleAt(random.Range(0.0f, 100.0f)); }
    // The pick for a given draw r (what Sample does after drawing).
    T SampleAt(float r) const {
        float sum = 0.0f;
        for (const auto& pair : *_probabilityList) {
            sum += pair.Percentage;
            if (r < sum) return pair.Data;
        }
        Engine::Log::Warning("[ProbabilityPicker] invalid probabilites");
        return T{};
    }

private:
    std::shared_ptr<std::vector<ProbabilityPair<T>>> _probabilityList;
};

// Averages the most recent pushes. The first push fills the whole window with its
// vector, so the average is meaningful at once; every later push drops the oldest
// vector and appends the new one, so AverageVector is the running average of the
// last cacheCount pushes (a smoothing window, e.g. for a pointer's velocity).
class Vector3Accumulator {
public:
    explicit Vector3Accumulator(int cacheCount) : _cacheCount(cacheCount) {}

    // Replaces the contents by cacheCount copies of v (none for a count of 0 or less).
    void Fill(Engine::Vector3 v);
    void Push(Engine::Vector3 v);
    // The component-wise mean of the held vectors; the zero vector when none are held.
    Engine::Vector3 AverageVector() const;

    int CacheCount() const { return _cacheCount; }
    const std::vector<Engine::Vector3>& Vectors() const { return _vectors; }

private:
    std::vector<Engine::Vector3> _vectors;
    int _cacheCount;
};

}  // namespace Utilities
