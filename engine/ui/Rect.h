#pragma once
// An axis-aligned rectangle: position of its minimum corner and its size.
#include "engine/core/Vector.h"

namespace Engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    static constexpr Rect MinMax(Vector2 min, Vector2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }

    constexpr Vector2 min() const { return {x, y}; }
    constexpr Vector2 max() const { return {x + width, y + height}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 center() const { return {x + width / 2, y + height / 2}; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    // Edges included: a point on the minimum and maximum edges is inside.
    constexpr bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    // The point at normalised coordinates (0,0 the minimum corner, 1,1 the maximum).
    constexpr Vector2 PointAt(Vector2 n) const { return {x + width * n.x, y + height * n.y}; }

    constexpr bool operator==(const Rect&) const = default;
};

}  // namespace Engine
