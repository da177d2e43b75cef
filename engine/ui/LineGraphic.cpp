/*
 * Turns two end rectangles into one thick quad and uses that same quad for drawing and for hit
 * tests. LineCorners reads the world positions of both ends on each call, so there is no cached
 * shape to refresh when an end moves. The graphic's own rectangle plays no part.
 */
#include "engine/ui/LineGraphic.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

ENGINE_REGISTER_COMPONENT(LineGraphic);

void LineGraphic::Reflect(Reflection::TypeBuilder<LineGraphic>& b) {
    b.Base<Graphic>().Field("from", &LineGraphic::from_).Field("to", &LineGraphic::to_).Field("thickness",
                                                                                              &LineGraphic::thickness_);
}

bool LineGraphic::LineCorners(Vector3 out[4]) const {
    RectTransform* a = from_.Get();
    RectTransform* b = to_.Get();
    if (!a || !b) return false;
    const Vector3 p = a->transform()->position();
    const Vector3 q = b->transform()->position();
    Vector3 d = q - p;
    d.z = 0;
    // Coinciding ends give no direction to normalise, so the line is neither drawn nor hit.
    if (d.SqrMagnitude() < 1e-12f) return false;
    Canvas* c = canvas();
    const float scale = c ? c->scaleFactor() : 1.0f;
    // Half the thickness across the line, in world units (pixels for screen-space canvases).
    Vector3 n = Vector3(-d.y, d.x, 0).Normalized() * (thickness_ * scale / 2);
    // With p at (0, 0), q at (100, 0), thickness 8 and scale 1, n is (0, 4) and the corners run
    // (0, -4), (0, 4), (100, 4), (100, -4).
    out[0] = p - n;
    out[1] = p + n;
    out[2] = q + n;
    out[3] = q - n;
    return true;
}

void LineGraphic::Populate(std::vector<UIQuad>& out) const {
    UIQuad quad;
    if (!LineCorners(quad.corners)) return;
    quad.color = drawColor();
    out.push_back(quad);
}

bool LineGraphic::IsHit(Vector3 point) const {
    Vector3 c[4];
    if (!LineCorners(c)) return false;
    // Inside the convex quad: on the same side of all four edges.
    auto side = [&](Vector3 a, Vector3 b) { return (b.x - a.x) * (point.y - a.y) - (b.y - a.y) * (point.x - a.x); };
    const float s0 = side(c[0], c[1]), s1 = side(c[1], c[2]), s2 = side(c[2], c[3]), s3 = side(c[3], c[0]);
    // Either sign is accepted because a negative thickness reverses the winding; zero counts a
    // point on an edge as a hit.
    return (s0 >= 0 && s1 >= 0 && s2 >= 0 && s3 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0 && s3 <= 0);
}

}  // namespace Engine
