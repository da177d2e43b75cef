#pragma once
// Small UI utilities:
//   UIRelativeTransform         keeps an element at a fraction of the screen size
//   UIToggleButton              a button showing one of two sprites
//   SliderValueVisibility       a text that reads out a slider's value
//   ChildActivationStackManager shows its children one after another
//   DisableObjectsOnAwake       hides a list of objects when the scene starts
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/scene/Component.h"

namespace Engine {
class Button;
class RectTransform;
class Slider;
class Sprite;
class Text;
}  // namespace Engine

namespace Utilities {

// Places the element's pivot at (_posLeftPercentage × screen width,
// _posTopPercentage × screen height) pixels, both measured from the bottom-left
// corner like every screen position, at start and every frame, keeping its z.
class UIRelativeTransform : public Engine::Behaviour {
    ENGINE_REFLECTED(UIRelativeTransform)
public:
    void Start() override { Apply(); }
    void Update() override { Apply(); }
    void Apply();

    Engine::Ref<Engine::RectTransform> _rectTransform;
    float _posLeftPercentage = 0.5f;
    float _posTopPercentage = 0.5f;
};

// SetEnabled shows _onTexture or _offTexture on the button's image (its target
// graphic, else the image on the button's object). This hides the component's own
// Component::SetEnabled, which turns the component off; call that one explicitly.
// Toggle flips the shown state (bind it to the button's click to make a switch).
class UIToggleButton : public Engine::Behaviour {
    ENGINE_REFLECTED(UIToggleButton)
public:
    void SetEnabled(bool flag);
    void Toggle() { SetEnabled(!_isOn); }
    bool IsOn() const { return _isOn; }

    Engine::Ref<Engine::Button> _button;
    std::shared_ptr<Engine::Sprite> _onTexture;
    std::shared_ptr<Engine::Sprite> _offTexture;

private:
    bool _isOn = false;
};

// Each fixed step: the text becomes _label + ": " + the slider value in the default
// number form (shortest round-trip, "." as the decimal separator).
class SliderValueVisibility : public Engine::Behaviour {
    ENGINE_REFLECTED(SliderValueVisibility)
public:
    float SliderValue() const;
    void FixedUpdate() override;

    Engine::Ref<Engine::Slider> _slider;
    Engine::Ref<Engine::Text> _text;
    std::string _label;
};

// Takes its direct children as a stack of hidden objects and shows them one after
// another. DisactivateCurrent hides the child shown last and steps back, so the
// next ActivateNext shows it again (a pop of the stack).
class ChildActivationStackManager : public Engine::Behaviour {
    ENGINE_REFLECTED(ChildActivationStackManager)
public:
    int PoolCount() const { return int(_poolList.size()); }
    // Shows the next child and returns it; past the end it keeps returning the last
    // one; with no children it returns none and changes nothing.
    Engine::GameObject* ActivateNext();
    void DisactivateCurrent();
    int CurrentActivatedIndex() const { return _currentActivatedIndex; }

    void Awake() override;

    std::vector<Engine::Ref<Engine::GameObject>> _poolList;

private:
    int _currentActivatedIndex = -1;
};

class DisableObjectsOnAwake : public Engine::Behaviour {
    ENGINE_REFLECTED(DisableObjectsOnAwake)
public:
    void Awake() override;

    std::vector<Engine::Ref<Engine::GameObject>> _objects;
};

}  // namespace Utilities
