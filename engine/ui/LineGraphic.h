#pragma once
// A straight line drawn between the pivots of two UI rectangles (its `from` and
// `to` ends), `thickness` canvas units wide. It follows its ends wherever they
// are moved. Not a raycast target unless asked.
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"

namespace Engine {

class RectTransform;

class LineGraphic : public Graphic {
    ENGINE_REFLECTED(LineGraphic)
public:
    LineGraphic() { raycastTarget_ = false; }

    RectTransform* from() const { return from_.Get(); }
    void SetFrom(RectTransform* r) { from_ = r; }
    RectTransform* to() const { return to_.Get(); }
    void SetTo(RectTransform* r) { to_ = r; }
    float thickness() const { return thickness_; }
    void SetThickness(float t) { thickness_ = t; }

    void Populate(std::vector<UIQuad>& out) const override;
    bool IsHit(Vector3 worldPoint) const override;

private:
    // The quad's corners in world space; false when an end is missing or both coincide.
    bool LineCorners(Vector3 out[4]) const;

    Ref<RectTransform> from_;
    Ref<RectTransform> to_;
    float thickness_ = 8;
};

}  // namespace Engine
