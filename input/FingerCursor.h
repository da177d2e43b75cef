#pragma once
// A finger drawn over everything that follows the mouse (or the primary pointer,
// which the mouse follows on touch screens), showing a tapping finger while the
// button is held: a display aid for screen captures. Releasing _setEnableKey turns
// it on and off; FadeIn and FadeOut fade it through its fader.
//
// Put _fingerRoot under a screen-space canvas sorted above every other canvas (an
// overlay canvas, e.g. sortingOrder 1000); its pivot is placed on the pointer, so
// the finger's tip belongs at the pivot of the images. Positions are pixels,
// whatever the canvas's scale.
#include "engine/assets/Reflection.h"
#include "engine/input/KeyCode.h"
#include "engine/scene/Component.h"

namespace Engine {
class Camera;
class Image;
class RectTransform;
}  // namespace Engine

namespace Utilities {

class IFader;

class FingerCursor : public Engine::Behaviour {
    ENGINE_REFLECTED(FingerCursor)
public:
    void FadeIn();
    void FadeOut();
    bool IsCursorEnabled() const { return _enabled; }

    void Awake() override;
    void Update() override;

    Engine::Ref<Engine::RectTransform> _fingerRoot;
    // A component that fades (the canvas-group fader of the scene utilities).
    Engine::Ref<Engine::Component> _canvasGroupFader;
    Engine::Ref<Engine::Image> _cursorFinger;
    Engine::Ref<Engine::Image> _tapFinger;
    bool _enableOnAwake = true;
    Engine::KeyCode _setEnableKey = Engine::KeyCode::Space;

private:
    IFader* Fader() const;
    void ShowTap(bool tap);

    Engine::Ref<Engine::Camera> _mainCamera;
    bool _enabled = false;
};

}  // namespace Utilities
