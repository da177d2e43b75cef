#pragma once
// Operations on axis-aligned boxes (Engine::Bounds: centre and size).
#include <vector>

#include "engine/core/Bounds.h"

namespace Engine {
struct Ray;
}

namespace Utilities {

class BoundsUtilities {
public:
    // Distances along a ray where it enters and leaves a box.
    struct RayIntersectionInfo {
        float Near = 0.0f;
        float Far = 0.0f;
    };

    // The smallest box that encloses both boxes: per axis from the smaller of
    // the two minima to the larger of the two maxima.
    static Engine::Bounds MergeBounds(const Engine::Bounds& a, const Engine::Bounds& b);
    // The two-box merge folded over all boxes from the first; an empty list
    // gives the default box (centre and size zero).
    static Engine::Bounds MergeBounds(const std::vector<Engine::Bounds>& boxes);
    // Same centre, size scaled component-wise.
    static Engine::Bounds Scale(const Engine::Bounds& box, Engine::Vector3 scale);
    // Slab test of the ray origin + t * direction against the box. near is the
    // largest over the axes of min(t1, t2), far the smallest of max(t1, t2),
    // with t1, t2 the distances to the box's two planes of the axis. False when
    // near > far (info then holds 0 and 0); otherwise true with info = (near,
    // far). A box wholly behind the ray also hits, with negative distances.
    static bool TryHitRayIntersection(const Engine::Bounds& box, Engine::Vector3 origin, Engine::Vector3 direction,
                                      RayIntersectionInfo& info);
    // The same with a ray (whose direction is a unit vector, so the distances are
    // world units).
    static bool TryHitRayIntersection(const Engine::Bounds& box, const Engine::Ray& ray, RayIntersectionInfo& info);
};

}  // namespace Utilities
