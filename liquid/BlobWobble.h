#pragma once
// A damped spring for the look of a blob: a join or a split kicks it, it rings for
// a moment and settles back to rest. It only shapes what is drawn (a blob's drawn
// radius and centre); the blob's body and its physics never see it. Stepped with
// the fixed step, so a run looks the same whatever its frame rate.
#include <algorithm>
#include <cmath>

#include "engine/core/Vector.h"

namespace Raymarching {

template <class T>
struct DampedSpring {
    T value{};
    T velocity{};
    float frequency = 5.0f;     // rings per second
    float dampingRatio = 0.25f;  // 1: no overshoot; small: a longer ring

    // One step of `dt` seconds towards rest (semi-implicit: stable for the fixed step's lengths).
    void Step(float dt) {
        const float omega = 2.0f * 3.14159265f * frequency;
        velocity = velocity + (value * (-omega * omega) + velocity * (-2.0f * dampingRatio * omega)) * dt;
        value = value + velocity * dt;
    }
    // An impulse that, on a lightly damped spring, swings the value out by about `peak`.
    void Kick(T peak) { velocity = velocity + peak * (2.0f * 3.14159265f * frequency); }
    void Reset() {
        value = T{};
        velocity = T{};
    }
};

}  // namespace Raymarching
