/*
 * Connects the Rigidbody component to its Bullet body, which is reached through the record rec_.
 * Settings such as mass and drag are stored in the component first and passed on to the World only
 * if a record exists, so they can be set at any time. Motion state lives in the Bullet body while
 * there is a record; without one, poses go to the transform and velocities wait in the pending
 * members. Forces and torques are converted to what Bullet expects and then wake the body, and
 * kinematic bodies ignore them.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/detail/World.h"
#include "engine/scene/GameObject.h"

namespace Engine {

using PhysicsDetail::FromBt;
using PhysicsDetail::ToBt;
using PhysicsDetail::World;

namespace {
// I * v in world space, from the body's principal inertia.
btVector3 WorldInertiaTimes(const btRigidBody* rb, const btVector3& v) {
    const btMatrix3x3& r = rb->getWorldTransform().getBasis();
    const btVector3 inv = rb->getInvInertiaDiagLocal();
    // The transpose of a rotation is its inverse, so this turns v into the body's own axes, where
    // the inertia is three plain numbers. The last line turns the result back to world space.
    btVector3 local = r.transpose() * v;
    // Bullet stores the inverse inertia, so dividing by it multiplies by the inertia: with an
    // inverse of 0.5, a component of 3 becomes 6. An inverse of 0 means the axis cannot be turned,
    // and the component becomes 0 instead of a division by zero.
    for (int i = 0; i < 3; ++i) local[i] = inv[i] != 0 ? local[i] / inv[i] : 0;
    return r * local;
}
}  // namespace

Rigidbody::~Rigidbody() {
    if (rec_) World::Get().RemoveBody(this);
}

void Rigidbody::OnEnable() { World::Get().AddBody(this); }
void Rigidbody::OnDisable() { World::Get().RemoveBody(this); }
// Colliders on descendants belong to the nearest body above them, so moving this object in the
// hierarchy can change which shapes make up which body.
void Rigidbody::OnTransformParentChanged() { World::Get().HierarchyChanged(); }

void Rigidbody::SetMass(float mass) {
    // Written as !(mass > 0) so that NaN is refused too, since mass <= 0 would let it through. A
    // refused value leaves the old mass in place, which keeps mass_ positive and finite for the
    // division in AddForce.
    if (!(mass > 0) || !std::isfinite(mass)) {
        Log::Warning("Rigidbody " + gameObject()->name() + ": mass must be a positive number");
        return;
    }
    mass_ = mass;
    if (rec_) World::Get().BodyMassChanged(rec_);
}

void Rigidbody::SetDrag(float drag) {
    drag_ = std::max(0.0f, drag);
    // The damping of a step depends on both drag and dt: drag 1 at dt 0.02 divides the velocity by
    // 1.02. No step has a length of -1, so this marks the record's damping as out of date.
    if (rec_) rec_->dampingDt = -1;
}

void Rigidbody::SetAngularDrag(float drag) {
    angularDrag_ = std::max(0.0f, drag);
    if (rec_) rec_->dampingDt = -1;
}

void Rigidbody::SetUseGravity(bool use) {
    if (useGravity_ == use) return;
    useGravity_ = use;
    if (rec_) World::Get().BodyGravityChanged(rec_);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    if (isKinematic_ == kinematic) return;
    isKinematic_ = kinematic;
    if (rec_) World::Get().BodyKinematicChanged(rec_);
}

void Rigidbody::SetConstraints(RigidbodyConstraints c) {
    // Keeps only the six freeze bits: 255 becomes 126, and 1 becomes 0.
    constraints_ = RigidbodyConstraints(int(c) & 126);
    if (rec_) World::Get().BodyConstraintsChanged(rec_);
}

void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode mode) {
    detection_ = mode;
    if (rec_) World::Get().BodyDetectionChanged(rec_);
}

void Rigidbody::SetMaxAngularVelocity(float v) { maxAngularVelocity_ = std::max(0.0f, v); }

void Rigidbody::SetSleepThreshold(float e) {
    sleepThreshold_ = std::max(0.0f, e);
    if (rec_) World::Get().BodySleepThresholdChanged(rec_);
}

Vector3 Rigidbody::position() const {
    if (rec_) return FromBt(rec_->rb->getWorldTransform().getOrigin());
    return transform()->position();
}

void Rigidbody::SetPosition(Vector3 p) {
    if (!rec_) {
        transform()->SetPosition(p);
        return;
    }
    // Starts from the current pose so that only the position is replaced and the rotation is kept.
    btTransform t = rec_->rb->getWorldTransform();
    t.setOrigin(ToBt(p));
    World::Get().Teleport(rec_, t, true);
}

Quaternion Rigidbody::rotation() const {
    if (rec_) return FromBt(rec_->rb->getWorldTransform().getRotation());
    return transform()->rotation();
}

void Rigidbody::SetRotation(Quaternion q) {
    if (!rec_) {
        transform()->SetRotation(q);
        return;
    }
    btTransform t = rec_->rb->getWorldTransform();
    t.setRotation(ToBt(Quaternion::Normalize(q)));
    World::Get().Teleport(rec_, t, true);
}

Vector3 Rigidbody::velocity() const { return rec_ ? FromBt(rec_->rb->getLinearVelocity()) : pendingVelocity_; }

void Rigidbody::SetVelocity(Vector3 v) {
    if (!rec_) {
        pendingVelocity_ = v;
        return;
    }
    // The factor is applied per axis, so an axis with factor 0 gets no velocity: (3, 4, 5) with
    // factor (1, 0, 1) gives (3, 0, 5).
    rec_->rb->setLinearVelocity(ToBt(v) * rec_->rb->getLinearFactor());
    // Setting a zero velocity does not wake a sleeping body.
    if (v.SqrMagnitude() > 0 && !rec_->kinematic) rec_->rb->activate(true);
}

Vector3 Rigidbody::angularVelocity() const {
    return rec_ ? FromBt(rec_->rb->getAngularVelocity()) : pendingAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
    if (!rec_) {
        pendingAngularVelocity_ = w;
        return;
    }
    rec_->rb->setAngularVelocity(ToBt(w) * rec_->rb->getAngularFactor());
    if (w.SqrMagnitude() > 0 && !rec_->kinematic) rec_->rb->activate(true);
}

Vector3 Rigidbody::GetPointVelocity(Vector3 worldPoint) const {
    if (!rec_) return pendingVelocity_;
    const btRigidBody* rb = rec_->rb.get();
    // Bullet wants the offset from the centre of mass, not a world point, and adds the spin's
    // share to the linear velocity. Spin (0, 2, 0) at offset (1, 0, 0) adds (0, 0, -2).
    return FromBt(rb->getVelocityInLocalPoint(ToBt(worldPoint) - rb->getCenterOfMassPosition()));
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (!rec_) {
        // Outside the simulation only the instant modes have an effect: an impulse of 6 on a mass
        // of 2 adds 3 m/s. Force and Acceleration act over a step, so they are dropped.
        if (mode == ForceMode::Impulse) pendingVelocity_ += force / mass_;
        else if (mode == ForceMode::VelocityChange) pendingVelocity_ += force;
        return;
    }
    if (rec_->kinematic) return;
    btRigidBody* rb = rec_->rb.get();
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force: rb->applyCentralForce(f); break;
        // Multiplying by the mass cancels Bullet's own division by it: 3 m/s^2 on 2 kg is applied
        // as 6 N.
        case ForceMode::Acceleration: rb->applyCentralForce(f * mass_); break;
        case ForceMode::Impulse: rb->applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: rb->applyCentralImpulse(f * mass_); break;
    }
    // Bullet does not wake a sleeping body when a force is applied, so without this the push would
    // not move it.
    rb->activate(true);
}

void Rigidbody::AddRelativeForce(Vector3 force, ForceMode mode) { AddForce(rotation() * force, mode); }

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 pos, ForceMode mode) {
    if (!rec_) {
        AddForce(force, mode);
        return;
    }
    if (rec_->kinematic) return;
    btRigidBody* rb = rec_->rb.get();
    const btVector3 f = ToBt(force);
    const btVector3 rel = ToBt(pos) - rb->getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force: rb->applyForce(f, rel); break;
        case ForceMode::Acceleration: rb->applyForce(f * mass_, rel); break;
        case ForceMode::Impulse: rb->applyImpulse(f, rel); break;
        case ForceMode::VelocityChange: rb->applyImpulse(f * mass_, rel); break;
    }
    rb->activate(true);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    if (!rec_) {
        // An angular impulse would need the inertia, which comes from the Bullet body, so only a
        // direct change of spin can be kept for later.
        if (mode == ForceMode::VelocityChange) pendingAngularVelocity_ += torque;
        return;
    }
    if (rec_->kinematic) return;
    btRigidBody* rb = rec_->rb.get();
    const btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force: rb->applyTorque(t); break;
        // Same idea as the mass factor in AddForce, but the inertia differs per axis, so the
        // scaling goes through WorldInertiaTimes.
        case ForceMode::Acceleration: rb->applyTorque(WorldInertiaTimes(rb, t)); break;
        case ForceMode::Impulse: rb->applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange: rb->applyTorqueImpulse(WorldInertiaTimes(rb, t)); break;
    }
    rb->activate(true);
}

void Rigidbody::AddRelativeTorque(Vector3 torque, ForceMode mode) { AddTorque(rotation() * torque, mode); }

void Rigidbody::AddExplosionForce(float explosionForce, Vector3 pos, float radius, float upwardsModifier,
                                  ForceMode mode) {
    const Vector3 center = worldCenterOfMass();
    const float dist = Vector3::Distance(center, pos);
    if (radius > 0 && dist > radius) return;
    // With radius 10 and distance 2.5 the factor is 0.75, so a force of 100 pushes with 75. The
    // distance is measured from the real explosion point; upwardsModifier changes only the
    // direction.
    const float falloff = radius > 0 ? 1.0f - dist / radius : 1.0f;
    Vector3 dir = (center - (pos - Vector3(0, upwardsModifier, 0))).Normalized();
    // A body exactly at the lowered point has no direction to be pushed in, so it goes straight
    // up.
    if (dir.SqrMagnitude() == 0) dir = Vector3::up;
    AddForce(dir * (explosionForce * falloff), mode);
}

void Rigidbody::MovePosition(Vector3 p) {
    if (!rec_) {
        transform()->SetPosition(p);
        return;
    }
    // Only records the target for the next step; a second call before then replaces it. Position
    // and rotation have separate flags, so either can be requested alone.
    rec_->movePos = p;
    rec_->movePosPending = true;
}

void Rigidbody::MoveRotation(Quaternion q) {
    if (!rec_) {
        transform()->SetRotation(q);
        return;
    }
    rec_->moveRot = q;
    rec_->moveRotPending = true;
}

bool Rigidbody::IsSleeping() const { return rec_ && rec_->rb->getActivationState() == ISLAND_SLEEPING; }

void Rigidbody::Sleep() {
    if (!rec_ || rec_->kinematic) return;
    // Clears the motion first, so that the body does not resume its old velocity when something
    // wakes it.
    rec_->rb->setLinearVelocity(btVector3(0, 0, 0));
    rec_->rb->setAngularVelocity(btVector3(0, 0, 0));
    rec_->rb->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (rec_ && !rec_->kinematic) rec_->rb->activate(true);
}

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
Transform* RaycastHit::transform() const {
    // Prefers the body's object, so a hit on a child collider of a compound returns the transform
    // of the body, not of the child.
    if (Rigidbody* rb = rigidbody()) return rb->transform();
    return collider ? collider->transform() : nullptr;
}

}  // namespace Engine
