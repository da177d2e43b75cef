#include "engine/core/Random.h"

#include <cmath>

namespace Engine {

void Random::InitState(int seed) {
    // Spread the seed over the four state words (the multiplier is the one commonly used to
    // initialise Mersenne Twister state); y is never zero, so the state is never all zero.
    x_ = static_cast<std::uint32_t>(seed);
    y_ = x_ * 1812433253u + 1u;
    z_ = y_ * 1812433253u + 1u;
    w_ = z_ * 1812433253u + 1u;
}

std::uint32_t Random::NextUInt() {
    // Marsaglia's xorshift128.
    const std::uint32_t t = x_ ^ (x_ << 11);
    x_ = y_;
    y_ = z_;
    z_ = w_;
    w_ = w_ ^ (w_ >> 19) ^ t ^ (t >> 8);
    return w_;
}

float Random::value() { return static_cast<float>(NextUInt() & 0x7FFFFFu) / 8388607.0f; }

float Random::Range(float min, float max) {
    const float u = value();
    if (u == 1.0f) return max;
    return min + (max - min) * u;
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    const std::uint32_t span = static_cast<std::uint32_t>(static_cast<long long>(max) - static_cast<long long>(min));
    return static_cast<int>(static_cast<long long>(min) + static_cast<long long>(NextUInt() % span));
}

Vector3 Random::insideUnitSphere() {
    for (;;) {
        const Vector3 p{2.0f * value() - 1.0f, 2.0f * value() - 1.0f, 2.0f * value() - 1.0f};
        if (p.SqrMagnitude() <= 1.0f) return p;
    }
}

Vector2 Random::insideUnitCircle() {
    for (;;) {
        const Vector2 p{2.0f * value() - 1.0f, 2.0f * value() - 1.0f};
        if (p.SqrMagnitude() <= 1.0f) return p;
    }
}

Vector3 Random::onUnitSphere() {
    for (;;) {
        const Vector3 p{2.0f * value() - 1.0f, 2.0f * value() - 1.0f, 2.0f * value() - 1.0f};
        const float sq = p.SqrMagnitude();
        if (sq <= 1.0f && sq > 1e-4f) return p / std::sqrt(sq);
    }
}

Quaternion Random::rotation() {
    // A point drawn uniformly from the 4D unit ball and pushed to its surface is a uniform rotation.
    for (;;) {
        const float x = 2.0f * value() - 1.0f, y = 2.0f * value() - 1.0f;
        const float z = 2.0f * value() - 1.0f, w = 2.0f * value() - 1.0f;
        const float sq = x * x + y * y + z * z + w * w;
        if (sq <= 1.0f && sq > 1e-4f) {
            const float len = std::sqrt(sq);
            return {x / len, y / len, z / len, w / len};
        }
    }
}

Color Random::ColorHSV(float hueMin, float hueMax, float saturationMin, float saturationMax, float valueMin,
                       float valueMax, float alphaMin, float alphaMax) {
    const float h = Mathf::LerpUnclamped(hueMin, hueMax, value());
    const float s = Mathf::LerpUnclamped(saturationMin, saturationMax, value());
    const float v = Mathf::LerpUnclamped(valueMin, valueMax, value());
    Color c = Color::HSVToRGB(h, s, v, true);
    c.a = Mathf::LerpUnclamped(alphaMin, alphaMax, value());
    return c;
}

Random& Random::Default() {
    static Random generator(DEFAULT_SEED);
    return generator;
}

}  // namespace Engine
