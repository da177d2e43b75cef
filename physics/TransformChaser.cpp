/*
 * Moves the component's object after a target through a value chaser that holds a smoothed
 * position. The chaser works on the target's bare position; the offset is added when the result is
 * written to the transform, so it is not smoothed. Awake gives the chaser its multiplier and start
 * value, and FixedUpdate advances it while chasing is enabled and a target exists.
 */
#include "physics/TransformChaser.h"

namespace Utilities {

ENGINE_REGISTER_COMPONENT(TransformChaser);

void TransformChaser::Reflect(Engine::Reflection::TypeBuilder<TransformChaser>& b) {
    b.Field("_currentTargetTransform", &TransformChaser::_currentTargetTransform)
        .Field("_chasePositionMultiplier", &TransformChaser::_chasePositionMultiplier)
        .Field("_lockPositionX", &TransformChaser::_lockPositionX)
        .Field("_lockPositionY", &TransformChaser::_lockPositionY)
        .Field("_lockPositionZ", &TransformChaser::_lockPositionZ)
        .Field("_positionEps", &TransformChaser::_positionEps)
        .Field("_positionOffset", &TransformChaser::_positionOffset)
        .Field("IsEnabledChase", &TransformChaser::IsEnabledChase);
}

void TransformChaser::Awake() {
    // The multiplier reaches the chaser here, so it has to be set before Awake runs.
    _positionChaser.SetDeltaMultiplier(_chasePositionMultiplier);
    _positionChaser.SetCurrentValue(transform()->position());
}

void TransformChaser::StartChase(Engine::Transform* target, Engine::Vector3 offset) {
    // Restarts the smoothing from the object's present position; otherwise it would go on from
    // wherever the previous chase left the chaser.
    _positionChaser.SetCurrentValue(transform()->position());
    _currentTargetTransform = target;
    _positionOffset = offset;
    IsEnabledChase = true;
}

void TransformChaser::StopChase() {
    IsEnabledChase = false;
    _currentTargetTransform = nullptr;
}

// The chaser keeps its value as well, so setting IsEnabledChase back to true resumes the same
// chase without StartChase.
void TransformChaser::PauseChase() { IsEnabledChase = false; }

// IsEnabledChase is not consulted, so this also works during a pause, but not after StopChase,
// which clears the target.
void TransformChaser::Sync() {
    Engine::Transform* target = _currentTargetTransform.Get();
    if (!target) return;
    _positionChaser.Sync(target->position());
    _positionChaser.Update();
    transform()->SetPosition(_positionOffset + _positionChaser.GetCurrentValue());
}

bool TransformChaser::IsSufficientNearest() const {
    Engine::Transform* target = _currentTargetTransform.Get();
    if (!target) return false;
    return transform()->position().Magnitude() - target->position().Magnitude() < _positionEps;
}

// With offset (0, 2, 0), Y locked and a smoothed position of (4, 1, 7), the object is put at (4,
// 2, 7); unlocked, its Y would be 3.
void TransformChaser::FixedUpdate() {
    Engine::Transform* target = _currentTargetTransform.Get();
    if (!IsEnabledChase || !target) return;
    _positionChaser.SetTargetValue(target->position());
    _positionChaser.Update();
    const Engine::Vector3 c = _positionChaser.GetCurrentValue();
    // A locked axis holds the offset's coordinate as an absolute value.
    transform()->SetPosition({_lockPositionX ? _positionOffset.x : _positionOffset.x + c.x,
                              _lockPositionY ? _positionOffset.y : _positionOffset.y + c.y,
                              _lockPositionZ ? _positionOffset.z : _positionOffset.z + c.z});
}

}  // namespace Utilities
