#pragma once
// A decaying shake of one object: every fixed step the object is put at a random
// offset around its rest pose, the size of the offset falling by a fixed amount
// per step until it reaches zero.
#include "engine/assets/Reflection.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace Utilities {

class ObjectShake : public Engine::Behaviour {
    ENGINE_REFLECTED(ObjectShake)
public:
    // Starts a shake at _shakeIntensity; ignored while one runs.
    void BeginShake();
    // Ends the shake; the object keeps its last shaken pose.
    void StopShake();

    bool IsShaking() const { return _isShaking; }
    float CurrentIntensity() const { return _tempShakeIntensity; }
    Engine::Vector3 OriginLocalPosition() const { return _originLocalPosition; }
    Engine::Quaternion OriginLocalRotation() const { return _originLocalRotation; }
    void SetTargetTransform(Engine::Transform* t);
    void SetShake(float intensity, float decay) {
        _shakeIntensity = intensity;
        _shakeDecay = decay;
    }

    // Records the target's rest pose.
    void Awake() override;
    void FixedUpdate() override;

private:
    Engine::Ref<Engine::Transform> _targetTransform;
    float _shakeDecay = 0.003f;
    float _shakeIntensity = 0.2f;
    bool _isShaking = false;
    Engine::Vector3 _originLocalPosition;
    Engine::Quaternion _originLocalRotation = Engine::Quaternion::identity;
    float _tempShakeIntensity = 0.0f;
};

}  // namespace Utilities
