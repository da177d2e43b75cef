#pragma once
// Moves a point along a line of a LineRendererController, one distance step per
// fixed physics step, the step growing from _minDeltaMoveDistance to
// _maxDeltaMoveDistance along _gainDeltaMoveDistanceCurve over _speedUpDuration
// seconds of fixed-step time, and reports the moving point's position, its
// direction and its arrival at the last point.
//
// Idle -> StartMove -> moving -> arrived (IsArrived, not moving). StopMove pauses
// without arriving; IsArrived stays true through a new StartMove until Clear.
//
// The engine drives it when _enabledAutoUpdate (the per-step work in its
// FixedUpdate); otherwise its owner calls ManualFixedUpdate.
//
// Decisions: StartMove at or past the last point puts the moving point on the
// last point, so the next step arrives (and reports) at once; a step that carries
// the segment index onto the last point stops there instead of counting on past
// the end; a zero-length segment is passed over; a _speedUpDuration of 0 or less
// means full speed at once.
#include <limits>

#include "engine/assets/Reflection.h"
#include "engine/core/AnimationCurve.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/scene/Component.h"
#include "scene/LineRendererController.h"

namespace Utilities {

class LineMover : public Engine::Behaviour {
    ENGINE_REFLECTED(LineMover)
public:
    void SetLineRendererController(LineRendererController* line) { _lineRendererController = line; }
    LineRendererController* TargetLine() const { return _lineRendererController.Get(); }
    void SetDeltaMoveDistance(float minStep, float maxStep) {
        _minDeltaMoveDistance = minStep;
        _maxDeltaMoveDistance = maxStep;
    }
    void SetEnabledAutoUpdate(bool on) { _enabledAutoUpdate = on; }
    void SetGainCurve(Engine::AnimationCurve c) { _gainDeltaMoveDistanceCurve = std::move(c); }
    void SetSpeedUpDuration(float s) { _speedUpDuration = s; }

    // Forwards to the line while it has fewer than _maxPositionCount points.
    void AddPosition(Engine::Vector3 p);
    void StartMove(int startIndex = 0);
    void StopMove() { _isMoving = false; }
    // One distance step; unless forced, only while moving.
    void ProcessMove(bool force = false);
    // The per-step work, for owners that switch _enabledAutoUpdate off.
    void ManualFixedUpdate();
    // Empties the line and resets both flags.
    void Clear();

    // A line is set and has more than one point.
    bool HasPosition() const;
    bool IsNotArrivedWhenMoving() const;
    bool IsArrived() const { return _isArrived; }
    bool IsMoving() const { return _isMoving; }
    int CurrentMovePositionIndex() const { return _currentMovedPositionIndex; }
    Engine::Vector3 CurrentMovedPosition() const { return _currentMovedPosition; }
    Engine::Vector3 CurrentMovedDirection() const { return _currentMovedDirection; }
    Engine::Vector3 LastMovedPosition() const { return _lastMovedPosition; }
    float CurrentDeltaMoveDistance() const { return _currentDeltaMoveDistance; }
    float CurrentMovedRateBetweenPositions() const { return _currentMovedRateBetweenPositions; }
    // unit(last point - first point); zero without two distinct end points.
    Engine::Vector3 StartToEndDirection() const;
    // unit(second point - first point); zero likewise (count is not used).
    Engine::Vector3 GetStartDirection(int count = 0) const;

protected:
    void Awake() override;
    void FixedUpdate() override;

private:
    void ClearLine();
    void ClearState();
    void Arrive();
    int PointCount() const;
    Engine::Vector3 Point(int i) const;

    Engine::Ref<LineRendererController> _lineRendererController;
    float _minDeltaMoveDistance = 0.1f;
    float _maxDeltaMoveDistance = 0.1f;
    int _maxPositionCount = 100;
    bool _enabledAutoUpdate = true;
    Engine::AnimationCurve _gainDeltaMoveDistanceCurve = Engine::AnimationCurve::Linear(0, 0, 1, 1);
    float _speedUpDuration = 0.5f;
    float _currentDeltaMoveDistance = 0.1f;
    Engine::Vector3 _currentMovedPosition;
    Engine::Vector3 _currentMovedDirection;
    Engine::Vector3 _lastMovedPosition;
    int _currentMovedPositionIndex = 0;
    float _currentMovedDistanceBetweenPositions = 0.0f;
    float _currentMovedRateBetweenPositions = 0.0f;
    bool _isArrived = false;
    bool _isMoving = false;
    float _moveStartTime = -std::numeric_limits<float>::infinity();
};

}  // namespace Utilities
