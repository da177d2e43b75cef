#pragma once
// The mercury demos: a mercury manager without the level around it. The engine
// drives these components directly: at creation the manager is initialized (it
// spawns and collects the bodies) and the camera-distance slider is set up; at
// start the environment lighting is rebuilt; every frame the manager's frame
// step runs and the camera is placed at the slider's distance; every fixed step
// the manager's fixed step runs.
//
// The camera distance: at creation the camera's local direction from its parent
// (the scene's origin object) is kept; every frame the camera is placed along it
// at the distance the slider shows (a camera at the origin stays there).
#include <memory>

#include "engine/assets/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/scene/Component.h"

namespace Engine {
class Camera;
class Slider;
class Template;
}  // namespace Engine

namespace Raymarching {

class MercuryManager;

// What the two mercury demos share.
class DemoMercuryBase : public Engine::Behaviour {
    ENGINE_REFLECTED(DemoMercuryBase)
public:
    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    MercuryManager* GetMercuryManager() const { return _mercuryManager.Get(); }
    Engine::Vector3 InitialCameraDirFromOrigin() const { return _initialCameraDirFromOrigin; }

protected:
    // Hooks of the derived demo: before the manager is initialized, before its frame step.
    virtual void BeforeInitialize() {}
    virtual void BeforeManagerUpdate() {}

    void SetUpCameraDistance();
    void UpdateCameraDistance();

    Engine::Ref<Engine::Slider> _cameraDistanceSlider;
    Engine::Ref<Engine::Camera> _camera;
    float _minCameraDistance = 5.0f;
    float _maxCmeraDistance = 20.0f;
    float _initialCameraDistance = 10.0f;
    Engine::Vector3 _initialCameraDirFromOrigin;
    Engine::Ref<MercuryManager> _mercuryManager;
    // Kept with the scene; the bodies come from the manager's settings.
    std::shared_ptr<Engine::Template> _mercuryControllerTemplate;
};

class DemoMercury : public DemoMercuryBase {
    ENGINE_REFLECTED(DemoMercury)
private:
    // Kept with the scene; not read.
    Engine::Vector3 _randomMinPosition{0, 0, 0};
    Engine::Vector3 _randomMaxPosition{1, 1, 1};
};

}  // namespace Raymarching
