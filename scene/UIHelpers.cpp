/*
 * Connects small UI components to the engine: it registers them and their reflected fields, and
 * makes some methods callable by name from scene-bound events. UIRelativeTransform and
 * SliderValueVisibility recompute their output from current inputs on each callback, so they keep
 * no state between calls. UIToggleButton and ChildActivationStackManager hold state, a flag and an
 * index, that changes through their methods. The stack's Awake has to fill the pool before
 * ActivateNext has anything to show.
 */
#include "scene/UIHelpers.h"

#include <algorithm>

#include "engine/assets/SceneEvent.h"
#include "engine/core/Format.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace Utilities {

ENGINE_REGISTER_COMPONENT(UIRelativeTransform);
ENGINE_REGISTER_COMPONENT(UIToggleButton);
ENGINE_REGISTER_COMPONENT(SliderValueVisibility);
ENGINE_REGISTER_COMPONENT(ChildActivationStackManager);
ENGINE_REGISTER_COMPONENT(DisableObjectsOnAwake);
ENGINE_REGISTER_ACTION_ARG(UIToggleButton, SetEnabled, bool);
ENGINE_REGISTER_ACTION(UIToggleButton, Toggle);
ENGINE_REGISTER_ACTION(ChildActivationStackManager, DisactivateCurrent);

namespace {
// ActivateNext returns the child; scene-bound calls take a no-result action.
void ActivateNextOf(ChildActivationStackManager& m) { m.ActivateNext(); }
// The constant exists for its initializer, which registers the action during static
// initialization. The static_cast checks nothing itself, so the component passed in must really be
// a ChildActivationStackManager.
const bool kActivateNextAction = [] {
    Engine::SceneActions::Register("ActivateNext", &Engine::SceneActions::Accepts<ChildActivationStackManager>,
                                   [](Engine::Component& c, const std::string&, std::string&) {
                                       ActivateNextOf(static_cast<ChildActivationStackManager&>(c));
                                       return true;
                                   });
    return true;
}();
}  // namespace

// ---- UIRelativeTransform ----

void UIRelativeTransform::Reflect(Engine::Reflection::TypeBuilder<UIRelativeTransform>& b) {
    b.Field("_rectTransform", &UIRelativeTransform::_rectTransform)
        .Field("_posLeftPercentage", &UIRelativeTransform::_posLeftPercentage)
        .Field("_posTopPercentage", &UIRelativeTransform::_posTopPercentage);
}

// Works from the current screen size on each call, so a resize is picked up by the next Update.
// With 0.25 and 0.5 on a 1920x1080 screen the position becomes (480, 540).
void UIRelativeTransform::Apply() {
    Engine::RectTransform* rt = _rectTransform.Get();
    if (!rt) return;
    const Engine::Vector2Int screen = Engine::Canvas::screenSize();
    const float z = rt->transform()->position().z;
    rt->transform()->SetPosition({_posLeftPercentage * float(screen.x), _posTopPercentage * float(screen.y), z});
}

// ---- UIToggleButton ----

void UIToggleButton::Reflect(Engine::Reflection::TypeBuilder<UIToggleButton>& b) {
    b.Field("_button", &UIToggleButton::_button)
        .Field("_onTexture", &UIToggleButton::_onTexture)
        .Field("_offTexture", &UIToggleButton::_offTexture);
}

void UIToggleButton::SetEnabled(bool flag) {
    // The state is stored before the button is looked up, so IsOn and Toggle stay correct even
    // with no button or image to update.
    _isOn = flag;
    Engine::Button* button = _button.Get();
    if (!button) return;
    // The cast yields null both for a missing target graphic and for one that is not an Image;
    // either case falls back to the image on the button's object.
    auto* image = dynamic_cast<Engine::Image*>(button->targetGraphic());
    if (!image) image = button->GetComponent<Engine::Image>();
    if (image) image->SetSprite(flag ? _onTexture : _offTexture);
}

// ---- SliderValueVisibility ----

void SliderValueVisibility::Reflect(Engine::Reflection::TypeBuilder<SliderValueVisibility>& b) {
    b.Field("_slider", &SliderValueVisibility::_slider)
        .Field("_text", &SliderValueVisibility::_text)
        .Field("_label", &SliderValueVisibility::_label);
}

float SliderValueVisibility::SliderValue() const {
    Engine::Slider* s = _slider.Get();
    return s ? s->value() : 0.0f;
}

void SliderValueVisibility::FixedUpdate() {
    Engine::Text* text = _text.Get();
    // Without a slider the text keeps its last content; going on would print the 0 that
    // SliderValue returns as a fallback.
    if (!text || !_slider) return;
    text->SetText(_label + ": " + Engine::ToString(SliderValue()));
}

// ---- ChildActivationStackManager ----

void ChildActivationStackManager::Reflect(Engine::Reflection::TypeBuilder<ChildActivationStackManager>& b) {
    b.Field("_poolList", &ChildActivationStackManager::_poolList);
}

void ChildActivationStackManager::Awake() {
    Engine::Transform* t = transform();
    // Children are appended in sibling order, which sets the order of activation. The index is
    // left at -1, meaning that nothing is shown yet.
    for (int i = 0; i < t->childCount(); ++i) {
        Engine::GameObject* child = t->GetChild(i)->gameObject();
        child->SetActive(false);
        _poolList.push_back(child);
    }
}

Engine::GameObject* ChildActivationStackManager::ActivateNext() {
    if (_poolList.empty()) return nullptr;
    // With three children the index runs from -1 to 0, 1, 2 and then stays at 2. The empty check
    // above must come first, since clamp needs an upper bound that is not below the lower one.
    _currentActivatedIndex = std::clamp(_currentActivatedIndex + 1, 0, int(_poolList.size()) - 1);
    Engine::GameObject* child = _poolList[size_t(_currentActivatedIndex)].Get();
    if (child) child->SetActive(true);
    return child;
}

void ChildActivationStackManager::DisactivateCurrent() {
    // Index -1 means nothing is left to hide. The upper check covers _poolList, which is public,
    // having become shorter than the index.
    if (_currentActivatedIndex < 0 || _currentActivatedIndex >= int(_poolList.size())) return;
    if (Engine::GameObject* child = _poolList[size_t(_currentActivatedIndex)].Get()) child->SetActive(false);
    // The step back happens even if the child is gone, so one dead entry does not block the rest
    // of the stack.
    --_currentActivatedIndex;
}

// ---- DisableObjectsOnAwake ----

void DisableObjectsOnAwake::Reflect(Engine::Reflection::TypeBuilder<DisableObjectsOnAwake>& b) {
    b.Field("_objects", &DisableObjectsOnAwake::_objects);
}

void DisableObjectsOnAwake::Awake() {
    for (auto& o : _objects)
        if (Engine::GameObject* go = o.Get()) go->SetActive(false);
}

}  // namespace Utilities
