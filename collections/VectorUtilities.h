#pragma once
// Component-wise vector arithmetic and a few vector formulas. Random draws come
// from the engine's generator (Engine::Random::Default()), x first.
#include <limits>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"

namespace Utilities {

class Vector3Utilities {
public:
    using Vector3 = Engine::Vector3;

    // (f, f, f).
    static Vector3 Fill(float f) { return {f, f, f}; }
    static Vector3 Add(Vector3 a, Vector3 b) { return a + b; }
    // v + (f, f, f).
    static Vector3 Add(Vector3 v, float f) { return {v.x + f, v.y + f, v.z + f}; }
    static Vector3 AddY(Vector3 v, float a) { return {v.x, v.y + a, v.z}; }
    static Vector3 AddY(Vector3 v, float a, float b) { return {v.x, v.y + a + b, v.z}; }
    static Vector3 ReplaceY(Vector3 v, float y) { return {v.x, y, v.z}; }
    static Vector3 Multiply(Vector3 v, float s) { return v * s; }
    // Component-wise products.
    static Vector3 Multiply(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static Vector3 Multiply(Vector3 a, Vector3 b, Vector3 c) { return {a.x * b.x * c.x, a.y * b.y * c.y, a.z * b.z * c.z}; }
    // Component-wise quotient a / b.
    static Vector3 Divide(Vector3 a, Vector3 b) { return {a.x / b.x, a.y / b.y, a.z / b.z}; }
    // Each component c becomes |c|^p, negated when c < 0 (0 counts as positive).
    static Vector3 SignedPower(Vector3 v, float p);
    // Each component uniform in [min, max] of that component, drawn x, y, z.
    static Vector3 RandomRange(Vector3 min, Vector3 max);
    // Three uniform draws in [min, max], for x, y, z.
    static Vector3 RandomRange(float min, float max);
    // Each component clamped to [min, max].
    static Vector3 Clamp(Vector3 v, float min, float max);
    static Vector3 Clamp(Vector3 v, Vector3 min, Vector3 max);
    static Vector3 Clamp01(Vector3 v) { return Clamp(v, 0.0f, 1.0f); }
    // Sum of the vectors divided by their count (not a number for none).
    static Vector3 Average(const std::vector<Vector3>& vectors);
    template <class T, class F>
    static Vector3 Average(const std::vector<T>& list, F map) {
        Vector3 sum;
        for (const T& e : list) sum += map(e);
        return DivideByCount(sum, list.size());
    }
    static float MaxElement(Vector3 v);
    static float MinElement(Vector3 v);

private:
    static Vector3 DivideByCount(Vector3 sum, size_t count);
};

class Vector2Utilities {
public:
    // Each component uniform in its range, x first.
    static Engine::Vector2 RandomRange(Engine::Vector2 min, Engine::Vector2 max);
};

class VectorUtilities {
public:
    // The projection of p onto the infinite line through b and e (not clamped
    // to the segment); b itself when b and e coincide (|e - b| <= 0.00001).
    static Engine::Vector3 GetNearestPointOnLine(Engine::Vector3 p, Engine::Vector3 b, Engine::Vector3 e);
    // Where t lies along a -> b: clamp(((b - a) . (t - a)) / ((b - a) . (b - a)), 0, 1).
    static float InverseLerp(Engine::Vector3 a, Engine::Vector3 b, Engine::Vector3 t);
};

class QuaternionUtilities {
public:
    // The rotation of Euler angles x, y, z, each uniform in [-180, 180] degrees, drawn x, y, z.
    static Engine::Quaternion RandomQuaternion();
};

}  // namespace Utilities
