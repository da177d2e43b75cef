#pragma once
// A rigid body: puts its object under the simulation. Colliders on its object and on
// descendants without a body of their own form its shape. One body per object.
//
// The body's position and rotation are the simulation's; the object's transform is
// brought in line after every step. Changing the transform directly teleports the
// body at the next step. Kinematic bodies are moved with MovePosition/MoveRotation:
// the move happens during the next step with the velocity it implies, so bodies
// resting on them are carried along.
#include <limits>

#include "engine/assets/Reflection.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Component.h"

namespace Engine {

namespace PhysicsDetail {
struct BodyRec;
class World;
}  // namespace PhysicsDetail

class Rigidbody : public Component {
    ENGINE_REFLECTED(Rigidbody)
public:
    ~Rigidbody() override;

    // kilograms, above 0
    float mass() const { return mass_; }
    void SetMass(float mass);
    // Linear drag: each step the velocity is divided by (1 + drag * dt).
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool kinematic);
    RigidbodyConstraints constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints c);
    CollisionDetectionMode collisionDetectionMode() const { return detection_; }
    void SetCollisionDetectionMode(CollisionDetectionMode mode);
    // Angular speed limit in rad/s (7 by default).
    float maxAngularVelocity() const { return maxAngularVelocity_; }
    void SetMaxAngularVelocity(float v);
    // Mass-normalised kinetic energy below which the body may fall asleep.
    float sleepThreshold() const { return sleepThreshold_; }
    void SetSleepThreshold(float e);

    // The body's pose in the simulation (may differ from the transform until the
    // next step). Setting it teleports the body.
    Vector3 position() const;
    void SetPosition(Vector3 p);
    Quaternion rotation() const;
    void SetRotation(Quaternion q);
    // Centre of mass: the body's origin.
    Vector3 worldCenterOfMass() const { return position(); }

    // m/s and rad/s, world space.
    Vector3 velocity() const;
    void SetVelocity(Vector3 v);
    Vector3 angularVelocity() const;
    void SetAngularVelocity(Vector3 w);
    // Velocity of a world point moving with the body.
    Vector3 GetPointVelocity(Vector3 worldPoint) const;

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    // A push away from `position`, falling off linearly to 0 at `radius` (no falloff
    // when radius is 0). The direction is taken from a point `upwardsModifier` below
    // the explosion, which lifts the body.
    void AddExplosionForce(float explosionForce, Vector3 position, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);

    // Kinematic bodies: move to the pose during the next step, carrying what rests
    // on them. Dynamic bodies are teleported (keeping their velocity).
    void MovePosition(Vector3 p);
    void MoveRotation(Quaternion q);

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    PhysicsDetail::BodyRec* record() const { return rec_; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;

private:
    friend class PhysicsDetail::World;
    PhysicsDetail::BodyRec* rec_ = nullptr;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    CollisionDetectionMode detection_ = CollisionDetectionMode::Discrete;
    float maxAngularVelocity_ = 7.0f;
    float sleepThreshold_ = 0.005f;
    // Values set before the body entered the simulation.
    Vector3 pendingVelocity_;
    Vector3 pendingAngularVelocity_;
};

}  // namespace Engine
