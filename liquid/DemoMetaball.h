#pragma once
// The metaball demo: sixteen plain metaballs created from a template at random
// places in a box, a slider for how many of them are shown, a slider for the
// camera's distance from the scene's origin, and optional vertical bobbing.
// The engine drives this component directly: Awake builds the scene, Update
// runs every frame; it has no start or fixed step.
//
// The camera distance: at creation the camera's local direction from its parent
// (the origin object) is kept; every frame the camera is placed along it at the
// distance the slider shows.
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Gradient.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/scene/Component.h"

namespace Engine {
class Camera;
class Slider;
}  // namespace Engine

namespace Raymarching {
class MetaballController;
class MetaballManager;
}  // namespace Raymarching

namespace Raymarching::Metaball {

class DemoMetaball : public Engine::Behaviour {
    ENGINE_REFLECTED(DemoMetaball)
public:
    // How many bodies are made from the template.
    static constexpr int BODY_COUNT = 16;

    void Awake() override;
    void Update() override;

    Engine::Vector3 InitialCameraDirFromOrigin() const { return _initialCameraDirFromOrigin; }

private:
    void SetUpCameraDistance();
    void UpdateCameraDistance();

    // ---- shared by the demo drivers ----
    Engine::Ref<Engine::Slider> _cameraDistanceSlider;
    Engine::Ref<Engine::Camera> _camera;
    float _minCameraDistance = 5.0f;
    float _maxCmeraDistance = 20.0f;
    float _initialCameraDistance = 10.0f;
    Engine::Vector3 _initialCameraDirFromOrigin;

    // ---- this demo ----
    Engine::Ref<MetaballManager> _metaballManager;
    // An (inactive) body in the scene that the sixteen bodies are copied from.
    Engine::Ref<MetaballController> _metaballControllerTemplate;
    Engine::Ref<Engine::Slider> _metaballNumSlider;
    Engine::Vector3 _randomMinPosition{0, 0, 0};
    Engine::Vector3 _randomMaxPosition{1, 1, 1};
    bool _fuwafuwaEnabled = false;
    float _fuwafuwaSpeed = 1.0f;  // radians per second
    float _fuwafuwaAmp = 1.0f;
    bool _randomColorEnabled = false;
    Engine::Gradient _randomColorGradient;
};

}  // namespace Raymarching::Metaball
