// Type names and serialized fields of the 3D physics components and assets, as
// templates name them ("Rigidbody" with "mass", "isKinematic", ...).
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/SpringJoint.h"

namespace Engine {

// The strings are the names used in data, and the numbers repeat by hand the values declared in
// PhysicsTypes.h, so the two places must change together. "Impulse", for example, has to stay 2 on
// both sides, or a stored mode would pick a different force law.
ENGINE_REGISTER_ENUM_VALUES(ForceMode, {"Force", 0}, {"Acceleration", 1}, {"Impulse", 2}, {"VelocityChange", 3});
// Names only, without numbers: the enum declares these four in the same order, running from 0 to 3
// with no gaps. Keep the list in step with the declaration when a mode is added.
ENGINE_REGISTER_ENUM(CollisionDetectionMode, Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative);
// These values are bits with gaps between them, so each is spelled out. The combined names are
// sums of the single ones: FreezePosition is 2 + 4 + 8 = 14, FreezeRotation is 16 + 32 + 64 = 112,
// and FreezeAll is 14 + 112 = 126. Other mixes, such as 16 + 64 = 80, have no name in this table.
ENGINE_REGISTER_ENUM_VALUES(RigidbodyConstraints, {"None", 0}, {"FreezePositionX", 2}, {"FreezePositionY", 4},
                            {"FreezePositionZ", 8}, {"FreezeRotationX", 16}, {"FreezeRotationY", 32},
                            {"FreezeRotationZ", 64}, {"FreezePosition", 14}, {"FreezeRotation", 112},
                            {"FreezeAll", 126});
ENGINE_REGISTER_ENUM(QueryTriggerInteraction, UseGlobal, Ignore, Collide);
ENGINE_REGISTER_ENUM(PhysicMaterialCombine, Average, Minimum, Multiply, Maximum);
ENGINE_REGISTER_ENUM(ConfigurableJointMotion, Locked, Limited, Free);
ENGINE_REGISTER_ENUM(RotationDriveMode, XYAndZ, Slerp);

ENGINE_REGISTER_ASSET(PhysicMaterial);
// Binds the data members themselves through member pointers, so a loaded value is written straight
// into the asset. No setter runs, which means no clamping and no notice to colliders already using
// the material happens at this point.
void PhysicMaterial::Reflect(Reflection::TypeBuilder<PhysicMaterial>& b) {
    b.Field("dynamicFriction", &PhysicMaterial::dynamicFriction)
        .Field("staticFriction", &PhysicMaterial::staticFriction)
        .Field("bounciness", &PhysicMaterial::bounciness)
        .Field("frictionCombine", &PhysicMaterial::frictionCombine)
        .Field("bounceCombine", &PhysicMaterial::bounceCombine);
}

ENGINE_REGISTER_COMPONENT(Rigidbody);
// Each entry pairs a getter with a setter, so loaded values obey the same rules as values set from
// code. A mass of -1 is refused with a warning and the default of 1 stays, while a drag of -1
// becomes 0. The setters also work before the body enters the simulation, because they store the
// value first and contact the world only when a record exists. Pose and velocities are not listed,
// so they are not part of the serialized body.
void Rigidbody::Reflect(Reflection::TypeBuilder<Rigidbody>& b) {
    b.Property("mass", &Rigidbody::mass, &Rigidbody::SetMass)
        .Property("drag", &Rigidbody::drag, &Rigidbody::SetDrag)
        .Property("angularDrag", &Rigidbody::angularDrag, &Rigidbody::SetAngularDrag)
        .Property("useGravity", &Rigidbody::useGravity, &Rigidbody::SetUseGravity)
        .Property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::SetIsKinematic)
        .Property("constraints", &Rigidbody::constraints, &Rigidbody::SetConstraints)
        .Property("collisionDetectionMode", &Rigidbody::collisionDetectionMode, &Rigidbody::SetCollisionDetectionMode)
        .Property("maxAngularVelocity", &Rigidbody::maxAngularVelocity, &Rigidbody::SetMaxAngularVelocity)
        .Property("sleepThreshold", &Rigidbody::sleepThreshold, &Rigidbody::SetSleepThreshold);
}

// There is no component registration for Collider here, only its shared entries. The concrete
// colliders below pull them in through Base<Collider>(), so an entry added here reaches all four
// of them.
void Collider::Reflect(Reflection::TypeBuilder<Collider>& b) {
    b.Property("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger)
        .Property("sharedMaterial", &Collider::sharedMaterial, &Collider::SetSharedMaterial);
}

ENGINE_REGISTER_COMPONENT(BoxCollider);
// Base<Collider>() comes first in the chain and contributes isTrigger and sharedMaterial; leaving
// it out would make those two names unknown to this type.
void BoxCollider::Reflect(Reflection::TypeBuilder<BoxCollider>& b) {
    b.Base<Collider>()
        .Property("center", &BoxCollider::center, &BoxCollider::SetCenter)
        .Property("size", &BoxCollider::size, &BoxCollider::SetSize);
}

ENGINE_REGISTER_COMPONENT(SphereCollider);
void SphereCollider::Reflect(Reflection::TypeBuilder<SphereCollider>& b) {
    b.Base<Collider>()
        .Property("center", &SphereCollider::center, &SphereCollider::SetCenter)
        .Property("radius", &SphereCollider::radius, &SphereCollider::SetRadius);
}

ENGINE_REGISTER_COMPONENT(CapsuleCollider);
// With the two entries from Collider this type has six serialized names. All of them go through
// setters, so changing the shape by reflection takes the same path as changing it from code.
void CapsuleCollider::Reflect(Reflection::TypeBuilder<CapsuleCollider>& b) {
    b.Base<Collider>()
        .Property("center", &CapsuleCollider::center, &CapsuleCollider::SetCenter)
        .Property("radius", &CapsuleCollider::radius, &CapsuleCollider::SetRadius)
        .Property("height", &CapsuleCollider::height, &CapsuleCollider::SetHeight)
        .Property("direction", &CapsuleCollider::direction, &CapsuleCollider::SetDirection);
}

ENGINE_REGISTER_COMPONENT(MeshCollider);
// convex goes through its setter, but the geometry is bound directly to the private arrays.
// Filling vertices or indices therefore runs no MeshCollider code, and the order in which the two
// arrays arrive does not matter to this binding. The serialized names drop the trailing underscore
// of the members.
void MeshCollider::Reflect(Reflection::TypeBuilder<MeshCollider>& b) {
    b.Base<Collider>()
        .Property("convex", &MeshCollider::convex, &MeshCollider::SetConvex)
        .Field("vertices", &MeshCollider::vertices_)
        .Field("indices", &MeshCollider::indices_);
}

// Shared entries of the joints below, which reach them through Base<Joint>(). The connected body
// uses the separate Ref accessor pair, so its serialized name differs from the getter's name; the
// other entries use the same name for both.
void Joint::Reflect(Reflection::TypeBuilder<Joint>& b) {
    b.Property("connectedBody", &Joint::connectedBodyRef, &Joint::SetConnectedBodyRef)
        .Property("anchor", &Joint::anchor, &Joint::SetAnchor)
        .Property("connectedAnchor", &Joint::connectedAnchor, &Joint::SetConnectedAnchor)
        .Property("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor,
                  &Joint::SetAutoConfigureConnectedAnchor)
        .Property("axis", &Joint::axis, &Joint::SetAxis)
        .Property("breakForce", &Joint::breakForce, &Joint::SetBreakForce)
        .Property("breakTorque", &Joint::breakTorque, &Joint::SetBreakTorque)
        .Property("enableCollision", &Joint::enableCollision, &Joint::SetEnableCollision)
        .Property("massScale", &Joint::massScale, &Joint::SetMassScale)
        .Property("connectedMassScale", &Joint::connectedMassScale, &Joint::SetConnectedMassScale);
}

ENGINE_REGISTER_COMPONENT(SpringJoint);
// The five spring settings are passed one at a time through their setters, so a setter can see a
// minDistance whose matching maxDistance has not been loaded yet.
void SpringJoint::Reflect(Reflection::TypeBuilder<SpringJoint>& b) {
    b.Base<Joint>()
        .Property("spring", &SpringJoint::spring, &SpringJoint::SetSpring)
        .Property("damper", &SpringJoint::damper, &SpringJoint::SetDamper)
        .Property("minDistance", &SpringJoint::minDistance, &SpringJoint::SetMinDistance)
        .Property("maxDistance", &SpringJoint::maxDistance, &SpringJoint::SetMaxDistance)
        .Property("tolerance", &SpringJoint::tolerance, &SpringJoint::SetTolerance);
}

ENGINE_REGISTER_COMPONENT(FixedJoint);
// Adds no names of its own; everything that can be configured on this joint comes from Joint.
void FixedJoint::Reflect(Reflection::TypeBuilder<FixedJoint>& b) { b.Base<Joint>(); }

ENGINE_REGISTER_STRUCT(JointDrive);
// Registered as a struct, not a component: it is a plain value with no object of its own, and its
// members are written directly without checks.
void JointDrive::Reflect(Reflection::TypeBuilder<JointDrive>& b) {
    b.Field("positionSpring", &JointDrive::positionSpring)
        .Field("positionDamper", &JointDrive::positionDamper)
        .Field("maximumForce", &JointDrive::maximumForce);
}

ENGINE_REGISTER_STRUCT(SoftJointLimit);
void SoftJointLimit::Reflect(Reflection::TypeBuilder<SoftJointLimit>& b) { b.Field("limit", &SoftJointLimit::limit); }

ENGINE_REGISTER_COMPONENT(ConfigurableJoint);
// The three linear axes have a motion mode each but share one linearLimit. The angular axes
// differ: X has separate low and high limits, while Y and Z have one limit each. The drives follow
// a similar split, with X on its own, Y and Z together, and slerpDrive as the separate entry
// beside them.
void ConfigurableJoint::Reflect(Reflection::TypeBuilder<ConfigurableJoint>& b) {
    using C = ConfigurableJoint;
    b.Base<Joint>()
        .Property("secondaryAxis", &C::secondaryAxis, &C::SetSecondaryAxis)
        .Property("configuredInWorldSpace", &C::configuredInWorldSpace, &C::SetConfiguredInWorldSpace)
        .Property("xMotion", &C::xMotion, &C::SetXMotion)
        .Property("yMotion", &C::yMotion, &C::SetYMotion)
        .Property("zMotion", &C::zMotion, &C::SetZMotion)
        .Property("angularXMotion", &C::angularXMotion, &C::SetAngularXMotion)
        .Property("angularYMotion", &C::angularYMotion, &C::SetAngularYMotion)
        .Property("angularZMotion", &C::angularZMotion, &C::SetAngularZMotion)
        .Property("linearLimit", &C::linearLimit, &C::SetLinearLimit)
        .Property("lowAngularXLimit", &C::lowAngularXLimit, &C::SetLowAngularXLimit)
        .Property("highAngularXLimit", &C::highAngularXLimit, &C::SetHighAngularXLimit)
        .Property("angularYLimit", &C::angularYLimit, &C::SetAngularYLimit)
        .Property("angularZLimit", &C::angularZLimit, &C::SetAngularZLimit)
        .Property("targetRotation", &C::targetRotation, &C::SetTargetRotation)
        .Property("angularXDrive", &C::angularXDrive, &C::SetAngularXDrive)
        .Property("angularYZDrive", &C::angularYZDrive, &C::SetAngularYZDrive)
        .Property("slerpDrive", &C::slerpDrive, &C::SetSlerpDrive)
        .Property("rotationDriveMode", &C::rotationDriveMode, &C::SetRotationDriveMode);
}

}  // namespace Engine
