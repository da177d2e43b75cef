// The 3D world: which collider belongs to which body, and the transforms to and from the simulation.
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

// Finds the body of each collider again and redoes shape, relative pose and own object only where
// the body changed or nothing was built yet. Bodies that gained or lost a collider are marked on
// the way and rebuilt after the loop, when their collider lists are final.
void World::RebuildStructure() {
    structureDirty_ = false;
    std::vector<Transform*> chain;
    for (auto& cp : colliders_) {
        ColliderRec& c = *cp;
        Transform* end = nullptr;
        BodyRec* nb = FindAttachedBody(c.comp, chain, end);
        // Stored even if the body is unchanged, because a new parent in between alters the path
        // that SyncTransforms checks and UpdateRelativePose walks.
        c.chain = chain;
        c.chainEnd = end;
        // The built flag matters for a new static collider: its old and new body are both null,
        // yet it still needs a shape and an object.
        if (nb == c.body && c.built) continue;
        if (c.body) {
            std::erase(c.body->solids, &c);
            std::erase(c.body->triggers, &c);
            c.body->shapeDirty = true;
        }
        // The object goes before BuildShape runs, since it points at the shape that may be
        // replaced.
        DetachOwnObject(c);
        c.body = nb;
        Vector3 scale = c.transform->lossyScale();
        BuildShape(c, scale);
        bool dummy = false;
        UpdateRelativePose(c, dummy);
        if (nb) {
            InsertById(c.trigger ? nb->triggers : nb->solids, &c);
            nb->shapeDirty = true;
        }
        // A solid on a body takes part through the body's shape. Triggers and static colliders
        // need an object of their own.
        if (c.trigger || !nb) AttachOwnObject(c);
        c.built = true;
    }
    for (auto& b : bodies_)
        if (b->shapeDirty) RebuildBodyShape(*b);
    ReserveContactBuffers();
}

// ---------------------------------------------------------------------------------
// Transforms to simulation

void World::SyncTransforms() {
    if (!dynamics_) return;
    // Re-parenting anywhere on a collider's way to its body changes the structure.
    if (!structureDirty_)
        for (auto& cp : colliders_) {
            // Follows the live parents alongside the stored chain. If the chain is C, B and B now
            // hangs under X instead of the body, the walk ends at X, which differs from chainEnd.
            // One mismatch is enough, as the rebuild covers all colliders.
            Transform* t = cp->transform;
            for (Transform* e : cp->chain) {
                if (t != e) break;
                t = t->parent();
            }
            if (t != cp->chainEnd) {
                structureDirty_ = true;
                break;
            }
        }
    if (structureDirty_) RebuildStructure();

    for (auto& cp : colliders_) {
        ColliderRec& c = *cp;
        Transform* t = c.transform;
        const Vector3 scale = t->lossyScale();
        const bool attachedSolid = c.body && !c.trigger;
        if (!Vector3::ExactlyEqual(scale, c.scale)) {
            const bool newShape = BuildShape(c, scale);
            if (attachedSolid) {
                c.body->shapeDirty = true;
            } else if (newShape) {
                DetachOwnObject(c);
                AttachOwnObject(c);
            } else if (c.object) {
                // The shape was resized in place, so the object stays in the world and only its
                // bounding box needs updating.
                dynamics_->updateSingleAabb(c.object.get());
            }
        }
        if (attachedSolid) {
            bool changed = false;
            // Catches objects moved between the collider and its body, which shift the collider
            // within the body's shape.
            UpdateRelativePose(c, changed);
            if (changed) c.body->shapeDirty = true;
        }
        const int layer = c.comp->gameObject()->layer();
        if (layer != c.layer) {
            c.layer = layer;
            if (c.object) RefreshProxy(c.object.get());
            if (attachedSolid) c.body->shapeDirty = true;
        }
    }
    for (auto& bp : bodies_) {
        BodyRec& b = *bp;
        // Runs after the collider loop, so changes to several colliders of one body are taken in
        // by one rebuild.
        if (b.shapeDirty) RebuildBodyShape(b);
        Transform* t = b.transform;
        const Vector3 p = t->position();
        const Quaternion q = t->rotation();
        // lastPos and lastRot hold the pose that this loop or WriteBack left in the transform. A
        // difference means that something else moved it, and the body is placed there directly.
        if (!Vector3::ExactlyEqual(p, b.lastPos) || !Quaternion::ExactlyEqual(q, b.lastRot)) {
            Teleport(&b, MakePose(p, q), true);
            b.lastPos = p;
            b.lastRot = q;
        }
        if (b.movePosPending || b.moveRotPending) {
            // Starting from the current pose lets a pending position or rotation apply alone and
            // leave the other part as it is.
            btTransform target = b.rb->getWorldTransform();
            if (b.movePosPending) target.setOrigin(ToBt(b.movePos));
            if (b.moveRotPending) target.setRotation(ToBt(Quaternion::Normalize(b.moveRot)));
            b.movePosPending = b.moveRotPending = false;
            if (b.kinematic) {
                // The step derives the velocity from the previous pose to this one.
                b.rb->setInterpolationWorldTransform(b.rb->getWorldTransform());
                b.rb->setWorldTransform(target);
            } else {
                Teleport(&b, target, true);
            }
        }
    }
    for (auto& cp : colliders_) {
        ColliderRec& c = *cp;
        if (!c.object) continue;
        // Done last, because the pose uses c.scale, which the first loop has brought up to date.
        const btTransform pose = ColliderWorldPose(c);
        if (SamePose(pose, c.objectPose)) continue;
        c.objectPose = pose;
        c.object->setWorldTransform(pose);
        c.object->setInterpolationWorldTransform(pose);
        // Active objects get their boxes from the step (and from queries); sleeping
        // static colliders only here.
        if (!c.object->isActive()) dynamics_->updateSingleAabb(c.object.get());
    }
}

// Copies the simulated poses to the transforms. Sleeping dynamic bodies are skipped, while
// kinematic ones are always looked at. What it records in lastPos and lastRot keeps the next
// SyncTransforms from taking these writes for outside moves.
void World::WriteBack() {
    for (auto& bp : bodies_) {
        BodyRec& b = *bp;
        btRigidBody* rb = b.rb.get();
        if (!b.kinematic) {
            if (!rb->isActive()) continue;
            const int k = int(b.comp->constraints_);
            // 14 is 2 + 4 + 8, the bits tested one by one below for x, y and z. With k = 4 only
            // the height returns to its value in prePosition.
            if (k & 14) {
                // Frozen axes stay exactly where the step found them.
                btTransform t = rb->getWorldTransform();
                btVector3 o = t.getOrigin();
                if (k & 2) o.setX(b.prePosition.x());
                if (k & 4) o.setY(b.prePosition.y());
                if (k & 8) o.setZ(b.prePosition.z());
                if (o != t.getOrigin()) {
                    t.setOrigin(o);
                    rb->setWorldTransform(t);
                }
            }
            // 112 covers bits 16, 32 and 64. The multiplication clears the spin about each axis
            // whose angular factor is 0.
            if (k & 112) rb->setAngularVelocity(rb->getAngularVelocity() * rb->getAngularFactor());
        }
        const btTransform& t = rb->getWorldTransform();
        const Vector3 p = FromBt(t.getOrigin());
        const Quaternion q = FromBt(t.getRotation());
        // Compares with the last simulated pose written, so a body at rest does not touch its
        // transform again.
        if (Vector3::ExactlyEqual(p, b.writtenPos) && Quaternion::ExactlyEqual(q, b.writtenRot)) continue;
        b.writtenPos = p;
        b.writtenRot = q;
        Transform* tr = b.transform;
        if (tr->parent()) {
            tr->SetPositionAndRotation(p, q);
            // Read back instead of reusing p and q: going through the parent's space can round the
            // values, and SyncTransforms compares exactly. With p stored here, that rounding would
            // look like a move and teleport the body.
            b.lastPos = tr->position();
            b.lastRot = tr->rotation();
        } else {
            // A root's world pose is its local pose.
            tr->SetLocalPositionAndRotation(p, q);
            b.lastPos = tr->localPosition();
            b.lastRot = tr->localRotation();
        }
    }
}

}  // namespace Engine::PhysicsDetail
