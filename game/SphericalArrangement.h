#pragma once
// Orbiting arrangements: one object of a level moved over a sphere centred on the
// world origin, given by a polar angle (around the vertical axis), an elevation
// (above the horizontal plane), both in degrees, and a radius; the object's forward
// axis points away from the centre. Behaviours on the same object drive the angles
// every fixed step: a linear updater turns them at a constant rate per step, a
// ping-pong updater swings them over a range with a period and an easing curve.
// Each updater can show its path as a preview line.
//
// These components run on the engine's fixed step themselves (not through the
// level), so an orbit placed in a level template moves as soon as the level exists.
#include <optional>
#include <vector>

#include "core/Timer.h"
#include "engine/assets/Reflection.h"
#include "engine/core/AnimationCurve.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace Utilities {

class SphericalArrangementBehaviours;

class SphericalArrangementController : public Engine::Behaviour {
    ENGINE_REFLECTED(SphericalArrangementController)
public:
    float Polar() const { return _polar; }
    float Elevation() const { return _elevation; }
    float Radius() const { return _radius; }
    void AddPolar(float delta) { _polar += delta; }
    void SetPolar(float polar) { _polar = polar; }
    void AddElevation(float delta) { _elevation += delta; }
    void SetElevation(float elevation) { _elevation = elevation; }
    void SetRadius(float radius) { _radius = radius; }
    void EnabledAutoUpdateTransform(bool flag) { _enabledAutoUpdateTransform = flag; }
    bool IsEnabledAutoUpdateTransform() const { return _enabledAutoUpdateTransform; }
    void SetTargetTransform(Engine::Transform* t) { _targetTransform = t; }
    Engine::Transform* TargetTransform() const { return _targetTransform.Get(); }
    void AddBehaviour(SphericalArrangementBehaviours* b);

    // (r cos(e) cos(p), r sin(e), r cos(e) sin(p)), angles in radians.
    static Engine::Vector3 SphericalToCartesian(float radius, float polar, float elevation);
    // Points along a path on this controller's sphere (angles in degrees). A path
    // whose ends are equal is a full circle when its step is positive and stands
    // still otherwise; the first point is always produced and at most
    // orbitLineMaxCount are. isFill does not change the points.
    std::vector<Engine::Vector3> GetOrbitPositions(float fromPolar, float toPolar, float deltaPolar,
                                                   float fromElevation, float toElevation, float deltaElevation,
                                                   int orbitLineMaxCount, bool isFill) const;

    // What the editor does when a value changes: every behaviour redraws its preview
    // line, then the target is placed. Run once when the arrangement starts, so the
    // preview shows the path in a level that was never opened in an editor.
    void OnValidate();
    // The placement of the target, for callers that turned the automatic one off.
    void PlaceTarget() { UpdateTransform(); }

    void Start() override;
    // Every behaviour in list order, then the placement (if automatic).
    void FixedUpdate() override;

private:
    void UpdateTransform();

    Engine::Ref<Engine::Transform> _targetTransform;
    float _polar = 0.01f;
    float _elevation = 0.01f;
    float _radius = 1.0f;
    bool _enabledAutoUpdateTransform = true;
    std::vector<Engine::Ref<SphericalArrangementBehaviours>> _sphericalArrangementBehaviours;
};

// Base of the behaviours; it needs a controller on its object (one is added when
// there is none, as a level designer adding an updater would expect).
class SphericalArrangementBehaviours : public Engine::Behaviour {
    ENGINE_REFLECTED(SphericalArrangementBehaviours)
public:
    virtual void ManualFixedUpdate() {}
    virtual void UpdateOrbitLine() {}
    SphericalArrangementController* Controller() const { return _sphericalArrangementController.Get(); }

    void Awake() override;

protected:
    Engine::Ref<SphericalArrangementController> _sphericalArrangementController;
};

class SphericalArrangementLinearUpdater : public SphericalArrangementBehaviours {
    ENGINE_REFLECTED(SphericalArrangementLinearUpdater)
public:
    // Adds the speeds to the angles (per step, not scaled by time).
    void ManualFixedUpdate() override;
    // The path ahead, one full turn from the current angles.
    void UpdateOrbitLine() override;

    // Seconds of one full turn on the fixed step `fixedDt` (of the slower turning
    // angle); 0 when it does not turn.
    float TurnSeconds(float fixedDt) const;
    void SetSpeeds(float polarPerStep, float elevationPerStep) {
        _movePolarSpeed = polarPerStep;
        _moveElevationSpeed = elevationPerStep;
    }
    void SetOrbitLine(Engine::LineRenderer* line, int maxPositions = 360, float stepMultiplier = 5.0f) {
        _orbitLineRenderer = line;
        _orbitLineMaxPositions = maxPositions;
        _orbitLineStepMultiplier = stepMultiplier;
    }

private:
    float _movePolarSpeed = 0.0f;
    float _moveElevationSpeed = 0.0f;
    Engine::Ref<Engine::LineRenderer> _orbitLineRenderer;
    int _orbitLineMaxPositions = 360;
    float _orbitLineStepMultiplier = 5.0f;
};

class SphericalArrangementPingPongUpdater : public SphericalArrangementBehaviours {
    ENGINE_REFLECTED(SphericalArrangementPingPongUpdater)
public:
    // Records the swings' lower ends and starts the two looping timers.
    void Awake() override;
    // Advances both timers on the fixed-step clock.
    void ManualFixedUpdate() override;
    // The path of both swings from the current angles.
    void UpdateOrbitLine() override;

    struct Swing {
        float range = 10.0f;
        float period = 1.0f;
        float initialOffset = 0.0f;
        Engine::AnimationCurve curve;
    };
    // For arrangements built in code; call before the component is awoken.
    void Setup(Swing polar, Swing elevation);
    void SetOrbitLine(Engine::LineRenderer* line, int maxPositions = 360, float stepMultiplier = 5.0f) {
        _orbitLineRenderer = line;
        _orbitLineMaxPositions = maxPositions;
        _orbitLineStepMultiplier = stepMultiplier;
    }
    // Seconds after which both swings are where they started, at most (the longer
    // period of the swings that move); 0 when neither moves.
    float CycleSeconds() const;
    float InitialPolar() const { return _initialPolar; }
    float InitialElevation() const { return _initialElevation; }

private:
    void OnPolarTimer(float rate);
    void OnElevationTimer(float rate);

    float _movePolarRange = 10.0f;
    Engine::AnimationCurve _polarPingPongAnimationCurve;
    float _polarPingPongPeriod = 1.0f;
    float _initialPolarOffset = 0.0f;
    float _moveElevationRange = 10.0f;
    Engine::AnimationCurve _elevationPingPongAnimationCurve;
    float _elevationPingPongPeriod = 1.0f;
    float _initialElevationOffset = 0.0f;
    Engine::Ref<Engine::LineRenderer> _orbitLineRenderer;
    int _orbitLineMaxPositions = 360;
    float _orbitLineStepMultiplier = 5.0f;
    std::optional<Timer> _polarPingPongTimer;
    std::optional<Timer> _elevationPingPongTimer;
    float _initialPolar = 0.0f;
    float _initialElevation = 0.0f;
};

}  // namespace Utilities
