#pragma once
// Contact pairing and report delivery, shared by the 3D and the 2D world.
//
// Each step a world lists the pairs of colliders that touch and that someone listens
// to, in key order (PairTracker::Touch). The tracker walks them together with last
// step's pairs: a pair in both stays, one only now enters, one only before exits.
// The reports are emitted in a fixed order (trigger exits, trigger enters, trigger
// stays, collision exits, collision enters), each list by pair key, into a
// ReportQueue, which delivers them after the step to the behaviours of the two
// objects (and, for solid contacts, of the body's object when the collider sits on
// a child of it).
//
// Receivers are known without a search: a game object keeps the list of its
// behaviours as components are added and destroyed (GameObject::behaviours), so a
// collider listens exactly when its object (or, for solid contacts, its body's
// object) is active and has a behaviour. Pairs nobody listens to are neither
// tracked nor reported; when an object gains its first behaviour while touching,
// its next report is an enter.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"

namespace Engine::PhysicsDetail {

struct PairKey {
    uint64_t a = 0, b = 0;  // collider ids, a < b
    bool trigger = false;
    bool operator<(const PairKey& o) const {
        if (a != o.a) return a < o.a;
        if (b != o.b) return b < o.b;
        return trigger < o.trigger;
    }
    bool operator==(const PairKey& o) const = default;
};

enum class ReportKind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionExit };

// Whether reports about `go` have a receiver.
inline bool HasReceivers(const GameObject* go) { return go && go->activeInHierarchy() && !go->behaviours().empty(); }

// One report to one side of a pair. V is the vector type of the world.
template <class ColliderT, class BodyT, class V>
struct ReportOf {
    ReportKind kind = ReportKind::TriggerEnter;
    Ref<ColliderT> self, other;
    Ref<BodyT> selfBody, otherBody;
    bool alsoBodyObject = false;  // solid reports also go to the body's object
    V impulse{};
    V relativeVelocity{};
    // The contact points (collision enters only): a range of the queue's contact
    // list, as seen from self.
    uint32_t contactBegin = 0, contactCount = 0;
};

// The touching pairs of the last step and of this one. Pair is the world's pair
// state: it has a `key` and is default constructible and movable.
template <class Pair>
class PairTracker {
public:
    // Starts a step's walk. Pairs that ended last step are handed to `recycle`
    // (which may take buffers from them) before they are dropped.
    template <class Recycle>
    void Begin(Recycle&& recycle) {
        for (Pair& p : current_) recycle(p);
        current_.clear();
        exits_.clear();
        enters_.clear();
        stays_.clear();
        prev_ = 0;
    }
    // This step's pair of `key` (keys in increasing order, each once). A pair that
    // touched last step too comes with its state moved over (a stay); a new one is
    // default made with its key set (an enter). `heard` says whether it is reported.
    // Last step's pairs passed over are exits, reported when `heardBefore(pair)`.
    template <class HeardBefore>
    Pair& Touch(const PairKey& key, bool heard, HeardBefore&& heardBefore, bool& isNew) {
        for (; prev_ < pairs_.size() && pairs_[prev_].key < key; ++prev_)
            if (heardBefore(pairs_[prev_])) exits_.push_back(prev_);
        isNew = !(prev_ < pairs_.size() && pairs_[prev_].key == key);
        if (!isNew) {
            current_.push_back(std::move(pairs_[prev_++]));
        } else {
            current_.emplace_back();
            current_.back().key = key;
        }
        if (heard) (isNew ? enters_ : stays_).push_back(current_.size() - 1);
        return current_.back();
    }
    // Ends the walk: the pairs of last step not seen again are exits. `emit(pair,
    // kind)` is called in the fixed report order; then this step's pairs become the
    // last step's.
    template <class HeardBefore, class Emit>
    void End(HeardBefore&& heardBefore, Emit&& emit) {
        for (; prev_ < pairs_.size(); ++prev_)
            if (heardBefore(pairs_[prev_])) exits_.push_back(prev_);
        for (size_t k : exits_)
            if (pairs_[k].key.trigger) emit(pairs_[k], ReportKind::TriggerExit);
        for (size_t k : enters_)
            if (current_[k].key.trigger) emit(current_[k], ReportKind::TriggerEnter);
        for (size_t k : stays_)
            if (current_[k].key.trigger) emit(current_[k], ReportKind::TriggerStay);
        for (size_t k : exits_)
            if (!pairs_[k].key.trigger) emit(pairs_[k], ReportKind::CollisionExit);
        for (size_t k : enters_)
            if (!current_[k].key.trigger) emit(current_[k], ReportKind::CollisionEnter);
        pairs_.swap(current_);
    }
    // Removes every pair of collider `id`, handing each to `exit` first (a collider
    // left the simulation: its pairs end now).
    template <class Exit>
    void RemovePairsOf(uint64_t id, Exit&& exit) {
        // One pass that reports and compacts (the rest keep their key order): erasing
        // pair by pair cost a move of the tail each, which a collider touching
        // hundreds of others made quadratic.
        auto kept = pairs_.begin();
        for (auto it = pairs_.begin(); it != pairs_.end(); ++it) {
            if (it->key.a == id || it->key.b == id) {
                exit(*it);
                continue;
            }
            if (kept != it) *kept = std::move(*it);
            ++kept;
        }
        pairs_.erase(kept, pairs_.end());
    }
    void Clear() {
        pairs_.clear();
        current_.clear();
    }
    void Reserve(size_t n) {
        if (pairs_.capacity() < n) pairs_.reserve(n);
        if (current_.capacity() < n) current_.reserve(n);
        for (auto* v : {&exits_, &enters_, &stays_})
            if (v->capacity() < n) v->reserve(n);
    }
    size_t size() const { return pairs_.size(); }

private:
    std::vector<Pair> pairs_;    // touching pairs after the last step, sorted by key
    std::vector<Pair> current_;  // this step's, while walking; then the ended ones
    std::vector<size_t> exits_;  // into pairs_
    std::vector<size_t> enters_, stays_;  // into current_
    size_t prev_ = 0;
};

// Reports waiting for delivery and their delivery. Traits gives the world's types:
//   Collider, Body, Contact, Collision, Vector;
//   static void Fill(Collision&, const Report&, Collider* self, Collider* other,
//                    const Contact* contacts)   (collision reports, before each call)
//   static void Call(Behaviour*, ReportKind, Collider* other, const Collision&)
template <class Traits>
class ReportQueue {
public:
    using Report = ReportOf<typename Traits::Collider, typename Traits::Body, typename Traits::Vector>;
    using Contact = typename Traits::Contact;

    // Exits of colliders that left the simulation between steps (delivered first).
    void QueueExit(Report r) { pendingExits_.push_back(std::move(r)); }
    void Queue(const Report& r) { reports_.push_back(r); }
    std::vector<Contact>& contacts() { return contacts_; }
    bool empty() const { return pendingExits_.empty() && reports_.empty(); }
    void Discard() {
        pendingExits_.clear();
        reports_.clear();
        contacts_.clear();
    }

    // The behaviours of `go` as handles, appended to the receivers of one report
    // (nothing when the object is inactive).
    void Gather(GameObject* go, std::vector<Ref<Behaviour>>& targets) {
        if (!go || !go->activeInHierarchy()) return;
        for (Behaviour* b : go->behaviours()) targets.emplace_back(b);
    }

    // Delivers what is queued. Reports queued by the handlers (colliders they
    // destroy) wait for the next delivery.
    void Deliver() {
        // The queues swap with the delivery buffers.
        std::vector<Report>& reports = deliveryReports_;
        reports.clear();
        reports.swap(pendingExits_);
        reports.insert(reports.end(), reports_.begin(), reports_.end());
        reports_.clear();
        std::vector<Contact>& contacts = deliveryContacts_;
        contacts.clear();
        contacts.swap(contacts_);
        std::vector<Ref<Behaviour>>& targets = targets_;
        typename Traits::Collision& col = collision_;
        for (Report& r : reports) {
            typename Traits::Collider* self = r.self.Get();
            if (!self) continue;
            targets.clear();
            Gather(self->gameObject(), targets);
            if (r.alsoBodyObject)
                if (auto* body = r.selfBody.Get())
                    if (body->gameObject() != self->gameObject()) Gather(body->gameObject(), targets);
            if (targets.empty()) continue;
            const bool collision = r.kind == ReportKind::CollisionEnter || r.kind == ReportKind::CollisionExit;
            if (collision && col.contacts.capacity() < r.contactCount)
                // Grown by doubling (assign alone would grow to each new largest count).
                col.contacts.reserve(std::max<size_t>({r.contactCount, 2 * col.contacts.capacity(), 16}));
            for (auto& ref : targets) {
                Behaviour* b = ref.Get();
                if (!b || !b->isActiveAndEnabled()) continue;
                // Pointers are re-read: a handler may have destroyed the other side. An
                // enter or stay whose other side is gone is dropped (its exit follows).
                typename Traits::Collider* other = r.other.Get();
                if (!other && r.kind != ReportKind::TriggerExit && r.kind != ReportKind::CollisionExit) continue;
                if (collision) {
                    col.contacts.assign(contacts.begin() + r.contactBegin,
                                        contacts.begin() + r.contactBegin + r.contactCount);
                    Traits::Fill(col, r, self, other);
                }
                Traits::Call(b, r.kind, other, col);
            }
        }
        // Nothing is kept that points into a scene that may go away; the buffers keep
        // their room.
        reports.clear();
        contacts.clear();
        targets.clear();
        auto room = std::move(col.contacts);
        room.clear();
        col = typename Traits::Collision();
        col.contacts = std::move(room);
    }

    // Receivers of one report, for a world's own deliveries (joint breaks).
    std::vector<Ref<Behaviour>>& targets() { return targets_; }

    void Reserve(size_t reports, size_t contacts) {
        for (auto* v : {&pendingExits_, &reports_, &deliveryReports_})
            if (v->capacity() < reports) v->reserve(reports);
        for (auto* v : {&contacts_, &deliveryContacts_})
            if (v->capacity() < contacts) v->reserve(contacts);
    }

private:
    std::vector<Report> pendingExits_;
    std::vector<Report> reports_;
    std::vector<Contact> contacts_;  // the contact ranges of reports_
    std::vector<Report> deliveryReports_;
    std::vector<Contact> deliveryContacts_;
    std::vector<Ref<Behaviour>> targets_;
    typename Traits::Collision collision_;
};

// Reports to the sides of a pair that have receivers, into `queue`;
// `fill(report, side)` sets the world's own fields (colliders, bodies, impulse, ...).
template <class Queue, class Fill>
void EmitBothSides(Queue& queue, ReportKind kind, bool trigger, bool listensA, bool listensB, Fill&& fill) {
    for (int side = 0; side < 2; ++side) {
        if (!(side == 0 ? listensA : listensB)) continue;
        typename Queue::Report r;
        r.kind = kind;
        r.alsoBodyObject = !trigger;
        fill(r, side);
        queue.Queue(r);
    }
}

}  // namespace Engine::PhysicsDetail
