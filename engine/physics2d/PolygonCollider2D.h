#pragma once
// A convex polygon (points in the object's local space, offset added). Concave
// outlines and outlines of more than eight points are replaced by their convex hull
// (of at most eight points) with a warning.
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/physics2d/Collider2D.h"

namespace Engine {

class PolygonCollider2D : public Collider2D {
    ENGINE_REFLECTED(PolygonCollider2D)
public:
    const std::vector<Vector2>& points() const { return points_; }
    void SetPoints(std::vector<Vector2> points);

private:
    std::vector<Vector2> points_ = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

}  // namespace Engine
