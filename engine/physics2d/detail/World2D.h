#pragma once
// The 2D simulation behind the components: one Box2D world and the records that tie
// components to Box2D bodies and fixtures. Internal to engine/physics2d. Same scheme
// as the 3D world: records in id order, the Box2D world rebuilt when it empties.
#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/physics/detail/ContactReports.h"
#include "engine/physics2d/Physics2DTypes.h"

namespace Engine {
class Behaviour;
class Collider2D;
class Rigidbody2D;
class Transform;
}  // namespace Engine

namespace Engine::Physics2DDetail {

struct BodyRec2D;

struct ColliderRec2D {
    uint64_t id = 0;
    Collider2D* comp = nullptr;
    Ref<Collider2D> ref;
    BodyRec2D* body = nullptr;
    b2Body* own = nullptr;  // static colliders get a static body of their own
    b2Fixture* fixture = nullptr;
    bool built = false;
    bool dirty = true;
    Vector2 scale{NAN, NAN};
    Vector2 relPos;
    float relAngle = 0;  // radians
    Vector2 ownPos{NAN, NAN};
    float ownAngle = NAN;
    int layer = 0;
    std::vector<Transform*> chain;
    Transform* chainEnd = nullptr;
};

struct BodyRec2D {
    uint64_t id = 0;
    Rigidbody2D* comp = nullptr;
    Ref<Rigidbody2D> ref;
    b2Body* body = nullptr;
    std::vector<ColliderRec2D*> colliders;  // in id order
    Vector2 lastPos;
    float lastAngle = 0;  // transform's, radians
    Vector2 writtenPos{NAN, NAN};
    float writtenAngle = NAN;
    bool movePosPending = false, moveRotPending = false;
    Vector2 movePos;
    float moveAngle = 0;
    bool moveVelocity = false;  // the step's velocity came from a kinematic move
    b2Vec2 preLinear{0, 0};
    float preAngular = 0;
    b2Vec2 preCenter{0, 0};
    bool massDirty = true;
};

using PhysicsDetail::PairKey;
using PhysicsDetail::ReportKind;

struct PairState2D {
    PairKey key;
    Ref<Collider2D> ca, cb;
    Ref<Rigidbody2D> ba, bb;
    // Seen from a (a Box2D manifold holds at most two points).
    ContactPoint2D contacts[b2_maxManifoldPoints];
    int contactCount = 0;
    Vector2 relativeVelocity;
};

// The 2D world's types for the shared report queue (see ContactReports.h).
struct Reports2D {
    using Collider = Collider2D;
    using Body = Rigidbody2D;
    using Contact = ContactPoint2D;
    using Collision = Collision2D;
    using Vector = Vector2;
    using Report = PhysicsDetail::ReportOf<Collider, Body, Vector>;
    static void Fill(Collision& col, const Report& r, Collider* self, Collider* other);
    static void Call(Behaviour* b, ReportKind kind, Collider* other, const Collision& col);
};
using Report2D = Reports2D::Report;

class World2D : public b2ContactFilter {
public:
    static World2D& Get();
    b2World* world() { return world_.get(); }

    void AddBody(Rigidbody2D* c);
    void RemoveBody(Rigidbody2D* c);
    void AddCollider(Collider2D* c);
    void RemoveCollider(Collider2D* c);
    void ColliderChanged(ColliderRec2D* c) { c->dirty = true; }
    void HierarchyChanged() { structureDirty_ = true; }
    void BodySettingsChanged(BodyRec2D* b);
    void Teleport(BodyRec2D* b, Vector2 p, float angle);

    void SetGravity(Vector2 g);
    Vector2 gravity() const { return gravity_; }
    void IgnoreLayerCollision(int a, int b, bool ignore);
    bool GetIgnoreLayerCollision(int a, int b) const;
    void ResetSettings();
    int velocityIterations = 8;
    int positionIterations = 3;
    bool queriesHitTriggers = true;
    bool autoSimulation = true;

    void Simulate(float dt);
    void SyncTransforms();
    void DiscardPendingReports();
    void Raycast(Vector2 origin, Vector2 direction, float distance, int mask, std::vector<RaycastHit2D>& out,
                 bool all);
    Collider2D* OverlapPoint(Vector2 p, int mask);

    int bodyCount() const { return int(bodies_.size()); }
    int colliderCount() const { return int(colliders_.size()); }

    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

private:
    World2D();
    void EnsureWorld();
    void DestroyWorldIfEmpty();
    void RebuildStructure();
    void BuildFixture(ColliderRec2D& c);
    void DestroyFixture(ColliderRec2D& c);
    void UpdateMass(BodyRec2D& b);
    void ApplySettings(BodyRec2D& b);
    void UpdateRelative(ColliderRec2D& c, bool& changed);
    void QueueExitsOf(uint64_t id);
    void WriteBack(float dt);
    void CollectContacts();
    void Deliver();
    void RefilterLayer(int layer);

    std::unique_ptr<b2World> world_;
    std::vector<std::unique_ptr<BodyRec2D>> bodies_;
    std::vector<std::unique_ptr<ColliderRec2D>> colliders_;
    uint64_t nextId_ = 1;
    bool structureDirty_ = true;
    bool stepping_ = false;
    bool delivering_ = false;
    PhysicsDetail::PairTracker<PairState2D> pairs_;  // touching pairs that someone listens to
    PhysicsDetail::ReportQueue<Reports2D> reports_;

    // Working buffers of the step, kept from step to step so that a step in steady
    // contact allocates nothing: they only grow, to the largest step seen.
    std::vector<b2Vec2> prePositions_;
    std::vector<PairState2D> touching_;  // this step's touching pairs, sorted by key
    Vector2 gravity_{0.0f, -9.81f};
    int layerMasks_[32];
};

}  // namespace Engine::Physics2DDetail
