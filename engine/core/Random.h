#pragma once
// Seedable pseudo-random generator (xorshift128) that gives the same sequence on every platform
// and compiler for a given seed: only integer arithmetic and IEEE-exact float operations are used
// (points in spheres and circles come from rejection sampling, not from sin/cos).
// A generator object is not thread-safe; the process-wide Default() is meant for the main thread.

#include <cstdint>

#include "engine/core/Color.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"

namespace Engine {

class Random {
public:
    // The seed of the default generator at start-up.
    static constexpr int DEFAULT_SEED = 0x2545F491;

    Random() { InitState(DEFAULT_SEED); }
    explicit Random(int seed) { InitState(seed); }

    void InitState(int seed);

    // The four words of the generator, to save a sequence and resume it later.
    struct State {
        std::uint32_t x = 0, y = 0, z = 0, w = 0;
    };
    State GetState() const { return {x_, y_, z_, w_}; }
    // An all-zero state (which xorshift never leaves) is replaced by the state of seed 0.
    void SetState(State s) {
        if ((s.x | s.y | s.z | s.w) == 0u) {
            InitState(0);
            return;
        }
        x_ = s.x; y_ = s.y; z_ = s.z; w_ = s.w;
    }

    // Next raw 32-bit value.
    std::uint32_t NextUInt();

    // Uniform in [0, 1], both ends included (2^23 evenly spaced values from 0 to 1).
    float value();
    // min + (max - min) * value(): both ends included (max is returned exactly when value() is 1).
    float Range(float min, float max);
    // Uniform integer in [min, max); min when max <= min.
    int Range(int min, int max);
    // Uniform point inside (or on) the unit sphere / circle.
    Vector3 insideUnitSphere();
    Vector2 insideUnitCircle();
    // Uniform unit vector.
    Vector3 onUnitSphere();
    // Uniform random rotation (unit quaternion).
    Quaternion rotation();
    // Random colour from ranges of hue, saturation, value and alpha (all in [0, 1]).
    Color ColorHSV(float hueMin = 0.0f, float hueMax = 1.0f, float saturationMin = 0.0f, float saturationMax = 1.0f,
                   float valueMin = 0.0f, float valueMax = 1.0f, float alphaMin = 1.0f, float alphaMax = 1.0f);

    // The process-wide generator, seeded with DEFAULT_SEED until SeedDefault is called.
    static Random& Default();
    static void SeedDefault(int seed) { Default().InitState(seed); }
    static float RangeF(float min, float max) { return Default().Range(min, max); }
    static int RangeI(int min, int max) { return Default().Range(min, max); }
    static float Value() { return Default().value(); }

private:
    std::uint32_t x_ = 0, y_ = 0, z_ = 0, w_ = 0;
};

} // namespace Engine
