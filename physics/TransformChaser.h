#pragma once
// Moves its object smoothly after a target every fixed step: a smoothed copy of
// the target's position plus an offset, with axes that can be locked to the
// offset's coordinate.
#include "core/TargetValueChaser.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace Utilities {

class TransformChaser : public Engine::Behaviour {
    ENGINE_REFLECTED(TransformChaser)
public:
    // Chase `target` from where this object stands now, at `offset`.
    void StartChase(Engine::Transform* target, Engine::Vector3 offset);
    // Stop and forget the target.
    void StopChase();
    // Stop, keeping the target for a later StartChase or Sync.
    void PauseChase();
    // Jump to the target without smoothing (locks do not apply); nothing without a target.
    void Sync();
    // Compares the two objects' distances from the world origin (not their distance
    // from each other): own distance minus the target's below _positionEps. False
    // without a target.
    bool IsSufficientNearest() const;

    bool IsEnabledChase = true;

    Engine::Transform* CurrentTarget() const { return _currentTargetTransform.Get(); }
    Engine::Vector3 PositionOffset() const { return _positionOffset; }
    void SetChasePositionMultiplier(float m) { _chasePositionMultiplier = m; }
    void SetLocks(bool x, bool y, bool z) {
        _lockPositionX = x;
        _lockPositionY = y;
        _lockPositionZ = z;
    }
    void SetPositionEps(float eps) { _positionEps = eps; }

    void Awake() override;
    void FixedUpdate() override;

private:
    Engine::Ref<Engine::Transform> _currentTargetTransform;
    float _chasePositionMultiplier = 0.0f;
    bool _lockPositionX = false;
    bool _lockPositionY = false;
    bool _lockPositionZ = false;
    float _positionEps = 0.001f;
    TargetValueChaserV3 _positionChaser{{}, 0.005f, {}};
    Engine::Vector3 _positionOffset;
};

}  // namespace Utilities
