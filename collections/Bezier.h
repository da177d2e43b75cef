#pragma once
// Quadratic and cubic Bezier formulas over 3D points. t is clamped to 0..1 where
// the comment says so.
#include "engine/core/Vector.h"

namespace Utilities {

class Bezier {
public:
    using Vector3 = Engine::Vector3;

    // (1 - t)^2 p0 + 2 (1 - t) t p1 + t^2 p2, t clamped.
    static Vector3 GetPoint(Vector3 p0, Vector3 p1, Vector3 p2, float t);
    // 2 (1 - t)(p1 - p0) + 2 t (p2 - p1), t not clamped.
    static Vector3 GetFirstDerivative(Vector3 p0, Vector3 p1, Vector3 p2, float t);
    // (1 - t)^3 p0 + 3 (1 - t)^2 t p1 + 3 (1 - t) t^2 p2 + t^3 p3, t clamped.
    static Vector3 GetPoint(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t);
    // 3 (1 - t)^2 (p1 - p0) + 6 (1 - t) t (p2 - p1) + 3 t^2 (p3 - p2), t clamped.
    static Vector3 GetFirstDerivative(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t);
    // An estimate of the cubic's length: the mean of the chord |p3 - p0| and the
    // control polygon's length (exact for a straight curve with evenly spaced points).
    static float GetLength(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3);
};

}  // namespace Utilities
