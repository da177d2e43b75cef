#pragma once
// The liquid-cat demo: the mercury demo with a slider for the ray count. The
// slider's value is the ray count the frame is drawn with: every frame, before the
// manager's frame step, it goes into every body and into the manager's resolved
// settings entry, from which the frame step sets every body's ray count.
#include "liquid/DemoMercury.h"

namespace Raymarching {

class DemoLiquidCat : public DemoMercuryBase {
    ENGINE_REFLECTED(DemoLiquidCat)
public:
    int CurrentRayNum() const;

protected:
    void BeforeInitialize() override;
    void BeforeManagerUpdate() override;

private:
    Engine::Ref<Engine::Slider> _rayNumSlider;
    int32_t _initialRayNum = 16;
};

}  // namespace Raymarching
