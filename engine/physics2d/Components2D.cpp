/*
 * Connects the 2D collider, body and query classes to the one World2D. Enabling a component
 * registers it there, and disabling or destroying it takes it out. While it holds a record in
 * rec_, reads and writes go to the live Box2D body or fixture; without one they fall back to
 * stored fields or the transform. Angles are degrees on the component side and radians in Box2D,
 * so they are converted at this border.
 */
#include "engine/core/Log.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/PolygonCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/physics2d/detail/World2D.h"
#include "engine/scene/GameObject.h"

namespace Engine {

using Physics2DDetail::World2D;

namespace {
b2Vec2 ToB2(Vector2 v) { return b2Vec2(v.x, v.y); }
Vector2 FromB2(const b2Vec2& v) { return Vector2(v.x, v.y); }
}  // namespace

// ---- colliders ----

Collider2D::~Collider2D() {
    // A record still set here means the world still knows this component, so it must be taken out
    // before the memory goes.
    if (rec_) World2D::Get().RemoveCollider(this);
}
void Collider2D::OnEnable() { World2D::Get().AddCollider(this); }
void Collider2D::OnDisable() { World2D::Get().RemoveCollider(this); }
// Reparenting can put a different Rigidbody2D nearest above the collider, so the world is told
// even though no field here changed.
void Collider2D::OnTransformParentChanged() { World2D::Get().HierarchyChanged(); }
void Collider2D::ShapeChanged() {
    // The world is handed only the record, so setters must store their new value before calling
    // this. Without a record the stored value is all there is to update.
    if (rec_) World2D::Get().ColliderChanged(rec_);
}

void Collider2D::SetIsTrigger(bool trigger) {
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    // A trigger change takes the collider out and enters it again; isTrigger_ is already set, so
    // re-entry happens with the new value.
    if (rec_) {
        World2D::Get().RemoveCollider(this);
        World2D::Get().AddCollider(this);
    }
}
void Collider2D::SetOffset(Vector2 o) {
    offset_ = o;
    ShapeChanged();
}
void Collider2D::SetFriction(float f) {
    friction_ = f;
    // A record can exist without a fixture, hence the second test; friction_ keeps the value
    // either way. Box2D mixes friction when a contact is created, so a pair already touching keeps
    // its old value.
    if (rec_ && rec_->fixture) rec_->fixture->SetFriction(f);
}
void Collider2D::SetBounciness(float b) {
    bounciness_ = b;
    if (rec_ && rec_->fixture) rec_->fixture->SetRestitution(b);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    // A registered collider answers from its record, where a null body means static.
    if (rec_) return rec_->body ? rec_->body->comp : nullptr;
    // Without a record, the search starts at the collider's own object and climbs, so the nearest
    // body wins.
    for (Transform* t = transform(); t; t = t->parent())
        if (auto* rb = t->gameObject()->GetComponent<Rigidbody2D>()) return rb;
    return nullptr;
}

void BoxCollider2D::SetSize(Vector2 s) {
    size_ = s;
    ShapeChanged();
}
void CircleCollider2D::SetRadius(float r) {
    radius_ = r;
    ShapeChanged();
}
void PolygonCollider2D::SetPoints(std::vector<Vector2> points) {
    points_ = std::move(points);
    ShapeChanged();
}

Rigidbody2D* RaycastHit2D::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
Transform* RaycastHit2D::transform() const {
    // A hit on a child collider yields the body's transform, not the child's; a static collider
    // yields its own, and an empty hit nullptr.
    if (Rigidbody2D* rb = rigidbody()) return rb->transform();
    return collider ? collider->transform() : nullptr;
}

// ---- bodies ----

Rigidbody2D::~Rigidbody2D() {
    if (rec_) World2D::Get().RemoveBody(this);
}
void Rigidbody2D::OnEnable() { World2D::Get().AddBody(this); }
void Rigidbody2D::OnDisable() { World2D::Get().RemoveBody(this); }
void Rigidbody2D::OnTransformParentChanged() { World2D::Get().HierarchyChanged(); }

void Rigidbody2D::SetBodyType(RigidbodyType2D t) {
    type_ = t;
    // The body setters store first and then let the world reapply the settings from the record;
    // with no record only the field changes.
    if (rec_) World2D::Get().BodySettingsChanged(rec_);
}
void Rigidbody2D::SetMass(float m) {
    // Written as a negation so that NaN is refused along with zero and negatives. AddForce divides
    // by mass_, so it must stay positive.
    if (!(m > 0)) {
        Log::Warning("Rigidbody2D " + gameObject()->name() + ": mass must be a positive number");
        return;
    }
    mass_ = m;
    if (rec_) World2D::Get().BodySettingsChanged(rec_);
}
void Rigidbody2D::SetDrag(float d) {
    // The argument order matters: std::max returns its first argument when the comparison fails,
    // so NaN becomes 0 as negatives do.
    drag_ = std::max(0.0f, d);
    if (rec_) World2D::Get().BodySettingsChanged(rec_);
}
void Rigidbody2D::SetAngularDrag(float d) {
    angularDrag_ = std::max(0.0f, d);
    if (rec_) World2D::Get().BodySettingsChanged(rec_);
}
void Rigidbody2D::SetGravityScale(float s) {
    gravityScale_ = s;
    if (rec_) World2D::Get().BodySettingsChanged(rec_);
}
void Rigidbody2D::SetConstraints(RigidbodyConstraints2D c) {
    // Keeps the lowest three bits only: 9 becomes 1.
    constraints_ = RigidbodyConstraints2D(int(c) & 7);
    if (rec_) World2D::Get().BodySettingsChanged(rec_);
}
void Rigidbody2D::SetCollisionDetectionMode(CollisionDetectionMode2D m) {
    detection_ = m;
    if (rec_) World2D::Get().BodySettingsChanged(rec_);
}

Vector2 Rigidbody2D::position() const {
    return rec_ ? FromB2(rec_->body->GetPosition()) : Vector2(transform()->position());
}
void Rigidbody2D::SetPosition(Vector2 p) {
    // Passes the current angle along so that only the position changes. The transform path
    // likewise keeps its z.
    if (rec_) World2D::Get().Teleport(rec_, p, rec_->body->GetAngle());
    else transform()->SetPosition(Vector3(p.x, p.y, transform()->position().z));
}
float Rigidbody2D::rotation() const {
    if (rec_) return rec_->body->GetAngle() * Mathf::Rad2Deg;
    // Turns the x axis and measures its angle in the xy plane, giving -180 to 180. A Box2D angle
    // keeps counting turns, so after one and a quarter turns the body reports 450 where this gives
    // 90.
    const Vector3 r = transform()->rotation() * Vector3::right;
    return std::atan2(r.y, r.x) * Mathf::Rad2Deg;
}
void Rigidbody2D::SetRotation(float degrees) {
    if (rec_) World2D::Get().Teleport(rec_, FromB2(rec_->body->GetPosition()), degrees * Mathf::Deg2Rad);
    else transform()->SetRotation(Quaternion::Euler(0, 0, degrees));
}
Vector2 Rigidbody2D::velocity() const { return rec_ ? FromB2(rec_->body->GetLinearVelocity()) : pendingVelocity_; }
void Rigidbody2D::SetVelocity(Vector2 v) {
    if (!rec_) {
        pendingVelocity_ = v;
        return;
    }
    rec_->body->SetLinearVelocity(ToB2(v));
    rec_->moveVelocity = false;
}
float Rigidbody2D::angularVelocity() const {
    // The pending value is already in degrees; only the body's needs converting.
    return rec_ ? rec_->body->GetAngularVelocity() * Mathf::Rad2Deg : pendingAngularVelocity_;
}
void Rigidbody2D::SetAngularVelocity(float w) {
    if (!rec_) {
        pendingAngularVelocity_ = w;
        return;
    }
    rec_->body->SetAngularVelocity(w * Mathf::Deg2Rad);
}

void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
    if (!rec_) {
        // An impulse changes velocity by force / mass: 6 on mass 2 adds 3. A continuous force has
        // no step to act over here, so it is dropped.
        if (mode == ForceMode2D::Impulse) pendingVelocity_ += force / mass_;
        return;
    }
    // The true argument wakes a sleeping body, which would otherwise ignore the push.
    if (mode == ForceMode2D::Force) rec_->body->ApplyForceToCenter(ToB2(force), true);
    else rec_->body->ApplyLinearImpulseToCenter(ToB2(force), true);
}
void Rigidbody2D::AddForceAtPosition(Vector2 force, Vector2 position, ForceMode2D mode) {
    if (!rec_) {
        // Without a body the point of attack is ignored, so no spin results.
        AddForce(force, mode);
        return;
    }
    if (mode == ForceMode2D::Force) rec_->body->ApplyForce(ToB2(force), ToB2(position), true);
    else rec_->body->ApplyLinearImpulse(ToB2(force), ToB2(position), true);
}
void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    if (!rec_) return;
    if (mode == ForceMode2D::Force) rec_->body->ApplyTorque(torque, true);
    else rec_->body->ApplyAngularImpulse(torque, true);
}
void Rigidbody2D::MovePosition(Vector2 p) {
    if (!rec_) {
        SetPosition(p);
        return;
    }
    // Only notes the target: position() still returns the old place, and a later call before the
    // target is used replaces it.
    rec_->movePos = p;
    rec_->movePosPending = true;
}
void Rigidbody2D::MoveRotation(float degrees) {
    if (!rec_) {
        SetRotation(degrees);
        return;
    }
    rec_->moveAngle = degrees * Mathf::Deg2Rad;
    rec_->moveRotPending = true;
}
bool Rigidbody2D::IsSleeping() const { return rec_ && !rec_->body->IsAwake(); }
void Rigidbody2D::Sleep() {
    // Box2D also zeroes the body's velocities and forces when it is put to sleep.
    if (rec_) rec_->body->SetAwake(false);
}
void Rigidbody2D::WakeUp() {
    if (rec_) rec_->body->SetAwake(true);
}

// ---- Physics2D ----

Vector2 Physics2D::gravity() { return World2D::Get().gravity(); }
void Physics2D::SetGravity(Vector2 g) { World2D::Get().SetGravity(g); }
int Physics2D::velocityIterations() { return World2D::Get().velocityIterations; }
// At least one iteration is kept, so 0 or a negative count becomes 1.
void Physics2D::SetVelocityIterations(int n) { World2D::Get().velocityIterations = std::max(1, n); }
int Physics2D::positionIterations() { return World2D::Get().positionIterations; }
void Physics2D::SetPositionIterations(int n) { World2D::Get().positionIterations = std::max(1, n); }
bool Physics2D::queriesHitTriggers() { return World2D::Get().queriesHitTriggers; }
void Physics2D::SetQueriesHitTriggers(bool v) { World2D::Get().queriesHitTriggers = v; }
bool Physics2D::autoSimulation() { return World2D::Get().autoSimulation; }
void Physics2D::SetAutoSimulation(bool v) { World2D::Get().autoSimulation = v; }
void Physics2D::ResetSettings() { World2D::Get().ResetSettings(); }
void Physics2D::IgnoreLayerCollision(int a, int b, bool ignore) { World2D::Get().IgnoreLayerCollision(a, b, ignore); }
bool Physics2D::GetIgnoreLayerCollision(int a, int b) { return World2D::Get().GetIgnoreLayerCollision(a, b); }
RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask) {
    std::vector<RaycastHit2D> hits;
    World2D::Get().Raycast(origin, direction, distance, layerMask, hits, false);
    // A miss returns a default hit, whose rigidbody() and transform() give nullptr when its
    // collider is null.
    return hits.empty() ? RaycastHit2D() : hits.front();
}
std::vector<RaycastHit2D> Physics2D::RaycastAll(Vector2 origin, Vector2 direction, float distance, int layerMask) {
    std::vector<RaycastHit2D> hits;
    World2D::Get().Raycast(origin, direction, distance, layerMask, hits, true);
    return hits;
}
Collider2D* Physics2D::OverlapPoint(Vector2 point, int layerMask) { return World2D::Get().OverlapPoint(point, layerMask); }
void Physics2D::Simulate(float dt) { World2D::Get().Simulate(dt); }
void Physics2D::SyncTransforms() { World2D::Get().SyncTransforms(); }
void Physics2D::DiscardPendingReports() { World2D::Get().DiscardPendingReports(); }
int Physics2D::bodyCount() { return World2D::Get().bodyCount(); }
int Physics2D::colliderCount() { return World2D::Get().colliderCount(); }

}  // namespace Engine
