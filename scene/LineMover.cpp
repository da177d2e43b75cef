/*
 * Moves a position along the points of a line, one distance per fixed step, speeding up from a
 * minimum to a maximum. StartMove picks the starting point and sets the moving state;
 * ManualFixedUpdate then calls ProcessMove until the index reaches the last point, and Arrive on
 * the following step. Progress is held as the index of the current segment's first point plus the
 * distance covered on that segment.
 */
#include "scene/LineMover.h"

#include <algorithm>

#include "engine/core/Mathf.h"
#include "engine/core/Time.h"

namespace Utilities {

ENGINE_REGISTER_COMPONENT(LineMover);

void LineMover::Reflect(Engine::Reflection::TypeBuilder<LineMover>& b) {
    b.Field("_lineRendererController", &LineMover::_lineRendererController)
        .Field("_minDeltaMoveDistance", &LineMover::_minDeltaMoveDistance)
        .Field("_maxDeltaMoveDistance", &LineMover::_maxDeltaMoveDistance)
        .Field("_maxPositionCount", &LineMover::_maxPositionCount)
        .Field("_enabledAutoUpdate", &LineMover::_enabledAutoUpdate)
        .Field("_gainDeltaMoveDistanceCurve", &LineMover::_gainDeltaMoveDistanceCurve)
        .Field("_speedUpDuration", &LineMover::_speedUpDuration);
}

namespace {
// Coincident points give a zero vector here instead of a division by zero.
Engine::Vector3 Unit(Engine::Vector3 v) {
    const float m = v.Magnitude();
    return m > 0.00001f ? v / m : Engine::Vector3::zero;
}
}  // namespace

void LineMover::Awake() { _currentDeltaMoveDistance = _minDeltaMoveDistance; }

void LineMover::FixedUpdate() {
    if (_enabledAutoUpdate) ManualFixedUpdate();
}

int LineMover::PointCount() const {
    LineRendererController* line = _lineRendererController.Get();
    return line ? line->PositionCount() : 0;
}

// The line is not checked here, so HasPosition must hold first; it is false when there is no line.
Engine::Vector3 LineMover::Point(int i) const { return _lineRendererController->GetPosition(i); }

bool LineMover::HasPosition() const { return PointCount() > 1; }

// Judges by the index alone: with three points it is true at 0 and 1 and false at 2.
bool LineMover::IsNotArrivedWhenMoving() const { return _currentMovedPositionIndex < PointCount() - 1; }

void LineMover::AddPosition(Engine::Vector3 p) {
    LineRendererController* line = _lineRendererController.Get();
    // Points beyond the limit are dropped silently. The count is read anew on each step, so a
    // point added during a move lengthens the path.
    if (line && line->PositionCount() < _maxPositionCount) line->AddPosition(p);
}

void LineMover::StartMove(int startIndex) {
    if (!HasPosition()) return;
    _moveStartTime = Engine::Time::fixedTime();
    _currentMovedDistanceBetweenPositions = 0.0f;
    _currentMovedRateBetweenPositions = 0.0f;
    const int last = PointCount() - 1;
    // With four points, a start index of 9 becomes 3 and -2 becomes 0. Starting on the last point
    // makes the next step arrive.
    _currentMovedPositionIndex = std::min(std::max(startIndex, 0), last);
    _currentMovedPosition = _lastMovedPosition = Point(_currentMovedPositionIndex);
    _currentMovedDirection = _currentMovedPositionIndex < last
                                 ? Unit(Point(_currentMovedPositionIndex + 1) - _currentMovedPosition)
                                 : Engine::Vector3::zero;
    _isMoving = true;
}

void LineMover::ManualFixedUpdate() {
    if (!HasPosition() || !_isMoving) return;
    if (IsNotArrivedWhenMoving())
        ProcessMove(false);
    else
        Arrive();
}

void LineMover::Arrive() {
    _isArrived = true;
    _isMoving = false;
    _lastMovedPosition = _currentMovedPosition;
    _currentMovedPosition = Point(PointCount() - 1);
    _currentMovedDistanceBetweenPositions = 0.0f;
    _currentMovedRateBetweenPositions = 1.0f;
}

void LineMover::ProcessMove(bool force) {
    // The force flag bypasses only the moving check; the line must still have a segment left.
    if (!force && !_isMoving) return;
    if (!HasPosition() || !IsNotArrivedWhenMoving()) return;
    // Share of the speed-up time that has passed, from 0 to 1. A duration of zero or less gives 1
    // at once, which also avoids dividing by zero.
    const float t = _speedUpDuration > 0.0f
                        ? Engine::Mathf::Clamp01((Engine::Time::fixedTime() - _moveStartTime) / _speedUpDuration)
                        : 1.0f;
    // With a minimum of 0.1, a maximum of 0.5 and a curve value of 0.5, the step is 0.3.
    _currentDeltaMoveDistance = _minDeltaMoveDistance + (_maxDeltaMoveDistance - _minDeltaMoveDistance) *
                                                            Engine::Mathf::Clamp01(_gainDeltaMoveDistanceCurve.Evaluate(t));
    _currentMovedDistanceBetweenPositions += _currentDeltaMoveDistance;
    float length = Engine::Vector3::Distance(Point(_currentMovedPositionIndex), Point(_currentMovedPositionIndex + 1));
    // One step may cross several points, and the remainder carries over. On points at 0, 1 and 3,
    // a first step of 1.5 passes the point at 1 with 0.5 left; the next segment is 2 long, so the
    // rate is 0.25 and the position 1.5.
    while (_currentMovedDistanceBetweenPositions > length) {
        _currentMovedDistanceBetweenPositions -= length;
        ++_currentMovedPositionIndex;
        // On the last point the next step arrives; counting on past it serves no one.
        if (!IsNotArrivedWhenMoving()) break;
        length = Engine::Vector3::Distance(Point(_currentMovedPositionIndex), Point(_currentMovedPositionIndex + 1));
    }
    if (!IsNotArrivedWhenMoving()) return;
    // A segment between coincident points has no length; the rate 1 stands in for 0 / 0.
    const float r = length > 0.0f ? _currentMovedDistanceBetweenPositions / length : 1.0f;
    _currentMovedRateBetweenPositions = r;
    _lastMovedPosition = _currentMovedPosition;
    const Engine::Vector3 a = Point(_currentMovedPositionIndex), b = Point(_currentMovedPositionIndex + 1);
    _currentMovedPosition = a + (b - a) * Engine::Mathf::Clamp01(r);
    // Taken from the actual displacement, so on a step around a corner it points across the corner
    // and not along either segment.
    _currentMovedDirection = Unit(_currentMovedPosition - _lastMovedPosition);
}

void LineMover::Clear() {
    ClearLine();
    ClearState();
}

void LineMover::ClearLine() {
    if (LineRendererController* line = _lineRendererController.Get()) line->Clear();
}

void LineMover::ClearState() {
    // The index and position keep their values until StartMove sets them again.
    _isArrived = false;
    _isMoving = false;
}

Engine::Vector3 LineMover::StartToEndDirection() const {
    if (!HasPosition()) return Engine::Vector3::zero;
    return Unit(Point(PointCount() - 1) - Point(0));
}

Engine::Vector3 LineMover::GetStartDirection(int) const {
    if (!HasPosition()) return Engine::Vector3::zero;
    return Unit(Point(1) - Point(0));
}

}  // namespace Utilities
