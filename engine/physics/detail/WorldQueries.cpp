// The 3D world: ray casts and overlap queries.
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
// Queries

bool World::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                    QueryTriggerInteraction triggers, std::vector<RaycastHit>* all, RaycastHit* closest,
                    const ColliderRec* only) {
    // While stepping_ is set the sync is skipped, and the ray sees the poses the simulation
    // already holds. Otherwise transform changes made since the last sync are pushed in first, so
    // a collider that was just moved is hit at its new place.
    if (!stepping_) SyncTransforms();
    if (!dynamics_) return false;
    dynamics_->updateAabbs();
    const float len = direction.Magnitude();
    // Both tests are written negated so that NaN fails them too: a zero-length or NaN direction
    // and a negative or NaN distance all end as no hit. An infinite distance passes here and is
    // replaced by kInfiniteRay below, because the ray needs a finite end point.
    if (!(len > 1e-12f) || !(maxDistance >= 0)) return false;
    // Normalizing makes distances independent of the length of the direction: direction (0, 0, 4)
    // with maxDistance 10 gives a ray that ends 10 units away, not 40.
    const Vector3 dir = direction / len;
    const float dist = std::isfinite(maxDistance) ? maxDistance : kInfiniteRay;
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * dist);
    const bool hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                             (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);

    struct Callback : btCollisionWorld::RayResultCallback {
        World* world;
        int mask;
        bool hitTriggers;
        const ColliderRec* only;
        bool collectAll;
        btVector3 from, to;
        std::vector<RaycastHit> hits;
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            const btCollisionObject* obj = r.m_collisionObject;
            ColliderRec* c = nullptr;
            int triangle = -1;
            // The user index tells what the user pointer holds. A collider with its own object
            // (static or trigger) is found directly; a body has to be narrowed down to the one of
            // its solid colliders that was hit.
            if (obj->getUserIndex() == kKindCollider) {
                c = static_cast<ColliderRec*>(obj->getUserPointer());
                if (r.m_localShapeInfo && c->shape.triangleMesh) triangle = r.m_localShapeInfo->m_triangleIndex;
            } else if (obj->getUserIndex() == kKindBody) {
                auto* b = static_cast<BodyRec*>(obj->getUserPointer());
                if (b->root == b->compound.get() && b->compound) {
                    const int count = b->compound->getNumChildShapes();
                    // For a convex child of a compound, Bullet reports shape part -1 and puts the
                    // child index in m_triangleIndex. The index therefore selects the collider
                    // here, and triangle stays -1.
                    if (r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1 &&
                        r.m_localShapeInfo->m_triangleIndex >= 0 && r.m_localShapeInfo->m_triangleIndex < count) {
                        c = static_cast<ColliderRec*>(
                            b->compound->getChildShape(r.m_localShapeInfo->m_triangleIndex)->getUserPointer());
                    } else {
                        for (int i = 0; i < count && !c; ++i) {
                            auto* cc = static_cast<ColliderRec*>(b->compound->getChildShape(i)->getUserPointer());
                            if (cc && cc->shape.triangleMesh) c = cc;
                        }
                        if (c && r.m_localShapeInfo) triangle = r.m_localShapeInfo->m_triangleIndex;
                    }
                } else if (!b->solids.empty()) {
                    // Without a compound as root there is no child index to go by, so the body's
                    // first solid stands for the hit.
                    c = b->solids.front();
                    if (r.m_localShapeInfo && c->shape.triangleMesh) triangle = r.m_localShapeInfo->m_triangleIndex;
                }
            }
            // Returning the unchanged closest fraction rejects a hit without shortening the ray,
            // so colliders behind the rejected one can still be reported. The filters below rely
            // on the same return value.
            if (!c) return m_closestHitFraction;
            // A query for one given collider compares only the record: layer mask and trigger
            // setting are not applied to it.
            if (only && c != only) return m_closestHitFraction;
            if (!only) {
                if (!(mask & (1 << c->layer))) return m_closestHitFraction;
                if (c->trigger && !hitTriggers) return m_closestHitFraction;
            }
            // Bullet does not report hits in order of distance. In closest mode a hit that is no
            // nearer than the one already kept is dropped.
            if (!collectAll && r.m_hitFraction >= m_closestHitFraction && !hits.empty()) return m_closestHitFraction;
            RaycastHit h;
            const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                                   : obj->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            h.normal = FromBt(n.normalized());
            h.point = FromBt(from.lerp(to, r.m_hitFraction));
            // The fraction runs from 0 at the start to 1 at the end of the ray. On a ray of 20
            // units, a hit at fraction 0.25 has distance 5.
            h.distance = float((to - from).length() * r.m_hitFraction);
            h.collider = c->comp;
            h.triangleIndex = triangle;
            // When all hits are wanted the closest fraction must stay as it is. Lowering it would
            // clip the ray at this hit and lose the ones behind it.
            if (collectAll) {
                hits.push_back(h);
                return m_closestHitFraction;
            }
            // The vector holds at most one entry in closest mode. Lowering m_closestHitFraction
            // and returning it lets Bullet skip whatever lies farther along the ray.
            hits.assign(1, h);
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = obj;
            return r.m_hitFraction;
        }
    } cb;
    cb.world = this;
    cb.mask = layerMask;
    cb.hitTriggers = hitTriggers;
    cb.only = only;
    cb.collectAll = all != nullptr;
    cb.from = from;
    cb.to = to;
    dynamics_->rayTest(from, to, cb);
    if (cb.hits.empty()) return false;
    if (all) {
        // Hits come out nearest first. Equal distances are ordered by collider id, so the result
        // does not depend on the order in which the broadphase visits objects; the stable sort
        // keeps several hits on one collider in the order they were found.
        std::stable_sort(cb.hits.begin(), cb.hits.end(), [](const RaycastHit& x, const RaycastHit& y) {
            if (x.distance != y.distance) return x.distance < y.distance;
            return x.collider->record()->id < y.collider->record()->id;
        });
        *all = std::move(cb.hits);
        return true;
    }
    if (closest) *closest = cb.hits.front();
    return true;
}

// Tests a temporary sphere object against the world and returns each overlapping collider once, in
// ascending id order. Layer and trigger filters are applied after the contacts have been gathered.
// A negative or NaN radius gives an empty list.
std::vector<Collider*> World::OverlapSphere(Vector3 center, float radius, int layerMask, QueryTriggerInteraction q) {
    std::vector<Collider*> out;
    if (!stepping_) SyncTransforms();
    if (!dynamics_ || !(radius >= 0)) return out;
    dynamics_->updateAabbs();
    const bool hitTriggers =
        q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
    // The lower bound keeps the shape from degenerating: radius 0 is tested as a sphere of radius
    // 0.0001, which makes it a point query.
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    struct Callback : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* probe = nullptr;
        std::vector<ColliderRec*> found;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper* w1, int, int) override {
            // A positive distance means the shapes are close but still apart, which is not an
            // overlap.
            if (cp.getDistance() > 0) return 0;
            // Bullet may hand over the pair in either order, so the probe is identified by its
            // address and the other side is taken.
            const btCollisionObjectWrapper* other = w0->getCollisionObject() == probe ? w1 : w0;
            if (ColliderRec* c = ShapeCollider(other)) found.push_back(c);
            return 0;
        }
    } cb;
    cb.probe = &probe;
    dynamics_->contactTest(&probe, cb);
    // One collider can yield several contact points. Sorting by id puts its duplicates next to
    // each other, as unique needs: ids 7, 3, 7 become 3, 7.
    std::sort(cb.found.begin(), cb.found.end(), [](ColliderRec* a, ColliderRec* b) { return a->id < b->id; });
    cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
    for (ColliderRec* c : cb.found) {
        if (!(layerMask & (1 << c->layer))) continue;
        if (c->trigger && !hitTriggers) continue;
        out.push_back(c->comp);
    }
    return out;
}

}  // namespace Engine::PhysicsDetail
