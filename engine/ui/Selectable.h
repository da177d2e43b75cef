#pragma once
// Interactive UI elements.
//
// Selectable: the common part of buttons and sliders: interactable (together with
// the canvas groups above), and a colour tint of a target graphic for its state:
// normal, highlighted (the pointer is over it), pressed (held down on it),
// disabled.
//
// Button: raises onClick once per press that is released over the button, then
// runs the calls the scene binds to it (its "onClick" field).
//
// Slider: a value between minValue and maxValue (whole numbers when asked),
// dragged with a handle; the fill rectangle stretches to the value and the handle
// sits at it. Pressing on the handle keeps the grip point under the pointer;
// pressing elsewhere on the slider jumps the value there. The value follows the
// pointer along the handle's parent rectangle (the slide area; the fill's parent
// when there is no handle). onValueChanged is raised with each new value.
#include "engine/assets/Reflection.h"
#include "engine/assets/SceneEvent.h"
#include "engine/core/Color.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventSystem.h"

namespace Engine {

class Graphic;
class RectTransform;

struct ColorBlock {
    ENGINE_REFLECTED_STRUCT(ColorBlock)
public:
    Color normalColor = Color::white;
    Color highlightedColor{245 / 255.0f, 245 / 255.0f, 245 / 255.0f, 1};
    Color pressedColor{200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1};
    Color disabledColor{200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 128 / 255.0f};
};

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
    ENGINE_REFLECTED(Selectable)
public:
    enum class State { Normal, Highlighted, Pressed, Disabled };

    bool interactable() const { return interactable_; }
    void SetInteractable(bool v);
    // Interactable here and in every canvas group above, and running.
    bool IsInteractable() const;
    Graphic* targetGraphic() const { return targetGraphic_.Get(); }
    void SetTargetGraphic(Graphic* g);
    const ColorBlock& colors() const { return colors_; }
    void SetColors(const ColorBlock& c);
    State currentState() const;

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

protected:
    // Applies the tint of the current state to the target graphic.
    void RefreshTint();

    bool interactable_ = true;
    Ref<Graphic> targetGraphic_;
    ColorBlock colors_;
    bool pointerInside_ = false;
    bool pointerDown_ = false;
};

class Button : public Selectable, public IPointerClickHandler {
    ENGINE_REFLECTED(Button)
public:
    // Code subscribers; then the calls bound in the scene file ("onClick").
    Event<> onClick;
    SceneEvent onClickCalls;
    void OnPointerClick(PointerEventData& e) override;
};

enum class SliderDirection { LeftToRight = 0, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable,
               public IDragHandler,
               public IInitializePotentialDragHandler {
    ENGINE_REFLECTED(Slider)
public:
    float minValue() const { return min_; }
    void SetMinValue(float v);
    float maxValue() const { return max_; }
    void SetMaxValue(float v);
    bool wholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool v);
    float value() const { return value_; }
    // Clamps (and rounds, for whole numbers); raises onValueChanged when the value changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    // The value as 0..1 between the minimum and the maximum.
    float normalizedValue() const;
    void SetNormalizedValue(float n);
    SliderDirection direction() const { return direction_; }
    void SetDirection(SliderDirection d);
    RectTransform* fillRect() const { return fillRect_.Get(); }
    void SetFillRect(RectTransform* r);
    RectTransform* handleRect() const { return handleRect_.Get(); }
    void SetHandleRect(RectTransform* r);

    Event<float> onValueChanged;

    // The screen point (pixels) at which the handle's pivot stands for a value (the
    // point a pointer that grabbed the handle at its pivot is dragged to); false when
    // the slider has no slide area.
    bool HandlePointForValue(float value, Vector2& out) const;

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override;
    void Awake() override;

private:
    void Set(float v, bool notify);
    float Clamp(float v) const;
    void UpdateVisuals();
    void UpdateDrag(Vector2 screenPoint);
    RectTransform* SlideArea() const;
    bool horizontal() const { return direction_ == SliderDirection::LeftToRight || direction_ == SliderDirection::RightToLeft; }
    bool reversed() const { return direction_ == SliderDirection::RightToLeft || direction_ == SliderDirection::TopToBottom; }

    float min_ = 0, max_ = 1;
    bool wholeNumbers_ = false;
    float value_ = 0;
    SliderDirection direction_ = SliderDirection::LeftToRight;
    Ref<RectTransform> fillRect_;
    Ref<RectTransform> handleRect_;
    Vector2 offset_;  // grip point from the handle's pivot, in the slide area's space
};

}  // namespace Engine
