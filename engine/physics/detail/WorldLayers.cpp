// The 3D world: gravity, the layer matrix and which objects may pair.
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
// Settings

void World::SetGravity(Vector3 g) {
    // Stored ahead of the early return, so a value set while there is no world is not lost.
    gravity_ = g;
    if (!dynamics_) return;
    dynamics_->setGravity(ToBt(g));
    // Bullet's setGravity writes the new value into its active bodies, so the settings of each
    // body are worked out again after it.
    for (auto& b : bodies_) UpdateBodyFlags(*b);
}

// A set bit means the two layers collide. Both rows change together to keep the matrix symmetric:
// ignoring 2 and 5 clears bit 5 of row 2 and bit 2 of row 5.
void World::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Warning("Physics.IgnoreLayerCollision: layers must lie in 0..31 (got " + std::to_string(a) + ", " +
                     std::to_string(b) + ")");
        return;
    }
    // One row is enough to detect a change, because the other mirrors it.
    const int before = layerMasks_[a];
    if (ignore) {
        layerMasks_[a] &= ~(1 << b);
        layerMasks_[b] &= ~(1 << a);
    } else {
        layerMasks_[a] |= (1 << b);
        layerMasks_[b] |= (1 << a);
    }
    if (before == layerMasks_[a] || !dynamics_) return;
    // Pairs are filtered when they form: re-enter everything on the two layers.
    for (auto& body : bodies_)
        if (body->layerBits & ((1 << a) | (1 << b))) RefreshBody(*body);
    // Only colliders with a collision object of their own; solids inside a body's shape are
    // reached through the body above.
    for (auto& c : colliders_)
        if (c->object && (c->layer == a || c->layer == b)) RefreshProxy(c->object.get());
}

bool World::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (layerMasks_[a] & (1 << b)) == 0;
}

// Joins the rows of all layers in bitsA, where bits &= bits - 1 drops the lowest set bit: 0b101
// reads rows 0 and 2. One colliding layer is enough, so a body of mixed layers can pass here and
// still have single children refused by CompoundChildPair.
bool World::CollideLayers(int bitsA, int bitsB) const {
    int mask = 0;
    for (unsigned bits = unsigned(bitsA); bits; bits &= bits - 1) mask |= layerMasks_[std::countr_zero(bits)];
    return (mask & bitsB) != 0;
}

// ---------------------------------------------------------------------------------
// Pair rules

bool World::BodiesIgnored(const BodyRec* a, const BodyRec* b) const {
    // One list suffices, since joints write to both.
    for (uint64_t id : a->ignoredWith)
        if (id == b->id) return true;
    return false;
}

// Decides from ownership and motion first, then from layers. A trigger never counts as dynamic.
bool World::ShouldPair(const btCollisionObject* oa, const btCollisionObject* ob) const {
    struct Side {
        const BodyRec* owner = nullptr;
        bool trigger = false;
        bool dynamic = false;
        int bits = 0;
    };
    auto describe = [](const btCollisionObject* o, Side& s) {
        if (o->getUserIndex() == kKindBody) {
            auto* b = static_cast<const BodyRec*>(o->getUserPointer());
            s.owner = b;
            s.dynamic = !b->kinematic;
            s.bits = b->layerBits;
            return true;
        }
        if (o->getUserIndex() == kKindCollider) {
            auto* c = static_cast<const ColliderRec*>(o->getUserPointer());
            s.owner = c->body;
            s.trigger = c->trigger;
            s.dynamic = !c->trigger && c->body && !c->body->kinematic;
            s.bits = 1 << c->layer;
            return true;
        }
        return false;
    };
    Side a, b;
    if (!describe(oa, a) || !describe(ob, b)) return false;
    // Colliders of one body never pair. The null test keeps two objects without a body from
    // counting as the same owner.
    if (a.owner && a.owner == b.owner) return false;
    if (a.trigger || b.trigger) {
        // A trigger needs a body on at least one side, but a kinematic one will do. Joint ignores
        // are not consulted for triggers.
        if (!a.owner && !b.owner) return false;
    } else {
        // Two solids that are both static or kinematic cannot push each other.
        if (!a.dynamic && !b.dynamic) return false;
        if (a.owner && b.owner && BodiesIgnored(a.owner, b.owner)) return false;
    }
    return CollideLayers(a.bits, b.bits);
}

ColliderRec* World::ColliderOf(const btCollisionObject* obj, const btManifoldPoint& first, int side) const {
    // A collider's own object belongs to it alone, and so does a body with one solid
    // collider; only a body of several needs the collider its contact point was made
    // for (a part of its compound shape), which the point's index holds.
    if (obj->getUserIndex() == kKindCollider) return static_cast<ColliderRec*>(obj->getUserPointer());
    if (obj->getUserIndex() != kKindBody) return nullptr;
    auto* b = static_cast<BodyRec*>(obj->getUserPointer());
    if (b->solids.size() > 1) {
        // Slot 3 is stored as -5 and decodes back to 3. Bullet's own indices, -1 and up, decode to
        // -1 and take the fallback below.
        const int slot = DecodeSlot(side == 0 ? first.m_index0 : first.m_index1);
        if (slot >= 0) {
            ColliderRec* c = SlotCollider(slot);
            // Manifold points can outlast a step, so the slot is checked to still hold a solid
            // collider of this body.
            if (c && c->body == b && !c->trigger) return c;
        }
    }
    return b->solids.empty() ? nullptr : b->solids.front();
}

// Bullet drops the object's pairs, contacts included, and makes a new proxy, so the pair filter is
// asked again.
void World::RefreshProxy(btCollisionObject* obj) {
    if (dynamics_ && obj && obj->getBroadphaseHandle()) dynamics_->refreshBroadphaseProxy(obj);
}

// A body outside the world is skipped; its pairs are filtered when it enters.
void World::RefreshBody(BodyRec& b) {
    if (b.rb && b.rb->isInWorld()) RefreshProxy(b.rb.get());
}

}  // namespace Engine::PhysicsDetail
