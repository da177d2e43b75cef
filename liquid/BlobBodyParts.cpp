/*
 * Switches a body part between following its bone and moving as a physics body. Initialize has to
 * run first, since it records what both states rely on: the bone with the part's pose relative to
 * it, and the settings of the spring joint it removes. While the part is not liquid, LateUpdate
 * rebuilds the world pose from that record. ActiveLiquid makes a fresh joint from the kept
 * settings, and DisActiveLiquid removes it again. The position, rotation and offset getters read
 * the transform anew at each call, so they hold in both states.
 */
#include "liquid/BlobBodyParts.h"

#include <cmath>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"

namespace Raymarching {

ENGINE_REGISTER_ENUM(BlobBodyPartsType, Head, Body, Hips, LeftUpperArm, LeftLowerArm, RightUpperArm, RightLowerArm,
                     LeftUpperLeg, LeftLowerLeg, RightUpperLeg, RightLowerLeg);
ENGINE_REGISTER_ENUM(BlobBodyShapeType, Sphere, Box, Capsule);

ENGINE_REGISTER_STRUCT(SpringJointValues);
void SpringJointValues::Reflect(Engine::Reflection::TypeBuilder<SpringJointValues>& b) {
    using S = SpringJointValues;
    b.Field("_autoConfigureConnectedAnchor", &S::_autoConfigureConnectedAnchor)
        .Field("_value", &S::_value)
        .Field("_damper", &S::_damper)
        .Field("_breakForce", &S::_breakForce)
        .Field("_breakTorque", &S::_breakTorque)
        .Field("_enableCollision", &S::_enableCollision)
        .Field("_minDistance", &S::_minDistance)
        .Field("_maxDistance", &S::_maxDistance)
        .Field("_massScale", &S::_massScale)
        .Field("_connectedMassScale", &S::_connectedMassScale)
        .Field("_tolerance", &S::_tolerance);
}

// Has to cover the same settings as ApplyDefaultSpringJointSettings: one that is read here but not
// written there would be lost when the joint is rebuilt. The connected body is not among them;
// ActiveLiquid sets it separately.
void SpringJointValues::CacheSettings(const Engine::SpringJoint& j) {
    _autoConfigureConnectedAnchor = j.autoConfigureConnectedAnchor();
    _value = j.spring();
    _damper = j.damper();
    _breakForce = j.breakForce();
    _breakTorque = j.breakTorque();
    _enableCollision = j.enableCollision();
    _minDistance = j.minDistance();
    _maxDistance = j.maxDistance();
    _massScale = j.massScale();
    _connectedMassScale = j.connectedMassScale();
    _tolerance = j.tolerance();
}

void SpringJointValues::ApplyDefaultSpringJointSettings(Engine::SpringJoint& j) const {
    j.SetAutoConfigureConnectedAnchor(_autoConfigureConnectedAnchor);
    j.SetSpring(_value);
    j.SetDamper(_damper);
    j.SetBreakForce(_breakForce);
    j.SetBreakTorque(_breakTorque);
    j.SetEnableCollision(_enableCollision);
    j.SetMinDistance(_minDistance);
    j.SetMaxDistance(_maxDistance);
    j.SetMassScale(_massScale);
    j.SetConnectedMassScale(_connectedMassScale);
    j.SetTolerance(_tolerance);
}

ENGINE_REGISTER_COMPONENT(BlobBodyParts);
void BlobBodyParts::Reflect(Engine::Reflection::TypeBuilder<BlobBodyParts>& b) {
    using P = BlobBodyParts;
    // The initial pose, the kept joint settings, the liquid and core flags and the core reference
    // are not listed, because Initialize and the state switches set them at run time.
    b.Field("_metalBodyPartsType", &P::_metalBodyPartsType)
        .Field("_metalBodyShapeType", &P::_metalBodyShapeType)
        .Field("_meshRenderer", &P::_meshRenderer)
        .Field("_selfRigidbody", &P::_selfRigidbody)
        .Field("_selfCollider", &P::_selfCollider)
        .Field("_selfSpringJoint", &P::_selfSpringJoint)
        .Field("_centerOffset", &P::_centerOffset)
        .Field("_boxScale", &P::_boxScale)
        .Field("_sphereScale", &P::_sphereScale)
        .Field("_capsuleScale", &P::_capsuleScale)
        .Field("_capsuleUpperOffsetAnchor", &P::_capsuleUpperOffsetAnchor)
        .Field("_capsuleLowerOffsetAnchor", &P::_capsuleLowerOffsetAnchor)
        .Field("_targetBoneTransform", &P::_targetBoneTransform);
}

Engine::Rigidbody* BlobBodyParts::GetRigidbody() const { return _selfRigidbody.Get(); }
Engine::SpringJoint* BlobBodyParts::SelfSpringJoint() const { return _selfSpringJoint.Get(); }
Engine::Transform* BlobBodyParts::TargetBoneTransform() const { return _targetBoneTransform.Get(); }

void BlobBodyParts::SetCapsuleAnchors(Engine::Transform* upper, Engine::Transform* lower) {
    _capsuleUpperOffsetAnchor = Engine::Ref<Engine::Transform>(upper);
    _capsuleLowerOffsetAnchor = Engine::Ref<Engine::Transform>(lower);
}

void BlobBodyParts::SetPhysics(Engine::Rigidbody* body, Engine::Collider* collider, Engine::MeshRenderer* renderer) {
    _selfRigidbody = Engine::Ref<Engine::Rigidbody>(body);
    _selfCollider = Engine::Ref<Engine::Collider>(collider);
    _meshRenderer = Engine::Ref<Engine::MeshRenderer>(renderer);
}

// The centre offset is added along the world axes and does not turn or scale with the part:
// position (2, 3, 4) with offset (0, 1, 0) gives (2, 4, 4, 1) at any rotation.
Engine::Vector4 BlobBodyParts::WorldPositionV4() const {
    const Engine::Vector3 p = transform()->position() + _centerOffset;
    return {p.x, p.y, p.z, 1};
}

// The difference is taken in world space from the transform's own position, without the centre
// offset. An anchor at (1, 5, 0) and a part at (1, 3, 0) give (0, 2, 0, 1).
Engine::Vector4 BlobBodyParts::OffsetTo(const Engine::Ref<Engine::Transform>& anchor) const {
    const Engine::Transform* a = anchor.Get();
    if (!a) return {0, 0, 0, 1};
    const Engine::Vector3 d = a->position() - transform()->position();
    return {d.x, d.y, d.z, 1};
}

Engine::Vector4 BlobBodyParts::CapsuleUpperOffsetV4() const { return OffsetTo(_capsuleUpperOffsetAnchor); }
Engine::Vector4 BlobBodyParts::CapsuleLowerOffsetV4() const { return OffsetTo(_capsuleLowerOffsetAnchor); }

Engine::Vector4 BlobBodyParts::WorldRotationRadiansV4() const {
    // EulerAngles gives each angle in [0, 360) already.
    const Engine::Vector3 e = transform()->rotation().EulerAngles();
    // For example, 90 degrees about y becomes about 1.571 in the y component.
    return {e.x * Engine::Mathf::Deg2Rad, e.y * Engine::Mathf::Deg2Rad, e.z * Engine::Mathf::Deg2Rad, 1};
}

Engine::Matrix4x4 BlobBodyParts::WorldMatrix() const { return transform()->localToWorldMatrix(); }

// Meant to run once per part: on a second call the parent would already be reparentAnchor, which
// would then be recorded as the bone.
void BlobBodyParts::Initialize(std::shared_ptr<Engine::Material> material, Engine::Transform* reparentAnchor,
                               BlobBodyParts* targetCoreBlobBodyParts) {
    Engine::Transform* t = transform();
    // The parent and the local pose have to be read before SetParent below, which replaces the
    // parent and recomputes the local values to hold the world pose.
    _targetBoneTransform = Engine::Ref<Engine::Transform>(t->parent());
    _initialLocalPosition = t->localPosition();
    _initialLocalRotation = t->localRotation();
    _initialLocalScale = t->localScale();
    // The core is recognised by being handed itself. With a null core, no part counts as the core.
    _isCore = targetCoreBlobBodyParts == this;
    _targetCoreBlobBodyParts = Engine::Ref<BlobBodyParts>(targetCoreBlobBodyParts);
    t->SetParent(reparentAnchor, true);
    if (Engine::MeshRenderer* r = _meshRenderer.Get()) r->SetSharedMaterial(std::move(material));
    if (Engine::SpringJoint* joint = GetComponent<Engine::SpringJoint>()) {
        _defaultSpringJointValues.CacheSettings(*joint);
        _hasDefaultSpringJointValues = true;
        // The settings are copied first because the joint is gone after this call. Destroying it
        // at once also means that a later GetComponent in the state switches cannot find it.
        Engine::Object::DestroyImmediate(joint);
    } else {
        // The part carries on without kept settings: DefaultSpringJointValues() returns null, and
        // the values object stays as it was.
        Engine::Log::Error("has not spring joint");
    }
    _selfSpringJoint.Reset();
}

// Runs after the frame updates, so the bone has its pose for this frame by then. A liquid part is
// skipped because physics moves it, and a part whose bone is gone stays where it is.
void BlobBodyParts::LateUpdate() {
    if (_isLiquid) return;
    Engine::Transform* bone = _targetBoneTransform.Get();
    if (!bone) return;
    // Gives the same position and rotation as if the part were still a child of the bone: a bone
    // at (0, 1, 0) without rotation or scale and a local position of (0, 0.5, 0) put the part at
    // (0, 1.5, 0). The bone's rotation must stand on the left, as the local rotation is expressed
    // in the bone's frame.
    transform()->SetPositionAndRotation(bone->TransformPoint(_initialLocalPosition),
                                        bone->rotation() * _initialLocalRotation);
}

void BlobBodyParts::ActiveLiquid() {
    // The check saves building the message when info entries are not recorded.
    if (Engine::Log::Records(Engine::LogLevel::Info))
        Engine::Log::Info("[BlobBodyParts.ActiveLiquid] name: " + gameObject()->name());
    _isLiquid = true;
    // Clears any joint left from an earlier call, so that repeated calls do not pile up joints on
    // the object.
    if (Engine::SpringJoint* joint = GetComponent<Engine::SpringJoint>()) Engine::Object::DestroyImmediate(joint);
    _selfSpringJoint.Reset();
    // The core is what the other parts are sprung to; a joint here would tie it to itself.
    if (!_isCore) {
        auto* joint = gameObject()->AddComponent<Engine::SpringJoint>();
        _selfSpringJoint = Engine::Ref<Engine::SpringJoint>(joint);
        _defaultSpringJointValues.ApplyDefaultSpringJointSettings(*joint);
        BlobBodyParts* core = _targetCoreBlobBodyParts.Get();
        // When there is no core part, the joint is left without a connected body.
        joint->SetConnectedBody(core ? core->GetRigidbody() : nullptr);
    }
    // From here the physics moves the body, which is why _isLiquid is already set: LateUpdate
    // would otherwise pull the part back to its bone every frame.
    if (Engine::Rigidbody* body = _selfRigidbody.Get()) {
        body->SetIsKinematic(false);
        body->SetUseGravity(true);
    }
    if (Engine::Collider* collider = _selfCollider.Get()) collider->SetIsTrigger(false);
}

// Does not move the part itself. Clearing _isLiquid lets the next LateUpdate place it on its bone
// in one jump, without any blending. It is also how a part gets its first standing setup, through
// the controller's Initialize.
void BlobBodyParts::DisActiveLiquid() {
    if (Engine::Log::Records(Engine::LogLevel::Info))
        Engine::Log::Info("[BlobBodyParts.DisActiveLiquid] name: " + gameObject()->name());
    _isLiquid = false;
    if (Engine::SpringJoint* joint = GetComponent<Engine::SpringJoint>()) Engine::Object::DestroyImmediate(joint);
    _selfSpringJoint.Reset();
    if (Engine::Rigidbody* body = _selfRigidbody.Get()) {
        body->SetIsKinematic(true);
        body->SetUseGravity(false);
    }
    if (Engine::Collider* collider = _selfCollider.Get()) collider->SetIsTrigger(true);
}

}  // namespace Raymarching
