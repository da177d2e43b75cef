#pragma once
// Axis-aligned 2D box, 2D circle (called a sphere) and their intersection test.
#include "engine/core/Vector.h"

namespace Tarsil {

struct Box2D {
    Engine::Vector2 Center;
    Engine::Vector2 Size;

    Box2D() = default;
    Box2D(Engine::Vector2 center, Engine::Vector2 size) : Center(center), Size(size) {}
    // A box from its lower-left corner: centre = corner + size / 2.
    static Box2D CreateFromOrigin(Engine::Vector2 origin, Engine::Vector2 size) { return {origin + size / 2.0f, size}; }

    Engine::Vector2 Extents() const { return Size / 2.0f; }
    Engine::Vector2 Min() const { return Center - Size / 2.0f; }
    Engine::Vector2 Max() const { return Center + Size / 2.0f; }
};

struct Sphere2D {
    Engine::Vector2 Center;
    float Radius = 0.0f;

    Sphere2D() = default;
    Sphere2D(Engine::Vector2 center, float radius) : Center(center), Radius(radius) {}
};

class Intersection2D {
public:
    // The circle's centre clamped into the box per axis; true when that point is at
    // most the radius from the centre (touching counts).
    static bool IsIntersection(const Box2D& box, const Sphere2D& sphere);
};

}  // namespace Tarsil
