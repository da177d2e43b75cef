/*
 * Small independent components that place or turn an object from another transform, from the main
 * camera, by a fixed step or at random. They share no state; the two pose followers use one
 * helper, and the camera ones look up the main camera afresh on every call. Those that depend on a
 * target or camera leave the transforms alone while it is absent. The callback each one uses
 * decides when its result appears: on waking, in the fixed step or late in the frame.
 */
#include "physics/TransformFollowers.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Quaternion.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"

namespace Utilities {

ENGINE_REGISTER_COMPONENT(TransformSynchronization);
ENGINE_REGISTER_COMPONENT(SyncTransform);
ENGINE_REGISTER_COMPONENT(TransformOffsetToCamera);
ENGINE_REGISTER_COMPONENT(AutoRotation);
ENGINE_REGISTER_COMPONENT(RandomRotationAwaken);
ENGINE_REGISTER_COMPONENT(LookAtCamera);
// After the virtual camera brain (100), so the camera already stands where it is drawn.
ENGINE_EXECUTION_ORDER(TransformOffsetToCamera, 200);

void TransformSynchronization::Reflect(Engine::Reflection::TypeBuilder<TransformSynchronization>& b) {
    b.Field("_targetTransform", &TransformSynchronization::_targetTransform);
}
void SyncTransform::Reflect(Engine::Reflection::TypeBuilder<SyncTransform>& b) {
    b.Field("_targetTransform", &SyncTransform::_targetTransform);
}
void TransformOffsetToCamera::Reflect(Engine::Reflection::TypeBuilder<TransformOffsetToCamera>& b) {
    b.Field("_targetAnchor", &TransformOffsetToCamera::_targetAnchor)
        .Field("_fromAnchor", &TransformOffsetToCamera::_fromAnchor)
        .Field("_offsetCameraRate", &TransformOffsetToCamera::_offsetCameraRate);
}
void AutoRotation::Reflect(Engine::Reflection::TypeBuilder<AutoRotation>& b) {
    b.Field("_deltaRotationDegree", &AutoRotation::_deltaRotationDegree);
}
void RandomRotationAwaken::Reflect(Engine::Reflection::TypeBuilder<RandomRotationAwaken>& b) {
    b.Field("_targetTransform", &RandomRotationAwaken::_targetTransform)
        .Field("_rangeMinXDegree", &RandomRotationAwaken::_rangeMinXDegree)
        .Field("_rangeMaxXDegree", &RandomRotationAwaken::_rangeMaxXDegree)
        .Field("_rangeMinYDegree", &RandomRotationAwaken::_rangeMinYDegree)
        .Field("_rangeMaxYDegree", &RandomRotationAwaken::_rangeMaxYDegree)
        .Field("_rangeMinZDegree", &RandomRotationAwaken::_rangeMinZDegree)
        .Field("_rangeMaxZDegree", &RandomRotationAwaken::_rangeMaxZDegree)
        .Field("_constraintX", &RandomRotationAwaken::_constraintX)
        .Field("_constraintY", &RandomRotationAwaken::_constraintY)
        .Field("_constraintZ", &RandomRotationAwaken::_constraintZ);
}
void LookAtCamera::Reflect(Engine::Reflection::TypeBuilder<LookAtCamera>&) {}

namespace {
// Copies the world position and rotation, so the two objects may have different parents. Scale is
// not copied.
void CopyPose(Engine::Transform* own, Engine::Transform* target) {
    if (target) own->SetPositionAndRotation(target->position(), target->rotation());
}
}  // namespace

// The copy on waking puts the object in place before the first fixed step; SyncTransform does
// without it and keeps its own pose until then.
void TransformSynchronization::Awake() { CopyPose(transform(), _targetTransform.Get()); }
void TransformSynchronization::FixedUpdate() { CopyPose(transform(), _targetTransform.Get()); }
void SyncTransform::FixedUpdate() { CopyPose(transform(), _targetTransform.Get()); }

// Places the target anchor on the line from the from anchor to the camera. With the from anchor at
// x = 0, the camera at x = 8 and a rate of 0.25, it lands at x = 2. The clamp keeps it between the
// two points, and the identity rotation keeps it aligned with the world axes whatever its parent
// does.
void TransformOffsetToCamera::LateUpdate() {
    Engine::Transform* target = _targetAnchor.Get();
    Engine::Transform* from = _fromAnchor.Get();
    Engine::Camera* camera = Engine::Camera::main();
    if (!target || !from || !camera) return;
    const Engine::Vector3 f = from->position();
    const Engine::Vector3 c = camera->transform()->position();
    target->SetPositionAndRotation(f + (c - f) * std::clamp(_offsetCameraRate, 0.0f, 1.0f),
                                   Engine::Quaternion::identity);
}

// The angles are added per fixed step, not per second, so changing the step length changes the
// speed: 2 degrees about Y make a full turn in 180 steps. Multiplying on the right turns the
// object about its own axes rather than its parent's.
void AutoRotation::FixedUpdate() {
    transform()->SetLocalRotation(transform()->localRotation() * Engine::Quaternion::Euler(_deltaRotationDegree));
}

// Awake is where these values are used, so Setup has to be called before it; a later call turns
// nothing.
void RandomRotationAwaken::Setup(Engine::Transform* target, Range x, Range y, Range z) {
    _targetTransform = target;
    _rangeMinXDegree = x.min, _rangeMaxXDegree = x.max, _constraintX = x.constraint;
    _rangeMinYDegree = y.min, _rangeMaxYDegree = y.max, _constraintY = y.constraint;
    _rangeMinZDegree = z.min, _rangeMaxZDegree = z.max, _constraintZ = z.constraint;
}

void RandomRotationAwaken::Awake() {
    // EulerAngles() is already in [0, 360).
    const Engine::Vector3 e = transform()->rotation().EulerAngles();
    Engine::Random& random = Engine::Random::Default();
    // A constrained axis keeps the angle of this component's own object, not that of the target,
    // which may be a different one. It also draws no random number, so the constraints change how
    // far the shared generator advances.
    const float x = _constraintX ? e.x : random.Range(_rangeMinXDegree, _rangeMaxXDegree);
    const float y = _constraintY ? e.y : random.Range(_rangeMinYDegree, _rangeMaxYDegree);
    const float z = _constraintZ ? e.z : random.Range(_rangeMinZDegree, _rangeMaxZDegree);
    if (Engine::Transform* target = _targetTransform.Get()) target->SetRotation(Engine::Quaternion::Euler(x, y, z));
}

// Takes over the camera's rotation instead of aiming at its position, so the object stays parallel
// to the view plane even at the edge of the picture.
void LookAtCamera::FixedUpdate() {
    if (Engine::Camera* camera = Engine::Camera::main()) transform()->SetRotation(camera->transform()->rotation());
}

}  // namespace Utilities
