/*
 * Ties one blob-human figure to the demo's sliders, button, label and camera. Awake initializes
 * the figure first, because the ray slider and the label then read from it. Button, Space key and
 * timer all switch states through ToggleState, which also restarts the timer and refreshes the
 * label. Update handles switching before it steps the figure, so a new state is in place for that
 * same frame's step.
 */
#include "liquid/DemoMetalHuman.h"

#include "engine/assets/Template.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "liquid/BlobHumanController.h"

namespace Raymarching {

// The figure is initialized from this Awake: after the Awakes of its parts.
ENGINE_EXECUTION_ORDER(DemoMetalHuman, 100);
ENGINE_REGISTER_COMPONENT(DemoMetalHuman);
void DemoMetalHuman::Reflect(Engine::Reflection::TypeBuilder<DemoMetalHuman>& b) {
    using D = DemoMetalHuman;
    b.Field("_cameraDistanceSlider", &D::_cameraDistanceSlider)
        .Field("_camera", &D::_camera)
        .Field("_minCameraDistance", &D::_minCameraDistance)
        .Field("_maxCmeraDistance", &D::_maxCmeraDistance)
        .Field("_initialCameraDistance", &D::_initialCameraDistance)
        .Field("_blobHumanController", &D::_blobHumanController)
        .Field("_mercuryControllerTemplate", &D::_mercuryControllerTemplate)
        .Field("_rayNumSlider", &D::_rayNumSlider)
        .Field("_maxRayNum", &D::_maxRayNum)
        .Field("_stateButton", &D::_stateButton)
        .Field("_stateButtonLabel", &D::_stateButtonLabel)
        .Field("_autoStateSeconds", &D::_autoStateSeconds);
}

BlobHumanController* DemoMetalHuman::GetBlobHumanController() const { return _blobHumanController.Get(); }

void DemoMetalHuman::Awake() {
    BlobHumanController* human = _blobHumanController.Get();
    if (human) human->Initialize();
    if (Engine::Slider* slider = _rayNumSlider.Get()) {
        slider->SetMinValue(1);
        slider->SetMaxValue(float(_maxRayNum));
        // Without a figure the slider starts at 32.
        slider->SetValue(float(human ? human->RayNum() : 32));
    }
    // Only the direction is kept; the distance comes from the slider in Update. A local position
    // of (0, 3, 4) gives (0, 0.6, 0.8), which at a slider value of 10 places the camera at (0, 6,
    // 8).
    if (Engine::Camera* camera = _camera.Get())
        _initialCameraDirFromOrigin = camera->transform()->localPosition().Normalized();
    if (Engine::Slider* slider = _cameraDistanceSlider.Get()) {
        slider->SetMinValue(_minCameraDistance);
        slider->SetMaxValue(_maxCmeraDistance);
        slider->SetValue(_initialCameraDistance);
    }
    // The lambda captures this component, so the token is kept for OnDestroy to end the
    // subscription; otherwise a click after the component is gone would call into a dead object.
    if (Engine::Button* button = _stateButton.Get()) clickToken_ = button->onClick.Subscribe([this] { ToggleState(); });
    UpdateStateLabel();
}

void DemoMetalHuman::OnDestroy() {
    if (Engine::Button* button = _stateButton.Get()) button->onClick.Unsubscribe(clickToken_);
}

void DemoMetalHuman::Start() { Engine::RenderSettings::UpdateEnvironment(); }

void DemoMetalHuman::Update() {
    BlobHumanController* human = _blobHumanController.Get();
    if (Engine::Input::GetKeyDown(Engine::KeyCode::Space)) ToggleState();
    stateTime_ += Engine::Time::deltaTime();
    // A Space press above has already set the time back to 0, so the timer does not switch the
    // figure straight back in the same frame unless _autoStateSeconds is 0 or less, which turns it
    // off.
    if (_autoStateSeconds > 0 && stateTime_ >= _autoStateSeconds) ToggleState();
    if (human) human->ManualUpdate();
    Engine::Camera* camera = _camera.Get();
    Engine::Slider* distance = _cameraDistanceSlider.Get();
    if (camera && distance) camera->transform()->SetLocalPosition(_initialCameraDirFromOrigin * distance->value());
    // The cast drops the fraction: a slider at 20.7 gives 20 rays.
    if (Engine::Slider* rays = _rayNumSlider.Get(); rays && human) human->SetRayNum(int(rays->value()));
}

void DemoMetalHuman::FixedUpdate() {
    if (BlobHumanController* human = _blobHumanController.Get()) human->ManualFixedUpdate();
}

void DemoMetalHuman::ToggleState() {
    BlobHumanController* human = _blobHumanController.Get();
    if (!human) return;
    // Any state other than Liquid leads to Liquid.
    human->ChangeState(human->CurrentBlobHumanState() == BlobHumanState::Liquid ? BlobHumanState::Standing
                                                                                 : BlobHumanState::Liquid);
    // Reset here for every source of the switch, so a manual change gives the new state its full
    // automatic duration.
    stateTime_ = 0;
    UpdateStateLabel();
}

void DemoMetalHuman::UpdateStateLabel() {
    Engine::Text* label = _stateButtonLabel.Get();
    BlobHumanController* human = _blobHumanController.Get();
    // Without a figure there is no state to name, so the label keeps its text.
    if (!label || !human) return;
    label->SetText(human->CurrentBlobHumanState() == BlobHumanState::Liquid ? "Stand up" : "Melt");
}

}  // namespace Raymarching
