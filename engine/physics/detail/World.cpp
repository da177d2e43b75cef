#include "engine/physics/detail/World.h"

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

namespace {

// Room of a new pair's contact list: two full manifolds (lists only grow).
constexpr size_t kContactRoom = 8;

// Far end of rays cast "to infinity" (Bullet needs a finite segment).
constexpr float kInfiniteRay = 1.0e6f;

enum ShapeType { kShapeNone = 0, kShapeBox, kShapeSphere, kShapeCapsule, kShapeMesh };

Vector3 Abs3(Vector3 v) { return Vector3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }
float MaxAbs(Vector3 v) { return std::max(std::fabs(v.x), std::max(std::fabs(v.y), std::fabs(v.z))); }

btTransform MakePose(Vector3 p, Quaternion q) { return btTransform(ToBt(q), ToBt(p)); }

bool SamePose(const btTransform& a, const btTransform& b) {
    return a.getOrigin() == b.getOrigin() && a.getBasis() == b.getBasis();
}

// Encodes a collider slot into a contact point's index (Bullet's own indices are >= -1).
int EncodeSlot(int slot) { return -2 - slot; }
int DecodeSlot(int index) { return index <= -2 ? -2 - index : -1; }

ColliderRec* ShapeCollider(const btCollisionObjectWrapper* w) {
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
uintptr_t g_stepMark = 1;

bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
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
bool CompoundChildPair(const btCollisionShape* s0, const btCollisionShape* s1) {
    auto* c0 = static_cast<ColliderRec*>(s0->getUserPointer());
    auto* c1 = static_cast<ColliderRec*>(s1->getUserPointer());
    if (!c0 || !c1) return true;
    return World::Get().CollideLayers(1 << c0->layer, 1 << c1->layer);
}

struct PairFilter : btOverlapFilterCallback {
    World* world;
    explicit PairFilter(World* w) : world(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return world->ShouldPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                 static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
};

Vector3 PointVelocity(const BodyRec* b, const btVector3& point, bool pre) {
    if (!b) return Vector3::zero;
    if (pre) return FromBt(b->preLinear + b->preAngular.cross(point - b->prePosition));
    return FromBt(b->rb->getVelocityInLocalPoint(point - b->rb->getCenterOfMassPosition()));
}

float InscribedRadius(const btCollisionShape* s) {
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
void EraseRec(std::vector<std::unique_ptr<T>>& v, const T* rec) {
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it->get() == rec) {
            v.erase(it);
            return;
        }
}

void InsertById(std::vector<ColliderRec*>& v, ColliderRec* c) {
    auto it = std::lower_bound(v.begin(), v.end(), c, [](ColliderRec* a, ColliderRec* b) { return a->id < b->id; });
    v.insert(it, c);
}

}  // namespace

World& World::Get() {
    static World* world = new World();  // lives for the process
    return *world;
}

World::World() {
    ResetSettings();
    gContactAddedCallback = &OnContactAdded;
    gCompoundChildShapePairCallback = &CompoundChildPair;
    gCompoundCompoundChildShapePairCallback = &CompoundChildPair;
}

void World::ResetSettings() {
    for (int& m : layerMasks_) m = ~0;
    queriesHitTriggers = true;
    bounceThreshold = 2.0f;
    solverIterations = 10;
    autoSimulation = true;
    SetGravity(Vector3(0.0f, -9.81f, 0.0f));
    if (dynamics_) {
        dynamics_->getSolverInfo().m_numIterations = solverIterations;
        dynamics_->getSolverInfo().m_restitutionVelocityThreshold = bounceThreshold;
        for (auto& b : bodies_) RefreshBody(*b);
        for (auto& c : colliders_)
            if (c->object) RefreshProxy(c->object.get());
    }
}

void World::EnsureWorld() {
    if (dynamics_) return;
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                          config_.get());
    filter_ = std::make_unique<PairFilter>(this);
    dynamics_->getPairCache()->setOverlapFilterCallback(filter_.get());
    dynamics_->setGravity(ToBt(gravity_));
    // Sleeping and static objects keep their boxes; the world updates the rest, and
    // moved static colliders are updated one by one.
    dynamics_->setForceUpdateAllAabbs(false);
    btContactSolverInfo& info = dynamics_->getSolverInfo();
    info.m_numIterations = solverIterations;
    info.m_restitutionVelocityThreshold = bounceThreshold;
    slots_.clear();
    pairs_.clear();
    structureDirty_ = true;
}

void World::DestroyWorldIfEmpty() {
    if (!dynamics_ || stepping_) return;
    if (!bodies_.empty() || !colliders_.empty() || !joints_.empty()) return;
    dynamics_.reset();
    filter_.reset();
    solver_.reset();
    broadphase_.reset();
    dispatcher_.reset();
    config_.reset();
    slots_.clear();
    pairs_.clear();
}

// ---------------------------------------------------------------------------------
// Settings

void World::SetGravity(Vector3 g) {
    gravity_ = g;
    if (!dynamics_) return;
    dynamics_->setGravity(ToBt(g));
    for (auto& b : bodies_) UpdateBodyFlags(*b);
}

void World::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Warning("Physics.IgnoreLayerCollision: layers must lie in 0..31 (got " + std::to_string(a) + ", " +
                     std::to_string(b) + ")");
        return;
    }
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
    for (auto& c : colliders_)
        if (c->object && (c->layer == a || c->layer == b)) RefreshProxy(c->object.get());
}

bool World::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (layerMasks_[a] & (1 << b)) == 0;
}

bool World::CollideLayers(int bitsA, int bitsB) const {
    int mask = 0;
    for (unsigned bits = unsigned(bitsA); bits; bits &= bits - 1) mask |= layerMasks_[std::countr_zero(bits)];
    return (mask & bitsB) != 0;
}

// ---------------------------------------------------------------------------------
// Pair rules

bool World::BodiesIgnored(const BodyRec* a, const BodyRec* b) const {
    for (uint64_t id : a->ignoredWith)
        if (id == b->id) return true;
    return false;
}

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
    if (a.owner && a.owner == b.owner) return false;
    if (a.trigger || b.trigger) {
        if (!a.owner && !b.owner) return false;
    } else {
        if (!a.dynamic && !b.dynamic) return false;
        if (a.owner && b.owner && BodiesIgnored(a.owner, b.owner)) return false;
    }
    return CollideLayers(a.bits, b.bits);
}

ColliderRec* World::ColliderOf(const btCollisionObject* obj, int encodedIndex) const {
    const int slot = DecodeSlot(encodedIndex);
    if (slot >= 0) {
        ColliderRec* c = SlotCollider(slot);
        if (c && (c->object.get() == obj || (c->body && !c->trigger && c->body->rb.get() == obj))) return c;
    }
    if (obj->getUserIndex() == kKindCollider) return static_cast<ColliderRec*>(obj->getUserPointer());
    if (obj->getUserIndex() == kKindBody) {
        auto* b = static_cast<BodyRec*>(obj->getUserPointer());
        return b->solids.empty() ? nullptr : b->solids.front();
    }
    return nullptr;
}

void World::RefreshProxy(btCollisionObject* obj) {
    if (dynamics_ && obj && obj->getBroadphaseHandle()) dynamics_->refreshBroadphaseProxy(obj);
}

void World::RefreshBody(BodyRec& b) {
    if (b.rb && b.rb->isInWorld()) RefreshProxy(b.rb.get());
}

// ---------------------------------------------------------------------------------
// Registration

BodyRec* World::RecordOfBody(const Rigidbody* rb) const { return rb ? rb->rec_ : nullptr; }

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
    btRigidBody::btRigidBodyConstructionInfo ci(comp->mass_, nullptr, b.root, btVector3(0, 0, 0));
    b.rb = std::make_unique<btRigidBody>(ci);
    b.rb->setUserIndex(kKindBody);
    b.rb->setUserPointer(&b);
    Transform* t = comp->transform();
    b.lastPos = t->position();
    b.lastRot = t->rotation();
    const btTransform pose = MakePose(b.lastPos, b.lastRot);
    b.rb->setWorldTransform(pose);
    b.rb->setInterpolationWorldTransform(pose);
    b.prePosition = pose.getOrigin();
    b.layerBits = 1 << comp->gameObject()->layer();
    comp->rec_ = &b;
    bodies_.push_back(std::move(rec));
    UpdateBodyMass(b);
    UpdateBodyFlags(b);
    b.rb->setLinearVelocity(ToBt(comp->pendingVelocity_) * b.rb->getLinearFactor());
    b.rb->setAngularVelocity(ToBt(comp->pendingAngularVelocity_) * b.rb->getAngularFactor());
    comp->pendingVelocity_ = comp->pendingAngularVelocity_ = Vector3::zero;
    AddBodyToWorld(b);
    structureDirty_ = true;
}

void World::AddBodyToWorld(BodyRec& b) {
    if (b.rb->isInWorld()) dynamics_->removeRigidBody(b.rb.get());
    dynamics_->addRigidBody(b.rb.get(), 1, -1);
    // Kinematic bodies never sleep, so whatever they move is woken every step.
    if (b.kinematic) b.rb->forceActivationState(DISABLE_DEACTIVATION);
    else if (b.rb->getActivationState() == DISABLE_DEACTIVATION || b.rb->getActivationState() == ISLAND_SLEEPING)
        b.rb->forceActivationState(ACTIVE_TAG);
    b.rb->activate(true);
}

void World::RemoveBody(Rigidbody* comp) {
    BodyRec* rec = comp->rec_;
    if (!rec) return;
    for (auto& j : joints_)
        if (j->bodyA == rec || j->bodyB == rec) {
            ReleaseJointConstraint(*j);
            j->dirty = true;
        }
    for (ColliderRec* c : rec->solids) c->body = nullptr, c->built = false;
    for (ColliderRec* c : rec->triggers) {
        c->body = nullptr;
        c->built = false;
        DetachOwnObject(*c);
    }
    if (dynamics_ && rec->rb->isInWorld()) dynamics_->removeRigidBody(rec->rb.get());
    comp->rec_ = nullptr;
    comp->pendingVelocity_ = FromBt(rec->rb->getLinearVelocity());
    comp->pendingAngularVelocity_ = FromBt(rec->rb->getAngularVelocity());
    EraseRec(bodies_, rec);
    structureDirty_ = true;
    DestroyWorldIfEmpty();
}

void World::AddCollider(Collider* comp) {
    if (comp->rec_) return;
    EnsureWorld();
    auto rec = std::make_unique<ColliderRec>();
    ColliderRec& c = *rec;
    c.id = nextId_++;
    c.slot = int(slots_.size());
    slots_.push_back(&c);
    c.comp = comp;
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

void World::AddJoint(Joint* comp) {
    if (comp->rec_) return;
    EnsureWorld();
    auto rec = std::make_unique<JointRec>();
    rec->spring = dynamic_cast<SpringJoint*>(comp);
    rec->id = nextId_++;
    rec->comp = comp;
    rec->ref = Ref<Joint>(comp);
    comp->rec_ = rec.get();
    joints_.push_back(std::move(rec));
}

void World::RemoveJoint(Joint* comp) {
    JointRec* rec = comp->rec_;
    if (!rec) return;
    ReleaseJointConstraint(*rec);
    comp->rec_ = nullptr;
    EraseRec(joints_, rec);
    DestroyWorldIfEmpty();
}

void World::QueueExitsOf(uint64_t id) {
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->key.a != id && it->key.b != id) {
            ++it;
            continue;
        }
        const ReportKind kind = it->key.trigger ? ReportKind::TriggerExit : ReportKind::CollisionExit;
        for (int side = 0; side < 2; ++side) {
            Report r;
            r.kind = kind;
            ColliderRec* self = side == 0 ? it->ra : it->rb;
            ColliderRec* other = side == 0 ? it->rb : it->ra;
            r.self = self->ref;
            r.other = other->ref;
            if (self->body) r.selfBody = self->body->ref;
            if (other->body) r.otherBody = other->body->ref;
            r.alsoBodyObject = !it->key.trigger;
            r.relativeVelocity = side == 0 ? it->relativeVelocity : -it->relativeVelocity;
            pendingExits_.push_back(std::move(r));
        }
        it = pairs_.erase(it);
    }
}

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
        const float r = std::max(1e-4f, std::fabs(s->radius()) * MaxAbs(scale));
        if (h.shape && h.type == kShapeSphere) {
            static_cast<btSphereShape*>(h.shape.get())->setUnscaledRadius(r);
        } else {
            h = ShapeHolder();
            h.shape = std::make_unique<btSphereShape>(r);
            h.type = kShapeSphere;
        }
    } else if (auto* b = dynamic_cast<BoxCollider*>(comp)) {
        Vector3 half = Abs3(Vector3::Scale(b->size(), scale)) * 0.5f;
        half = Vector3::Max(half, Vector3(1e-4f, 1e-4f, 1e-4f));
        if (h.shape && h.type == kShapeBox) {
            // Resized in place, as the constructor sizes a new box: a new shape per
            // change would allocate on every step of a scale animation.
            auto* box = static_cast<btBoxShape*>(h.shape.get());
            box->setMargin(CONVEX_DISTANCE_MARGIN);
            const btScalar m = box->getMargin();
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
        const float radial = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
        const float r = std::max(1e-4f, std::fabs(cap->radius()) * radial);
        const float height = std::fabs(cap->height()) * s[axis];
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
        const bool dynamicBody = c.body && !c.body->kinematic && !c.trigger;
        const bool hull = m->convex() || dynamicBody || c.trigger;
        if (!verts.empty()) {
            if (hull) {
                auto shape = std::make_unique<btConvexHullShape>();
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
                h.indices.assign(idx.begin(), idx.begin() + (idx.size() / 3) * 3);
                h.mesh = std::make_unique<btTriangleIndexVertexArray>(
                    int(h.indices.size() / 3), h.indices.data(), int(3 * sizeof(int)), int(verts.size()),
                    h.vertices.data(), int(3 * sizeof(btScalar)));
                h.shape = std::make_unique<btBvhTriangleMeshShape>(h.mesh.get(), true);
                h.triangleMesh = true;
            }
        }
    }
    if (h.shape) h.shape->setUserPointer(&c);
    c.scale = scale;
    return h.shape.get() != before;
}

btTransform World::ColliderWorldPose(const ColliderRec& c) const {
    Transform* t = c.comp->transform();
    const Quaternion q = t->rotation();
    const Vector3 p = t->position() + q * Vector3::Scale(c.scale, c.comp->center());
    return MakePose(p, q);
}

void World::UpdateRelativePose(ColliderRec& c, bool& changed) {
    Vector3 p;
    Quaternion q = Quaternion::identity;
    if (c.body && !c.chain.empty()) {
        Vector3 s = c.body->comp->transform()->lossyScale();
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
    c.objectPose = ColliderWorldPose(c);
    o->setWorldTransform(c.objectPose);
    o->setInterpolationWorldTransform(c.objectPose);
    dynamics_->addCollisionObject(o, 1, -1);
    // Triggers are checked every step; static colliders sleep until moved.
    o->forceActivationState(c.trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
}

void World::DetachOwnObject(ColliderRec& c) {
    if (!c.object) return;
    if (dynamics_) dynamics_->removeCollisionObject(c.object.get());
    c.object.reset();
}

namespace {
bool HasBehaviour(const GameObject* go, ListenCache& cache);
}  // namespace

void World::RebuildStructure() {
    structureDirty_ = false;
    std::vector<Transform*> chain;
    for (auto& cp : colliders_) {
        ColliderRec& c = *cp;
        Transform* end = nullptr;
        BodyRec* nb = FindAttachedBody(c.comp, chain, end);
        c.chain = chain;
        c.chainEnd = end;
        if (nb == c.body && c.built) continue;
        if (c.body) {
            std::erase(c.body->solids, &c);
            std::erase(c.body->triggers, &c);
            c.body->shapeDirty = true;
        }
        DetachOwnObject(c);
        c.body = nb;
        Vector3 scale = c.comp->transform()->lossyScale();
        BuildShape(c, scale);
        bool dummy = false;
        UpdateRelativePose(c, dummy);
        if (nb) {
            InsertById(c.trigger ? nb->triggers : nb->solids, &c);
            nb->shapeDirty = true;
        }
        if (c.trigger || !nb) AttachOwnObject(c);
        c.built = true;
    }
    for (auto& b : bodies_)
        if (b->shapeDirty) RebuildBodyShape(*b);
    ReserveContactBuffers();
}

// Whether the object has a behaviour, worked out once when its colliders enter the
// simulation, so that the first contact of a collider (a shard landing) does not
// fill its cache in the middle of the step.
void World::PrimeListenCaches() {
    for (auto& cp : colliders_) {
        ColliderRec& c = *cp;
        if (c.listenCache.handles.empty()) HasBehaviour(c.comp->gameObject(), c.listenCache);
        if (c.body && c.body->listenCache.handles.empty())
            HasBehaviour(c.body->comp->gameObject(), c.body->listenCache);
    }
}

// Room for a few touching pairs per collider, taken when the structure changes, so
// that the contact count climbing after bodies enter (fragments of a break meeting
// each other and the floor) does not grow these buffers step after step.
void World::ReserveContactBuffers() {
    PrimeListenCaches();
    const size_t room = colliders_.size() * 4;
    if (touchEntries_.capacity() >= room) return;
    touchEntries_.reserve(room);
    sortedTouchEntries_.reserve(room);
    touchKeys_.reserve(room);
    pairs_.reserve(room);
    scratchPairs_.reserve(room);
    exitPairs_.reserve(room);
    enterPairs_.reserve(room);
    stayPairs_.reserve(room);
}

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
        const Vector3 offset = c.relPos + c.relRot * Vector3::Scale(c.scale, c.comp->center());
        return MakePose(offset, c.relRot);
    };
    if (parts.size() == 1 && Vector3::ExactlyEqual(parts[0]->relPos, Vector3::zero) &&
        Quaternion::ExactlyEqual(parts[0]->relRot, Quaternion::identity) &&
        Vector3::ExactlyEqual(parts[0]->comp->center(), Vector3::zero) && !parts[0]->shape.triangleMesh) {
        root = parts[0]->shape.shape.get();
    } else if (!parts.empty()) {
        if (!b.compound) b.compound = std::make_unique<btCompoundShape>();
        while (b.compound->getNumChildShapes() > 0)
            b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
        for (ColliderRec* c : parts) b.compound->addChildShape(localOf(*c), c->shape.shape.get());
        b.compound->recalculateLocalAabb();
        root = b.compound.get();
    }
    int bits = 0;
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
            dynamics_->updateSingleAabb(b.rb.get());
            if (bitsChanged) RefreshBody(b);
        }
    }
}

void World::UpdateBodyMass(BodyRec& b) {
    if (b.kinematic) {
        b.rb->setMassProps(0, btVector3(0, 0, 0));
    } else {
        const float mass = std::max(1e-7f, b.comp->mass_);
        btVector3 inertia(0, 0, 0);
        if (b.root == b.empty.get()) inertia = btVector3(1, 1, 1) * (mass / 6.0f);  // a unit cube
        else b.root->calculateLocalInertia(mass, inertia);
        b.rb->setMassProps(mass, inertia);
    }
    b.rb->updateInertiaTensor();
    UpdateBodyFlags(b);
}

void World::UpdateBodyFlags(BodyRec& b) {
    Rigidbody* c = b.comp;
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT;
    b.rb->setCollisionFlags(flags);
    b.rb->setFlags(b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.rb->setGravity(c->useGravity_ && !b.kinematic ? ToBt(gravity_) : btVector3(0, 0, 0));
    const int k = int(c->constraints_);
    b.rb->setLinearFactor(btVector3(k & 2 ? 0.f : 1.f, k & 4 ? 0.f : 1.f, k & 8 ? 0.f : 1.f));
    b.rb->setAngularFactor(btVector3(k & 16 ? 0.f : 1.f, k & 32 ? 0.f : 1.f, k & 64 ? 0.f : 1.f));
    // The energy threshold is per unit mass: E = v^2 / 2.
    const float v = std::sqrt(2.0f * std::max(0.0f, c->sleepThreshold_));
    b.rb->setSleepingThresholds(v, v);
}

void World::UpdateDamping(BodyRec& b, float dt) {
    // Drag divides the velocity by (1 + drag * dt) each step; Bullet multiplies by
    // (1 - damping)^dt, so damping = 1 - (1 + drag * dt)^(-1/dt).
    auto factor = [dt](float drag) {
        if (drag <= 0) return 0.0f;
        return float(1.0 - std::pow(1.0 + double(drag) * dt, -1.0 / dt));
    };
    b.rb->setDamping(factor(b.comp->drag_), factor(b.comp->angularDrag_));
    b.dampingDt = dt;
}

void World::ApplyCcd(BodyRec& b) {
    const CollisionDetectionMode mode = b.comp->detection_;
    if (mode == CollisionDetectionMode::Discrete || b.kinematic || b.root == b.empty.get()) {
        b.rb->setCcdMotionThreshold(0);
        b.rb->setCcdSweptSphereRadius(0);
        return;
    }
    float r = 1e30f;
    for (ColliderRec* c : b.solids)
        if (c->shape.shape) r = std::min(r, InscribedRadius(c->shape.shape.get()));
    if (r >= 1e30f) r = 0.01f;
    // Sweep once the body moves more than half its inscribed radius in a step.
    b.rb->setCcdMotionThreshold(r * 0.5f);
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
    if (!b->kinematic) b->rb->activate(true);
}
void World::BodyDetectionChanged(BodyRec* b) { ApplyCcd(*b); }
void World::BodyConstraintsChanged(BodyRec* b) {
    UpdateBodyFlags(*b);
    b->rb->setLinearVelocity(b->rb->getLinearVelocity() * b->rb->getLinearFactor());
    b->rb->setAngularVelocity(b->rb->getAngularVelocity() * b->rb->getAngularFactor());
}
void World::BodySleepThresholdChanged(BodyRec* b) { UpdateBodyFlags(*b); }

void World::Teleport(BodyRec* b, const btTransform& pose, bool keepVelocity) {
    b->rb->setWorldTransform(pose);
    b->rb->setInterpolationWorldTransform(pose);
    if (!keepVelocity) {
        b->rb->setLinearVelocity(btVector3(0, 0, 0));
        b->rb->setAngularVelocity(btVector3(0, 0, 0));
    }
    if (!b->kinematic) b->rb->activate(true);
    if (dynamics_ && b->rb->isInWorld()) dynamics_->updateSingleAabb(b->rb.get());
}

// ---------------------------------------------------------------------------------
// Transforms to simulation

void World::SyncTransforms() {
    if (!dynamics_) return;
    // Re-parenting anywhere on a collider's way to its body changes the structure.
    if (!structureDirty_)
        for (auto& cp : colliders_) {
            Transform* t = cp->comp->transform();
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
        Transform* t = c.comp->transform();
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
                dynamics_->updateSingleAabb(c.object.get());
            }
        }
        if (attachedSolid) {
            bool changed = false;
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
        if (b.shapeDirty) RebuildBodyShape(b);
        Transform* t = b.comp->transform();
        const Vector3 p = t->position();
        const Quaternion q = t->rotation();
        if (!Vector3::ExactlyEqual(p, b.lastPos) || !Quaternion::ExactlyEqual(q, b.lastRot)) {
            Teleport(&b, MakePose(p, q), true);
            b.lastPos = p;
            b.lastRot = q;
        }
        if (b.movePosPending || b.moveRotPending) {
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

// ---------------------------------------------------------------------------------
// Joints

void World::JointChanged(JointRec* j) { j->dirty = true; }

void World::JointDrivesChanged(JointRec* j) { UpdateDrives(*j); }

void World::ReleaseJointConstraint(JointRec& j) {
    if (j.constraint) {
        if (dynamics_) dynamics_->removeConstraint(j.constraint.get());
        j.constraint.reset();
    }
    SetJointCollisionIgnore(j, false);
    j.built = false;
}

void World::SetJointCollisionIgnore(JointRec& j, bool ignore) {
    if (ignore == j.ignoringCollision) return;
    BodyRec* a = j.bodyA;
    BodyRec* b = j.bodyB;
    if (ignore && (!a || !b)) return;
    j.ignoringCollision = ignore;
    if (!a || !b) return;
    if (ignore) {
        a->ignoredWith.push_back(b->id);
        b->ignoredWith.push_back(a->id);
    } else {
        auto drop = [](std::vector<uint64_t>& v, uint64_t id) {
            auto it = std::find(v.begin(), v.end(), id);
            if (it != v.end()) v.erase(it);
        };
        drop(a->ignoredWith, b->id);
        drop(b->ignoredWith, a->id);
    }
    if (!dynamics_ || !a->rb->getBroadphaseHandle() || !b->rb->getBroadphaseHandle()) return;
    // Only the pair between the two bodies changes; other contacts keep their state.
    btOverlappingPairCache* cache = dynamics_->getPairCache();
    btBroadphaseProxy* pa = a->rb->getBroadphaseHandle();
    btBroadphaseProxy* pb = b->rb->getBroadphaseHandle();
    if (ignore) {
        cache->removeOverlappingPair(pa, pb, dispatcher_.get());
    } else {
        btVector3 aMin, aMax, bMin, bMax;
        a->rb->getCollisionShape()->getAabb(a->rb->getWorldTransform(), aMin, aMax);
        b->rb->getCollisionShape()->getAabb(b->rb->getWorldTransform(), bMin, bMax);
        if (TestAabbAgainstAabb2(aMin, aMax, bMin, bMax) && !cache->findPair(pa, pb)) cache->addOverlappingPair(pa, pb);
    }
}

void World::BuildJoint(JointRec& j) {
    ReleaseJointConstraint(j);
    Joint* jc = j.comp;
    BodyRec* a = RecordOfBody(jc->body());
    Rigidbody* cb = jc->connectedBody_.Get();
    BodyRec* b = RecordOfBody(cb);
    if (b == a) b = nullptr;
    j.bodyA = a;
    j.bodyAId = a ? a->id : 0;
    j.bodyB = b;
    j.bodyBId = b ? b->id : 0;
    j.dirty = false;
    if (!a) return;
    j.built = true;
    const btTransform ta = a->rb->getWorldTransform();
    const Vector3 scaleA = jc->transform()->lossyScale();
    j.localA = ToBt(Vector3::Scale(jc->anchor_, scaleA));
    const btVector3 worldA = ta * j.localA;
    const Vector3 scaleB = b ? b->comp->transform()->lossyScale() : Vector3::one;
    if (jc->autoConfigure_) {
        j.localB = b ? b->rb->getWorldTransform().inverse() * worldA : worldA;
        const Vector3 lb = FromBt(j.localB);
        auto div = [](float x, float s) { return s != 0 ? x / s : 0.0f; };
        jc->connectedAnchor_ = b ? Vector3(div(lb.x, scaleB.x), div(lb.y, scaleB.y), div(lb.z, scaleB.z)) : lb;
    } else {
        j.localB = b ? ToBt(Vector3::Scale(jc->connectedAnchor_, scaleB)) : ToBt(jc->connectedAnchor_);
    }
    if (dynamic_cast<SpringJoint*>(jc)) return;  // applied as forces each step

    btRigidBody& rbB = b ? *b->rb : btTypedConstraint::getFixedBody();
    const btTransform tb = b ? b->rb->getWorldTransform() : btTransform::getIdentity();
    btTransform frameA(btQuaternion::getIdentity(), j.localA);
    btTransform frameB;
    auto* cfg = dynamic_cast<ConfigurableJoint*>(jc);
    if (cfg) {
        Vector3 axis = jc->axis_.Normalized();
        Vector3 secondary = cfg->secondaryAxis_.Normalized();
        if (cfg->worldSpace_) {
            const Quaternion inv = Quaternion::Inverse(FromBt(ta.getRotation()));
            axis = inv * axis;
            secondary = inv * secondary;
        }
        Quaternion jr = Quaternion::identity;
        const Vector3 forward = Vector3::Cross(axis, secondary).Normalized();
        if (axis.SqrMagnitude() > 0 && forward.SqrMagnitude() > 0) {
            const Vector3 up = Vector3::Cross(forward, axis).Normalized();
            jr = Quaternion::LookRotation(forward, up);
        }
        frameA.setRotation(ToBt(jr));
        frameB.setBasis(tb.getBasis().transpose() * ta.getBasis() * frameA.getBasis());
        frameB.setOrigin(j.localB);
    } else {
        // A fixed joint keeps the relative pose it starts in.
        frameB = tb.inverse() * ta * frameA;
    }
    auto c = std::make_unique<btGeneric6DofSpring2Constraint>(*a->rb, rbB, frameA, frameB, RO_XYZ);
    for (int i = 0; i < 6; ++i) c->setLimit(i, 0, 0);
    if (cfg) {
        const float lin = std::fabs(cfg->linearLimit_.limit);
        for (int i = 0; i < 3; ++i) {
            switch (cfg->motion_[i]) {
                case ConfigurableJointMotion::Locked: c->setLimit(i, 0, 0); break;
                case ConfigurableJointMotion::Limited: c->setLimit(i, -lin, lin); break;
                case ConfigurableJointMotion::Free: c->setLimit(i, 1, -1); break;
            }
        }
        const float d2r = Mathf::Deg2Rad;
        const float lo[3] = {cfg->lowAngularX_.limit * d2r, -std::fabs(cfg->angularY_.limit) * d2r,
                             -std::fabs(cfg->angularZ_.limit) * d2r};
        const float hi[3] = {cfg->highAngularX_.limit * d2r, std::fabs(cfg->angularY_.limit) * d2r,
                             std::fabs(cfg->angularZ_.limit) * d2r};
        for (int i = 0; i < 3; ++i) {
            switch (cfg->motion_[3 + i]) {
                case ConfigurableJointMotion::Locked: c->setLimit(3 + i, 0, 0); break;
                case ConfigurableJointMotion::Limited: c->setLimit(3 + i, lo[i], hi[i]); break;
                case ConfigurableJointMotion::Free: c->setLimit(3 + i, 1, -1); break;
            }
        }
    }
    j.feedback = btJointFeedback();
    c->setJointFeedback(&j.feedback);
    c->enableFeedback(true);
    dynamics_->addConstraint(c.get(), false);
    j.constraint = std::move(c);
    if (cfg) UpdateDrives(j);
}

void World::UpdateDrives(JointRec& j) {
    auto* cfg = dynamic_cast<ConfigurableJoint*>(j.comp);
    auto* c = static_cast<btGeneric6DofSpring2Constraint*>(j.constraint.get());
    if (!cfg || !c) return;
    btVector3 euler;
    btGeneric6DofSpring2Constraint::matrixToEulerXYZ(btMatrix3x3(ToBt(Quaternion::Normalize(cfg->targetRotation_))),
                                                     euler);
    const bool slerp = cfg->driveMode_ == RotationDriveMode::Slerp;
    const JointDrive drives[3] = {slerp ? cfg->slerpDrive_ : cfg->angularXDrive_,
                                  slerp ? cfg->slerpDrive_ : cfg->angularYZDrive_,
                                  slerp ? cfg->slerpDrive_ : cfg->angularYZDrive_};
    for (int i = 0; i < 3; ++i) {
        const bool on = drives[i].positionSpring > 0 || drives[i].positionDamper > 0;
        c->enableSpring(3 + i, on);
        if (!on) continue;
        c->setStiffness(3 + i, drives[i].positionSpring);
        c->setDamping(3 + i, drives[i].positionDamper);
        c->setEquilibriumPoint(3 + i, euler[i]);
    }
    if (j.bodyA) j.bodyA->rb->activate(true);
    if (j.bodyB) j.bodyB->rb->activate(true);
}

void World::StepJoints(float dt) {
    for (auto& jp : joints_) {
        JointRec& j = *jp;
        Joint* jc = j.comp;
        if (jc->broken_) continue;
        // The body on the joint's object, looked up again only when it went away.
        Rigidbody* own = j.ownBody.Get();
        if (!own || own->gameObject() != jc->gameObject()) {
            own = jc->body();
            j.ownBody = Ref<Rigidbody>(own);
        }
        BodyRec* a = RecordOfBody(own);
        BodyRec* b = RecordOfBody(jc->connectedBody_.Get());
        if (b == a) b = nullptr;
        if (j.dirty || a != j.bodyA || (a && a->id != j.bodyAId) || b != j.bodyB || (b && b->id != j.bodyBId))
            BuildJoint(j);
        if (!j.built || !a) continue;
        SetJointCollisionIgnore(j, b && !jc->enableCollision_);
        SpringJoint* spring = j.spring;
        if (!spring) continue;
        const btVector3 pa = a->rb->getWorldTransform() * j.localA;
        const btVector3 pb = b ? b->rb->getWorldTransform() * j.localB : j.localB;
        const btVector3 delta = pa - pb;
        const float dist = delta.length();
        float error = 0;
        if (dist > spring->maxDistance() + spring->tolerance()) error = dist - spring->maxDistance();
        else if (dist < spring->minDistance() - spring->tolerance()) error = dist - spring->minDistance();
        jc->currentForce_ = jc->currentTorque_ = Vector3::zero;
        if (error == 0 || dist < 1e-6f) continue;
        const btVector3 n = delta / dist;
        const btVector3 ra = pa - a->rb->getCenterOfMassPosition();
        const btVector3 va = a->rb->getVelocityInLocalPoint(ra);
        btVector3 vb(0, 0, 0), rb(0, 0, 0);
        if (b) {
            rb = pb - b->rb->getCenterOfMassPosition();
            vb = b->rb->getVelocityInLocalPoint(rb);
        }
        const float speed = (va - vb).dot(n);
        const btVector3 force = n * -(spring->spring() * error + spring->damper() * speed);
        const btVector3 torque = ra.cross(force);
        jc->currentForce_ = FromBt(force);
        jc->currentTorque_ = FromBt(torque);
        const float f = force.length();
        if (f > jc->breakForce_ || torque.length() > jc->breakTorque_) {
            jc->broken_ = true;
            ReleaseJointConstraint(j);
            breaks_.push_back({j.ref, f});
            continue;
        }
        a->rb->applyForce(force * jc->massScale_, ra);
        a->rb->activate();
        if (b) {
            b->rb->applyForce(-force * jc->connectedMassScale_, rb);
            b->rb->activate();
        }
    }
    (void)dt;
}

void World::CheckJointBreaks(float) {
    for (auto& jp : joints_) {
        JointRec& j = *jp;
        if (!j.constraint || j.comp->broken_) continue;
        const btVector3 f = j.feedback.m_appliedForceBodyA;
        const btVector3 t = j.feedback.m_appliedTorqueBodyA;
        j.comp->currentForce_ = FromBt(f);
        j.comp->currentTorque_ = FromBt(t);
        const float fm = f.length();
        if (fm > j.comp->breakForce_ || t.length() > j.comp->breakTorque_) {
            j.comp->broken_ = true;
            ReleaseJointConstraint(j);
            breaks_.push_back({j.ref, fm});
        }
    }
}

// ---------------------------------------------------------------------------------
// The step

void World::Simulate(float dt) {
    if (stepping_ || delivering_) {
        Log::Error("Physics.Simulate: called from inside a physics step or its reports; ignored");
        return;
    }
    if (!(dt > 0)) return;
    PhysicsStepProfile* const prof = profile;
    const auto start = prof ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
    const long long allocStart = prof && prof->allocationCount ? prof->allocationCount() : 0;
    if (dynamics_) {
        stepping_ = true;
        SyncTransforms();
        for (auto& bp : bodies_) {
            BodyRec& b = *bp;
            if (b.kinematic) continue;
            if (b.dampingDt != dt) UpdateDamping(b, dt);
            const btVector3 w = b.rb->getAngularVelocity();
            const float maxW = b.comp->maxAngularVelocity_;
            if (w.length2() > maxW * maxW) b.rb->setAngularVelocity(w * (maxW / w.length()));
            b.preLinear = b.rb->getLinearVelocity();
            b.preAngular = b.rb->getAngularVelocity();
            b.prePosition = b.rb->getCenterOfMassPosition();
        }
        StepJoints(dt);
        g_stepMark = uintptr_t(stepCount_ + 1);
        if (prof) {
            const auto t0 = std::chrono::steady_clock::now();
            dynamics_->stepSimulation(dt, 0, dt);
            prof->bullet += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        } else {
            dynamics_->stepSimulation(dt, 0, dt);
        }
        WriteBack();
        CheckJointBreaks(dt);
        CollectContacts();
        stepping_ = false;
    }
    if (prof) {
        const auto t0 = std::chrono::steady_clock::now();
        const long long a0 = prof->allocationCount ? prof->allocationCount() : 0;
        Deliver();
        const long long a1 = prof->allocationCount ? prof->allocationCount() : 0;
        prof->delivery += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        prof->allocationsInDelivery += a1 - a0;
        prof->allocationsInStep += a0 - allocStart;
    } else {
        Deliver();
    }
    DestroyWorldIfEmpty();
    if (prof) {
        ++prof->steps;
        prof->simulate += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
}

void World::WriteBack() {
    for (auto& bp : bodies_) {
        BodyRec& b = *bp;
        btRigidBody* rb = b.rb.get();
        if (!b.kinematic) {
            if (!rb->isActive()) continue;
            const int k = int(b.comp->constraints_);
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
            if (k & 112) rb->setAngularVelocity(rb->getAngularVelocity() * rb->getAngularFactor());
        }
        const btTransform& t = rb->getWorldTransform();
        const Vector3 p = FromBt(t.getOrigin());
        const Quaternion q = FromBt(t.getRotation());
        if (Vector3::ExactlyEqual(p, b.writtenPos) && Quaternion::ExactlyEqual(q, b.writtenRot)) continue;
        b.writtenPos = p;
        b.writtenRot = q;
        Transform* tr = b.comp->transform();
        if (tr->parent()) {
            tr->SetPositionAndRotation(p, q);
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

namespace {
// Whether the object has a behaviour. The answer is kept with the handles of the
// object's components and worked out again only when they change: finding out
// needs a dynamic cast per component, the handles are cheap to compare.
bool HasBehaviour(const GameObject* go, ListenCache& cache) {
    static std::vector<Component*> comps;
    comps.clear();
    go->GetComponents<Component>(comps);
    bool same = comps.size() == cache.handles.size();
    for (size_t i = 0; same && i < comps.size(); ++i) same = comps[i]->handle() == cache.handles[i];
    if (!same) {
        cache.handles.clear();
        cache.hasBehaviour = false;
        for (Component* c : comps) {
            cache.handles.push_back(c->handle());
            if (dynamic_cast<Behaviour*>(c)) cache.hasBehaviour = true;
        }
    }
    return cache.hasBehaviour && go->activeInHierarchy();
}
}  // namespace

bool World::Listens(ColliderRec* c, bool solid) {
    if (c->listenStep != stepCount_) {
        c->listenStep = stepCount_;
        c->listens = HasBehaviour(c->comp->gameObject(), c->listenCache);
    }
    if (c->listens) return true;
    if (!solid || !c->body || c->body->comp->gameObject() == c->comp->gameObject()) return false;
    BodyRec* b = c->body;
    if (b->listenStep != stepCount_) {
        b->listenStep = stepCount_;
        b->listens = HasBehaviour(b->comp->gameObject(), b->listenCache);
    }
    return b->listens;
}

void World::CollectContacts() {
    ++stepCount_;
    std::vector<TouchEntry>& entries = touchEntries_;
    entries.clear();
    const int n = dispatcher_->getNumManifolds();
    const void* mark = reinterpret_cast<void*>(g_stepMark);
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int count = m->getNumContacts();
        if (!count) continue;
        const btManifoldPoint& first = m->getContactPoint(0);
        ColliderRec* c0 = ColliderOf(m->getBody0(), first.m_index0);
        ColliderRec* c1 = ColliderOf(m->getBody1(), first.m_index1);
        if (!c0 || !c1 || c0 == c1) continue;
        const bool trig = c0->trigger || c1->trigger;
        if (trig) {
            // Triggers report real overlaps found by this step's collision detection:
            // a manifold keeps older points, refreshed along their old normal, which
            // would still overlap after a body has passed through.
            bool overlap = false;
            for (int k = 0; k < count && !overlap; ++k) {
                const btManifoldPoint& pt = m->getContactPoint(k);
                overlap = pt.getDistance() <= 0 && pt.m_userPersistentData == mark;
            }
            if (!overlap) continue;
        }
        // A solid pair touches as soon as the manifold holds a point: the solver
        // already acts on points within the contact threshold (it lets the bodies
        // close the gap, no more), so the step that first stops a falling body is
        // the step of its enter.
        if (!CollideLayers(1 << c0->layer, 1 << c1->layer)) continue;
        const bool flip = c0->id > c1->id;
        TouchEntry e;
        e.a = flip ? c1 : c0;
        e.b = flip ? c0 : c1;
        e.key = {e.a->id, e.b->id, trig};
        // Ids stay far below 2^32 in any run; the packed word orders like the key.
        e.ids = (e.a->id << 32) | (e.b->id & 0xffffffffu);
        e.order = (uint32_t(trig) << 31) | uint32_t(i);
        e.manifold = i;
        e.flip = flip;
        entries.push_back(e);
    }
    // Sorted through a small index (the entries themselves are large to move).
    std::vector<TouchSortKey>& keys = touchKeys_;
    std::vector<TouchEntry>& sorted = sortedTouchEntries_;
    keys.clear();
    for (uint32_t k = 0; k < entries.size(); ++k) keys.push_back({entries[k].ids, (uint64_t(entries[k].order) << 32) | k});
    std::sort(keys.begin(), keys.end(),
              [](const TouchSortKey& x, const TouchSortKey& y) { return x.ids != y.ids ? x.ids < y.ids : x.rest < y.rest; });
    sorted.clear();
    for (const TouchSortKey& k : keys) sorted.push_back(entries[size_t(k.rest & 0xffffffffu)]);
    entries.swap(sorted);
    // Walk this step's touching pairs and last step's together (both in key order):
    // a pair in both stays (its state moves over), one only now enters, one only
    // before exits.
    std::vector<PairState>& current = scratchPairs_;
    // The pairs that ended last step keep their contact lists for pairs that begin.
    for (PairState& s : current)
        if (s.contacts.capacity() > 0) spareContacts_.push_back(std::move(s.contacts));
    current.clear();
    std::vector<size_t>& exits = exitPairs_;  // indices into pairs_
    std::vector<size_t>& enters = enterPairs_;  // indices into current
    std::vector<size_t>& stays = stayPairs_;
    exits.clear();
    enters.clear();
    stays.clear();
    size_t prev = 0;
    for (size_t i = 0; i < entries.size();) {
        const TouchEntry& head = entries[i];
        const PairKey key = head.key;
        size_t end = i;
        while (end < entries.size() && entries[end].key == key) ++end;
        for (; prev < pairs_.size() && pairs_[prev].key < key; ++prev)
            if (Listens(pairs_[prev].ra, !pairs_[prev].key.trigger) || Listens(pairs_[prev].rb, !pairs_[prev].key.trigger))
                exits.push_back(prev);
        const bool stay = prev < pairs_.size() && pairs_[prev].key == key;
        const bool heard = Listens(head.a, !key.trigger) || Listens(head.b, !key.trigger);
        if (stay) {
            current.push_back(std::move(pairs_[prev++]));
            if (heard) stays.push_back(current.size() - 1);
        } else {
            PairState s;
            s.key = key;
            s.ra = head.a;
            s.rb = head.b;
            current.push_back(std::move(s));
            if (heard) enters.push_back(current.size() - 1);
        }
        PairState& s = current.back();
        // The contact record is built only when someone can receive it.
        if (!key.trigger && heard) {
            s.contacts.clear();
            if (s.contacts.capacity() == 0) {
                // A list of a pair that ended, or a new one with room for a few manifolds.
                if (!spareContacts_.empty()) {
                    s.contacts.swap(spareContacts_.back());
                    spareContacts_.pop_back();
                }
                if (s.contacts.capacity() < kContactRoom) s.contacts.reserve(kContactRoom);
            }
            btVector3 impulse(0, 0, 0);
            Vector3 relVel;
            const BodyRec* ba = head.a->trigger ? nullptr : head.a->body;
            const BodyRec* bb = head.b->trigger ? nullptr : head.b->body;
            for (size_t e = i; e < end; ++e) {
                btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(entries[e].manifold);
                for (int k = 0; k < m->getNumContacts(); ++k) {
                    const btManifoldPoint& pt = m->getContactPoint(k);
                    // Bullet's normal points from body 1 towards body 0.
                    const btVector3 normal = entries[e].flip ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
                    const btVector3 mid = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
                    ContactPoint cp;
                    cp.point = FromBt(mid);
                    cp.normal = FromBt(normal);
                    cp.separation = pt.getDistance();
                    s.contacts.push_back(cp);
                    impulse += normal * pt.getAppliedImpulse();
                    relVel += PointVelocity(ba, mid, true) - PointVelocity(bb, mid, true);
                }
            }
            s.impulse = FromBt(impulse);
            // The relative velocity of an exit is the last one seen while touching.
            if (!s.contacts.empty()) s.relativeVelocity = relVel / float(s.contacts.size());
        }
        i = end;
    }
    for (; prev < pairs_.size(); ++prev)
        if (Listens(pairs_[prev].ra, !pairs_[prev].key.trigger) || Listens(pairs_[prev].rb, !pairs_[prev].key.trigger))
            exits.push_back(prev);

    // Reports go only where a behaviour can receive them (checked once per object
    // and step: most colliders in a scene have no behaviour of their own).
    auto emit = [&](const PairState& s, ReportKind kind) {
        for (int side = 0; side < 2; ++side) {
            if (!Listens(side == 0 ? s.ra : s.rb, !s.key.trigger)) continue;
            Report r;
            r.kind = kind;
            ColliderRec* self = side == 0 ? s.ra : s.rb;
            ColliderRec* other = side == 0 ? s.rb : s.ra;
            r.self = self->ref;
            r.other = other->ref;
            if (self->body) r.selfBody = self->body->ref;
            if (other->body) r.otherBody = other->body->ref;
            r.alsoBodyObject = !s.key.trigger;
            const float sign = side == 0 ? 1.0f : -1.0f;
            r.impulse = s.impulse * sign;
            r.relativeVelocity = s.relativeVelocity * sign;
            if (kind == ReportKind::CollisionEnter) {
                r.contactBegin = uint32_t(reportContacts_.size());
                r.contactCount = uint32_t(s.contacts.size());
                for (ContactPoint c : s.contacts) {
                    if (side == 1) c.normal = -c.normal;
                    reportContacts_.push_back(c);
                }
            }
            reports_.push_back(r);
        }
    };
    for (size_t k : exits)
        if (pairs_[k].key.trigger) emit(pairs_[k], ReportKind::TriggerExit);
    for (size_t k : enters)
        if (current[k].key.trigger) emit(current[k], ReportKind::TriggerEnter);
    for (size_t k : stays)
        if (current[k].key.trigger) emit(current[k], ReportKind::TriggerStay);
    for (size_t k : exits)
        if (!pairs_[k].key.trigger) emit(pairs_[k], ReportKind::CollisionExit);
    for (size_t k : enters)
        if (!current[k].key.trigger) emit(current[k], ReportKind::CollisionEnter);
    pairs_.swap(current);
}

void World::Deliver() {
    if (pendingExits_.empty() && reports_.empty() && breaks_.empty()) return;
    delivering_ = true;
    // The queues swap with the delivery buffers: reports queued by the handlers
    // (colliders they destroy) wait in the emptied queues for the next delivery.
    std::vector<Report>& reports = deliveryReports_;
    reports.clear();
    reports.swap(pendingExits_);
    reports.insert(reports.end(), reports_.begin(), reports_.end());
    reports_.clear();
    std::vector<ContactPoint>& contacts = deliveryContacts_;
    contacts.clear();
    contacts.swap(reportContacts_);
    std::vector<JointBreak>& breaks = deliveryBreaks_;
    breaks.clear();
    breaks.swap(breaks_);

    std::vector<Ref<Behaviour>>& targets = targets_;
    auto gather = [&](GameObject* go) {
        if (!go || !go->activeInHierarchy()) return;
        behaviourScratch_.clear();
        go->GetComponents<Behaviour>(behaviourScratch_);
        for (Behaviour* b : behaviourScratch_) targets.emplace_back(b);
    };
    Collision& col = collision_;
    for (Report& r : reports) {
        Collider* self = r.self.Get();
        if (!self) continue;
        Collider* other = r.other.Get();
        targets.clear();
        gather(self->gameObject());
        if (r.alsoBodyObject)
            if (Rigidbody* body = r.selfBody.Get())
                if (body->gameObject() != self->gameObject()) gather(body->gameObject());
        if (targets.empty()) continue;
        const bool collision = r.kind == ReportKind::CollisionEnter || r.kind == ReportKind::CollisionExit;
        if (collision) {
            col.collider = other;
            col.rigidbody = other ? other->attachedRigidbody() : r.otherBody.Get();
            col.gameObject = other ? other->gameObject() : (col.rigidbody ? col.rigidbody->gameObject() : nullptr);
            col.transform = col.gameObject ? col.gameObject->transform() : nullptr;
            col.thisCollider = self;
            col.relativeVelocity = r.relativeVelocity;
            col.impulse = r.impulse;
            // Grown by doubling (assign alone would grow to each new largest count).
            if (col.contacts.capacity() < r.contactCount)
                col.contacts.reserve(std::max<size_t>({r.contactCount, 2 * col.contacts.capacity(), 16}));
            col.contacts.assign(contacts.begin() + r.contactBegin, contacts.begin() + r.contactBegin + r.contactCount);
            for (auto& c : col.contacts) {
                c.thisCollider = self;
                c.otherCollider = other;
            }
        }
        for (auto& ref : targets) {
            Behaviour* b = ref.Get();
            if (!b || !b->isActiveAndEnabled()) continue;
            // Pointers are re-read: a handler may have destroyed the other side. An
            // enter or stay whose other side is gone is dropped (its exit follows).
            other = r.other.Get();
            if (!other && (r.kind == ReportKind::TriggerEnter || r.kind == ReportKind::TriggerStay ||
                           r.kind == ReportKind::CollisionEnter))
                continue;
            switch (r.kind) {
                case ReportKind::TriggerEnter: b->OnTriggerEnter(other); break;
                case ReportKind::TriggerStay: b->OnTriggerStay(other); break;
                case ReportKind::TriggerExit: b->OnTriggerExit(other); break;
                case ReportKind::CollisionEnter:
                    col.collider = other;
                    b->OnCollisionEnter(col);
                    break;
                case ReportKind::CollisionExit:
                    col.collider = other;
                    b->OnCollisionExit(col);
                    break;
            }
        }
    }
    for (auto& br : breaks) {
        Joint* j = br.joint.Get();
        if (!j) continue;
        targets.clear();
        gather(j->gameObject());
        for (auto& ref : targets)
            if (Behaviour* b = ref.Get())
                if (b->isActiveAndEnabled()) b->OnJointBreak(br.force);
        if ((j = br.joint.Get())) Object::Destroy(j);
    }
    // Nothing is kept that points into a scene that may go away; the buffers keep
    // their room.
    reports.clear();
    contacts.clear();
    breaks.clear();
    targets.clear();
    std::vector<ContactPoint> room = std::move(col.contacts);
    room.clear();
    col = Collision();
    col.contacts = std::move(room);
    delivering_ = false;
}

void World::DiscardPendingReports() {
    pendingExits_.clear();
    reports_.clear();
    reportContacts_.clear();
    breaks_.clear();
}

// ---------------------------------------------------------------------------------
// Queries

bool World::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                    QueryTriggerInteraction triggers, std::vector<RaycastHit>* all, RaycastHit* closest,
                    const ColliderRec* only) {
    if (!stepping_) SyncTransforms();
    if (!dynamics_) return false;
    dynamics_->updateAabbs();
    const float len = direction.Magnitude();
    if (!(len > 1e-12f) || !(maxDistance >= 0)) return false;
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
            if (obj->getUserIndex() == kKindCollider) {
                c = static_cast<ColliderRec*>(obj->getUserPointer());
                if (r.m_localShapeInfo && c->shape.triangleMesh) triangle = r.m_localShapeInfo->m_triangleIndex;
            } else if (obj->getUserIndex() == kKindBody) {
                auto* b = static_cast<BodyRec*>(obj->getUserPointer());
                if (b->root == b->compound.get() && b->compound) {
                    const int count = b->compound->getNumChildShapes();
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
                    c = b->solids.front();
                    if (r.m_localShapeInfo && c->shape.triangleMesh) triangle = r.m_localShapeInfo->m_triangleIndex;
                }
            }
            if (!c) return m_closestHitFraction;
            if (only && c != only) return m_closestHitFraction;
            if (!only) {
                if (!(mask & (1 << c->layer))) return m_closestHitFraction;
                if (c->trigger && !hitTriggers) return m_closestHitFraction;
            }
            if (!collectAll && r.m_hitFraction >= m_closestHitFraction && !hits.empty()) return m_closestHitFraction;
            RaycastHit h;
            const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                                   : obj->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            h.normal = FromBt(n.normalized());
            h.point = FromBt(from.lerp(to, r.m_hitFraction));
            h.distance = float((to - from).length() * r.m_hitFraction);
            h.collider = c->comp;
            h.triangleIndex = triangle;
            if (collectAll) {
                hits.push_back(h);
                return m_closestHitFraction;
            }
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

std::vector<Collider*> World::OverlapSphere(Vector3 center, float radius, int layerMask, QueryTriggerInteraction q) {
    std::vector<Collider*> out;
    if (!stepping_) SyncTransforms();
    if (!dynamics_ || !(radius >= 0)) return out;
    dynamics_->updateAabbs();
    const bool hitTriggers =
        q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    struct Callback : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* probe = nullptr;
        std::vector<ColliderRec*> found;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper* w1, int, int) override {
            if (cp.getDistance() > 0) return 0;
            const btCollisionObjectWrapper* other = w0->getCollisionObject() == probe ? w1 : w0;
            if (ColliderRec* c = ShapeCollider(other)) found.push_back(c);
            return 0;
        }
    } cb;
    cb.probe = &probe;
    dynamics_->contactTest(&probe, cb);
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
