/*
 * Backs the list templates with their non-template steps. A shuffle draws one clock-seeded key per
 * element, sorts the key and index pairs here, then copies the elements in that order; sampling
 * draws from the engine's shared generator instead.
 */
#include "collections/ListUtilities.h"

#include <algorithm>
#include <chrono>

#include "engine/core/Random.h"

namespace Utilities {

namespace ListDetail {

int RandomIndex(int count) { return Engine::Random::Default().Range(0, count); }

ShuffleKeys::ShuffleKeys()
    : state_(static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count())) {}

uint32_t ShuffleKeys::Next() {
    // splitmix64: well spread keys from consecutive states.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

}  // namespace ListDetail

std::vector<int> ListUtilities::Range(int n) {
    std::vector<int> out;
    // A negative n reserves nothing; cast directly to size_t it would become a huge request.
    out.reserve(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) out.push_back(i);
    return out;
}

void ListUtilities::SortByKey(std::vector<std::pair<uint32_t, size_t>>& order) {
    // Equal keys keep their input order: (7,0), (3,1), (7,2) becomes (3,1), (7,0), (7,2).
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

}  // namespace Utilities
