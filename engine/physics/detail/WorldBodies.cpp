// The 3D world: bodies entering and leaving, their compound shapes, mass, flags and moves.
#include "engine/physics/detail/WorldInternal.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/SpringJoint.h"
#include "engine/scene/GameObject.h"

namespace Engine::PhysicsDetail {

// ---------------------------------------------------------------------------------
// Registration

BodyRec* World::RecordOfBody(const Rigidbody* rb) const { return rb ? rb->rec_ : nullptr; }

// Enters a body with an empty shape; structureDirty_ leaves its colliders to a later pass. A
// component that already has a record is left alone. Ids only grow and records are appended, which
// keeps bodies_ in id order.
void World::AddBody(Rigidbody* comp) {
    if (comp->rec_) return;
    EnsureWorld();
    auto rec = std::make_unique<BodyRec>();
    BodyRec& b = *rec;
    b.id = nextId_++;
    b.comp = comp;
    b.ref = Ref<Rigidbody>(comp);
    b.kinematic = comp->isKinematic_;
    b.empty = std::make_unique<btEmptyShape>();
    b.root = b.empty.get();
    // Mass and inertia are provisional here; UpdateBodyMass sets both below.
    btRigidBody::btRigidBodyConstructionInfo ci(comp->mass_, nullptr, b.root, btVector3(0, 0, 0));
    b.rb = std::make_unique<btRigidBody>(ci);
    b.rb->setUserIndex(kKindBody);
    b.rb->setUserPointer(&b);
    Transform* t = comp->transform();
    b.transform = t;
    b.lastPos = t->position();
    b.lastRot = t->rotation();
    const btTransform pose = MakePose(b.lastPos, b.lastRot);
    b.rb->setWorldTransform(pose);
    // Bullet derives a kinematic body's velocity from the difference between these two poses, so
    // they must start equal.
    b.rb->setInterpolationWorldTransform(pose);
    b.prePosition = pose.getOrigin();
    b.layerBits = 1 << comp->gameObject()->layer();
    comp->rec_ = &b;
    bodies_.push_back(std::move(rec));
    UpdateBodyMass(b);
    UpdateBodyFlags(b);
    // Needs the factors set by UpdateBodyFlags: with y frozen, a pending (3, 4, 0) enters as (3,
    // 0, 0).
    b.rb->setLinearVelocity(ToBt(comp->pendingVelocity_) * b.rb->getLinearFactor());
    b.rb->setAngularVelocity(ToBt(comp->pendingAngularVelocity_) * b.rb->getAngularFactor());
    comp->pendingVelocity_ = comp->pendingAngularVelocity_ = Vector3::zero;
    AddBodyToWorld(b);
    structureDirty_ = true;
}

// A body already in the world is taken out first, which gives it a new proxy and new pairs. Group
// 1 and mask -1 say nothing about layers: the overlap filter set in EnsureWorld replaces Bullet's
// own group and mask test.
void World::AddBodyToWorld(BodyRec& b) {
    if (b.rb->isInWorld()) dynamics_->removeRigidBody(b.rb.get());
    dynamics_->addRigidBody(b.rb.get(), 1, -1);
    // Kinematic bodies never sleep, so whatever they move is woken every step.
    if (b.kinematic) b.rb->forceActivationState(DISABLE_DEACTIVATION);
    else if (b.rb->getActivationState() == DISABLE_DEACTIVATION || b.rb->getActivationState() == ISLAND_SLEEPING)
        b.rb->forceActivationState(ACTIVE_TAG);
    // Also resets the sleep timer. It cannot lift DISABLE_DEACTIVATION, so kinematic bodies keep
    // that state, and leaving it takes the forced change above.
    b.rb->activate(true);
}

void World::RemoveBody(Rigidbody* comp) {
    BodyRec* rec = comp->rec_;
    if (!rec) return;
    // Constraints refer to the btRigidBody, so they must go before it does; dirty marks the joints
    // to be built again.
    for (auto& j : joints_)
        if (j->bodyA == rec || j->bodyB == rec) {
            ReleaseJointConstraint(*j);
            j->dirty = true;
        }
    // The collider records live on without the body, so their pointers to it are cleared before it
    // is erased.
    for (ColliderRec* c : rec->solids) c->body = nullptr, c->built = false;
    for (ColliderRec* c : rec->triggers) {
        c->body = nullptr;
        c->built = false;
        DetachOwnObject(*c);
    }
    if (dynamics_ && rec->rb->isInWorld()) dynamics_->removeRigidBody(rec->rb.get());
    comp->rec_ = nullptr;
    // Parked in the component, where AddBody picks the velocities up if the body enters again.
    comp->pendingVelocity_ = FromBt(rec->rb->getLinearVelocity());
    comp->pendingAngularVelocity_ = FromBt(rec->rb->getAngularVelocity());
    EraseRec(bodies_, rec);
    structureDirty_ = true;
    DestroyWorldIfEmpty();
}


// Picks the root shape: the empty one without solids, a lone collider's own shape if it sits
// exactly on the body's origin, otherwise the compound. Mass, sweep settings and proxy depend on
// that choice and follow it.
void World::RebuildBodyShape(BodyRec& b) {
    b.shapeDirty = false;
    btCollisionShape* root = b.empty.get();
    // A member buffer: a body whose collider is resized every step (a shrinking
    // fragment) comes through here every step.
    std::vector<ColliderRec*>& parts = shapeParts_;
    parts.clear();
    for (ColliderRec* c : b.solids)
        if (c->shape.shape) parts.push_back(c);
    auto localOf = [&](const ColliderRec& c) {
        // The centre is scaled, turned, then moved: scale (2, 1, 1), centre (1, 0, 0), no rotation
        // and relPos (0, 3, 0) put the child at (2, 3, 0).
        const Vector3 offset = c.relPos + c.relRot * Vector3::Scale(c.scale, c.comp->center());
        return MakePose(offset, c.relRot);
    };
    // A direct root has no pose of its own, so even the smallest offset needs the compound.
    // Triangle meshes go through the compound in every case.
    if (parts.size() == 1 && Vector3::ExactlyEqual(parts[0]->relPos, Vector3::zero) &&
        Quaternion::ExactlyEqual(parts[0]->relRot, Quaternion::identity) &&
        Vector3::ExactlyEqual(parts[0]->comp->center(), Vector3::zero) && !parts[0]->shape.triangleMesh) {
        root = parts[0]->shape.shape.get();
    } else if (!parts.empty()) {
        if (!b.compound) b.compound = std::make_unique<btCompoundShape>();
        // Refilled in place, so the compound keeps its address and counts as the same root below.
        while (b.compound->getNumChildShapes() > 0)
            b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
        for (ColliderRec* c : parts) b.compound->addChildShape(localOf(*c), c->shape.shape.get());
        b.compound->recalculateLocalAabb();
        root = b.compound.get();
    }
    int bits = 0;
    // One bit per layer: solids on layers 0 and 3 give 1 | 8 = 9.
    for (ColliderRec* c : b.solids) bits |= 1 << c->layer;
    if (!bits) bits = 1 << b.comp->gameObject()->layer();
    const bool bitsChanged = bits != b.layerBits;
    b.layerBits = bits;
    if (root != b.root) {
        b.root = root;
        b.rb->setCollisionShape(root);
        UpdateBodyMass(b);
        ApplyCcd(b);
        if (dynamics_) AddBodyToWorld(b);  // new proxy: pairs and algorithms for the new shape
    } else {
        UpdateBodyMass(b);
        ApplyCcd(b);
        if (dynamics_ && b.rb->isInWorld()) {
            if (!b.kinematic) b.rb->activate(true);
            // Inactive objects are left out of the world's own box updates (see EnsureWorld), so
            // the new size is passed on here.
            dynamics_->updateSingleAabb(b.rb.get());
            if (bitsChanged) RefreshBody(b);
        }
    }
}

void World::UpdateBodyMass(BodyRec& b) {
    if (b.kinematic) {
        b.rb->setMassProps(0, btVector3(0, 0, 0));
    } else {
        // Bullet takes zero mass as immovable, so a dynamic body is kept just above it.
        const float mass = std::max(1e-7f, b.comp->mass_);
        btVector3 inertia(0, 0, 0);
        // Mass 3 gives 0.5 about each axis. Bullet reads zero inertia as infinite, and the body
        // could not be turned.
        if (b.root == b.empty.get()) inertia = btVector3(1, 1, 1) * (mass / 6.0f);  // a unit cube
        else b.root->calculateLocalInertia(mass, inertia);
        b.rb->setMassProps(mass, inertia);
    }
    b.rb->updateInertiaTensor();
    // Comes last because setMassProps changes the static flag, and setGravity turns the
    // acceleration into a force using the current mass.
    UpdateBodyFlags(b);
}

void World::UpdateBodyFlags(BodyRec& b) {
    Rigidbody* c = b.comp;
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT;
    b.rb->setCollisionFlags(flags);
    // Without this flag addRigidBody would overwrite the body's own gravity with the world's.
    b.rb->setFlags(b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.rb->setGravity(c->useGravity_ && !b.kinematic ? ToBt(gravity_) : btVector3(0, 0, 0));
    // A set bit freezes an axis: k = 20 (4 + 16) gives the linear factor (1, 0, 1) and the angular
    // factor (0, 1, 1).
    const int k = int(c->constraints_);
    b.rb->setLinearFactor(btVector3(k & 2 ? 0.f : 1.f, k & 4 ? 0.f : 1.f, k & 8 ? 0.f : 1.f));
    b.rb->setAngularFactor(btVector3(k & 16 ? 0.f : 1.f, k & 32 ? 0.f : 1.f, k & 64 ? 0.f : 1.f));
    // The energy threshold is per unit mass: E = v^2 / 2.
    const float v = std::sqrt(2.0f * std::max(0.0f, c->sleepThreshold_));
    // A threshold of 0.005 gives sqrt(0.01) = 0.1, used for both linear and angular speed.
    b.rb->setSleepingThresholds(v, v);
}

void World::UpdateDamping(BodyRec& b, float dt) {
    // Drag divides the velocity by (1 + drag * dt) each step; Bullet multiplies by
    // (1 - damping)^dt, so damping = 1 - (1 + drag * dt)^(-1/dt).
    auto factor = [dt](float drag) {
        if (drag <= 0) return 0.0f;
        // With drag 2 and dt 0.5 this is 1 - 2^-2 = 0.75; Bullet then keeps 0.25^0.5 = 0.5 of the
        // velocity, the same as 1 / (1 + 2 * 0.5).
        return float(1.0 - std::pow(1.0 + double(drag) * dt, -1.0 / dt));
    };
    b.rb->setDamping(factor(b.comp->drag_), factor(b.comp->angularDrag_));
    b.dampingDt = dt;
}

void World::ApplyCcd(BodyRec& b) {
    const CollisionDetectionMode mode = b.comp->detection_;
    if (mode == CollisionDetectionMode::Discrete || b.kinematic || b.root == b.empty.get()) {
        // A threshold of zero switches Bullet's continuous motion test off.
        b.rb->setCcdMotionThreshold(0);
        b.rb->setCcdSweptSphereRadius(0);
        return;
    }
    float r = 1e30f;
    // The smallest part decides, as it is the first that could pass through something.
    for (ColliderRec* c : b.solids)
        if (c->shape.shape) r = std::min(r, InscribedRadius(c->shape.shape.get()));
    if (r >= 1e30f) r = 0.01f;
    // Sweep once the body moves more than half its inscribed radius in a step.
    b.rb->setCcdMotionThreshold(r * 0.5f);
    // The swept sphere stays inside the shape: r = 0.5 gives a threshold of 0.25 and a sphere of
    // 0.45.
    b.rb->setCcdSweptSphereRadius(r * 0.9f);
}

void World::BodyKinematicChanged(BodyRec* b) {
    const bool k = b->comp->isKinematic_;
    if (k == b->kinematic) return;
    b->kinematic = k;
    bool meshes = false;
    for (ColliderRec* c : b->solids)
        if (c->shape.type == kShapeMesh) {
            BuildShape(*c, c->scale);
            meshes = true;
        }
    if (!k) b->rb->setInterpolationWorldTransform(b->rb->getWorldTransform());
    // With the root cleared, RebuildBodyShape sees a change even if the compound is reused, and so
    // adds the body anew as the other branch does.
    if (meshes) {
        b->root = nullptr;  // force a new root
        RebuildBodyShape(*b);
    } else {
        UpdateBodyMass(*b);
        ApplyCcd(*b);
        AddBodyToWorld(*b);
    }
    if (k) {
        b->rb->setLinearVelocity(btVector3(0, 0, 0));
        b->rb->setAngularVelocity(btVector3(0, 0, 0));
    }
}

void World::BodyMassChanged(BodyRec* b) { UpdateBodyMass(*b); }
void World::BodyGravityChanged(BodyRec* b) {
    UpdateBodyFlags(*b);
    // Bullet does not move a sleeping body, so new gravity would go unnoticed until something else
    // woke it.
    if (!b->kinematic) b->rb->activate(true);
}
void World::BodyDetectionChanged(BodyRec* b) { ApplyCcd(*b); }
void World::BodyConstraintsChanged(BodyRec* b) {
    UpdateBodyFlags(*b);
    // The factors limit later changes only; motion already present along a newly frozen axis has
    // to be removed here.
    b->rb->setLinearVelocity(b->rb->getLinearVelocity() * b->rb->getLinearFactor());
    b->rb->setAngularVelocity(b->rb->getAngularVelocity() * b->rb->getAngularFactor());
}
void World::BodySleepThresholdChanged(BodyRec* b) { UpdateBodyFlags(*b); }

// Sets both poses so that the jump is not taken for movement. The component's transform is not
// touched here.
void World::Teleport(BodyRec* b, const btTransform& pose, bool keepVelocity) {
    b->rb->setWorldTransform(pose);
    b->rb->setInterpolationWorldTransform(pose);
    if (!keepVelocity) {
        b->rb->setLinearVelocity(btVector3(0, 0, 0));
        b->rb->setAngularVelocity(btVector3(0, 0, 0));
    }
    if (!b->kinematic) b->rb->activate(true);
    // Updates the box at once, so the broadphase does not keep the body at its old place until the
    // next step.
    if (dynamics_ && b->rb->isInWorld()) dynamics_->updateSingleAabb(b->rb.get());
}

}  // namespace Engine::PhysicsDetail
