/*
 * Fills a metaball manager with copies of a template body and animates them. Awake creates and
 * places the copies, initializes the manager and then colours the bodies it lists; Update sets
 * each listed body's height and visibility before the manager's frame step, and places the camera
 * last. A body's index in the manager's list decides both its bobbing phase and when the count
 * slider shows it.
 */
#include "liquid/DemoMetaball.h"

#include <cmath>

#include "engine/assets/Template.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Selectable.h"
#include "liquid/MetaballController.h"
#include "liquid/MetaballManager.h"

namespace Raymarching::Metaball {

ENGINE_REGISTER_COMPONENT(DemoMetaball);

void DemoMetaball::Reflect(Engine::Reflection::TypeBuilder<DemoMetaball>& b) {
    b.Field("_cameraDistanceSlider", &DemoMetaball::_cameraDistanceSlider)
        .Field("_camera", &DemoMetaball::_camera)
        .Field("_minCameraDistance", &DemoMetaball::_minCameraDistance)
        .Field("_maxCmeraDistance", &DemoMetaball::_maxCmeraDistance)
        .Field("_initialCameraDistance", &DemoMetaball::_initialCameraDistance)
        .Field("_metaballManager", &DemoMetaball::_metaballManager)
        .Field("_metaballControllerTemplate", &DemoMetaball::_metaballControllerTemplate)
        .Field("_metaballNumSlider", &DemoMetaball::_metaballNumSlider)
        .Field("_randomMinPosition", &DemoMetaball::_randomMinPosition)
        .Field("_randomMaxPosition", &DemoMetaball::_randomMaxPosition)
        .Field("_fuwafuwaEnabled", &DemoMetaball::_fuwafuwaEnabled)
        .Field("_fuwafuwaSpeed", &DemoMetaball::_fuwafuwaSpeed)
        .Field("_fuwafuwaAmp", &DemoMetaball::_fuwafuwaAmp)
        .Field("_randomColorEnabled", &DemoMetaball::_randomColorEnabled)
        .Field("_randomColorGradient", &DemoMetaball::_randomColorGradient);
}

void DemoMetaball::Awake() {
    // Only the range is set here; the slider keeps its own value as the number of bodies shown.
    if (Engine::Slider* count = _metaballNumSlider.Get()) {
        count->SetMinValue(1);
        count->SetMaxValue(float(BODY_COUNT));
        count->SetWholeNumbers(true);
    }
    MetaballManager* manager = _metaballManager.Get();
    MetaballController* templ = _metaballControllerTemplate.Get();
    // Without both the manager and the template no body is made and the manager is not
    // initialized, but the camera is still set up.
    if (manager && templ) {
        for (int i = 0; i < BODY_COUNT; ++i) {
            MetaballController* body = Engine::Instantiate(templ, manager->transform());
            if (!body) continue;
            const float x = Engine::Random::RangeF(_randomMinPosition.x, _randomMaxPosition.x);
            const float y = Engine::Random::RangeF(_randomMinPosition.y, _randomMaxPosition.y);
            const float z = Engine::Random::RangeF(_randomMinPosition.z, _randomMaxPosition.z);
            body->gameObject()->SetName("Metaball " + std::to_string(i));
            body->transform()->SetLocalPosition({x, y, z});
            // The template waits inactive in the scene; its copies take part.
            body->gameObject()->SetActive(true);
        }
        // Initialize comes after the copies are parented, placed and activated, and before the
        // colouring, which walks the manager's own list.
        manager->Initialize();
        if (_randomColorEnabled)
            for (const auto& body : manager->MetaballControllers())
                if (MetaballController* b = body.Get()) b->SetColor(_randomColorGradient.Evaluate(Engine::Random::Value()));
    }
    SetUpCameraDistance();
}

void DemoMetaball::Update() {
    if (MetaballManager* manager = _metaballManager.Get()) {
        // Without a slider the count is 16, enough to show all the copies made in Awake.
        const float shown = _metaballNumSlider ? _metaballNumSlider->value() : float(BODY_COUNT);
        const float t = Engine::Time::time();
        int i = 0;
        for (const auto& ref : manager->MetaballControllers()) {
            MetaballController* body = ref.Get();
            if (body) {
                if (_fuwafuwaEnabled) {
                    // The index shifts the sine by one radian per body, so neighbours bob out of
                    // step: at time 0 with amplitude 1, bodies 0, 1 and 2 are lifted by 0, about
                    // 0.84 and about 0.91.
                    const float lift = _fuwafuwaAmp * std::sin(t * _fuwafuwaSpeed + float(i));
                    // The lift is added to the initial position, not the current one, so it does
                    // not build up from frame to frame.
                    body->transform()->SetLocalPosition(body->InitialLocalPosition() + Engine::Vector3(0, lift, 0));
                }
                // With the slider at 5, body 4 is shown because 5 >= 5, and body 5 is hidden
                // because it needs 6.
                body->SetVisibility(shown >= float(i + 1));
            }
            // Counted for empty entries too, so the other bodies keep their phase and their place
            // in the count.
            ++i;
        }
        manager->ManualUpdate();
    }
    UpdateCameraDistance();
}

void DemoMetaball::SetUpCameraDistance() {
    if (Engine::Camera* camera = _camera.Get()) {
        const Engine::Vector3 local = camera->transform()->localPosition();
        // A camera almost at the origin has no usable direction; the zero vector avoids dividing
        // by a tiny length and keeps the camera at the origin at any slider value.
        _initialCameraDirFromOrigin = local.Magnitude() > 1e-5f ? local / local.Magnitude() : Engine::Vector3::zero;
    }
    if (Engine::Slider* distance = _cameraDistanceSlider.Get()) {
        distance->SetMinValue(_minCameraDistance);
        distance->SetMaxValue(_maxCmeraDistance);
        distance->SetValue(_initialCameraDistance);
    }
}

void DemoMetaball::UpdateCameraDistance() {
    Engine::Camera* camera = _camera.Get();
    Engine::Slider* distance = _cameraDistanceSlider.Get();
    if (camera && distance) camera->transform()->SetLocalPosition(_initialCameraDirFromOrigin * distance->value());
}

}  // namespace Raymarching::Metaball
