#pragma once
// Helpers shared by the parts of the 3D world (internal to engine/physics/detail).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Collider.h"
#include "engine/physics/detail/World.h"

namespace Engine::PhysicsDetail {

// Room of a new pair's contact list: two full manifolds (lists only grow).
constexpr size_t kContactRoom = 8;

// Far end of rays cast "to infinity" (Bullet needs a finite segment).
constexpr float kInfiniteRay = 1.0e6f;

enum ShapeType { kShapeNone = 0, kShapeBox, kShapeSphere, kShapeCapsule, kShapeMesh };

inline Vector3 Abs3(Vector3 v) { return Vector3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }
inline float MaxAbs(Vector3 v) { return std::max(std::fabs(v.x), std::max(std::fabs(v.y), std::fabs(v.z))); }

inline btTransform MakePose(Vector3 p, Quaternion q) { return btTransform(ToBt(q), ToBt(p)); }

inline bool SamePose(const btTransform& a, const btTransform& b) {
    return a.getOrigin() == b.getOrigin() && a.getBasis() == b.getBasis();
}

// Encodes a collider slot into a contact point's index (Bullet's own indices are >= -1).
inline int EncodeSlot(int slot) { return -2 - slot; }
inline int DecodeSlot(int index) { return index <= -2 ? -2 - index : -1; }

inline ColliderRec* ShapeCollider(const btCollisionObjectWrapper* w) {
    for (const btCollisionObjectWrapper* x = w; x; x = x->m_parent)
        if (void* p = x->getCollisionShape()->getUserPointer()) return static_cast<ColliderRec*>(p);
    const btCollisionObject* obj = w->getCollisionObject();
    if (obj->getUserIndex() == kKindCollider) return static_cast<ColliderRec*>(obj->getUserPointer());
    if (obj->getUserIndex() == kKindBody) {
        auto* b = static_cast<BodyRec*>(obj->getUserPointer());
        return b->solids.empty() ? nullptr : b->solids.front();
    }
    return nullptr;
}

// Every new contact point learns which colliders it joins (stored in its indices) and
// takes the combined material of the two.
// The number of the step being simulated; contact points found by that step's
// collision detection carry it (see CollectContacts).
inline uintptr_t g_stepMark = 1;

inline bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                    const btCollisionObjectWrapper* w1, int, int) {
    ColliderRec* c0 = ShapeCollider(w0);
    ColliderRec* c1 = ShapeCollider(w1);
    if (c0) cp.m_index0 = EncodeSlot(c0->slot);
    if (c1) cp.m_index1 = EncodeSlot(c1->slot);
    cp.m_userPersistentData = reinterpret_cast<void*>(g_stepMark);
    if ((c0 && c0->trigger) || (c1 && c1->trigger)) return true;  // no material: never solved
    const PhysicMaterial& m0 = c0 ? c0->comp->material() : PhysicMaterial::Default();
    const PhysicMaterial& m1 = c1 ? c1->comp->material() : PhysicMaterial::Default();
    cp.m_combinedFriction =
        PhysicMaterial::Combine(m0.dynamicFriction, m0.frictionCombine, m1.dynamicFriction, m1.frictionCombine);
    cp.m_combinedRestitution =
        PhysicMaterial::Combine(m0.bounciness, m0.bounceCombine, m1.bounciness, m1.bounceCombine);
    return true;
}

// Children of compound shapes are filtered by their own collider's layer.
inline bool CompoundChildPair(const btCollisionShape* s0, const btCollisionShape* s1) {
    auto* c0 = static_cast<ColliderRec*>(s0->getUserPointer());
    auto* c1 = static_cast<ColliderRec*>(s1->getUserPointer());
    if (!c0 || !c1) return true;
    return World::Get().CollideLayer(c0->layer, c1->layer);
}

struct PairFilter : btOverlapFilterCallback {
    World* world;
    explicit PairFilter(World* w) : world(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return world->ShouldPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                 static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
};

inline Vector3 PointVelocity(const BodyRec* b, const btVector3& point, bool pre) {
    if (!b) return Vector3::zero;
    if (pre) return FromBt(b->preLinear + b->preAngular.cross(point - b->prePosition));
    return FromBt(b->rb->getVelocityInLocalPoint(point - b->rb->getCenterOfMassPosition()));
}

inline float InscribedRadius(const btCollisionShape* s) {
    switch (s->getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE: return static_cast<const btSphereShape*>(s)->getRadius();
        case CAPSULE_SHAPE_PROXYTYPE: return static_cast<const btCapsuleShape*>(s)->getRadius();
        case BOX_SHAPE_PROXYTYPE: {
            btVector3 h = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
            return std::min(h.x(), std::min(h.y(), h.z()));
        }
        default: {
            btVector3 lo, hi;
            s->getAabb(btTransform::getIdentity(), lo, hi);
            btVector3 h = (hi - lo) * 0.5f;
            return std::min(h.x(), std::min(h.y(), h.z()));
        }
    }
}

template <class T>
inline void EraseRec(std::vector<std::unique_ptr<T>>& v, const T* rec) {
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it->get() == rec) {
            v.erase(it);
            return;
        }
}

inline void InsertById(std::vector<ColliderRec*>& v, ColliderRec* c) {
    auto it = std::lower_bound(v.begin(), v.end(), c, [](ColliderRec* a, ColliderRec* b) { return a->id < b->id; });
    v.insert(it, c);
}

}  // namespace Engine::PhysicsDetail
