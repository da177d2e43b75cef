#pragma once
// Numeric formulas, coordinate conversions and easing curves. Angles in
// degrees unless the name says otherwise.
#include "engine/core/Vector.h"

namespace Utilities {

class MathUtilities {
public:
    // A trapezoid that rises from 0 at a to 1 at b and falls from 1 at c to 0 at d:
    // ((clamp(v, a, b) - a) / (b - a)) * (1 - (clamp(v, c, d) - c) / (d - c)).
    static float TableCurve(float v, float a, float b, float c, float d);
    // floor(x * 10^n) / 10^n: rounds toward negative infinity to n decimals.
    static float AdjustDecimalPoint(float x, int n);
    // 4 pi r^2.
    static float GetSurfaceArea(float r);
    // 180 - (atan2(v, h) in degrees + 90).
    static float GetAngleByDirection(float h, float v);
    // The angle of (x, y) clockwise from +y, in (-180, 180]: (0, 1) is 0,
    // (1, 0) is 90, (0, -1) is 180, (-1, 0) is -90.
    static float GetAngleOrderYByDirection(float x, float y);
};

// Spherical coordinates with y up: r, the angle theta in the x-z plane from +x
// towards +z, and the angle phi from +y (radians).
class CoordinateConversion {
public:
    // (|c|, atan2(c.z, c.x), acos(c.y / |c|)).
    static Engine::Vector3 CartesianToPolar(Engine::Vector3 c);
    // (r sin(phi) cos(theta), r cos(phi), r sin(phi) sin(theta)).
    static Engine::Vector3 PolarToCartesian(float r, float theta, float phi);
};

class EasingFunctions {
public:
    // c^2 with c = clamp(v, 0, 1).
    static float EaseInQuad(float v);
    // max(0, c (2 - c)) with c = clamp(v, 0, 1).
    static float EaseOutQuad(float v);
};

}  // namespace Utilities
