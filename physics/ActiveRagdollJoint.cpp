/*
 * Steers one physics bone towards its animated counterpart. Each physics step the target bone's
 * local rotation is compared with the rotation stored in Awake, turned into the joint's own frame
 * and handed to the joint as its drive target; the springs that AssignAttributes sets decide how
 * hard the bone follows. Both ways of breaking clear _configurableJoint, and the steering and the
 * settings test that reference, so a broken bone is left to plain physics. Its rigid body stays
 * and still takes forces.
 */
#include "physics/ActiveRagdollJoint.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace ActiveRagdoll {

ENGINE_REGISTER_STRUCT(ActiveRagdollJointAttributes);
void ActiveRagdollJointAttributes::Reflect(Engine::Reflection::TypeBuilder<ActiveRagdollJointAttributes>& b) {
    using A = ActiveRagdollJointAttributes;
    b.Field("AngularXDrivePositionSpring", &A::AngularXDrivePositionSpring)
        .Field("AngularYZDrivePositionSpring", &A::AngularYZDrivePositionSpring)
        .Field("RigidbodyMass", &A::RigidbodyMass)
        .Field("RigidbodyDrag", &A::RigidbodyDrag)
        .Field("RigidbodyAngularDrag", &A::RigidbodyAngularDrag)
        .Field("BreakForce", &A::BreakForce)
        .Field("BreakTorque", &A::BreakTorque)
        .Field("JointWeight", &A::JointWeight);
}

ENGINE_REGISTER_COMPONENT(ActiveRagdollJoint);
void ActiveRagdollJoint::Reflect(Engine::Reflection::TypeBuilder<ActiveRagdollJoint>& b) {
    b.Field("_configurableJoint", &ActiveRagdollJoint::_configurableJoint)
        .Field("_targetTransform", &ActiveRagdollJoint::_targetTransform)
        .Field("_enabledUpdate", &ActiveRagdollJoint::_enabledUpdate)
        .Field("_rigidbody", &ActiveRagdollJoint::_rigidbody);
}

// References already set in the scene are kept; only empty ones are looked up on this object.
void ActiveRagdollJoint::Awake() {
    if (!_configurableJoint) _configurableJoint = Engine::Ref<Engine::ConfigurableJoint>(GetComponent<Engine::ConfigurableJoint>());
    if (!_rigidbody) _rigidbody = Engine::Ref<Engine::Rigidbody>(GetComponent<Engine::Rigidbody>());
    // This is the zero point for the drive targets, so it has to be read while the bone is still
    // in its starting pose, before physics has moved it.
    _initialLocalRotation = transform()->localRotation();
}

Engine::Vector3 ActiveRagdollJoint::WorldPosition() const {
    Engine::Rigidbody* body = _rigidbody.Get();
    return body ? body->position() : transform()->position();
}

Engine::ConfigurableJoint* ActiveRagdollJoint::GetConfigurableJoint() const { return _configurableJoint.Get(); }
Engine::Transform* ActiveRagdollJoint::TargetTransform() const { return _targetTransform.Get(); }
Engine::Rigidbody* ActiveRagdollJoint::GetRigidbody() const { return _rigidbody.Get(); }

// Unlike Awake this replaces the body and joint references even if they were set. A null target
// keeps the earlier one, and the stored starting rotation is not read again.
void ActiveRagdollJoint::Setup(Engine::Transform* targetTransform) {
    _rigidbody = Engine::Ref<Engine::Rigidbody>(GetComponent<Engine::Rigidbody>());
    _configurableJoint = Engine::Ref<Engine::ConfigurableJoint>(GetComponent<Engine::ConfigurableJoint>());
    if (targetTransform) _targetTransform = Engine::Ref<Engine::Transform>(targetTransform);
}

// The joint wants its target as an offset from the starting pose, in its own axes. If target
// equals start, the product is the identity and the joint holds its starting pose. With axis (1,
// 0, 0), secondary axis (0, 1, 0) and an identity start, the frame is the identity, and a target
// of 30 degrees about x becomes -30 degrees about x.
void ActiveRagdollJoint::SetTargetRotationLocal(Engine::ConfigurableJoint& joint, Engine::Quaternion target,
                                                Engine::Quaternion start) {
    // Both rotations are relative to the parent bone, so they mean nothing to a joint set up in
    // world space. Its drive target is left as it was.
    if (joint.configuredInWorldSpace()) {
        Engine::Log::Error("needs joint local space");
        return;
    }
    const Engine::Vector3 right = joint.axis();
    const Engine::Vector3 forward = Engine::Vector3::Cross(right, joint.secondaryAxis()).Normalized();
    // Up is rebuilt from the other two axes, so the frame has right angles even if the secondary
    // axis is not quite perpendicular to the axis.
    const Engine::Vector3 up = Engine::Vector3::Cross(forward, right).Normalized();
    const Engine::Quaternion frame = Engine::Quaternion::LookRotation(forward, up);
    joint.SetTargetRotation(Engine::Quaternion::Inverse(frame) * (Engine::Quaternion::Inverse(target) * start) * frame);
}

void ActiveRagdollJoint::FixedUpdate() {
    Engine::ConfigurableJoint* joint = _configurableJoint.Get();
    // Switching updates off does not relax the joint: the drive goes on pulling towards the last
    // target it was given.
    if (!_enabledUpdate || !joint) return;
    Engine::Transform* target = _targetTransform.Get();
    if (!target) return;
    SetTargetRotationLocal(*joint, target->localRotation(), _initialLocalRotation);
}

void ActiveRagdollJoint::AssignAttributes(const ActiveRagdollJointAttributes& a, bool isRoot) {
    // The weight is stored before the early return, so it changes even on a broken joint, while
    // the body's mass and drag then stay as they are.
    _jointWeight = a.JointWeight;
    Engine::ConfigurableJoint* joint = _configurableJoint.Get();
    Engine::Rigidbody* body = _rigidbody.Get();
    if (!joint || !body) return;
    // Locked linear axes keep a bone attached to its parent; the root's are free so that the whole
    // figure can travel.
    const auto linear = isRoot ? Engine::ConfigurableJointMotion::Free : Engine::ConfigurableJointMotion::Locked;
    joint->SetXMotion(linear);
    joint->SetYMotion(linear);
    joint->SetZMotion(linear);
    joint->SetAngularXMotion(Engine::ConfigurableJointMotion::Free);
    joint->SetAngularYMotion(Engine::ConfigurableJointMotion::Free);
    joint->SetAngularZMotion(Engine::ConfigurableJointMotion::Free);
    // The drive is read, changed and written back so that only its spring is replaced and its
    // other values survive.
    Engine::JointDrive x = joint->angularXDrive();
    x.positionSpring = a.AngularXDrivePositionSpring;
    joint->SetAngularXDrive(x);
    Engine::JointDrive yz = joint->angularYZDrive();
    yz.positionSpring = a.AngularYZDrivePositionSpring;
    joint->SetAngularYZDrive(yz);
    body->SetMass(a.RigidbodyMass);
    body->SetDrag(a.RigidbodyDrag);
    body->SetAngularDrag(a.RigidbodyAngularDrag);
    joint->SetBreakForce(a.BreakForce);
    joint->SetBreakTorque(a.BreakTorque);
}

// Listeners run first, with IsBroken already true. Children are broken with false, so they do not
// start walks of their own over the same bones.
void ActiveRagdollJoint::Break(bool withChildren) {
    _isBroken = true;
    OnBroken.Invoke(this);
    if (Engine::ConfigurableJoint* joint = _configurableJoint.Get()) Engine::Object::Destroy(joint);
    _configurableJoint.Reset();
    if (!withChildren) return;
    for (ActiveRagdollJoint* j : GetComponentsInChildren<ActiveRagdollJoint>()) j->Break(false);
}

void ActiveRagdollJoint::OnJointBreak(float breakForce) {
    // The level is asked first so that the message is not put together when it would be dropped.
    if (Engine::Log::Records(Engine::LogLevel::Info))
        Engine::Log::Info("[ActiveRagdollJoint.OnJointBreak] joint name: " + gameObject()->name() +
                          ", break force: " + Engine::ToString(breakForce));
    // The physics engine removes the joint itself.
    _configurableJoint.Reset();
    // The reference is empty by now, so Break finds no joint to destroy. OnBroken therefore goes
    // out for this joint and its children before OnBreakJointForced, which is raised for this
    // joint alone.
    Break(true);
    OnBreakJointForced.Invoke(this, breakForce);
}

void ActiveRagdollJoint::AddForce(Engine::Vector3 force, Engine::ForceMode mode) {
    if (Engine::Rigidbody* body = _rigidbody.Get()) body->AddForce(force, mode);
}

void ActiveRagdollJoint::AddExplosionForce(float power, Engine::Vector3 origin, float radius, float upwardModifier,
                                           Engine::ForceMode mode) {
    if (Engine::Rigidbody* body = _rigidbody.Get()) body->AddExplosionForce(power, origin, radius, upwardModifier, mode);
}

}  // namespace ActiveRagdoll
