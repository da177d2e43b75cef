/*
 * Drives a mercury manager and a slider-controlled camera from the engine's callbacks. Awake
 * prepares the manager and the camera direction, Update runs the derived demo's hook, the
 * manager's frame step and the camera placement in that order, and FixedUpdate passes the fixed
 * step on. A missing manager, camera or slider only drops the work that needs it.
 */
#include "liquid/DemoMercury.h"

#include "engine/assets/Template.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Selectable.h"
#include "liquid/MercuryManager.h"

namespace Raymarching {

// The demo initializes the manager from its Awake: it must come after the Awakes of
// the bodies and spawners placed in the scene, so that they are set up by then.
ENGINE_EXECUTION_ORDER(DemoMercury, 100);
ENGINE_REGISTER_COMPONENT(DemoMercury);

void DemoMercuryBase::Reflect(Engine::Reflection::TypeBuilder<DemoMercuryBase>& b) {
    b.Field("_cameraDistanceSlider", &DemoMercuryBase::_cameraDistanceSlider)
        .Field("_camera", &DemoMercuryBase::_camera)
        .Field("_minCameraDistance", &DemoMercuryBase::_minCameraDistance)
        .Field("_maxCmeraDistance", &DemoMercuryBase::_maxCmeraDistance)
        .Field("_initialCameraDistance", &DemoMercuryBase::_initialCameraDistance)
        .Field("_mercuryManager", &DemoMercuryBase::_mercuryManager)
        .Field("_mercuryControllerTemplate", &DemoMercuryBase::_mercuryControllerTemplate);
}

void DemoMercury::Reflect(Engine::Reflection::TypeBuilder<DemoMercury>& b) {
    b.Base<DemoMercuryBase>()
        .Field("_randomMinPosition", &DemoMercury::_randomMinPosition)
        .Field("_randomMaxPosition", &DemoMercury::_randomMaxPosition);
}

void DemoMercuryBase::Awake() {
    // The hook runs first so that whatever a derived demo sets up is in place when the manager
    // initializes.
    BeforeInitialize();
    if (MercuryManager* manager = _mercuryManager.Get()) manager->Initialize();
    SetUpCameraDistance();
}

void DemoMercuryBase::Start() { Engine::RenderSettings::UpdateEnvironment(); }

void DemoMercuryBase::Update() {
    // Values the hook writes must reach the manager before its frame step, or they would show one
    // frame late.
    BeforeManagerUpdate();
    if (MercuryManager* manager = _mercuryManager.Get()) manager->ManualUpdate();
    UpdateCameraDistance();
}

void DemoMercuryBase::FixedUpdate() {
    if (MercuryManager* manager = _mercuryManager.Get()) manager->ManualFixedUpdate();
}

void DemoMercuryBase::SetUpCameraDistance() {
    // Only the direction is kept; the scene's own distance gives way to the slider's. A camera at
    // local (0, 3, -4) keeps (0, 0.6, -0.8), and a slider value of 10 puts it at (0, 6, -8).
    if (Engine::Camera* camera = _camera.Get()) _initialCameraDirFromOrigin = camera->transform()->localPosition().Normalized();
    if (Engine::Slider* slider = _cameraDistanceSlider.Get()) {
        // The range is set before the value, so the initial distance is applied against the final
        // limits.
        slider->SetMinValue(_minCameraDistance);
        slider->SetMaxValue(_maxCmeraDistance);
        slider->SetValue(_initialCameraDistance);
    }
}

void DemoMercuryBase::UpdateCameraDistance() {
    Engine::Camera* camera = _camera.Get();
    Engine::Slider* slider = _cameraDistanceSlider.Get();
    if (camera && slider) camera->transform()->SetLocalPosition(_initialCameraDirFromOrigin * slider->value());
}

}  // namespace Raymarching
