#include "engine/animation/TwoBoneIK.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Transform.h"

namespace Engine::TwoBoneIK {

namespace {
// Any unit vector perpendicular to a unit vector d.
Vector3 AnyPerpendicular(Vector3 d) {
    Vector3 p = Vector3::Cross(d, std::fabs(d.y) < 0.9f ? Vector3::up : Vector3::right);
    return p.Normalized();
}
}  // namespace

TwoBoneIKResult Solve(Vector3 a, Vector3 b, Vector3 c, Vector3 target, Vector3 pole) {
    TwoBoneIKResult r;
    r.middle = b;
    r.end = c;
    const float lab = (b - a).Magnitude();
    const float lbc = (c - b).Magnitude();
    if (lab < 1e-6f || lbc < 1e-6f) return r;
    Vector3 d = target - a;
    float dist = d.Magnitude();
    Vector3 dir;
    if (dist > 1e-6f) {
        dir = d / dist;
    } else {
        // Target on the root: keep the limb's current direction.
        const Vector3 ac = c - a;
        dir = ac.SqrMagnitude() > 1e-12f ? ac.Normalized() : (b - a).Normalized();
    }
    // Reach: a hair inside both the stretched and the folded limit, so that the
    // bend stays defined (the end then lies within 1e-4 of the lengths' limit).
    const float maxReach = (lab + lbc) * (1.0f - 1e-5f);
    const float minReach = std::fabs(lab - lbc) * (1.0f + 1e-5f) + 1e-6f;
    dist = std::clamp(dist, minReach, maxReach);

    // The bend direction: the pole's offset from the root-target line.
    Vector3 p = pole - a;
    Vector3 perp = p - dir * Vector3::Dot(p, dir);
    if (perp.SqrMagnitude() < 1e-10f) {
        const Vector3 q = b - a;
        perp = q - dir * Vector3::Dot(q, dir);
    }
    perp = perp.SqrMagnitude() < 1e-10f ? AnyPerpendicular(dir) : perp.Normalized();

    // Law of cosines: the middle joint's distance along the line and off it.
    const float x = (lab * lab - lbc * lbc + dist * dist) / (2.0f * dist);
    const float h = std::sqrt(std::max(lab * lab - x * x, 0.0f));
    const Vector3 newB = a + dir * x + perp * h;
    const Vector3 newC = a + dir * dist;

    r.deltaUpper = Quaternion::FromToRotation(b - a, newB - a);
    const Vector3 movedBc = r.deltaUpper * (c - b);
    r.deltaMiddle = Quaternion::FromToRotation(movedBc, newC - newB);
    r.middle = newB;
    r.end = newC;
    return r;
}

void Apply(Transform& upper, Transform& middle, Transform& end, Vector3 target, Vector3 hint, float hintWeight) {
    const Vector3 a = upper.position(), b = middle.position(), c = end.position();
    const float w = std::clamp(hintWeight, 0.0f, 1.0f);
    const Vector3 pole = b + (hint - b) * w;
    const TwoBoneIKResult r = Solve(a, b, c, target, pole);
    upper.SetRotation(r.deltaUpper * upper.rotation());
    middle.SetRotation(r.deltaMiddle * middle.rotation());
}

}  // namespace Engine::TwoBoneIK
