/*
 * Keeps joint components and the world's joint records in step. Enabling adds the joint and
 * disabling removes it; in between, setters for anchors, axes, motions and limits ask for a
 * rebuild through Rebuild, while targets and drives take the separate DrivesChanged path. Both do
 * nothing without a record, so a joint can be configured in any order before it is enabled. The
 * break limits are just stored.
 */
#include "engine/core/Log.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"
#include "engine/physics/detail/World.h"
#include "engine/scene/GameObject.h"

namespace Engine {

using PhysicsDetail::World;

Joint::~Joint() {
    if (rec_) World::Get().RemoveJoint(this);
}

void Joint::OnEnable() {
    // Only a warning: the joint is registered below even when the body is missing.
    if (!gameObject()->GetComponent<Rigidbody>())
        Log::Warning(TypeName() + " on " + gameObject()->name() + " needs a Rigidbody on the same object; it acts once one is added");
    World::Get().AddJoint(this);
}

void Joint::OnDisable() { World::Get().RemoveJoint(this); }

void Joint::Rebuild() {
    if (rec_) World::Get().JointChanged(rec_);
}

Rigidbody* Joint::connectedBody() const { return connectedBody_.Get(); }
// Looked up on each call and not cached, so a Rigidbody added after the joint is found.
Rigidbody* Joint::body() const { return gameObject() ? gameObject()->GetComponent<Rigidbody>() : nullptr; }

void Joint::SetConnectedBody(Rigidbody* body) {
    // Passing the same body again still requests a rebuild, since old and new are not compared.
    connectedBody_ = Ref<Rigidbody>(body);
    Rebuild();
}
void Joint::SetAnchor(Vector3 a) {
    anchor_ = a;
    Rebuild();
}
void Joint::SetConnectedAnchor(Vector3 a) {
    // With auto-configure on, the joint places this anchor itself, so switch that off first if the
    // given value is to hold.
    connectedAnchor_ = a;
    Rebuild();
}
void Joint::SetAutoConfigureConnectedAnchor(bool v) {
    autoConfigure_ = v;
    Rebuild();
}
void Joint::SetAxis(Vector3 a) {
    axis_ = a;
    Rebuild();
}
void Joint::SetBreakForce(float f) { breakForce_ = f; }
void Joint::SetBreakTorque(float t) { breakTorque_ = t; }
void Joint::SetEnableCollision(bool v) { enableCollision_ = v; }
void Joint::SetMassScale(float s) { massScale_ = s; }
void Joint::SetConnectedMassScale(float s) { connectedMassScale_ = s; }

void ConfigurableJoint::SetSecondaryAxis(Vector3 a) {
    secondaryAxis_ = a;
    Rebuild();
}
void ConfigurableJoint::SetConfiguredInWorldSpace(bool v) {
    worldSpace_ = v;
    Rebuild();
}
void ConfigurableJoint::SetMotion(int i, ConfigurableJointMotion m) {
    // Indices 0 to 2 are the linear x, y and z motions, 3 to 5 the angular ones; SetAngularYMotion
    // writes motion_[4]. The index is not checked, so callers must stay within 0 to 5.
    motion_[i] = m;
    Rebuild();
}
void ConfigurableJoint::SetLinearLimit(SoftJointLimit l) {
    linearLimit_ = l;
    Rebuild();
}
void ConfigurableJoint::SetLowAngularXLimit(SoftJointLimit l) {
    lowAngularX_ = l;
    Rebuild();
}
void ConfigurableJoint::SetHighAngularXLimit(SoftJointLimit l) {
    highAngularX_ = l;
    Rebuild();
}
void ConfigurableJoint::SetAngularYLimit(SoftJointLimit l) {
    angularY_ = l;
    Rebuild();
}
void ConfigurableJoint::SetAngularZLimit(SoftJointLimit l) {
    angularZ_ = l;
    Rebuild();
}
// Lets a caller move the target rotation often without requesting a rebuild each time.
void ConfigurableJoint::DrivesChanged() {
    if (record()) World::Get().JointDrivesChanged(record());
}
void ConfigurableJoint::SetTargetRotation(Quaternion q) {
    targetRotation_ = q;
    DrivesChanged();
}
void ConfigurableJoint::SetAngularXDrive(JointDrive d) {
    angularXDrive_ = d;
    DrivesChanged();
}
void ConfigurableJoint::SetAngularYZDrive(JointDrive d) {
    angularYZDrive_ = d;
    DrivesChanged();
}
void ConfigurableJoint::SetSlerpDrive(JointDrive d) {
    slerpDrive_ = d;
    DrivesChanged();
}
void ConfigurableJoint::SetRotationDriveMode(RotationDriveMode m) {
    // The drives of the other mode keep their values, so switching back needs no new setup.
    driveMode_ = m;
    DrivesChanged();
}

}  // namespace Engine
