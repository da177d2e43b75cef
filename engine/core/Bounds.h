#pragma once
// Axis-aligned bounding box stored as centre and half-size (extents).

#include <cmath>

#include "engine/core/Vector.h"

namespace Engine {

struct Bounds {
    Vector3 center;
    Vector3 extents;

    constexpr Bounds() = default;
    // size is the full size (twice the extents).
    constexpr Bounds(Vector3 center_, Vector3 size) : center(center_), extents(size * 0.5f) {}

    constexpr Vector3 size() const { return extents * 2.0f; }
    void SetSize(Vector3 size) { extents = size * 0.5f; }
    constexpr Vector3 min() const { return center - extents; }
    constexpr Vector3 max() const { return center + extents; }
    void SetMinMax(Vector3 min, Vector3 max) {
        extents = (max - min) * 0.5f;
        center = min + extents;
    }

    // Grows the box so that it contains the point.
    void Encapsulate(Vector3 point) { SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point)); }
    // Grows the box so that it contains the other box.
    void Encapsulate(const Bounds& b) {
        Encapsulate(b.center - b.extents);
        Encapsulate(b.center + b.extents);
    }
    // Grows the size by amount along each axis (the extents by half of it).
    void Expand(float amount) { extents += Vector3{amount, amount, amount} * 0.5f; }
    void Expand(Vector3 amount) { extents += amount * 0.5f; }

    // True when the point is inside or on the surface.
    constexpr bool Contains(Vector3 p) const {
        const Vector3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    // True when the boxes overlap or touch.
    constexpr bool Intersects(const Bounds& b) const {
        const Vector3 aLo = min(), aHi = max(), bLo = b.min(), bHi = b.max();
        return aLo.x <= bHi.x && aHi.x >= bLo.x && aLo.y <= bHi.y && aHi.y >= bLo.y && aLo.z <= bHi.z &&
               aHi.z >= bLo.z;
    }
    // The point of the box nearest to p (p itself when inside).
    constexpr Vector3 ClosestPoint(Vector3 p) const {
        const Vector3 lo = min(), hi = max();
        return {Mathf::Clamp(p.x, lo.x, hi.x), Mathf::Clamp(p.y, lo.y, hi.y), Mathf::Clamp(p.z, lo.z, hi.z)};
    }
    // Squared distance from p to the box (0 inside).
    constexpr float SqrDistance(Vector3 p) const { return (ClosestPoint(p) - p).SqrMagnitude(); }

    // Casts a ray from origin along direction (normalised here). On a hit, distance is the
    // distance along the ray to the first point on the box (0 when the origin is inside).
    bool IntersectRay(Vector3 origin, Vector3 direction, float& distance) const {
        const Vector3 dir = direction.Normalized();
        if (dir.SqrMagnitude() == 0.0f) return false;
        const Vector3 lo = min(), hi = max();
        float tNear = -Mathf::Infinity, tFar = Mathf::Infinity;
        for (int i = 0; i < 3; ++i) {
            if (dir[i] == 0.0f) {
                if (origin[i] < lo[i] || origin[i] > hi[i]) return false;
                continue;
            }
            float t0 = (lo[i] - origin[i]) / dir[i];
            float t1 = (hi[i] - origin[i]) / dir[i];
            if (t0 > t1) { const float s = t0; t0 = t1; t1 = s; }
            if (t0 > tNear) tNear = t0;
            if (t1 < tFar) tFar = t1;
            if (tNear > tFar) return false;
        }
        if (tFar < 0.0f) return false;
        distance = tNear > 0.0f ? tNear : 0.0f;
        return true;
    }
    bool IntersectRay(Vector3 origin, Vector3 direction) const {
        float d = 0.0f;
        return IntersectRay(origin, direction, d);
    }
};

constexpr bool operator==(const Bounds& a, const Bounds& b) { return a.center == b.center && a.extents == b.extents; }
constexpr bool operator!=(const Bounds& a, const Bounds& b) { return !(a == b); }

} // namespace Engine
