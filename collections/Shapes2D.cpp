#include "collections/Shapes2D.h"

#include <algorithm>

namespace Tarsil {

bool Intersection2D::IsIntersection(const Box2D& box, const Sphere2D& sphere) {
    // Min and Max of each axis in order, so a box with a negative size is still a box.
    const Engine::Vector2 min = Engine::Vector2::Min(box.Min(), box.Max());
    const Engine::Vector2 max = Engine::Vector2::Max(box.Min(), box.Max());
    const Engine::Vector2 p(std::clamp(sphere.Center.x, min.x, max.x), std::clamp(sphere.Center.y, min.y, max.y));
    // Squared distances: no square root, and the exact boundary stays exact.
    return (sphere.Center - p).SqrMagnitude() <= sphere.Radius * sphere.Radius;
}

}  // namespace Tarsil
