/*
 * Places a UI rectangle inside its parent's from anchors, pivot and size delta, and writes the
 * pivot's position into the transform's local x and y. Setters store a value and lay out at once,
 * while new elements wait in a shared queue that LayoutPending empties. Each layout records the
 * position it wrote and the reference point it used; a transform that no longer matches was moved
 * from outside, and that move becomes the new anchoredPosition. Sizes are not cached but worked
 * out up the parent chain on each call.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"

namespace Engine {

ENGINE_REGISTER_COMPONENT(RectTransform);

void RectTransform::Reflect(Reflection::TypeBuilder<RectTransform>& b) {
    b.Property("anchorMin", &RectTransform::anchorMin, &RectTransform::SetAnchorMin)
        .Property("anchorMax", &RectTransform::anchorMax, &RectTransform::SetAnchorMax)
        .Property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition)
        .Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta)
        .Property("pivot", &RectTransform::pivot, &RectTransform::SetPivot);
}

namespace {
// Elements waiting for their first layout; the storage is reused (main thread only).
std::vector<Ref<RectTransform>>& Pending() {
    static std::vector<Ref<RectTransform>> pending;
    return pending;
}
}  // namespace

RectTransform::RectTransform() { QueueLayout(); }

void RectTransform::QueueLayout() { Pending().emplace_back(this); }

// The order in the queue does not matter: a child reads its parent's size and pivot, not its
// position, so laying it out before its parent, or twice, gives the same place.
void RectTransform::LayoutPending() {
    auto& pending = Pending();
    // By index: nothing here makes elements, but a layout must not see a moved buffer.
    for (size_t i = 0; i < pending.size(); ++i)
        if (RectTransform* r = pending[i].Get()) r->ApplyLayoutTree();
    pending.clear();
}

void RectTransform::Awake() { ApplyLayout(); }

void RectTransform::OnDestroy() {
    // Elements directly under this one are laid out in the parent's space once it is gone.
    Transform* t = transform();
    if (!t) return;
    for (int i = 0; i < t->childCount(); ++i)
        if (auto* r = t->GetChild(i)->gameObject()->GetComponent<RectTransform>(); r) r->QueueLayout();
}

// Looks at the direct parent only. A plain transform in between breaks the chain, and the callers
// then use a zero size and a zero reference point.
RectTransform* RectTransform::parentRect() const {
    Transform* t = transform();
    Transform* p = t ? t->parent() : nullptr;
    return p ? p->gameObject()->GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const { return gameObject() ? gameObject()->GetComponentInParent<Canvas>(true) : nullptr; }

Vector2 RectTransform::size() const {
    RectTransform* p = parentRect();
    Vector2 parentSize = p ? p->size() : Vector2::zero;
    // Anchors 0 and 1 in a parent 800 wide with a sizeDelta of -20 give 780; equal anchors leave
    // sizeDelta alone.
    return Vector2::Scale(anchorMax_ - anchorMin_, parentSize) + sizeDelta_;
}

Rect RectTransform::rect() const {
    Vector2 s = size();
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Vector2 RectTransform::AnchorReference() const {
    RectTransform* p = parentRect();
    if (!p) return Vector2::zero;
    Rect pr = p->rect();
    // The pivot picks the point between the anchors: anchors 0 and 0.5 with pivot 0.5 give 0.25,
    // which in a parent spanning -100 to 100 is -50.
    Vector2 a = anchorMin_ + Vector2::Scale(anchorMax_ - anchorMin_, pivot_);
    return pr.PointAt(a);
}

bool RectTransform::MovedOutside() const {
    if (!applied_ || drivenByCanvas_ || !transform()) return false;
    return !(Vector2(transform()->localPosition()) == lastLocal_);
}

Vector2 RectTransform::anchoredPosition() const {
    if (MovedOutside()) return Vector2(transform()->localPosition()) - lastRef_;
    return anchoredPosition_;
}

// Must run before lastLocal_ and lastRef_ are overwritten, or the move is lost. It changes
// neither, so a second call before the layout gives the same result.
void RectTransform::Adopt() {
    if (MovedOutside()) anchoredPosition_ = Vector2(transform()->localPosition()) - lastRef_;
}

void RectTransform::ApplyLayout() {
    Transform* t = transform();
    if (!t || drivenByCanvas_) return;
    const bool moved = MovedOutside();
    Adopt();
    // The reference may have changed since the move. With both anchors at 1 in a parent spanning
    // -100 to 100, an element moved to 80 is adopted as -20; if the parent has grown to -200 to
    // 200, it lands at 180.
    const Vector2 ref = AnchorReference();
    const Vector3 current = t->localPosition();
    // A move from outside stays exactly where it was put while the reference point is
    // the same (adding the reference back to the adopted position could round it), so
    // laying out an unchanged element again never moves it.
    const Vector2 local =
        moved && Vector2::ExactlyEqual(ref, lastRef_) ? Vector2(current) : ref + anchoredPosition_;
    if (!applied_ || !Vector2::ExactlyEqual(Vector2(current), local)) t->SetLocalPosition(Vector3(local, current.z));
    lastLocal_ = local;
    lastRef_ = ref;
    applied_ = true;
}

// A child without a RectTransform ends the descent, matching parentRect. An element driven by the
// canvas is not moved itself, but its children are still laid out.
void RectTransform::ApplyLayoutTree() {
    ApplyLayout();
    Transform* t = transform();
    if (!t) return;
    for (int i = 0; i < t->childCount(); ++i)
        if (auto* r = t->GetChild(i)->gameObject()->GetComponent<RectTransform>()) r->ApplyLayoutTree();
}

void RectTransform::SetAnchorMin(Vector2 a) {
    if (Vector2::ExactlyEqual(a, anchorMin_)) return;
    Adopt();
    anchorMin_ = a;
    ApplyLayoutTree();
}

void RectTransform::SetAnchorMax(Vector2 a) {
    if (Vector2::ExactlyEqual(a, anchorMax_)) return;
    Adopt();
    anchorMax_ = a;
    ApplyLayoutTree();
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    if (Vector2::ExactlyEqual(min, anchorMin_) && Vector2::ExactlyEqual(max, anchorMax_)) return;
    Adopt();
    anchorMin_ = min;
    anchorMax_ = max;
    ApplyLayoutTree();
}

void RectTransform::SetAnchoredPosition(Vector2 p) {
    anchoredPosition_ = p;
    // The new value wins over a move of the transform made since the last layout.
    if (transform()) lastLocal_ = Vector2(transform()->localPosition());
    applied_ = true;
    // The children need no layout: their places depend on this element's size and pivot, which
    // stay the same.
    ApplyLayout();
}

void RectTransform::OnTransformParentChanged() {
    // Re-parenting keeps the world position: express it against the new parent.
    Transform* t = transform();
    if (!t || drivenByCanvas_) return;
    const Vector2 ref = AnchorReference();
    // A local x of 30 with a new reference of -100 becomes an anchoredPosition of 130.
    anchoredPosition_ = Vector2(t->localPosition()) - ref;
    lastLocal_ = Vector2(t->localPosition());
    lastRef_ = ref;
    applied_ = true;
    ApplyLayoutTree();
}

void RectTransform::SetSizeDelta(Vector2 s) {
    if (Vector2::ExactlyEqual(s, sizeDelta_)) return;
    Adopt();
    sizeDelta_ = s;
    ApplyLayoutTree();
}

void RectTransform::SetPivot(Vector2 p) {
    if (Vector2::ExactlyEqual(p, pivot_)) return;
    Adopt();
    pivot_ = p;
    ApplyLayoutTree();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float s) {
    RectTransform* p = parentRect();
    Vector2 parentSize = p ? p->size() : Vector2::zero;
    Vector2 d = sizeDelta_;
    const int i = int(axis);
    // Solves size() for sizeDelta: anchors 0 and 1 in a parent 300 wide need -50 to reach 250.
    d[i] = s - (anchorMax_[i] - anchorMin_[i]) * parentSize[i];
    SetSizeDelta(d);
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
    Rect r = rect();
    const Vector3 local[4] = {{r.x, r.y, 0}, {r.x, r.yMax(), 0}, {r.xMax(), r.yMax(), 0}, {r.xMax(), r.y, 0}};
    Transform* t = transform();
    for (int i = 0; i < 4; ++i) corners[i] = t ? t->TransformPoint(local[i]) : local[i];
}

Vector2 RectTransform::WorldToLocal(Vector3 p) const {
    Transform* t = transform();
    return t ? Vector2(t->InverseTransformPoint(p)) : Vector2(p);
}

bool RectTransform::ContainsWorldPoint(Vector3 p) const {
    Vector2 l = WorldToLocal(p);
    if (!std::isfinite(l.x) || !std::isfinite(l.y)) return false;
    return rect().Contains(l);
}

}  // namespace Engine
