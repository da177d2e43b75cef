#include "physics/ObjectShake.h"

#include "engine/core/Random.h"

namespace Utilities {

ENGINE_REGISTER_COMPONENT(ObjectShake);

void ObjectShake::Reflect(Engine::Reflection::TypeBuilder<ObjectShake>& b) {
    b.Field("_targetTransform", &ObjectShake::_targetTransform)
        .Field("_shakeDecay", &ObjectShake::_shakeDecay)
        .Field("_shakeIntensity", &ObjectShake::_shakeIntensity);
}

void ObjectShake::SetTargetTransform(Engine::Transform* t) {
    _targetTransform = t;
    if (t) {
        _originLocalPosition = t->localPosition();
        _originLocalRotation = t->localRotation();
    }
}

void ObjectShake::Awake() {
    if (Engine::Transform* t = _targetTransform.Get()) {
        _originLocalPosition = t->localPosition();
        _originLocalRotation = t->localRotation();
    }
}

void ObjectShake::BeginShake() {
    if (_isShaking) return;
    _isShaking = true;
    _tempShakeIntensity = _shakeIntensity;
}

void ObjectShake::StopShake() { _isShaking = false; }

void ObjectShake::FixedUpdate() {
    if (!(_tempShakeIntensity > 0.0f) || !_isShaking) {
        _isShaking = false;
        return;
    }
    const float i = _tempShakeIntensity;
    Engine::Random& random = Engine::Random::Default();
    const Engine::Vector3 position = _originLocalPosition + random.insideUnitSphere() * i;
    Engine::Quaternion q = _originLocalRotation;
    q.x += random.Range(-i, i) * 0.2f;
    q.y += random.Range(-i, i) * 0.2f;
    q.z += random.Range(-i, i) * 0.2f;
    q.w += random.Range(-i, i) * 0.2f;
    // The jittered components no longer form a unit quaternion; a transform given a
    // non-unit one would scale the object along with turning it, so it is
    // renormalised (the direction of the jitter is kept).
    q = Engine::Quaternion::Normalize(q);
    if (Engine::Transform* t = _targetTransform.Get()) t->SetLocalPositionAndRotation(position, q);
    _tempShakeIntensity -= _shakeDecay;
}

}  // namespace Utilities
