/*
 * Mirrors scene components into a Box2D world, steps it, and turns the result back into transforms
 * and contact reports. Registering a collider only makes its record; its fixture is built at the
 * next SyncTransforms, which brings structure, shapes, layers and poses up to date. Simulate runs
 * a fixed sequence: sync, pending moves, the Box2D step, write-back, contact collection, then
 * delivery of the reports. The record lists and dirty flags are shared by these stages, while
 * stepping_ and delivering_ keep one step from starting inside another. Queries outside a step
 * sync first, so they see transforms changed since the last one.
 */
#include "engine/physics2d/detail/World2D.h"

#include <algorithm>
#include <bit>

#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/PolygonCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/scene/GameObject.h"

namespace Engine::Physics2DDetail {

namespace {

// Ray length used when the requested distance is not finite, because Box2D needs a finite end
// point. Such a ray finds nothing beyond this length.
constexpr float kInfiniteRay = 1.0e6f;

b2Vec2 ToB2(Vector2 v) { return b2Vec2(v.x, v.y); }
Vector2 FromB2(const b2Vec2& v) { return Vector2(v.x, v.y); }

// Angle (radians, counter-clockwise) of the object's x axis in the x-y plane.
float AngleOf(const Transform* t) {
    // A quarter turn about z maps right to (0, 1, 0), which gives pi/2. The result stays within
    // -pi..pi, unlike a Box2D body angle, which keeps growing over full turns.
    const Vector3 r = t->rotation() * Vector3::right;
    return std::atan2(r.y, r.x);
}

Vector2 Rotate(Vector2 v, float a) {
    const float c = std::cos(a), s = std::sin(a);
    return Vector2(c * v.x - s * v.y, s * v.x + c * v.y);
}

// The pointer is the record address stored by BuildFixture. It stays valid while the lists grow,
// because they hold unique_ptrs and the records themselves do not move.
ColliderRec2D* RecOf(b2Fixture* f) { return reinterpret_cast<ColliderRec2D*>(f->GetUserData().pointer); }

// Velocity of the world point p on a body, from the values saved before the step: linear plus spin
// times lever arm. With a spin of 2 rad/s and p one unit right of the centre, (0, 2) is added. A
// collider without a body counts as standing still.
b2Vec2 PointVelocity(const BodyRec2D* b, const b2Vec2& p) {
    if (!b) return b2Vec2(0, 0);
    const b2Vec2 r = p - b->preCenter;
    return b->preLinear + b2Vec2(-b->preAngular * r.y, b->preAngular * r.x);
}

template <class T>
void EraseRec(std::vector<std::unique_ptr<T>>& v, const T* rec) {
    // Erasing frees the record, so rec must not be used afterwards. The remaining records keep
    // their order, which is ascending by id.
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it->get() == rec) {
            v.erase(it);
            return;
        }
}

}  // namespace

World2D& World2D::Get() {
    // Created on first use and not destroyed at exit, so components torn down during static
    // destruction can still unregister.
    static World2D* w = new World2D();  // lives for the process
    return *w;
}

World2D::World2D() { ResetSettings(); }

// Also run by the constructor, when there is no world and no collider yet; gravity is then only
// stored and the refiltering finds nothing to do.
void World2D::ResetSettings() {
    // One row of 32 bits per layer; a set bit means that the two layers collide.
    for (int& m : layerMasks_) m = ~0;
    velocityIterations = 8;
    positionIterations = 3;
    queriesHitTriggers = true;
    autoSimulation = true;
    SetGravity(Vector2(0.0f, -9.81f));
    for (int i = 0; i < 32; ++i) RefilterLayer(i);
}

// The world exists only while something is registered. A new one starts with no remembered pairs
// and with the structure marked for rebuilding.
void World2D::EnsureWorld() {
    if (world_) return;
    world_ = std::make_unique<b2World>(ToB2(gravity_));
    // Box2D keeps this pointer without owning it and asks ShouldCollide below about candidate
    // pairs.
    world_->SetContactFilter(this);
    world_->SetAllowSleeping(true);
    pairs_.Clear();
    structureDirty_ = true;
}

void World2D::DestroyWorldIfEmpty() {
    // The world must not be freed during a step. Exit reports already queued are held in reports_,
    // not in the world, so they survive this and are still delivered by a later Simulate.
    if (!world_ || stepping_) return;
    if (!bodies_.empty() || !colliders_.empty()) return;
    world_.reset();
    pairs_.Clear();
}

void World2D::SetGravity(Vector2 g) {
    gravity_ = g;
    if (world_) {
        world_->SetGravity(ToB2(g));
        // Box2D does not integrate sleeping bodies, so without this a resting body would ignore
        // the new gravity.
        for (auto& b : bodies_) b->body->SetAwake(true);
    }
}

void World2D::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Warning("Physics2D.IgnoreLayerCollision: layers must lie in 0..31 (got " + std::to_string(a) + ", " +
                     std::to_string(b) + ")");
        return;
    }
    // Both rows are changed so the matrix stays symmetric, which lets ShouldCollide look at one
    // row only. For layers 3 and 5, row 3 loses bit 5 and row 5 loses bit 3. Equal layers work
    // too: the layer then ignores itself.
    if (ignore) {
        layerMasks_[a] &= ~(1 << b);
        layerMasks_[b] &= ~(1 << a);
    } else {
        layerMasks_[a] |= (1 << b);
        layerMasks_[b] |= (1 << a);
    }
    // Box2D filters a pair when it is formed, so pairs that already exist have to be tested again
    // for the change to reach them.
    RefilterLayer(a);
    RefilterLayer(b);
}

bool World2D::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (layerMasks_[a] & (1 << b)) == 0;
}

void World2D::RefilterLayer(int layer) {
    for (auto& c : colliders_)
        if (c->fixture && c->layer == layer) c->fixture->Refilter();
}

bool World2D::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
    ColliderRec2D* a = RecOf(fa);
    ColliderRec2D* b = RecOf(fb);
    if (!a || !b) return false;
    // Colliders of one body form a compound and must not push each other. The null test comes
    // first so that two colliders without a body do not count as sharing one.
    if (a->body && a->body == b->body) return false;
    return (layerMasks_[a->layer] & (1 << b->layer)) != 0;
}

// ---------------------------------------------------------------------------------

void World2D::AddBody(Rigidbody2D* comp) {
    // Makes a repeated call harmless; rec_ is set exactly while the component is registered.
    if (comp->rec_) return;
    EnsureWorld();
    auto rec = std::make_unique<BodyRec2D>();
    BodyRec2D& b = *rec;
    b.id = nextId_++;
    b.comp = comp;
    b.ref = Ref<Rigidbody2D>(comp);
    Transform* t = comp->transform();
    // Remembering the starting pose keeps the next SyncTransforms from taking it for a teleport.
    b.lastPos = Vector2(t->position());
    b.lastAngle = AngleOf(t);
    b2BodyDef def;
    def.position = ToB2(b.lastPos);
    def.angle = b.lastAngle;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&b);
    b.body = world_->CreateBody(&def);
    comp->rec_ = &b;
    // Must come before the velocities: a b2BodyDef is static by default, and Box2D ignores
    // velocities set on a static body.
    ApplySettings(b);
    b.body->SetLinearVelocity(ToB2(comp->pendingVelocity_));
    b.body->SetAngularVelocity(comp->pendingAngularVelocity_ * Mathf::Deg2Rad);
    comp->pendingVelocity_ = Vector2::zero;
    comp->pendingAngularVelocity_ = 0;
    bodies_.push_back(std::move(rec));
    structureDirty_ = true;
}

void World2D::RemoveBody(Rigidbody2D* comp) {
    BodyRec2D* rec = comp->rec_;
    if (!rec) return;
    // These fixtures die with the Box2D body, so the pointers are cleared before anything can
    // destroy them twice. Clearing built matters as well: a collider that ends up without a body
    // would otherwise match its old null body in RebuildStructure and be skipped.
    for (ColliderRec2D* c : rec->colliders) {
        c->fixture = nullptr;  // destroyed with the body
        c->body = nullptr;
        c->built = false;
    }
    // Velocities are saved on the component, in degrees for the spin, before the body goes away;
    // AddBody restores them if the component is enabled again.
    comp->pendingVelocity_ = FromB2(rec->body->GetLinearVelocity());
    comp->pendingAngularVelocity_ = rec->body->GetAngularVelocity() * Mathf::Rad2Deg;
    if (world_) world_->DestroyBody(rec->body);
    comp->rec_ = nullptr;
    EraseRec(bodies_, rec);
    structureDirty_ = true;
    DestroyWorldIfEmpty();
}

// Only registers the collider. The owning body and the fixture are found and built at the next
// SyncTransforms, which structureDirty_ triggers.
void World2D::AddCollider(Collider2D* comp) {
    if (comp->rec_) return;
    EnsureWorld();
    auto rec = std::make_unique<ColliderRec2D>();
    rec->id = nextId_++;
    rec->comp = comp;
    rec->ref = Ref<Collider2D>(comp);
    rec->layer = comp->gameObject()->layer();
    comp->rec_ = rec.get();
    colliders_.push_back(std::move(rec));
    structureDirty_ = true;
}

void World2D::RemoveCollider(Collider2D* comp) {
    ColliderRec2D* rec = comp->rec_;
    if (!rec) return;
    // Exits are queued while the record still exists, since the pair is looked up by its id and
    // will not be seen by a later contact collection.
    QueueExitsOf(rec->id);
    DestroyFixture(*rec);
    // The body's list holds raw pointers, so the record has to leave it before EraseRec frees it.
    if (rec->body) {
        std::erase(rec->body->colliders, rec);
        rec->body->massDirty = true;
    }
    comp->rec_ = nullptr;
    EraseRec(colliders_, rec);
    structureDirty_ = true;
    DestroyWorldIfEmpty();
}

void World2D::QueueExitsOf(uint64_t id) {
    // Each removed pair yields two reports, one seen from either side. Relative velocity is stored
    // from the side of ca, so the other side gets it negated.
    pairs_.RemovePairsOf(id, [&](const PairState2D& s) {
        for (int side = 0; side < 2; ++side) {
            Report2D r;
            r.kind = s.key.trigger ? ReportKind::TriggerExit : ReportKind::CollisionExit;
            r.self = side == 0 ? s.ca : s.cb;
            r.other = side == 0 ? s.cb : s.ca;
            r.selfBody = side == 0 ? s.ba : s.bb;
            r.otherBody = side == 0 ? s.bb : s.ba;
            r.alsoBodyObject = !s.key.trigger;
            r.relativeVelocity = side == 0 ? s.relativeVelocity : -s.relativeVelocity;
            reports_.QueueExit(std::move(r));
        }
    });
}

void World2D::BodySettingsChanged(BodyRec2D* b) {
    ApplySettings(*b);
    b->body->SetAwake(true);
}

// Copies the component's settings to the Box2D body. The order matters at the end: changing the
// type or fixed rotation makes Box2D recompute the mass from the fixtures, so UpdateMass has to
// run last to put the component's mass back.
void World2D::ApplySettings(BodyRec2D& b) {
    Rigidbody2D* c = b.comp;
    b2BodyType type = c->type_ == RigidbodyType2D::Dynamic   ? b2_dynamicBody
                      : c->type_ == RigidbodyType2D::Kinematic ? b2_kinematicBody
                                                               : b2_staticBody;
    if (b.body->GetType() != type) b.body->SetType(type);
    // Box2D divides the velocity by (1 + dt * damping) each step, as drag does.
    b.body->SetLinearDamping(c->drag_);
    b.body->SetAngularDamping(c->angularDrag_);
    b.body->SetGravityScale(c->gravityScale_);
    b.body->SetBullet(c->detection_ == CollisionDetectionMode2D::Continuous);
    // Only the rotation bit is handled by Box2D; the two position bits are enforced in Simulate
    // around the step.
    b.body->SetFixedRotation((int(c->constraints_) & 4) != 0);
    UpdateMass(b);
}

void World2D::UpdateMass(BodyRec2D& b) {
    b.massDirty = false;
    if (b.body->GetType() != b2_dynamicBody) return;
    b2MassData md;
    // Fixtures have density 1, so this first gives a mass equal to their total area, with matching
    // centre and inertia. Both are then scaled to the wanted mass: a centred 2 by 1 box has mass 2
    // and inertia 0.83, and a wanted mass of 6 triples that to 2.5.
    b.body->ResetMassData();
    b.body->GetMassData(&md);
    const float mass = std::max(1e-6f, b.comp->mass_);
    if (md.mass > 0) {
        md.I *= mass / md.mass;
        md.mass = mass;
    } else {
        md.mass = mass;
        md.center = b2Vec2(0, 0);
        md.I = mass / 6.0f;  // a unit square
    }
    b.body->SetMassData(&md);
}

void World2D::Teleport(BodyRec2D* b, Vector2 p, float angle) {
    b->body->SetTransform(ToB2(p), angle);
    // Moving a sleeping body does not wake it, and it would then stay asleep at its new place even
    // in mid-air.
    b->body->SetAwake(true);
}

// ---------------------------------------------------------------------------------

void World2D::UpdateRelative(ColliderRec2D& c, bool& changed) {
    // Composes the collider's pose in its body's frame by walking the chain from just below the
    // body down to the collider. Scale is baked into the position, as Box2D bodies have none. With
    // body scale 2, a child at (1, 0) turned by 90 degrees and a collider below it at (1, 0), p
    // goes to (2, 0) and then to (2, 2), with an angle of 90 degrees. An empty chain means the
    // collider sits on the body's own object, at zero.
    Vector2 p;
    float a = 0;
    if (c.body) {
        Vector3 s = c.body->comp->transform()->lossyScale();
        Quaternion q = Quaternion::identity;
        Vector3 p3;
        for (size_t i = c.chain.size(); i-- > 0;) {
            Transform* t = c.chain[i];
            p3 = p3 + q * Vector3::Scale(s, t->localPosition());
            q = q * t->localRotation();
            s = Vector3::Scale(s, t->localScale());
        }
        p = Vector2(p3);
        const Vector3 r = q * Vector3::right;
        a = c.chain.empty() ? 0.0f : std::atan2(r.y, r.x);
    }
    // changed is only ever raised, never cleared, so a rebuild the caller already wants is kept.
    if (!Vector2::ExactlyEqual(p, c.relPos) || a != c.relAngle) {
        c.relPos = p;
        c.relAngle = a;
        changed = true;
    }
}

void World2D::DestroyFixture(ColliderRec2D& c) {
    // A collider without a rigid body has a static Box2D body of its own, and destroying that
    // takes the fixture with it. Otherwise only the fixture goes, and the body's mass must be
    // worked out again.
    if (c.own) {
        if (world_) world_->DestroyBody(c.own);
        c.own = nullptr;
        c.fixture = nullptr;
    } else if (c.fixture && c.body) {
        c.body->body->DestroyFixture(c.fixture);
        c.fixture = nullptr;
        c.body->massDirty = true;
    }
    c.fixture = nullptr;
}

void World2D::BuildFixture(ColliderRec2D& c) {
    DestroyFixture(c);
    c.dirty = false;
    Collider2D* comp = c.comp;
    Transform* t = comp->transform();
    const Vector3 s3 = t->lossyScale();
    const Vector2 scale(s3.x, s3.y);
    c.scale = scale;
    b2Body* target = nullptr;
    Vector2 base;
    float angle = 0;
    if (c.body) {
        target = c.body->body;
        base = c.relPos;
        angle = c.relAngle;
    } else {
        // Without a rigid body the object's pose goes into a private static body, so base and
        // angle stay zero and moving the object later needs no new shape.
        b2BodyDef def;
        def.type = b2_staticBody;
        c.ownPos = Vector2(t->position());
        c.ownAngle = AngleOf(t);
        def.position = ToB2(c.ownPos);
        def.angle = c.ownAngle;
        c.own = world_->CreateBody(&def);
        target = c.own;
    }
    // Scales, then rotates, then shifts into the target body's frame. Local (1, 0) with scale (2,
    // 1), an angle of 90 degrees and base (3, 0) becomes (2, 0), (0, 2) and finally (3, 2).
    auto place = [&](Vector2 local) { return base + Rotate(Vector2::Scale(local, scale), angle); };
    b2CircleShape circle;
    b2PolygonShape poly;
    b2Shape* shape = nullptr;
    if (auto* cc = dynamic_cast<CircleCollider2D*>(comp)) {
        // A circle cannot become an ellipse, so the larger axis scale wins: radius 0.5 with scale
        // (2, -3) gives 1.5. The lower limit keeps a zero radius or scale from producing an empty
        // shape.
        circle.m_radius = std::max(1e-4f, std::fabs(cc->radius()) * std::max(std::fabs(scale.x), std::fabs(scale.y)));
        circle.m_p = ToB2(place(comp->offset()));
        shape = &circle;
    } else if (auto* bc = dynamic_cast<BoxCollider2D*>(comp)) {
        // Box2D takes half extents. The absolute value handles mirrored scales, while place still
        // mirrors the offset.
        const float hx = std::max(1e-4f, std::fabs(bc->size().x * scale.x) * 0.5f);
        const float hy = std::max(1e-4f, std::fabs(bc->size().y * scale.y) * 0.5f);
        poly.SetAsBox(hx, hy, ToB2(place(comp->offset())), angle);
        shape = &poly;
    } else if (auto* pc = dynamic_cast<PolygonCollider2D*>(comp)) {
        std::vector<b2Vec2> pts;
        for (Vector2 p : pc->points()) pts.push_back(ToB2(place(p + comp->offset())));
        // Twice the signed area by the shoelace sum; the default unit square gives 2. Its sign
        // depends on the winding, which a mirrored scale flips, so only the size is tested.
        // Outlines with almost no area have no usable hull and get no fixture.
        float area2 = 0;
        for (size_t i = 0; i < pts.size(); ++i) area2 += b2Cross(pts[i], pts[(i + 1) % pts.size()]);
        if (pts.size() >= 3 && std::fabs(area2) > 1e-8f) {
            if (pts.size() > size_t(b2_maxPolygonVertices))
                Log::Warning("PolygonCollider2D " + comp->gameObject()->name() + ": more than " +
                             std::to_string(b2_maxPolygonVertices) + " points; the convex hull is used");
            poly.Set(pts.data(), int32(std::min(pts.size(), size_t(b2_maxPolygonVertices))));
            shape = &poly;
        }
    }
    // With no usable shape the private body is dropped too, and the collider stays registered
    // without a fixture. Code that uses c.fixture therefore has to test it first.
    if (!shape) {
        if (c.own) {
            world_->DestroyBody(c.own);
            c.own = nullptr;
        }
        return;
    }
    b2FixtureDef fd;
    fd.shape = shape;
    // Density 1 makes the mass equal the area, which UpdateMass then rescales to the component's
    // value.
    fd.density = 1.0f;
    fd.friction = comp->friction();
    fd.restitution = comp->bounciness();
    fd.isSensor = comp->isTrigger();
    fd.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    c.fixture = target->CreateFixture(&fd);
    if (c.body) c.body->massDirty = true;
}

// Finds the owning body of every collider again and rebuilds the fixtures of those whose owner
// changed or that were never built.
void World2D::RebuildStructure() {
    structureDirty_ = false;
    for (auto& cp : colliders_) {
        ColliderRec2D& c = *cp;
        BodyRec2D* nb = nullptr;
        c.chain.clear();
        c.chainEnd = nullptr;
        for (Transform* t = c.comp->transform(); t; t = t->parent()) {
            // The nearest ancestor with a registered body wins. A Rigidbody2D without a record is
            // passed over, its transform joins the chain, and the search goes on upwards.
            if (auto* rb = t->gameObject()->GetComponent<Rigidbody2D>())
                if (rb->rec_) {
                    nb = rb->rec_;
                    c.chainEnd = t;
                    break;
                }
            c.chain.push_back(t);
        }
        if (nb == c.body && c.built) continue;
        // Has to run before c.body is replaced, because it reaches the old Box2D body through it.
        DestroyFixture(c);
        if (c.body) {
            std::erase(c.body->colliders, &c);
            c.body->massDirty = true;
        }
        c.body = nb;
        if (nb) {
            // Keeps the list sorted by id, so its order does not depend on when colliders were
            // attached.
            auto it = std::lower_bound(nb->colliders.begin(), nb->colliders.end(), &c,
                                       [](ColliderRec2D* x, ColliderRec2D* y) { return x->id < y->id; });
            nb->colliders.insert(it, &c);
        }
        // The result is not needed, as the fixture is built right after in any case.
        bool dummy = false;
        UpdateRelative(c, dummy);
        BuildFixture(c);
        c.built = true;
    }
    // Room for a few touching pairs per collider, taken when the structure changes,
    // so that the contact count climbing after bodies enter does not grow these
    // buffers step after step.
    const size_t room = colliders_.size() * 4;
    // Ten colliders give room for 40 pairs.
    if (touching_.capacity() < room) {
        touching_.reserve(room);
        pairs_.Reserve(room);
        // Every touching pair can begin in one step; each report has two sides.
        reports_.Reserve(room * 2, room * 4);
    }
}

// Brings Box2D in line with the scene in a fixed order: ownership first, then fixtures, then
// bodies. Bodies come last because building fixtures marks their mass dirty, and it has to be
// right before the step.
void World2D::SyncTransforms() {
    if (!world_) return;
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
        ColliderRec2D& c = *cp;
        Transform* t = c.comp->transform();
        const Vector3 s = t->lossyScale();
        // Scale is baked into the shapes, so a change of scale means building the fixture anew; a
        // mere move does not.
        bool rebuild = c.dirty || !Vector2::ExactlyEqual(Vector2(s.x, s.y), c.scale);
        if (c.body) UpdateRelative(c, rebuild);
        if (rebuild) BuildFixture(c);
        const int layer = c.comp->gameObject()->layer();
        if (layer != c.layer) {
            c.layer = layer;
            if (c.fixture) c.fixture->Refilter();
        }
        // BuildFixture records the pose it used, so a private body that was just built is not
        // moved again here.
        if (c.own) {
            const Vector2 p(t->position());
            const float a = AngleOf(t);
            if (!Vector2::ExactlyEqual(p, c.ownPos) || a != c.ownAngle) {
                c.ownPos = p;
                c.ownAngle = a;
                c.own->SetTransform(ToB2(p), a);
            }
        }
    }
    for (auto& bp : bodies_) {
        BodyRec2D& b = *bp;
        if (b.massDirty) UpdateMass(b);
        Transform* t = b.comp->transform();
        const Vector2 p(t->position());
        const float a = AngleOf(t);
        // WriteBack stores the pose it wrote, so a difference here means that something else moved
        // the transform, and the body is teleported to it.
        if (!Vector2::ExactlyEqual(p, b.lastPos) || a != b.lastAngle) {
            Teleport(&b, p, a);
            b.lastPos = p;
            b.lastAngle = a;
        }
    }
}

// ---------------------------------------------------------------------------------

void World2D::Simulate(float dt) {
    // A report callback that calls Simulate lands here and is refused.
    if (stepping_ || delivering_) {
        Log::Error("Physics2D.Simulate: called from inside a physics step or its reports; ignored");
        return;
    }
    // Written as a negation so that NaN is rejected along with zero and negative steps. Reports
    // already queued wait for the next valid step.
    if (!(dt > 0)) return;
    if (world_) {
        stepping_ = true;
        SyncTransforms();
        for (auto& bp : bodies_) {
            BodyRec2D& b = *bp;
            b2Body* body = b.body;
            if (b.movePosPending || b.moveRotPending) {
                // When only position or only rotation was requested, the other part keeps its
                // present value.
                const b2Vec2 target = b.movePosPending ? ToB2(b.movePos) : body->GetPosition();
                const float angle = b.moveRotPending ? b.moveAngle : body->GetAngle();
                b.movePosPending = b.moveRotPending = false;
                // With dt 0.02 and a target one unit away the velocity is 50 units per second, so
                // bodies in the way are pushed rather than skipped over.
                if (body->GetType() == b2_kinematicBody) {
                    // Moved by the velocity that reaches the pose in one step (and put
                    // exactly there afterwards: the solver caps a step's travel).
                    body->SetLinearVelocity((1.0f / dt) * (target - body->GetPosition()));
                    body->SetAngularVelocity((angle - body->GetAngle()) / dt);
                    b.moveVelocity = true;
                    b.movePos = FromB2(target);
                    b.moveAngle = angle;
                } else {
                    body->SetTransform(target, angle);
                    body->SetAwake(true);
                }
            }
            const int k = int(b.comp->constraints_);
            // Bits 1 and 2 freeze the x and y axes of the world. Velocity along a frozen axis is
            // removed before the step so that it does not enter the solver.
            if (k & 3) {
                b2Vec2 v = body->GetLinearVelocity();
                if (k & 1) v.x = 0;
                if (k & 2) v.y = 0;
                body->SetLinearVelocity(v);
            }
            // Saved after the moves and constraints are applied, so that reports give the speed at
            // which the body went into the step, not the one left after the impact.
            b.preLinear = body->GetLinearVelocity();
            b.preAngular = body->GetAngularVelocity();
            b.preCenter = body->GetWorldCenter();
        }
        // Entries match bodies_ by index, which holds because bodies are not added or removed
        // between here and the loop after the step. The member buffer is reused to avoid
        // allocating each time.
        std::vector<b2Vec2>& prePos = prePositions_;
        prePos.clear();
        for (auto& bp : bodies_) prePos.push_back(bp->body->GetPosition());
        world_->Step(dt, velocityIterations, positionIterations);
        for (size_t i = 0; i < bodies_.size(); ++i) {
            BodyRec2D& b = *bodies_[i];
            const int k = int(b.comp->constraints_);
            // Gravity and contacts can still shift a body along a frozen axis during the step, so
            // that coordinate is put back.
            if (k & 3) {
                b2Vec2 p = b.body->GetPosition();
                if (k & 1) p.x = prePos[i].x;
                if (k & 2) p.y = prePos[i].y;
                b.body->SetTransform(p, b.body->GetAngle());
            }
        }
        WriteBack(dt);
        CollectContacts();
        // Cleared before delivery, so that callbacks can run queries that sync again and can
        // release the world by removing the last component.
        stepping_ = false;
    }
    // Outside the world test on purpose of order: exits queued by removing the last component must
    // be delivered even though the world is already gone.
    Deliver();
    DestroyWorldIfEmpty();
}

void World2D::WriteBack(float) {
    for (auto& bp : bodies_) {
        BodyRec2D& b = *bp;
        b2Body* body = b.body;
        // The velocity served only to reach the target, so the body is stopped; otherwise it would
        // drift on in the next step.
        if (b.moveVelocity) {
            body->SetLinearVelocity(b2Vec2(0, 0));
            body->SetAngularVelocity(0);
            body->SetTransform(ToB2(b.movePos), b.moveAngle);
            b.moveVelocity = false;
        }
        const Vector2 p = FromB2(body->GetPosition());
        const float a = body->GetAngle();
        // An unmoved body does not touch its transform, which spares resting bodies the work.
        if (Vector2::ExactlyEqual(p, b.writtenPos) && a == b.writtenAngle) continue;
        b.writtenPos = p;
        b.writtenAngle = a;
        Transform* t = b.comp->transform();
        const float z = t->position().z;
        t->SetPositionAndRotation(Vector3(p.x, p.y, z), Quaternion::Euler(0, 0, a * Mathf::Rad2Deg));
        // Read back from the transform instead of copied from p and a. Rounding and the -pi..pi
        // range of AngleOf could make the values differ, and SyncTransforms compares exactly, so
        // it would see a teleport.
        b.lastPos = Vector2(t->position());
        b.lastAngle = AngleOf(t);
    }
}

namespace {
// Whether a side of a pair has receivers: its collider's object, or for solid
// contacts its body's object.
bool Listens(const Collider2D* c, const Rigidbody2D* body, bool solid) {
    if (!c) return false;
    const GameObject* go = c->gameObject();
    if (PhysicsDetail::HasReceivers(go)) return true;
    // A body on the same object was already covered by the test above. Triggers do not count the
    // body's object.
    return solid && body && body->gameObject() != go && PhysicsDetail::HasReceivers(body->gameObject());
}
bool Listens(const ColliderRec2D* c, bool solid) {
    return Listens(c->comp, c->body ? c->body->comp : nullptr, solid);
}
}  // namespace

void World2D::CollectContacts() {
    std::vector<PairState2D>& touching = touching_;
    touching.clear();
    for (b2Contact* c = world_->GetContactList(); c; c = c->GetNext()) {
        // Box2D lists a contact as soon as the bounding boxes overlap, so the shapes themselves
        // may not touch yet.
        if (!c->IsTouching() || !c->IsEnabled()) continue;
        ColliderRec2D* ra = RecOf(c->GetFixtureA());
        ColliderRec2D* rb = RecOf(c->GetFixtureB());
        if (!ra || !rb) continue;
        const bool trig = c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor();
        // Pairs nobody listens to are not collected.
        if (!Listens(ra, !trig) && !Listens(rb, !trig)) continue;
        // Ordering by id gives a pair the same key whichever way round Box2D holds its fixtures,
        // so it is recognised from step to step.
        const bool flip = ra->id > rb->id;
        ColliderRec2D* a = flip ? rb : ra;
        ColliderRec2D* b = flip ? ra : rb;
        PairState2D s;
        s.key = {a->id, b->id, trig};
        s.ca = a->ref;
        s.cb = b->ref;
        if (a->body) s.ba = a->body->ref;
        if (b->body) s.bb = b->body->ref;
        if (!trig) {
            // Side a must get a normal pointing towards itself. Unflipped, a is fixture A and
            // Box2D's normal has to be negated; flipped, a is fixture B and it already points the
            // right way.
            b2WorldManifold wm;
            c->GetWorldManifold(&wm);
            const b2Manifold* m = c->GetManifold();
            // Box2D's normal points from fixture A to fixture B.
            const b2Vec2 n = flip ? wm.normal : -wm.normal;
            Vector2 rel;
            for (int i = 0; i < m->pointCount; ++i) {
                ContactPoint2D cp;
                cp.point = FromB2(wm.points[i]);
                cp.normal = FromB2(n);
                cp.separation = wm.separations[i];
                cp.normalImpulse = m->points[i].normalImpulse;
                s.contacts[s.contactCount++] = cp;
                rel += FromB2(PointVelocity(a->body, wm.points[i]) - PointVelocity(b->body, wm.points[i]));
            }
            // The mean over the contact points: (0, -4) and (0, -2) give (0, -3).
            if (m->pointCount) s.relativeVelocity = rel / float(m->pointCount);
        }
        touching.push_back(s);
    }
    // Makes the order of reports depend on ids and not on the order of Box2D's contact list.
    std::sort(touching.begin(), touching.end(), [](const PairState2D& x, const PairState2D& y) { return x.key < y.key; });
    // Looks the objects up through their references again, since a side may have been destroyed
    // since the pair was stored.
    auto heardBefore = [](const PairState2D& s) {
        const bool solid = !s.key.trigger;
        return Listens(s.ca.Get(), s.ba.Get(), solid) || Listens(s.cb.Get(), s.bb.Get(), solid);
    };
    pairs_.Begin([](PairState2D&) {});
    for (PairState2D& t : touching) {
        bool isNew = false;
        PairState2D& s = pairs_.Touch(t.key, true, heardBefore, isNew);
        // Overwritten with this step's data, so a later exit report carries the relative velocity
        // of the last step collected.
        s = t;
    }
    std::vector<ContactPoint2D>& reportContacts = reports_.contacts();
    pairs_.End(heardBefore, [&](const PairState2D& s, ReportKind kind) {
        const bool solid = !s.key.trigger;
        PhysicsDetail::EmitBothSides(reports_, kind, s.key.trigger, Listens(s.ca.Get(), s.ba.Get(), solid),
                                     Listens(s.cb.Get(), s.bb.Get(), solid), [&](Report2D& r, int side) {
            r.self = side == 0 ? s.ca : s.cb;
            r.other = side == 0 ? s.cb : s.ca;
            r.selfBody = side == 0 ? s.ba : s.bb;
            r.otherBody = side == 0 ? s.bb : s.ba;
            r.relativeVelocity = side == 0 ? s.relativeVelocity : -s.relativeVelocity;
            // Only enter reports carry contacts. They go into one shared buffer and the report
            // keeps its start and count; side 1 gets its own copies with the normals reversed.
            if (kind == ReportKind::CollisionEnter) {
                r.contactBegin = uint32_t(reportContacts.size());
                r.contactCount = uint32_t(s.contactCount);
                for (int k = 0; k < s.contactCount; ++k) {
                    ContactPoint2D cp = s.contacts[k];
                    if (side == 1) cp.normal = -cp.normal;
                    reportContacts.push_back(cp);
                }
            }
        });
    });
}

void Reports2D::Fill(Collision2D& col, const Report2D& r, Collider2D* self, Collider2D* other) {
    col.thisCollider = self;
    col.relativeVelocity = r.relativeVelocity;
    col.collider = other;
    // When the other collider is gone, its body may still exist and is then used for the body,
    // object and transform fields.
    col.rigidbody = other ? other->attachedRigidbody() : r.otherBody.Get();
    col.gameObject = other ? other->gameObject() : (col.rigidbody ? col.rigidbody->gameObject() : nullptr);
    col.transform = col.gameObject ? col.gameObject->transform() : nullptr;
    // Contact points are stored without collider pointers; these are filled in here, at delivery,
    // for the receiving side.
    for (auto& cp : col.contacts) {
        cp.collider = other;
        cp.otherCollider = self;
    }
}

void Reports2D::Call(Behaviour* b, ReportKind kind, Collider2D* other, const Collision2D& col) {
    switch (kind) {
        case ReportKind::TriggerEnter: b->OnTriggerEnter2D(other); break;
        case ReportKind::TriggerStay: b->OnTriggerStay2D(other); break;
        case ReportKind::TriggerExit: b->OnTriggerExit2D(other); break;
        case ReportKind::CollisionEnter: b->OnCollisionEnter2D(col); break;
        case ReportKind::CollisionExit: b->OnCollisionExit2D(col); break;
    }
}

void World2D::Deliver() {
    if (reports_.empty()) return;
    delivering_ = true;
    reports_.Deliver();
    delivering_ = false;
}

// Drops the reports only. The remembered pairs stay as they are.
void World2D::DiscardPendingReports() { reports_.Discard(); }

// ---------------------------------------------------------------------------------

void World2D::Raycast(Vector2 origin, Vector2 direction, float distance, int mask, std::vector<RaycastHit2D>& out,
                      bool all) {
    // During a step the world must not be changed, so the query then runs on the poses as they
    // are.
    if (!stepping_) SyncTransforms();
    if (!world_) return;
    const float len = direction.Magnitude();
    // Also rejects NaN. On this return, out is left as it was.
    if (!(len > 1e-12f) || !(distance > 0)) return;
    const Vector2 d = direction / len;
    const float dist = std::isfinite(distance) ? distance : kInfiniteRay;
    struct Callback : b2RayCastCallback {
        int mask;
        bool triggers;
        bool all;
        float length;
        std::vector<RaycastHit2D> hits;
        float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
            ColliderRec2D* c = RecOf(f);
            // Returning -1 makes Box2D ignore this fixture and carry on with the ray unchanged.
            if (!c || !(mask & (1 << c->layer)) || (f->IsSensor() && !triggers)) return -1;
            RaycastHit2D h;
            h.point = FromB2(point);
            h.normal = FromB2(normal);
            h.fraction = fraction;
            h.distance = fraction * length;
            h.collider = c->comp;
            // Returning 1 keeps the full ray, so further hits follow in no set order. Returning
            // the fraction cuts the ray at this hit, so later calls can only be nearer and the
            // single stored hit ends up the first one.
            if (all) {
                hits.push_back(h);
                return 1;
            }
            hits.assign(1, h);
            return fraction;
        }
    } cb;
    cb.mask = mask;
    cb.triggers = queriesHitTriggers;
    cb.all = all;
    cb.length = dist;
    world_->RayCast(&cb, ToB2(origin), ToB2(origin + d * dist));
    // Equal distances are ordered by id, which keeps the result the same from call to call.
    std::stable_sort(cb.hits.begin(), cb.hits.end(), [](const RaycastHit2D& x, const RaycastHit2D& y) {
        if (x.distance != y.distance) return x.distance < y.distance;
        return x.collider->record()->id < y.collider->record()->id;
    });
    out = std::move(cb.hits);
}

Collider2D* World2D::OverlapPoint(Vector2 p, int mask) {
    if (!stepping_) SyncTransforms();
    if (!world_) return nullptr;
    struct Callback : b2QueryCallback {
        b2Vec2 point;
        int mask;
        bool triggers;
        ColliderRec2D* best = nullptr;
        bool ReportFixture(b2Fixture* f) override {
            ColliderRec2D* c = RecOf(f);
            // The query box is only a coarse search, so the shape is tested exactly here. Where
            // several colliders contain the point, the lowest id wins, which is why the search
            // runs on instead of stopping at the first.
            if (c && (mask & (1 << c->layer)) && (!f->IsSensor() || triggers) && f->TestPoint(point))
                if (!best || c->id < best->id) best = c;
            return true;
        }
    } cb;
    cb.point = ToB2(p);
    cb.mask = mask;
    cb.triggers = queriesHitTriggers;
    b2AABB box;
    box.lowerBound = cb.point - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = cb.point + b2Vec2(1e-4f, 1e-4f);
    world_->QueryAABB(&cb, box);
    return cb.best ? cb.best->comp : nullptr;
}

}  // namespace Engine::Physics2DDetail
