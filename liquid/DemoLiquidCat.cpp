#include "liquid/DemoLiquidCat.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Selectable.h"
#include "liquid/MercuryController.h"
#include "liquid/MercuryManager.h"
#include "liquid/MercurySettings.h"

namespace Raymarching {

ENGINE_EXECUTION_ORDER(DemoLiquidCat, 100);
ENGINE_REGISTER_COMPONENT(DemoLiquidCat);

void DemoLiquidCat::Reflect(Engine::Reflection::TypeBuilder<DemoLiquidCat>& b) {
    b.Base<DemoMercuryBase>()
        .Field("_rayNumSlider", &DemoLiquidCat::_rayNumSlider)
        .Field("_initialRayNum", &DemoLiquidCat::_initialRayNum);
}

int DemoLiquidCat::CurrentRayNum() const {
    Engine::Slider* slider = _rayNumSlider.Get();
    return slider ? int(slider->value()) : _initialRayNum;
}

void DemoLiquidCat::BeforeInitialize() {
    if (Engine::Slider* slider = _rayNumSlider.Get()) {
        slider->SetMinValue(1);
        slider->SetMaxValue(64);
        slider->SetWholeNumbers(true);
        slider->SetValue(float(_initialRayNum));
    }
}

void DemoLiquidCat::BeforeManagerUpdate() {
    MercuryManager* manager = _mercuryManager.Get();
    if (!manager) return;
    const int rayNum = CurrentRayNum();
    for (const auto& body : manager->MercuryControllers())
        if (body) body->SetRayNum(rayNum);
    // The frame step sets every body's ray count from the resolved settings, so the
    // slider's value goes there too (for this demo's run; the asset's own count is
    // written into the entry again at the next resolution).
    if (MercurySettings* settings = manager->ResolvedMercurySettings()) settings->SetRayNum(rayNum);
}

}  // namespace Raymarching
