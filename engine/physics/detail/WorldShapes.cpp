// The 3D world: colliders entering and leaving, their shapes and own objects.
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

// Only registers the collider. No shape or body is set here: structureDirty_ makes the next
// SyncTransforms run RebuildStructure, which does that work. A collider that already has a record
// is left alone.
void World::AddCollider(Collider* comp) {
    if (comp->rec_) return;
    EnsureWorld();
    auto rec = std::make_unique<ColliderRec>();
    ColliderRec& c = *rec;
    c.id = nextId_++;
    // The slot is the record's index in slots_. RemoveCollider sets the entry to null instead of
    // erasing it, so the slots of other colliders stay valid.
    c.slot = int(slots_.size());
    slots_.push_back(&c);
    c.comp = comp;
    c.transform = comp->transform();
    c.ref = Ref<Collider>(comp);
    c.trigger = comp->isTrigger_;
    c.layer = comp->gameObject()->layer();
    comp->rec_ = &c;
    colliders_.push_back(std::move(rec));
    structureDirty_ = true;
}

void World::RemoveCollider(Collider* comp) {
    ColliderRec* rec = comp->rec_;
    if (!rec) return;
    // The exits are queued first, while the record and its links are still in place.
    QueueExitsOf(rec->id);
    DetachOwnObject(*rec);
    if (BodyRec* b = rec->body) {
        std::erase(b->solids, rec);
        std::erase(b->triggers, rec);
        // The body must drop the shape before it goes.
        if (!rec->trigger) RebuildBodyShape(*b);
    }
    if (rec->slot < int(slots_.size())) slots_[size_t(rec->slot)] = nullptr;
    comp->rec_ = nullptr;
    EraseRec(colliders_, rec);
    structureDirty_ = true;
    DestroyWorldIfEmpty();
}


// SyncTransforms notices the mismatch and calls BuildShape, which stores a real scale again. That
// must happen before ColliderWorldPose, which multiplies the center by this scale.
void World::ColliderShapeChanged(ColliderRec* rec) {
    // A NaN scale never compares equal: the shape is rebuilt at the next step.
    rec->scale = Vector3(NAN, NAN, NAN);
}

void World::ColliderMaterialChanged(ColliderRec* rec) {
    // Existing contact points keep their combined values; rebuild the pairs.
    if (rec->object) RefreshProxy(rec->object.get());
    else if (rec->body) RefreshBody(*rec->body);
}

// ---------------------------------------------------------------------------------
// Structure: which collider belongs to which body, shapes and own objects

BodyRec* World::FindAttachedBody(Collider* c, std::vector<Transform*>& chain, Transform*& end) const {
    // The chain lists the transforms from the collider up to, but not including, the body's. For a
    // collider on C, under B, under the body, it is C, B; on the body's own object it is empty. A
    // Rigidbody without a record is passed over and its transform joins the chain. With no body
    // the chain reaches the root and end is null.
    chain.clear();
    for (Transform* t = c->transform(); t; t = t->parent()) {
        if (auto* rb = t->gameObject()->GetComponent<Rigidbody>())
            if (rb->rec_) {
                end = t;
                return rb->rec_;
            }
        chain.push_back(t);
    }
    end = nullptr;
    return nullptr;
}

bool World::BuildShape(ColliderRec& c, Vector3 scale) {
    Collider* comp = c.comp;
    ShapeHolder& h = c.shape;
    btCollisionShape* before = h.shape.get();
    if (auto* s = dynamic_cast<SphereCollider*>(comp)) {
        // A sphere cannot be stretched unevenly, so one factor scales the radius. The lower bound
        // keeps a zero radius or scale from giving an empty shape.
        const float r = std::max(1e-4f, std::fabs(s->radius()) * MaxAbs(scale));
        if (h.shape && h.type == kShapeSphere) {
            static_cast<btSphereShape*>(h.shape.get())->setUnscaledRadius(r);
        } else {
            h = ShapeHolder();
            h.shape = std::make_unique<btSphereShape>(r);
            h.type = kShapeSphere;
        }
    } else if (auto* b = dynamic_cast<BoxCollider*>(comp)) {
        // Size (2, 1, 4) at scale (1, -2, 0.5) gives half extents (1, 1, 1). Mirrored scales count
        // by their absolute value, and flat boxes keep a minimal thickness.
        Vector3 half = Abs3(Vector3::Scale(b->size(), scale)) * 0.5f;
        half = Vector3::Max(half, Vector3(1e-4f, 1e-4f, 1e-4f));
        if (h.shape && h.type == kShapeBox) {
            // Resized in place, as the constructor sizes a new box: a new shape per
            // change would allocate on every step of a scale animation.
            auto* box = static_cast<btBoxShape*>(h.shape.get());
            // The margin goes back to the full default first, because setSafeMargin only ever
            // lowers it. A box that was once tiny would otherwise keep its small margin after
            // growing.
            box->setMargin(CONVEX_DISTANCE_MARGIN);
            const btScalar m = box->getMargin();
            // Bullet stores box dimensions without the margin, so it is subtracted here: a half
            // extent of 1 with margin 0.04 is stored as 0.96.
            box->setImplicitShapeDimensions(ToBt(half) - btVector3(m, m, m));
            box->setSafeMargin(ToBt(half));
        } else {
            h = ShapeHolder();
            h.shape = std::make_unique<btBoxShape>(ToBt(half));
            h.type = kShapeBox;
        }
    } else if (auto* cap = dynamic_cast<CapsuleCollider*>(comp)) {
        const int axis = std::clamp(cap->direction(), 0, 2);
        const Vector3 s = Abs3(scale);
        // The radius follows the larger scale of the two axes across the capsule, while the height
        // follows the scale along it.
        const float radial = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
        const float r = std::max(1e-4f, std::fabs(cap->radius()) * radial);
        const float height = std::fabs(cap->height()) * s[axis];
        // Bullet's capsule height leaves out the two round caps. Radius 0.5 and height 2 along y
        // at scale (1, 2, 1) give a total height of 4 and a cylinder of 3. When the caps alone
        // exceed the height, the cylinder is 0 and the shape is a sphere.
        const float cylinder = std::max(0.0f, height - 2.0f * r);
        h = ShapeHolder();
        if (axis == 0) h.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
        else if (axis == 1) h.shape = std::make_unique<btCapsuleShape>(r, cylinder);
        else h.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
        h.type = kShapeCapsule;
    } else if (auto* m = dynamic_cast<MeshCollider*>(comp)) {
        h = ShapeHolder();
        h.type = kShapeMesh;
        const auto& verts = m->vertices();
        const auto& idx = m->indices();
        // Reads c.body, so the body link must be set before the shape is built; RebuildStructure
        // keeps that order.
        const bool dynamicBody = c.body && !c.body->kinematic && !c.trigger;
        // Bullet's triangle mesh shape is meant for objects that the simulation does not move.
        // Meshes on dynamic bodies and mesh triggers therefore use a convex hull even when not
        // marked convex.
        const bool hull = m->convex() || dynamicBody || c.trigger;
        if (!verts.empty()) {
            if (hull) {
                auto shape = std::make_unique<btConvexHullShape>();
                // Passing false puts off the bounding box update for each point; the single
                // recalcLocalAabb after the loop does it once.
                for (const Vector3& v : verts) shape->addPoint(ToBt(Vector3::Scale(v, scale)), false);
                shape->recalcLocalAabb();
                h.shape = std::move(shape);
            } else if (idx.size() >= 3) {
                for (const Vector3& v : verts) {
                    const Vector3 sv = Vector3::Scale(v, scale);
                    h.vertices.push_back(sv.x);
                    h.vertices.push_back(sv.y);
                    h.vertices.push_back(sv.z);
                }
                // Drops an incomplete last triangle: 8 indices become 6.
                h.indices.assign(idx.begin(), idx.begin() + (idx.size() / 3) * 3);
                // The vertex array only points into h.vertices and h.indices. Both must live as
                // long as the shape and must not be resized after this.
                h.mesh = std::make_unique<btTriangleIndexVertexArray>(
                    int(h.indices.size() / 3), h.indices.data(), int(3 * sizeof(int)), int(verts.size()),
                    h.vertices.data(), int(3 * sizeof(btScalar)));
                h.shape = std::make_unique<btBvhTriangleMeshShape>(h.mesh.get(), true);
                h.triangleMesh = true;
            }
        }
    }
    // Raycast uses this pointer to get from a child of a body's compound back to its collider.
    if (h.shape) h.shape->setUserPointer(&c);
    // Stored even when no shape came out, for example for a mesh without vertices, so that
    // SyncTransforms does not try again until something changes.
    c.scale = scale;
    return h.shape.get() != before;
}

btTransform World::ColliderWorldPose(const ColliderRec& c) const {
    Transform* t = c.transform;
    const Quaternion q = t->rotation();
    // The center is scaled, then rotated, then added: at position (10, 0, 0), scale 2 and no
    // rotation, center (1, 0, 0) ends up at (12, 0, 0).
    const Vector3 p = t->position() + q * Vector3::Scale(c.scale, c.comp->center());
    return MakePose(p, q);
}

// Computes the pose relative to the body from local values only, so moving the body gives exactly
// the same result and exact comparison works. The flag is only ever set, never cleared, so callers
// must start it at false.
void World::UpdateRelativePose(ColliderRec& c, bool& changed) {
    Vector3 p;
    Quaternion q = Quaternion::identity;
    if (c.body && !c.chain.empty()) {
        Vector3 s = c.body->transform->lossyScale();
        // Walks from just below the body down to the collider, carrying the scale along. With body
        // scale 2, a child at x = 1 with scale 3 and a grandchild at x = 1, the result is 2 + 6 =
        // 8.
        for (size_t i = c.chain.size(); i-- > 0;) {
            Transform* t = c.chain[i];
            p = p + q * Vector3::Scale(s, t->localPosition());
            q = q * t->localRotation();
            s = Vector3::Scale(s, t->localScale());
        }
    }
    if (!Vector3::ExactlyEqual(p, c.relPos) || !Quaternion::ExactlyEqual(q, c.relRot)) {
        c.relPos = p;
        c.relRot = q;
        changed = true;
    }
}

void World::AttachOwnObject(ColliderRec& c) {
    // A record without a shape gets no object, and a second call changes nothing.
    if (c.object || !c.shape.shape) return;
    c.object = std::make_unique<btCollisionObject>();
    btCollisionObject* o = c.object.get();
    o->setCollisionShape(c.shape.shape.get());
    o->setUserIndex(kKindCollider);
    o->setUserPointer(&c);
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT;
    else flags |= btCollisionObject::CF_STATIC_OBJECT;
    o->setCollisionFlags(flags);
    // The pose is remembered so that SyncTransforms can skip objects that have not moved.
    c.objectPose = ColliderWorldPose(c);
    o->setWorldTransform(c.objectPose);
    o->setInterpolationWorldTransform(c.objectPose);
    dynamics_->addCollisionObject(o, 1, -1);
    // Triggers are checked every step; static colliders sleep until moved.
    o->forceActivationState(c.trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
}

void World::DetachOwnObject(ColliderRec& c) {
    if (!c.object) return;
    // The world holds a plain pointer to the object, so it has to be removed there before it is
    // freed.
    if (dynamics_) dynamics_->removeCollisionObject(c.object.get());
    c.object.reset();
}

}  // namespace Engine::PhysicsDetail
