#pragma once
// Small drivers for the sample scenes of the physics library: each turns a tap (or
// keys) into calls on the components it shows, and acts on its own every few seconds
// when nobody touches the screen, so a sample also explains itself when it only runs.
//
//   FractureDemo      - swaps an intact object for a copy of a fractured template and
//                       breaks it; shows the intact object again once the copy is gone
//   FeelEffectsDemo   - a hit stop, a shake and a gain at once; the gain scales a bar
//   MovementDemo      - arrow keys (or a drag) steer a walker and a steered body;
//                       without input they follow a square path
#include "engine/assets/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace Engine {
class Text;
}

namespace Utilities {

class FracturedObjectController;
class GlobalHitStopperObj;
class ObjectShake;
class GainKeeper;
class CharacterMovement;
class CharactorMovement;

// True on the frame the primary pointer went down (a mouse click or a new touch).
bool PointerPressedThisFrame();

class FractureDemo : public Engine::Behaviour {
    ENGINE_REFLECTED(FractureDemo)
public:
    // Breaks now (ignored while a broken copy is still there).
    void Break();
    bool IsBroken() const { return static_cast<bool>(_current); }

    void Start() override;
    void Update() override;

private:
    Engine::Ref<FracturedObjectController> _fracturedTemplate;  // an inactive object in the scene
    Engine::Ref<Engine::GameObject> _intactObject;
    float _autoInterval = 3.0f;  // seconds between breaks nobody asked for; 0: only on a tap
    float _respawnDelay = 0.3f;  // seconds after the copy is gone until the intact object returns
    Engine::Ref<FracturedObjectController> _current;
    float _idle = 0.0f;
    float _gone = -1.0f;
};

class FeelEffectsDemo : public Engine::Behaviour {
    ENGINE_REFLECTED(FeelEffectsDemo)
public:
    void Hit();
    void Update() override;

private:
    Engine::Ref<GlobalHitStopperObj> _hitStopper;
    Engine::Ref<ObjectShake> _shake;
    Engine::Ref<GainKeeper> _gain;
    Engine::Ref<Engine::Transform> _gainBar;  // its local y scale shows the gain's value
    Engine::Ref<Engine::Text> _readout;       // optional: the clock speed and the gain in words
    float _autoInterval = 2.0f;
    float _idle = 0.0f;
};

class MovementDemo : public Engine::Behaviour {
    ENGINE_REFLECTED(MovementDemo)
public:
    void Update() override;

private:
    Engine::Vector3 Direction();

    Engine::Ref<CharacterMovement> _walker;
    Engine::Ref<CharactorMovement> _steered;
    float _autoStepSeconds = 1.5f;  // each leg of the square path
    float _steerEvery = 0.5f;       // seconds between steering moves of the steered body
    float _legTime = 0.0f;
    int _leg = 0;
    float _steerTime = 0.0f;
    Engine::Vector3 _lastDirection;
    Engine::Vector2 _dragStart;
    bool _dragging = false;
};

}  // namespace Utilities
