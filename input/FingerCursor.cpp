/*
 * Moves a finger image to the pointer each frame and swaps it for a tapping one while the primary
 * button is down. Awake sets the starting state, then Update handles the toggle key, the button
 * and the position in that order. Each widget reference may be unset, and the step that needs it
 * is then skipped.
 */
#include "input/FingerCursor.h"

#include "core/IFader.h"
#include "engine/assets/SceneEvent.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Utilities {

ENGINE_REGISTER_COMPONENT(FingerCursor);
ENGINE_REGISTER_ACTION(FingerCursor, FadeIn);
ENGINE_REGISTER_ACTION(FingerCursor, FadeOut);

void FingerCursor::Reflect(Engine::Reflection::TypeBuilder<FingerCursor>& b) {
    b.Field("_fingerRoot", &FingerCursor::_fingerRoot)
        .Field("_canvasGroupFader", &FingerCursor::_canvasGroupFader)
        .Field("_cursorFinger", &FingerCursor::_cursorFinger)
        .Field("_tapFinger", &FingerCursor::_tapFinger)
        .Field("_enableOnAwake", &FingerCursor::_enableOnAwake)
        .Field("_setEnableKey", &FingerCursor::_setEnableKey);
}

// The reference is typed as a plain component, so the fading interface is looked up at run time;
// null means unset or not a fader, and both fades then do nothing.
IFader* FingerCursor::Fader() const { return dynamic_cast<IFader*>(_canvasGroupFader.Get()); }

void FingerCursor::FadeIn() {
    if (IFader* f = Fader()) f->FadeIn();
}

void FingerCursor::FadeOut() {
    if (IFader* f = Fader()) f->FadeOut();
}

void FingerCursor::ShowTap(bool tap) {
    if (Engine::Image* t = _tapFinger.Get()) t->gameObject()->SetActive(tap);
    if (Engine::Image* c = _cursorFinger.Get()) c->gameObject()->SetActive(!tap);
}

void FingerCursor::Awake() {
    _mainCamera = Engine::Camera::main();
    // Only a component of the wrong kind is reported; leaving the field empty is accepted
    // silently.
    if (_canvasGroupFader && !Fader())
        Engine::Log::Error("[FingerCursor] " + gameObject()->name() + ": _canvasGroupFader (a " +
                           _canvasGroupFader->TypeName() + ") does not fade; FadeIn and FadeOut do nothing");
    _enabled = _enableOnAwake;
    if (Engine::RectTransform* root = _fingerRoot.Get()) root->gameObject()->SetActive(_enabled);
    // The images sit right under the pointer, so as raycast targets they could take the clicks
    // meant for the interface below.
    for (Engine::Image* image : {_cursorFinger.Get(), _tapFinger.Get()})
        if (image) image->SetRaycastTarget(false);
    ShowTap(false);
}

void FingerCursor::Update() {
    // Checked before the early return, otherwise a cursor that was switched off could not be
    // switched on again.
    if (Engine::Input::GetKeyUp(_setEnableKey)) {
        _enabled = !_enabled;
        if (Engine::RectTransform* root = _fingerRoot.Get()) root->gameObject()->SetActive(_enabled);
    }
    if (!_enabled) return;
    if (Engine::Input::GetMouseButtonDown(0)) ShowTap(true);
    // Runs after the press check, so a press and release within one frame end on the resting
    // finger.
    if (Engine::Input::GetMouseButtonUp(0)) ShowTap(false);
    if (Engine::RectTransform* root = _fingerRoot.Get()) {
        // Under a screen-space canvas world positions are pixels, so the pivot lands on
        // the pointer at any canvas scale (an anchored position would be canvas units).
        const Engine::Vector3 mouse = Engine::Input::mousePosition();
        root->transform()->SetPosition({mouse.x, mouse.y, root->transform()->position().z});
    }
}

}  // namespace Utilities
