#include "collections/Containers.h"

namespace Utilities {

void Vector3Accumulator::Fill(Engine::Vector3 v) {
    _vectors.assign(size_t(_cacheCount > 0 ? _cacheCount : 0), v);
}

void Vector3Accumulator::Push(Engine::Vector3 v) {
    if (int(_vectors.size()) < _cacheCount) {
        Fill(v);
        return;
    }
    if (_vectors.empty()) return;  // a window of 0 holds nothing
    // Oldest first: shift one place toward the front, the new vector goes last.
    for (size_t i = 1; i < _vectors.size(); ++i) _vectors[i - 1] = _vectors[i];
    _vectors.back() = v;
}

Engine::Vector3 Vector3Accumulator::AverageVector() const {
    if (_vectors.empty()) return Engine::Vector3::zero;
    Engine::Vector3 sum = Engine::Vector3::zero;
    for (const auto& v : _vectors) sum += v;
    return sum / float(_vectors.size());
}

}  // namespace Utilities
