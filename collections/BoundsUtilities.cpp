/*
 * Merges and scales axis-aligned boxes and intersects them with rays, working from box corners and
 * rebuilding results as a centre and full size.
 */
#include "collections/BoundsUtilities.h"

#include "engine/core/Mathf.h"
#include "engine/physics/PhysicsTypes.h"  // Ray (a plain value type)

namespace Utilities {

using Engine::Bounds;
using Engine::Vector3;

Bounds BoundsUtilities::MergeBounds(const Bounds& a, const Bounds& b) {
    const Vector3 lo = Vector3::Min(a.min(), b.min());
    const Vector3 hi = Vector3::Max(a.max(), b.max());
    return Bounds((lo + hi) * 0.5f, hi - lo);
}

Bounds BoundsUtilities::MergeBounds(const std::vector<Bounds>& boxes) {
    if (boxes.empty()) return Bounds();
    // Starting from the first box keeps a default Bounds from being merged in and stretching the
    // result.
    Bounds merged = boxes.front();
    for (size_t i = 1; i < boxes.size(); ++i) merged = MergeBounds(merged, boxes[i]);
    return merged;
}

Bounds BoundsUtilities::Scale(const Bounds& box, Vector3 scale) {
    // The centre stays put, so the box grows or shrinks in place.
    return Bounds(box.center, Vector3::Scale(scale, box.size()));
}

bool BoundsUtilities::TryHitRayIntersection(const Bounds& box, Vector3 origin, Vector3 direction,
                                            RayIntersectionInfo& info) {
    const Vector3 lo = box.min();
    const Vector3 hi = box.max();
    float nearest = 0.0f;
    float farthest = 0.0f;
    // Each axis gives an entry and exit distance; the ray is inside the box from the latest entry
    // to the earliest exit. For corners at -1 and 1, origin (0, 0, -5) and direction (0, 0, 1), z
    // gives 4 and 6, which x and y leave unchanged.
    for (int k = 0; k < 3; ++k) {
        // A zero direction component gives infinite distances (the ray runs
        // parallel to the slab), which the min and max below handle.
        const float t1 = (lo[k] - origin[k]) / direction[k];
        const float t2 = (hi[k] - origin[k]) / direction[k];
        const float axisNear = Engine::Mathf::Min(t1, t2);
        const float axisFar = Engine::Mathf::Max(t1, t2);
        nearest = k == 0 ? axisNear : Engine::Mathf::Max(nearest, axisNear);
        farthest = k == 0 ? axisFar : Engine::Mathf::Min(farthest, axisFar);
    }
    info = RayIntersectionInfo{};
    // Distances are multiples of direction's length and may be negative, since a box behind the
    // origin also counts as hit.
    if (nearest > farthest) return false;
    info.Near = nearest;
    info.Far = farthest;
    return true;
}

bool BoundsUtilities::TryHitRayIntersection(const Bounds& box, const Engine::Ray& ray, RayIntersectionInfo& info) {
    return TryHitRayIntersection(box, ray.origin, ray.direction, info);
}

}  // namespace Utilities
