#pragma once
// The rectangle of a UI element, laid out in its parent's rectangle.
//
// Anchors (anchorMin, anchorMax; 0..1 of the parent's rectangle) pin the element
// to its parent: equal anchors fix a point, spread anchors stretch with the parent.
// The element's size is (anchorMax - anchorMin) × parent size + sizeDelta; its
// pivot (0..1 of its own rectangle) is the point the game object's transform sits
// on, placed at anchoredPosition from the anchors' reference point. Rotation and
// local scale (the object's transform) act about the pivot.
//
// The rectangle drives the x and y of the object's local position. Moving the
// transform directly (SetPosition to a point in pixels, as the game does with the
// ends of a line) is taken over as a new anchoredPosition at the next layout, so
// both ways of placing an element agree. Under a screen-space canvas the world
// space is the screen: world positions are pixels from the bottom-left corner.
//
// Layout is kept up to date where it changes: every setter (anchors, position,
// size, pivot) and a change of parent lay out the element and the elements under
// it at once, and a new element is laid out at the next frame's canvas update
// (inactive ones too, so they are in place when shown). Rotation and local scale
// act through the transform and need no layout; activity does not change it.
#include "engine/assets/Reflection.h"
#include "engine/scene/Component.h"
#include "engine/ui/Rect.h"

namespace Engine {

class Canvas;

class RectTransform : public Component {
    ENGINE_REFLECTED(RectTransform)
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };

    Vector2 anchorMin() const { return anchorMin_; }
    void SetAnchorMin(Vector2 a);
    Vector2 anchorMax() const { return anchorMax_; }
    void SetAnchorMax(Vector2 a);
    // Both anchors at once.
    void SetAnchors(Vector2 min, Vector2 max);
    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(Vector2 p);
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vector2 s);
    Vector2 pivot() const { return pivot_; }
    // Changing the pivot keeps anchoredPosition: the rectangle moves around the pivot point.
    void SetPivot(Vector2 p);
    // Sets sizeDelta so that the size along one axis becomes `size`.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // The rectangle in the object's local space (the pivot at the origin).
    Rect rect() const;
    Vector2 size() const;
    // Corners in world space: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vector3 corners[4]) const;
    // Whether a world point on the element's plane (screen pixels for screen-space
    // canvases) lies inside the rectangle (edges included).
    bool ContainsWorldPoint(Vector3 p) const;
    // A world point expressed in the rectangle's local space (x, y).
    Vector2 WorldToLocal(Vector3 p) const;

    RectTransform* parentRect() const;
    // The nearest canvas at or above this object.
    Canvas* canvas() const;

    RectTransform();

    // Writes the layout into the transform's local position (setters do it at once;
    // Canvas::ForceUpdateCanvases does it for every element).
    void ApplyLayout();
    // Lays out the elements made (or left without their parent's rectangle) since the
    // last call, each with the elements under it. The canvas update calls it.
    static void LayoutPending();
    // The canvas drives its root rectangle itself.
    void SetDrivenByCanvas(bool driven) { drivenByCanvas_ = driven; }

    void Awake() override;
    void OnDestroy() override;
    void OnTransformParentChanged() override;

private:
    Vector2 AnchorReference() const;
    // Takes over a move of the transform made from outside.
    void Adopt();
    void ApplyLayoutTree();
    bool MovedOutside() const;
    // Queues the element for LayoutPending.
    void QueueLayout();

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 anchoredPosition_{0, 0};
    Vector2 sizeDelta_{100, 100};
    Vector2 pivot_{0.5f, 0.5f};
    bool drivenByCanvas_ = false;
    bool applied_ = false;
    Vector2 lastLocal_;  // the local x, y written at the last layout
    Vector2 lastRef_;    // the anchor reference point of the last layout
};

}  // namespace Engine
