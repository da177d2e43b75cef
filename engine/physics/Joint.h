#pragma once
// Base of the joints. A joint sits on an object with a Rigidbody and ties that body
// to `connectedBody`, or to a fixed point of the world when it has none. When the
// force or torque the joint applied in a step exceeds its break force or torque it
// is removed: the components on its object receive OnJointBreak(force) after the
// step and the joint component is destroyed at the end of the frame.
//
// Joints can be added and destroyed at any time, and either body may be destroyed
// first: a joint whose connected body is gone holds to the world until it is given
// another one.
#include <limits>

#include "engine/assets/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/scene/Component.h"

namespace Engine {

class Rigidbody;
namespace PhysicsDetail {
struct JointRec;
class World;
}  // namespace PhysicsDetail

class Joint : public Component {
public:
    // The fields every joint shares (used by the reflected joint types).
    static void Reflect(Reflection::TypeBuilder<Joint>& b);
    ~Joint() override;

    Rigidbody* connectedBody() const;
    void SetConnectedBody(Rigidbody* body);
    Ref<Rigidbody> connectedBodyRef() const { return connectedBody_; }
    void SetConnectedBodyRef(Ref<Rigidbody> body) { SetConnectedBody(body.Get()); }
    // The body on the joint's own object.
    Rigidbody* body() const;

    // Anchor on this body, in the object's local space.
    Vector3 anchor() const { return anchor_; }
    void SetAnchor(Vector3 a);
    // Anchor on the connected body, in its local space (world space without one).
    Vector3 connectedAnchor() const { return connectedAnchor_; }
    void SetConnectedAnchor(Vector3 a);
    // When set, the connected anchor is placed where the anchor is when the joint
    // starts acting (or gets a new connected body or anchor).
    bool autoConfigureConnectedAnchor() const { return autoConfigure_; }
    void SetAutoConfigureConnectedAnchor(bool v);
    // The joint's primary axis, in the object's local space.
    Vector3 axis() const { return axis_; }
    void SetAxis(Vector3 a);

    float breakForce() const { return breakForce_; }
    void SetBreakForce(float f);
    float breakTorque() const { return breakTorque_; }
    void SetBreakTorque(float t);
    // Whether the two connected bodies collide with each other (off by default).
    bool enableCollision() const { return enableCollision_; }
    void SetEnableCollision(bool v);
    // Scales the inverse mass of this body (massScale) and of the connected body
    // (connectedMassScale) as the joint sees them.
    float massScale() const { return massScale_; }
    void SetMassScale(float s);
    float connectedMassScale() const { return connectedMassScale_; }
    void SetConnectedMassScale(float s);

    // Force and torque the joint applied to this body in the last step.
    Vector3 currentForce() const { return currentForce_; }
    Vector3 currentTorque() const { return currentTorque_; }
    bool broken() const { return broken_; }

    PhysicsDetail::JointRec* record() const { return rec_; }

protected:
    Joint() = default;
    void OnEnable() override;
    void OnDisable() override;
    // Settings that need the joint to be rebuilt changed.
    void Rebuild();

    Ref<Rigidbody> connectedBody_;
    Vector3 anchor_;
    Vector3 connectedAnchor_;
    Vector3 axis_ = Vector3::right;
    bool autoConfigure_ = true;
    float breakForce_ = std::numeric_limits<float>::infinity();
    float breakTorque_ = std::numeric_limits<float>::infinity();
    bool enableCollision_ = false;
    float massScale_ = 1.0f;
    float connectedMassScale_ = 1.0f;

private:
    friend class PhysicsDetail::World;
    PhysicsDetail::JointRec* rec_ = nullptr;
    Vector3 currentForce_;
    Vector3 currentTorque_;
    bool broken_ = false;
};

}  // namespace Engine
