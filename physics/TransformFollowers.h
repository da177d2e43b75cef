#pragma once
// Small components that make one object copy, face or spin relative to another:
//   TransformSynchronization - copies a target's world pose when created and every fixed step
//   SyncTransform            - copies a target's world pose every fixed step
//   TransformOffsetToCamera  - after the frame updates, puts an anchor part of the way
//                              from another anchor to the main camera
//   AutoRotation             - turns its object by fixed Euler angles per fixed step, in its own frame
//   RandomRotationAwaken     - when created, gives a target a random rotation within ranges
//   LookAtCamera             - every fixed step takes the main camera's rotation (a billboard)
#include "engine/assets/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace Utilities {

class TransformSynchronization : public Engine::Behaviour {
    ENGINE_REFLECTED(TransformSynchronization)
public:
    void SetTargetTransform(Engine::Transform* t) { _targetTransform = t; }
    void Awake() override;
    void FixedUpdate() override;

private:
    Engine::Ref<Engine::Transform> _targetTransform;
};

class SyncTransform : public Engine::Behaviour {
    ENGINE_REFLECTED(SyncTransform)
public:
    void SetTargetTransform(Engine::Transform* t) { _targetTransform = t; }
    void FixedUpdate() override;

private:
    Engine::Ref<Engine::Transform> _targetTransform;
};

class TransformOffsetToCamera : public Engine::Behaviour {
    ENGINE_REFLECTED(TransformOffsetToCamera)
public:
    void Setup(Engine::Transform* target, Engine::Transform* from, float rate) {
        _targetAnchor = target;
        _fromAnchor = from;
        _offsetCameraRate = rate;
    }
    // Runs after the virtual camera rig has placed the camera for this frame.
    void LateUpdate() override;

private:
    Engine::Ref<Engine::Transform> _targetAnchor;
    Engine::Ref<Engine::Transform> _fromAnchor;
    float _offsetCameraRate = 0.0f;
};

class AutoRotation : public Engine::Behaviour {
    ENGINE_REFLECTED(AutoRotation)
public:
    void SetDeltaRotationDegree(Engine::Vector3 e) { _deltaRotationDegree = e; }
    void FixedUpdate() override;

private:
    Engine::Vector3 _deltaRotationDegree;
};

class RandomRotationAwaken : public Engine::Behaviour {
    ENGINE_REFLECTED(RandomRotationAwaken)
public:
    struct Range {
        float min = 0.0f, max = 0.0f;
        bool constraint = false;
    };
    // For objects built in code; call before the component is awoken.
    void Setup(Engine::Transform* target, Range x, Range y, Range z);
    void Awake() override;

private:
    Engine::Ref<Engine::Transform> _targetTransform;
    float _rangeMinXDegree = 0.0f, _rangeMaxXDegree = 0.0f;
    float _rangeMinYDegree = 0.0f, _rangeMaxYDegree = 0.0f;
    float _rangeMinZDegree = 0.0f, _rangeMaxZDegree = 0.0f;
    bool _constraintX = false, _constraintY = false, _constraintZ = false;
};

class LookAtCamera : public Engine::Behaviour {
    ENGINE_REFLECTED(LookAtCamera)
public:
    void FixedUpdate() override;
};

}  // namespace Utilities
