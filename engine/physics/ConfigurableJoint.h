#pragma once
// A six-axis joint. Joint space: x along `axis`, y along `secondaryAxis` (made
// orthogonal), z = x cross y; both axes are in the object's local space unless
// `configuredInWorldSpace`. Each linear and angular axis is locked, limited or free.
// Angular drives are position springs that turn the body towards `targetRotation`,
// the wanted rotation of the joint frame on the connected body seen from the frame on
// this body (identity: the pose the joint started in). The x drive acts on twist,
// the yz drive on swing; in Slerp mode slerpDrive acts on all three.
#include <limits>

#include "engine/core/Quaternion.h"
#include "engine/physics/Joint.h"

namespace Engine {

enum class ConfigurableJointMotion { Locked = 0, Limited = 1, Free = 2 };
enum class RotationDriveMode { XYAndZ = 0, Slerp = 1 };

struct JointDrive {
    ENGINE_REFLECTED_STRUCT(JointDrive)
    float positionSpring = 0.0f;  // N*m/rad
    float positionDamper = 0.0f;  // N*m*s/rad
    float maximumForce = std::numeric_limits<float>::infinity();  // kept for templates
};

struct SoftJointLimit {
    ENGINE_REFLECTED_STRUCT(SoftJointLimit)
    float limit = 0.0f;  // metres for the linear limit, degrees for angular ones
};

class ConfigurableJoint : public Joint {
    ENGINE_REFLECTED(ConfigurableJoint)
public:
    Vector3 secondaryAxis() const { return secondaryAxis_; }
    void SetSecondaryAxis(Vector3 a);
    bool configuredInWorldSpace() const { return worldSpace_; }
    void SetConfiguredInWorldSpace(bool v);

    ConfigurableJointMotion xMotion() const { return motion_[0]; }
    ConfigurableJointMotion yMotion() const { return motion_[1]; }
    ConfigurableJointMotion zMotion() const { return motion_[2]; }
    ConfigurableJointMotion angularXMotion() const { return motion_[3]; }
    ConfigurableJointMotion angularYMotion() const { return motion_[4]; }
    ConfigurableJointMotion angularZMotion() const { return motion_[5]; }
    void SetXMotion(ConfigurableJointMotion m) { SetMotion(0, m); }
    void SetYMotion(ConfigurableJointMotion m) { SetMotion(1, m); }
    void SetZMotion(ConfigurableJointMotion m) { SetMotion(2, m); }
    void SetAngularXMotion(ConfigurableJointMotion m) { SetMotion(3, m); }
    void SetAngularYMotion(ConfigurableJointMotion m) { SetMotion(4, m); }
    void SetAngularZMotion(ConfigurableJointMotion m) { SetMotion(5, m); }

    SoftJointLimit linearLimit() const { return linearLimit_; }
    void SetLinearLimit(SoftJointLimit l);
    SoftJointLimit lowAngularXLimit() const { return lowAngularX_; }
    void SetLowAngularXLimit(SoftJointLimit l);
    SoftJointLimit highAngularXLimit() const { return highAngularX_; }
    void SetHighAngularXLimit(SoftJointLimit l);
    SoftJointLimit angularYLimit() const { return angularY_; }
    void SetAngularYLimit(SoftJointLimit l);
    SoftJointLimit angularZLimit() const { return angularZ_; }
    void SetAngularZLimit(SoftJointLimit l);

    Quaternion targetRotation() const { return targetRotation_; }
    void SetTargetRotation(Quaternion q);
    JointDrive angularXDrive() const { return angularXDrive_; }
    void SetAngularXDrive(JointDrive d);
    JointDrive angularYZDrive() const { return angularYZDrive_; }
    void SetAngularYZDrive(JointDrive d);
    JointDrive slerpDrive() const { return slerpDrive_; }
    void SetSlerpDrive(JointDrive d);
    RotationDriveMode rotationDriveMode() const { return driveMode_; }
    void SetRotationDriveMode(RotationDriveMode m);

private:
    friend class PhysicsDetail::World;
    void SetMotion(int i, ConfigurableJointMotion m);
    void DrivesChanged();

    Vector3 secondaryAxis_ = Vector3::up;
    bool worldSpace_ = false;
    ConfigurableJointMotion motion_[6] = {ConfigurableJointMotion::Free, ConfigurableJointMotion::Free,
                                          ConfigurableJointMotion::Free, ConfigurableJointMotion::Free,
                                          ConfigurableJointMotion::Free, ConfigurableJointMotion::Free};
    SoftJointLimit linearLimit_;
    SoftJointLimit lowAngularX_;
    SoftJointLimit highAngularX_;
    SoftJointLimit angularY_;
    SoftJointLimit angularZ_;
    Quaternion targetRotation_ = Quaternion::identity;
    JointDrive angularXDrive_;
    JointDrive angularYZDrive_;
    JointDrive slerpDrive_;
    RotationDriveMode driveMode_ = RotationDriveMode::XYAndZ;
};

}  // namespace Engine
