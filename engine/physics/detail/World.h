#pragma once
// The 3D simulation behind the components: one Bullet world and the records that tie
// components to Bullet objects. Internal to engine/physics (Bullet types appear here
// and nowhere in the public headers).
//
// Records are owned by the world and live while their component is in the
// simulation. Every record carries an id that grows with each entry into the
// simulation; all passes walk records in id order so that runs repeat exactly.
// The Bullet world itself is rebuilt whenever the simulation becomes empty, so a new
// scene starts from a fresh broadphase and solver state.
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/detail/ContactReports.h"

class btGeneric6DofSpring2Constraint;

namespace Engine {
class Behaviour;
class Collider;
class Rigidbody;
class Joint;
class SpringJoint;
class Transform;
class GameObject;
}  // namespace Engine

namespace Engine::PhysicsDetail {

inline btVector3 ToBt(Vector3 v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion ToBt(Quaternion q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.x(), q.y(), q.z(), q.w()); }

struct BodyRec;

// Bullet objects point back at records through their user index (the kind) and
// user pointer (the record).
enum ObjectKind : int { kKindNone = 0, kKindBody = 1, kKindCollider = 2 };

// A shape and whatever it needs to stay alive (mesh arrays, the unscaled mesh).
struct ShapeHolder {
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionShape> inner;
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    int type = 0;             // collider kind it was built for (see World::BuildShape)
    bool triangleMesh = false;
};

struct ColliderRec {
    // What contact pairing reads for every manifold, kept together at the front.
    uint64_t id = 0;
    int slot = 0;  // index in World::slots_ (never reused within one Bullet world)
    int layer = 0;
    Collider* comp = nullptr;
    Transform* transform = nullptr;  // the component's (fixed for its life)
    BodyRec* body = nullptr;  // the body it belongs to, nullptr when static
    bool trigger = false;
    // Whether reports about this collider have a receiver, as of step `listenStep`
    // (worked out once per step, on first use: see World::Listens).
    bool listensTrigger = false, listensSolid = false;
    uint64_t listenStep = 0;
    Ref<Collider> ref;
    ShapeHolder shape;
    // Own Bullet object: static solid colliders and every trigger.
    std::unique_ptr<btCollisionObject> object;
    // Shape parameters as last built.
    Vector3 scale;
    bool built = false;
    // Pose relative to the body (compound children), from the local transforms.
    Vector3 relPos;
    Quaternion relRot = Quaternion::identity;
    // World pose of the own object as last set.
    btTransform objectPose;
    // Transforms from the collider's object up to (not including) its body's object.
    std::vector<Transform*> chain;
    Transform* chainEnd = nullptr;  // the body's transform, or the root's parent (nullptr)
};

struct BodyRec {
    uint64_t id = 0;
    Rigidbody* comp = nullptr;
    Transform* transform = nullptr;  // the component's (fixed for its life)
    Ref<Rigidbody> ref;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    btCollisionShape* root = nullptr;
    std::vector<ColliderRec*> solids;    // in id order
    std::vector<ColliderRec*> triggers;  // in id order
    bool shapeDirty = true;
    bool kinematic = false;
    int layerBits = 0;
    // The transform pose as read back after the last write (teleport detection).
    Vector3 lastPos;
    Quaternion lastRot = Quaternion::identity;
    // The simulation pose last written to the transform.
    Vector3 writtenPos{NAN, NAN, NAN};
    Quaternion writtenRot = Quaternion::identity;
    bool movePosPending = false, moveRotPending = false;
    Vector3 movePos;
    Quaternion moveRot = Quaternion::identity;
    // Velocities before the step (approach velocities of new contacts).
    btVector3 preLinear{0, 0, 0};
    btVector3 preAngular{0, 0, 0};
    btVector3 prePosition{0, 0, 0};
    float dampingDt = -1.0f;  // the step length the damping factors were made for
    // Bodies whose joints with this one switch their mutual collisions off (one
    // entry per joint).
    std::vector<uint64_t> ignoredWith;
};

struct JointRec {
    uint64_t id = 0;
    Joint* comp = nullptr;
    Ref<Joint> ref;
    SpringJoint* spring = nullptr;  // the joint as a spring joint, if it is one
    Ref<Rigidbody> ownBody;         // the body on the joint's object, cached
    // The bodies the constraint was built for (records may be replaced).
    BodyRec* bodyA = nullptr;
    BodyRec* bodyB = nullptr;
    uint64_t bodyAId = 0, bodyBId = 0;
    bool built = false;
    bool dirty = true;
    std::unique_ptr<btTypedConstraint> constraint;
    btJointFeedback feedback;
    // Spring joints: anchors in the bodies' frames (unscaled), world point without B.
    btVector3 localA{0, 0, 0};
    btVector3 localB{0, 0, 0};
    bool ignoringCollision = false;
};

struct PairState {
    PairKey key;
    // The two records; valid while the pair is listed (a collider leaving the
    // simulation takes its pairs with it).
    ColliderRec* ra = nullptr;
    ColliderRec* rb = nullptr;
    // Solid contacts (seen from a).
    std::vector<ContactPoint> contacts;
    Vector3 impulse;
    Vector3 relativeVelocity;
};

// The 3D world's types for the shared report queue (see ContactReports.h).
struct Reports3D {
    using Collider = Engine::Collider;
    using Body = Rigidbody;
    using Contact = ContactPoint;
    using Collision = Engine::Collision;
    using Vector = Vector3;
    using Report = ReportOf<Collider, Body, Vector>;
    // thisCollider/otherCollider of the contacts, and the other side's parts.
    static void Fill(Collision& col, const Report& r, Collider* self, Collider* other);
    static void Call(Behaviour* b, ReportKind kind, Collider* other, const Collision& col) {
        switch (kind) {
            case ReportKind::TriggerEnter: b->OnTriggerEnter(other); break;
            case ReportKind::TriggerStay: b->OnTriggerStay(other); break;
            case ReportKind::TriggerExit: b->OnTriggerExit(other); break;
            case ReportKind::CollisionEnter: b->OnCollisionEnter(col); break;
            case ReportKind::CollisionExit: b->OnCollisionExit(col); break;
        }
    }
};
using Report = Reports3D::Report;

// One touching manifold of a step: each manifold joins one pair of colliders
// (compound children get manifolds of their own).
struct TouchEntry {
    PairKey key;
    int manifold;
    ColliderRec* a;
    ColliderRec* b;
    bool flip;  // a is the manifold's body 1
};

struct TouchPlace {
    const btPersistentManifold* manifold = nullptr;
    uint64_t a = 0, b = 0;  // the pair's collider ids
    int place = 0;
    uint64_t step = 0;  // the step that wrote it
};

struct JointBreak {
    Ref<Joint> joint;
    float force = 0;
};

class World {
public:
    static World& Get();
    // Live Bullet world, or nullptr when nothing is in the simulation.
    btDiscreteDynamicsWorld* dynamics() { return dynamics_.get(); }

    // Registration, called by the components.
    void AddBody(Rigidbody* body);
    void RemoveBody(Rigidbody* body);
    void AddCollider(Collider* collider);
    void RemoveCollider(Collider* collider);
    void AddJoint(Joint* joint);
    void RemoveJoint(Joint* joint);
    // A component's settings changed.
    void ColliderShapeChanged(ColliderRec* rec);
    void ColliderMaterialChanged(ColliderRec* rec);
    void HierarchyChanged() { structureDirty_ = true; }
    void BodyKinematicChanged(BodyRec* rec);
    void BodyMassChanged(BodyRec* rec);
    void BodyGravityChanged(BodyRec* rec);
    void BodyDetectionChanged(BodyRec* rec);
    void BodyConstraintsChanged(BodyRec* rec);
    void BodySleepThresholdChanged(BodyRec* rec);
    void JointChanged(JointRec* rec);
    void JointDrivesChanged(JointRec* rec);
    void Teleport(BodyRec* rec, const btTransform& pose, bool keepVelocity);

    void SetGravity(Vector3 g);
    Vector3 gravity() const { return gravity_; }
    void IgnoreLayerCollision(int a, int b, bool ignore);
    bool GetIgnoreLayerCollision(int a, int b) const;
    int LayerMask(int layer) const { return layerMasks_[layer & 31]; }
    void ResetSettings();
    bool queriesHitTriggers = true;
    float bounceThreshold = 2.0f;
    int solverIterations = 10;
    bool autoSimulation = true;
    PhysicsStepProfile* profile = nullptr;  // see Physics::SetStepProfile

    void Simulate(float dt);
    void SyncTransforms();
    void DiscardPendingReports();

    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                 QueryTriggerInteraction triggers, std::vector<RaycastHit>* all, RaycastHit* closest,
                 const ColliderRec* only = nullptr);
    std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask, QueryTriggerInteraction q);

    int bodyCount() const { return int(bodies_.size()); }
    int colliderCount() const { return int(colliders_.size()); }
    int jointCount() const { return int(joints_.size()); }

    // Used by the Bullet callbacks.
    bool ShouldPair(const btCollisionObject* a, const btCollisionObject* b) const;
    ColliderRec* SlotCollider(int slot) const {
        return slot >= 0 && slot < int(slots_.size()) ? slots_[size_t(slot)] : nullptr;
    }
    ColliderRec* ColliderOf(const btCollisionObject* obj, const btManifoldPoint& first, int side) const;
    bool CollideLayers(int layerBitsA, int layerBitsB) const;
    // CollideLayers for one layer on each side (what every contact and compound
    // child pair asks).
    bool CollideLayer(int a, int b) const { return (unsigned(layerMasks_[a & 31]) >> (b & 31)) & 1u; }

private:
    World();
    void EnsureWorld();
    void DestroyWorldIfEmpty();
    void RebuildStructure();
    void ReserveContactBuffers();
    BodyRec* FindAttachedBody(Collider* c, std::vector<Transform*>& chain, Transform*& end) const;
    bool BuildShape(ColliderRec& c, Vector3 scale);
    void RebuildBodyShape(BodyRec& b);
    void UpdateBodyMass(BodyRec& b);
    void UpdateBodyFlags(BodyRec& b);
    void UpdateDamping(BodyRec& b, float dt);
    void ApplyCcd(BodyRec& b);
    void AddBodyToWorld(BodyRec& b);
    void AttachOwnObject(ColliderRec& c);
    void DetachOwnObject(ColliderRec& c);
    btTransform ColliderWorldPose(const ColliderRec& c) const;
    void UpdateRelativePose(ColliderRec& c, bool& changed);
    void RefreshProxy(btCollisionObject* obj);
    void RefreshBody(BodyRec& b);
    void QueueExitsOf(uint64_t colliderId);
    void ReleaseJointConstraint(JointRec& j);
    void BuildJoint(JointRec& j);
    void StepJoints(float dt);
    void CheckJointBreaks(float dt);
    void SetJointCollisionIgnore(JointRec& j, bool ignore);
    void UpdateDrives(JointRec& j);
    void WriteBack();
    void CollectContacts();
    // Whether reports about `c` have a receiver (for solid contacts, on its body's
    // object too). Worked out once per step for each collider met: a collider is in
    // many pairs, and the answer needs its object and its body's object.
    bool Listens(ColliderRec* c, bool solid) const {
        if (c->listenStep != stepCount_) WorkOutListening(c);
        return solid ? c->listensSolid : c->listensTrigger;
    }
    void WorkOutListening(ColliderRec* c) const;
    void Deliver();
    BodyRec* RecordOfBody(const Rigidbody* rb) const;
    bool BodiesIgnored(const BodyRec* a, const BodyRec* b) const;

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
    std::unique_ptr<btOverlapFilterCallback> filter_;

    std::vector<std::unique_ptr<BodyRec>> bodies_;        // in id order
    std::vector<std::unique_ptr<ColliderRec>> colliders_;  // in id order
    std::vector<std::unique_ptr<JointRec>> joints_;        // in id order
    std::vector<ColliderRec*> slots_;
    uint64_t nextId_ = 1;
    uint64_t stepCount_ = 0;
    bool structureDirty_ = true;
    bool stepping_ = false;
    bool delivering_ = false;

    PairTracker<PairState> pairs_;  // touching pairs that someone listens to
    ReportQueue<Reports3D> reports_;
    std::vector<ColliderRec*> shapeParts_;  // scratch of RebuildBodyShape
    std::vector<JointBreak> breaks_;

    // Working buffers of the step, kept from step to step so that a step in steady
    // contact allocates nothing: they only grow, to the largest step seen. What may
    // still allocate: a buffer reaching a new largest size (more pairs or reports at
    // once than ever before), a pair beginning when no list of an ended pair is
    // spare, and structural changes (colliders, bodies, joints, shapes). Bullet
    // takes the manifolds and pair records of new pairs from its pools and grows
    // its arrays the same way; a settled step makes no Bullet allocation either.
    std::vector<TouchEntry> touchEntries_;
    // Last step's touch entries by manifold index: the manifold, its pair and its
    // place in key order (see CollectContacts).
    std::vector<TouchPlace> touchLast_;
    size_t touchLastCount_ = 0;
    std::vector<int> touchPlaces_, touchFresh_, touchOrder_;
    std::vector<std::vector<ContactPoint>> spareContacts_;  // contact lists of pairs that ended
    std::vector<JointBreak> deliveryBreaks_;  // the breaks being delivered

    Vector3 gravity_{0.0f, -9.81f, 0.0f};
    int layerMasks_[32];
};

}  // namespace Engine::PhysicsDetail
