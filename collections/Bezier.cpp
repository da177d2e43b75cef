/*
 * Evaluates quadratic and cubic Bezier curves, their derivatives and a cheap length estimate, from
 * the arguments alone and without stored state.
 */
#include "collections/Bezier.h"

#include <algorithm>

namespace Utilities {

using Engine::Vector3;

Vector3 Bezier::GetPoint(Vector3 p0, Vector3 p1, Vector3 p2, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // The weights of the points add up to 1, so the result stays within their hull; t = 0.5 weighs
    // them 0.25, 0.5 and 0.25.
    const float u = 1.0f - t;
    return u * u * p0 + 2.0f * u * t * p1 + t * t * p2;
}

Vector3 Bezier::GetFirstDerivative(Vector3 p0, Vector3 p1, Vector3 p2, float t) {
    return 2.0f * (1.0f - t) * (p1 - p0) + 2.0f * t * (p2 - p1);
}

Vector3 Bezier::GetPoint(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    const float u = 1.0f - t;
    return u * u * u * p0 + 3.0f * u * u * t * p1 + 3.0f * u * t * t * p2 + t * t * t * p3;
}

Vector3 Bezier::GetFirstDerivative(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    const float u = 1.0f - t;
    return 3.0f * u * u * (p1 - p0) + 6.0f * u * t * (p2 - p1) + 3.0f * t * t * (p3 - p2);
}

float Bezier::GetLength(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3) {
    const float chord = (p3 - p0).Magnitude();
    const float polygon = (p1 - p0).Magnitude() + (p2 - p1).Magnitude() + (p3 - p2).Magnitude();
    // For (0,0,0), (0,1,0), (1,1,0), (1,0,0) the chord is 1 and the polygon 3, giving 2.
    return (chord + polygon) / 2.0f;
}

}  // namespace Utilities
