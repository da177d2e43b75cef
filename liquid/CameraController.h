#pragma once
// The metaball demo's turntable: every fixed step its object turns by
// _autoRotateSpeed degrees about its own up axis (the demo camera hangs below it).
// Registered as "Raymarching.Metaball.CameraController" (the level camera owns
// the plain name).
#include "engine/assets/Reflection.h"
#include "engine/scene/Component.h"

namespace Raymarching::Metaball {

class CameraController : public Engine::Behaviour {
public:
    static constexpr const char* REGISTERED_NAME = "Raymarching.Metaball.CameraController";
    static void Reflect(Engine::Reflection::TypeBuilder<CameraController>& b);
    std::string TypeName() const override { return REGISTERED_NAME; }

    void FixedUpdate() override;

    float AutoRotateSpeed() const { return _autoRotateSpeed; }
    void SetAutoRotateSpeed(float degreesPerStep) { _autoRotateSpeed = degreesPerStep; }

private:
    float _autoRotateSpeed = 0.1f;  // degrees per fixed step
};

}  // namespace Raymarching::Metaball
