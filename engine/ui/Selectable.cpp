/*
 * Keeps the state of buttons and sliders and shows it on other UI objects. Pointer events set the
 * pressed and hover flags, and RefreshTint turns the resulting state into a tint on the target
 * graphic. A button passes a left click on to its subscribers while it is enabled and
 * interactable. Slider changes made through setters or dragging meet in Set, which clamps, stores,
 * moves the fill and handle by their anchors and then notifies; dragging first converts the
 * pointer to a 0..1 position in the slide area.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

ENGINE_REGISTER_STRUCT(ColorBlock);
ENGINE_REGISTER_COMPONENT(Selectable);
ENGINE_REGISTER_COMPONENT(Button);
ENGINE_REGISTER_COMPONENT(Slider);
ENGINE_REGISTER_ENUM(SliderDirection, LeftToRight, RightToLeft, BottomToTop, TopToBottom);

void ColorBlock::Reflect(Reflection::TypeBuilder<ColorBlock>& b) {
    b.Field("normalColor", &ColorBlock::normalColor)
        .Field("highlightedColor", &ColorBlock::highlightedColor)
        .Field("pressedColor", &ColorBlock::pressedColor)
        .Field("disabledColor", &ColorBlock::disabledColor);
}

// ---- Selectable ----

void Selectable::Reflect(Reflection::TypeBuilder<Selectable>& b) {
    b.Property("interactable", &Selectable::interactable, &Selectable::SetInteractable)
        .Field("targetGraphic", &Selectable::targetGraphic_)
        .Field("colors", &Selectable::colors_);
}

void Selectable::Awake() {
    // Without a target set in the template, the graphic on the same object is tinted.
    if (!targetGraphic_) targetGraphic_ = GetComponent<Graphic>();
    RefreshTint();
}

void Selectable::SetInteractable(bool v) {
    interactable_ = v;
    RefreshTint();
}

void Selectable::SetTargetGraphic(Graphic* g) {
    // The tint multiplies the graphic's colour, so the old target would otherwise keep the last
    // state's shade.
    if (Graphic* old = targetGraphic_.Get()) old->SetTint(Color::white);
    targetGraphic_ = g;
    RefreshTint();
}

void Selectable::SetColors(const ColorBlock& c) {
    colors_ = c;
    RefreshTint();
}

bool Selectable::IsInteractable() const {
    return interactable_ && gameObject() && CanvasGroup::IsInteractable(gameObject());
}

// The order sets the priority: disabled hides a press, and a press hides hovering. Leaving with
// the button held still shows Pressed, because only the release clears pointerDown_.
Selectable::State Selectable::currentState() const {
    if (!IsInteractable()) return State::Disabled;
    if (pointerDown_) return State::Pressed;
    if (pointerInside_) return State::Highlighted;
    return State::Normal;
}

void Selectable::RefreshTint() {
    Graphic* g = targetGraphic_.Get();
    if (!g) return;
    switch (currentState()) {
        case State::Normal: g->SetTint(colors_.normalColor); break;
        case State::Highlighted: g->SetTint(colors_.highlightedColor); break;
        case State::Pressed: g->SetTint(colors_.pressedColor); break;
        case State::Disabled: g->SetTint(colors_.disabledColor); break;
    }
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    pointerDown_ = true;
    RefreshTint();
}

void Selectable::OnPointerUp(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    pointerDown_ = false;
    RefreshTint();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    RefreshTint();
}

void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    RefreshTint();
}

void Selectable::OnEnable() { RefreshTint(); }

void Selectable::OnDisable() {
    // A press or hover from before must not show again when the object is enabled later.
    pointerDown_ = pointerInside_ = false;
    RefreshTint();
}

// Canvas groups above may change at any time; the tint follows once a frame.
void Selectable::Update() { RefreshTint(); }

// ---- Button ----

void Button::Reflect(Reflection::TypeBuilder<Button>& b) { b.Base<Selectable>().Field("onClick", &Button::onClickCalls); }

void Button::OnPointerClick(PointerEventData& e) {
    // Checked once, before both calls: a subscriber of onClick that disables the button does not
    // stop onClickCalls.
    if (e.button != PointerButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
    onClickCalls.Invoke();
}

// ---- Slider ----

void Slider::Reflect(Reflection::TypeBuilder<Slider>& b) {
    // These fields are bound straight to the members, without the setters, so reading them raises
    // no event and moves nothing; Awake brings value and visuals in line.
    b.Base<Selectable>()
        .Field("fillRect", &Slider::fillRect_)
        .Field("handleRect", &Slider::handleRect_)
        .Field("direction", &Slider::direction_)
        .Field("minValue", &Slider::min_)
        .Field("maxValue", &Slider::max_)
        .Field("wholeNumbers", &Slider::wholeNumbers_)
        .Field("value", &Slider::value_);
}

void Slider::Awake() {
    Selectable::Awake();
    // The template's value may lie outside its range; bring both in line quietly.
    Set(value_, false);
    UpdateVisuals();
}

float Slider::Clamp(float v) const {
    if (!std::isfinite(v)) v = min_;
    // std::clamp needs ordered bounds, hence the min and max of the two ends, which also lets
    // minValue exceed maxValue.
    v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    if (wholeNumbers_) v = std::round(v);
    return v;
}

void Slider::Set(float v, bool notify) {
    const float c = Clamp(v);
    if (c == value_) {
        // The range may have changed under the same value: 5 in 0..10 stands at 0.5, but in 0..20
        // at 0.25.
        UpdateVisuals();
        return;
    }
    // Stored before the event, so a listener that reads value() sees the new one, and one that
    // sets the same value again ends at the test above.
    value_ = c;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::SetMinValue(float v) {
    min_ = v;
    Set(value_, true);
}

void Slider::SetMaxValue(float v) {
    max_ = v;
    // Lowering the maximum from 10 to 4 turns a value of 7 into 4 and raises onValueChanged.
    Set(value_, true);
}

void Slider::SetWholeNumbers(bool v) {
    wholeNumbers_ = v;
    Set(value_, true);
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero; the slider then stands at its start.
    if (std::fabs(max_ - min_) < 1e-12f) return 0;
    return std::clamp((value_ - min_) / (max_ - min_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float n) { SetValue(min_ + (max_ - min_) * std::clamp(n, 0.0f, 1.0f)); }

void Slider::SetDirection(SliderDirection d) {
    direction_ = d;
    UpdateVisuals();
}

void Slider::SetFillRect(RectTransform* r) {
    fillRect_ = r;
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* r) {
    handleRect_ = r;
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const float n = normalizedValue();
    const int axis = horizontal() ? 0 : 1;
    if (RectTransform* fill = fillRect_.Get()) {
        Vector2 lo = fill->anchorMin(), hi = fill->anchorMax();
        // Only the anchors along the slide axis change. At 0.25 a reversed fill spans 0.75 to 1, a
        // normal one 0 to 0.25.
        if (reversed()) {
            lo[axis] = 1 - n;
            hi[axis] = 1;
        } else {
            lo[axis] = 0;
            hi[axis] = n;
        }
        fill->SetAnchors(lo, hi);
    }
    if (RectTransform* handle = handleRect_.Get()) {
        Vector2 lo = handle->anchorMin(), hi = handle->anchorMax();
        lo[axis] = hi[axis] = reversed() ? 1 - n : n;
        handle->SetAnchors(lo, hi);
    }
}

RectTransform* Slider::SlideArea() const {
    if (RectTransform* h = handleRect_.Get()) return h->parentRect();
    if (RectTransform* f = fillRect_.Get()) return f->parentRect();
    return nullptr;
}

void Slider::UpdateDrag(Vector2 screenPoint) {
    RectTransform* area = SlideArea();
    if (!area) return;
    const Rect r = area->rect();
    const int axis = horizontal() ? 0 : 1;
    const float extent = axis == 0 ? r.width : r.height;
    if (extent <= 0) return;
    const Vector2 local = area->WorldToLocal(Vector3(screenPoint, 0)) - offset_;
    const float start = axis == 0 ? r.x : r.y;
    // With an area from -100 to 100, a pointer at 50 and a grip offset of 10, this gives (40 +
    // 100) / 200 = 0.7, or 0.3 when reversed.
    float n = std::clamp((local[axis] - start) / extent, 0.0f, 1.0f);
    if (reversed()) n = 1 - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& e) {
    if (e.button != PointerButton::Left || !IsInteractable()) return;
    Selectable::OnPointerDown(e);
    offset_ = Vector2::zero;
    RectTransform* handle = handleRect_.Get();
    RectTransform* area = SlideArea();
    const Vector3 p(e.position, 0);
    // With the handle's pivot at 20 and the pointer at 26, the offset is 6 and the value stays as
    // it is; dragging to 46 then puts the pivot at 40. A press elsewhere keeps the zero offset, so
    // the pivot goes to the pointer.
    if (handle && area && handle->ContainsWorldPoint(p)) {
        // Grabbing the handle keeps the grip: the value moves with the pointer's motion.
        offset_ = area->WorldToLocal(p) - area->WorldToLocal(handle->transform()->position());
    } else {
        UpdateDrag(e.position);
    }
}

void Slider::OnDrag(PointerEventData& e) {
    if (e.button != PointerButton::Left || !IsInteractable()) return;
    UpdateDrag(e.position);
}

void Slider::OnInitializePotentialDrag(PointerEventData& e) {
    // The value follows the pointer from the first pixel.
    e.useDragThreshold = false;
}

bool Slider::HandlePointForValue(float value, Vector2& out) const {
    RectTransform* area = SlideArea();
    if (!area) return false;
    const Rect r = area->rect();
    const int axis = horizontal() ? 0 : 1;
    // Runs UpdateDrag's mapping backwards, with no grip offset. The value is limited to the range
    // but not rounded: 5 in 0..10 over an area from -100 to 100 gives 0.
    float n = std::fabs(max_ - min_) < 1e-12f ? 0.0f : std::clamp((value - min_) / (max_ - min_), 0.0f, 1.0f);
    if (reversed()) n = 1 - n;
    // Across the slide direction: where the handle (or the area's centre) stands.
    Vector2 local = r.center();
    if (RectTransform* h = handleRect_.Get()) local = area->WorldToLocal(h->transform()->position());
    local[axis] = (axis == 0 ? r.x + n * r.width : r.y + n * r.height);
    Vector3 world = area->transform()->TransformPoint(Vector3(local, 0));
    out = Vector2(world);
    return true;
}

}  // namespace Engine
