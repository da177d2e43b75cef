#pragma once
// The stage tilt. The player's only control in a level is the tilt slider: the
// stage manager maps its value (0..1) onto a tilt angle within ±_angleLimit
// degrees, smooths that angle with a time-scaled chaser and hands it to every
// stage controller of the level, which turns its kinematic body a little further
// towards the angle about the world Z axis each fixed step. Owner-driven: the
// level calls Initialize() once and ManualFixedUpdate(sliderValue) each fixed step.
#include <vector>

#include "core/TargetValueChaser.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace Engine {
class Rigidbody;
class Transform;
class MeshRenderer;
}  // namespace Engine

namespace Game {

class StageController;

class StageManager : public Engine::Behaviour {
    ENGINE_REFLECTED(StageManager)
public:
    // Collects the stage controllers below this object, initialises them and
    // restarts the smoothed tilt at 0 degrees.
    void Initialize();
    // Tilts towards the angle the slider value asks for (values outside 0..1 act as 0 or 1).
    void ManualFixedUpdate(float sliderValue);

    // The chaser's target for a slider value: s × 2 × limit − limit, s clamped to [0, 1].
    static float TargetAngle(float sliderValue, float angleLimit);

    float AngleLimit() const { return _angleLimit; }
    // The smoothed tilt angle (degrees) handed to the controllers in the last step.
    float CurrentAngle() const { return _angleChaser.GetCurrentValue(); }
    const std::vector<Engine::Ref<StageController>>& StageControllers() const { return _stageControllers; }

    // Settings, for stages built in code.
    void SetAngleLimit(float limit) { _angleLimit = limit; }
    void SetAngleChaserDeltaMultiplier(float m) { _angleChaserDeltaMultiplier = m; }
    void SetRotationSlerpRate(float r) { _rotationSlerpRate = r; }

private:
    float _angleLimit = 45.0f;
    float _angleChaserDeltaMultiplier = 0.1f;
    float _rotationSlerpRate = 0.1f;
    std::vector<Engine::Ref<StageController>> _stageControllers;
    Utilities::TargetValueChaserV1 _angleChaser{0.0f, 0.005f, 0.0f};
};

// One rotating stage body: a kinematic rigid body (the stage's anchor) with the
// level's floors, walls and obstacles attached below it.
class StageController : public Engine::Behaviour {
    ENGINE_REFLECTED(StageController)
public:
    // Takes the anchor body (the first one in this hierarchy when unset), makes it
    // kinematic and exempt from gravity.
    void Initialize();
    // Moves the body a fraction `rotationSlerpRate` of the way towards a rotation of
    // −rotationAngle degrees about the world Z axis, through the kinematic move so
    // that resting bodies are carried along. Nothing before Initialize().
    void ManualFixedUpdate(float rotationAngle, float rotationSlerpRate);

    Engine::Rigidbody* AnchorRigidbody() const { return _anchorRigidbody.Get(); }
    bool IsInitialized() const { return _isInitialized; }
    void SetAnchorRigidbody(Engine::Rigidbody* body) { _anchorRigidbody = body; }

    // Editor aid: places the side walls at their anchors with their sizes and sets
    // their visibility (left side first). Run by tools when a value is edited; the
    // game never calls it.
    void OnValidate();

private:
    Engine::Ref<Engine::Rigidbody> _anchorRigidbody;
    Engine::Ref<Engine::Transform> _leftSideAnchor;
    Engine::Ref<Engine::Transform> _rightSideAnchor;
    Engine::Ref<Engine::Transform> _leftSideWall;
    Engine::Ref<Engine::Transform> _rightSideWall;
    bool _auotModifyOnValidateEnabled = true;
    bool _leftSideWallVisibility = true;
    bool _rightSideWallVisibility = true;
    Engine::Vector3 _leftSideWallSize{1.0f, 1.0f, 1.0f};
    Engine::Vector3 _rightSideWallSize{1.0f, 1.0f, 1.0f};
    bool _isInitialized = false;
};

// Editor aid for a flight of stairs: shows the first _stairsCount children of
// _stairsRoot and hides the rest.
class StairsController : public Engine::Behaviour {
    ENGINE_REFLECTED(StairsController)
public:
    void OnValidate();
    void SetStairsCount(int count) { _stairsCount = count; }

private:
    Engine::Ref<Engine::GameObject> _stairsRoot;
    int _stairsCount = 1;  // 0..20
};

// A pillar whose mesh may be hidden while it still collides.
class PillarController : public Engine::Behaviour {
    ENGINE_REFLECTED(PillarController)
public:
    void Awake() override;

private:
    Engine::Ref<Engine::MeshRenderer> _meshRenderer;
    bool _visibleOnAwake = true;
};

// Markers available to level templates; no fields, no behaviour.
class ObstacleObject : public Engine::Behaviour {
    ENGINE_REFLECTED(ObstacleObject)
};
class PhysicsRoot : public Engine::Behaviour {
    ENGINE_REFLECTED(PhysicsRoot)
};

}  // namespace Game
