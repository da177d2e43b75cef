// The 3D world: contact pairing.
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
// Contact pairing: the touching manifolds of a step, as pairs of colliders that
// someone listens to, and the reports they make (see ContactReports.h).

void World::WorkOutListening(ColliderRec* c) const {
    c->listenStep = stepCount_;
    const GameObject* go = c->comp->gameObject();
    c->listensTrigger = HasReceivers(go);
    const GameObject* bodyObject = c->body ? c->body->comp->gameObject() : nullptr;
    c->listensSolid = c->listensTrigger || (bodyObject && bodyObject != go && HasReceivers(bodyObject));
}

void World::QueueExitsOf(uint64_t id) {
    pairs_.RemovePairsOf(id, [&](const PairState& s) {
        const ReportKind kind = s.key.trigger ? ReportKind::TriggerExit : ReportKind::CollisionExit;
        for (int side = 0; side < 2; ++side) {
            Report r;
            r.kind = kind;
            ColliderRec* self = side == 0 ? s.ra : s.rb;
            ColliderRec* other = side == 0 ? s.rb : s.ra;
            r.self = self->ref;
            r.other = other->ref;
            if (self->body) r.selfBody = self->body->ref;
            if (other->body) r.otherBody = other->body->ref;
            r.alsoBodyObject = !s.key.trigger;
            r.relativeVelocity = side == 0 ? s.relativeVelocity : -s.relativeVelocity;
            reports_.QueueExit(std::move(r));
        }
    });
}

// Room for a few touching pairs per collider, taken when the structure changes, so
// that the contact count climbing after bodies enter (fragments of a break meeting
// each other and the floor) does not grow these buffers step after step.
void World::ReserveContactBuffers() {
    const size_t room = colliders_.size() * 4;
    if (touchEntries_.capacity() >= room) return;
    touchEntries_.reserve(room);
    touchLast_.reserve(room);
    touchPlaces_.reserve(room);
    touchFresh_.reserve(room);
    touchOrder_.reserve(room);
    pairs_.Reserve(room);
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
        ColliderRec* c0 = ColliderOf(m->getBody0(), first, 0);
        ColliderRec* c1 = ColliderOf(m->getBody1(), first, 1);
        if (!c0 || !c1 || c0 == c1) continue;
        const bool trig = c0->trigger || c1->trigger;
        // Pairs nobody listens to are not collected (most manifolds of a level join
        // stage parts and blobs without a behaviour on either side).
        if (!Listens(c0, !trig) && !Listens(c1, !trig)) continue;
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
        if (!CollideLayer(c0->layer, c1->layer)) continue;
        const bool flip = c0->id > c1->id;
        TouchEntry e;
        e.a = flip ? c1 : c0;
        e.b = flip ? c0 : c1;
        e.key = {e.a->id, e.b->id, trig};
        e.manifold = i;
        e.flip = flip;
        entries.push_back(e);
    }
    // Into key order (pair key, then manifold). Most touching manifolds touched last
    // step too, and the pairs that go on keep their order, so the order is made
    // from last step's: each entry whose manifold is where it was, for the same pair,
    // takes last step's place; only the others (new pairs, manifolds the dispatcher
    // moved) are sorted, and the two lists are merged. A full sort is the fallback
    // should the result be out of order.
    auto before = [&](int x, int y) {
        const TouchEntry& ex = entries[size_t(x)];
        const TouchEntry& ey = entries[size_t(y)];
        if (!(ex.key == ey.key)) return ex.key < ey.key;
        return ex.manifold < ey.manifold;
    };
    const int count = int(entries.size());
    std::vector<int>& places = touchPlaces_;  // last step's place -> entry
    std::vector<int>& fresh = touchFresh_;
    std::vector<int>& order = touchOrder_;
    places.assign(touchLastCount_, -1);
    fresh.clear();
    order.clear();
    if (touchLast_.size() < size_t(n)) touchLast_.resize(size_t(n));
    for (int k = 0; k < count; ++k) {
        const TouchEntry& e = entries[size_t(k)];
        const TouchPlace& last = touchLast_[size_t(e.manifold)];
        if (last.step + 1 == stepCount_ && last.manifold == dispatcher_->getManifoldByIndexInternal(e.manifold) &&
            last.a == e.key.a && last.b == e.key.b) {
            places[size_t(last.place)] = k;
        } else {
            fresh.push_back(k);
        }
    }
    std::sort(fresh.begin(), fresh.end(), before);
    size_t f = 0;
    for (int k : places) {
        if (k < 0) continue;
        while (f < fresh.size() && before(fresh[f], k)) order.push_back(fresh[f++]);
        order.push_back(k);
    }
    while (f < fresh.size()) order.push_back(fresh[f++]);
    // Entries that kept their places keep their key and manifold, so they are in
    // order as they were last step, and the merge keeps the whole in order; the
    // check is cheap beside a wrong report order.
    if (!fresh.empty() && !std::is_sorted(order.begin(), order.end(), before))
        std::sort(order.begin(), order.end(), before);
    // Where each manifold's entry stands, for the next step (marked with this step:
    // older marks are not read).
    for (int place = 0; place < count; ++place) {
        const TouchEntry& e = entries[size_t(order[size_t(place)])];
        touchLast_[size_t(e.manifold)] = {dispatcher_->getManifoldByIndexInternal(e.manifold), e.key.a, e.key.b, place,
                                          stepCount_};
    }
    touchLastCount_ = size_t(count);
    // The entries in key order (read through the order, not moved).
    auto at = [&](size_t i) -> const TouchEntry& { return entries[size_t(order[i])]; };

    // The pairs that ended last step keep their contact lists for pairs that begin.
    pairs_.Begin([&](PairState& s) {
        if (s.contacts.capacity() > 0) spareContacts_.push_back(std::move(s.contacts));
    });
    auto heardBefore = [this](const PairState& s) { return Listens(s.ra, !s.key.trigger) || Listens(s.rb, !s.key.trigger); };
    for (size_t i = 0; i < entries.size();) {
        const TouchEntry& head = at(i);
        const PairKey key = head.key;
        size_t end = i;
        while (end < entries.size() && at(end).key == key) ++end;
        bool isNew = false;
        PairState& s = pairs_.Touch(key, true, heardBefore, isNew);
        if (isNew) {
            s.ra = head.a;
            s.rb = head.b;
        }
        // The contact record of a solid pair (someone listens to every collected pair):
        // the impulse and relative velocity every step (an exit reports the last seen
        // while touching), the contact points only when the pair begins (only its
        // enter report carries them).
        if (!key.trigger) {
            s.contacts.clear();
            if (isNew && s.contacts.capacity() == 0) {
                // A list of a pair that ended, or a new one with room for a few manifolds.
                if (!spareContacts_.empty()) {
                    s.contacts.swap(spareContacts_.back());
                    spareContacts_.pop_back();
                }
                if (s.contacts.capacity() < kContactRoom) s.contacts.reserve(kContactRoom);
            }
            btVector3 impulse(0, 0, 0);
            Vector3 relVel;
            int points = 0;
            const BodyRec* ba = head.a->trigger ? nullptr : head.a->body;
            const BodyRec* bb = head.b->trigger ? nullptr : head.b->body;
            for (size_t e = i; e < end; ++e) {
                const TouchEntry& entry = at(e);
                btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(entry.manifold);
                for (int k = 0; k < m->getNumContacts(); ++k) {
                    const btManifoldPoint& pt = m->getContactPoint(k);
                    // Bullet's normal points from body 1 towards body 0.
                    const btVector3 normal = entry.flip ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
                    const btVector3 mid = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
                    if (isNew) {
                        ContactPoint cp;
                        cp.point = FromBt(mid);
                        cp.normal = FromBt(normal);
                        cp.separation = pt.getDistance();
                        s.contacts.push_back(cp);
                    }
                    impulse += normal * pt.getAppliedImpulse();
                    relVel += PointVelocity(ba, mid, true) - PointVelocity(bb, mid, true);
                    ++points;
                }
            }
            s.impulse = FromBt(impulse);
            // The relative velocity of an exit is the last one seen while touching.
            if (points > 0) s.relativeVelocity = relVel / float(points);
        }
        i = end;
    }

    // Reports go only to the sides that have receivers.
    std::vector<ContactPoint>& reportContacts = reports_.contacts();
    pairs_.End(heardBefore, [&](const PairState& s, ReportKind kind) {
        const bool solid = !s.key.trigger;
        if (!solid) {
            if (Listens(s.ra, false)) reports_.QueueTrigger(kind, s.ra->ref, s.rb->ref);
            if (Listens(s.rb, false)) reports_.QueueTrigger(kind, s.rb->ref, s.ra->ref);
            return;
        }
        EmitBothSides(reports_, kind, s.key.trigger, Listens(s.ra, solid), Listens(s.rb, solid), [&](Report& r, int side) {
            ColliderRec* self = side == 0 ? s.ra : s.rb;
            ColliderRec* other = side == 0 ? s.rb : s.ra;
            r.self = self->ref;
            r.other = other->ref;
            if (self->body) r.selfBody = self->body->ref;
            if (other->body) r.otherBody = other->body->ref;
            const float sign = side == 0 ? 1.0f : -1.0f;
            r.impulse = s.impulse * sign;
            r.relativeVelocity = s.relativeVelocity * sign;
            if (kind == ReportKind::CollisionEnter) {
                r.contactBegin = uint32_t(reportContacts.size());
                r.contactCount = uint32_t(s.contacts.size());
                for (ContactPoint c : s.contacts) {
                    if (side == 1) c.normal = -c.normal;
                    reportContacts.push_back(c);
                }
            }
        });
    });
}

}  // namespace Engine::PhysicsDetail
