#pragma once
// The metal human demo: drives one BlobHumanController without a level around it.
// The engine runs this component directly: at creation it initializes the figure,
// sets up the ray-count slider (1 to _maxRayNum, starting at the figure's ray
// count) and the camera-distance slider; at start the environment lighting is
// rebuilt; every frame the figure's frame step runs, the camera is placed at the
// slider's distance and the figure's ray count is taken from its slider (used
// from the next frame on); every fixed step the figure's fixed step runs.
//
// State control: the state button (and the Space key) switch the figure between
// standing and liquid; the button's label names the state it switches to. With
// _autoStateSeconds above 0 the figure also switches by itself after that many
// seconds in a state (for unattended runs; 0 by default).
#include <memory>

#include "engine/assets/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/scene/Component.h"

namespace Engine {
class Button;
class Camera;
class Slider;
class Template;
class Text;
}  // namespace Engine

namespace Raymarching {

class BlobHumanController;

class DemoMetalHuman : public Engine::Behaviour {
    ENGINE_REFLECTED(DemoMetalHuman)
public:
    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    BlobHumanController* GetBlobHumanController() const;
    Engine::Vector3 InitialCameraDirFromOrigin() const { return _initialCameraDirFromOrigin; }
    // Standing -> liquid -> standing.
    void ToggleState();

private:
    void UpdateStateLabel();

    Engine::Ref<Engine::Slider> _cameraDistanceSlider;
    Engine::Ref<Engine::Camera> _camera;
    float _minCameraDistance = 5.0f;
    float _maxCmeraDistance = 20.0f;
    float _initialCameraDistance = 10.0f;
    Engine::Vector3 _initialCameraDirFromOrigin;
    Engine::Ref<BlobHumanController> _blobHumanController;
    std::shared_ptr<Engine::Template> _mercuryControllerTemplate;  // kept with the scene; not used
    Engine::Ref<Engine::Slider> _rayNumSlider;
    int32_t _maxRayNum = 64;
    Engine::Ref<Engine::Button> _stateButton;
    Engine::Ref<Engine::Text> _stateButtonLabel;
    float _autoStateSeconds = 0.0f;

    float stateTime_ = 0;
    uint64_t clickToken_ = 0;
};

}  // namespace Raymarching
