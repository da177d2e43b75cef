#pragma once
// A 2D rigid body in the x-y plane. Colliders2D on its object and on descendants
// without a body of their own are its fixtures. The object's transform follows the
// body after every step (x, y and the rotation about z; z is kept); changing the
// transform teleports the body at the next step.
#include "engine/assets/Reflection.h"
#include "engine/core/Vector.h"
#include "engine/physics2d/Physics2DTypes.h"
#include "engine/scene/Component.h"

namespace Engine {

namespace Physics2DDetail {
struct BodyRec2D;
class World2D;
}  // namespace Physics2DDetail

class Rigidbody2D : public Component {
    ENGINE_REFLECTED(Rigidbody2D)
public:
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType() const { return type_; }
    void SetBodyType(RigidbodyType2D t);
    bool isKinematic() const { return type_ == RigidbodyType2D::Kinematic; }
    void SetIsKinematic(bool k) { SetBodyType(k ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic); }
    float mass() const { return mass_; }
    void SetMass(float m);
    float drag() const { return drag_; }
    void SetDrag(float d);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float d);
    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float s);
    RigidbodyConstraints2D constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints2D c);
    CollisionDetectionMode2D collisionDetectionMode() const { return detection_; }
    void SetCollisionDetectionMode(CollisionDetectionMode2D m);

    Vector2 position() const;
    void SetPosition(Vector2 p);
    // Degrees, counter-clockwise.
    float rotation() const;
    void SetRotation(float degrees);
    Vector2 velocity() const;
    void SetVelocity(Vector2 v);
    // Degrees per second.
    float angularVelocity() const;
    void SetAngularVelocity(float w);

    void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);
    void AddForceAtPosition(Vector2 force, Vector2 position, ForceMode2D mode = ForceMode2D::Force);
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);
    // Kinematic bodies move there during the next step; dynamic ones are teleported.
    void MovePosition(Vector2 p);
    void MoveRotation(float degrees);

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    Physics2DDetail::BodyRec2D* record() const { return rec_; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;

private:
    friend class Physics2DDetail::World2D;
    Physics2DDetail::BodyRec2D* rec_ = nullptr;
    RigidbodyType2D type_ = RigidbodyType2D::Dynamic;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    float gravityScale_ = 1.0f;
    RigidbodyConstraints2D constraints_ = RigidbodyConstraints2D::None;
    CollisionDetectionMode2D detection_ = CollisionDetectionMode2D::Discrete;
    Vector2 pendingVelocity_;
    float pendingAngularVelocity_ = 0;
};

}  // namespace Engine
