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
//   static void Fill(Collision&, const Report&, Collider* self, Collider* other)
//                    (collision reports, before each call)
//   static void Call(Behaviour*, ReportKind, Collider* other, const Collision&)
//
// A step in steady contact queues hundreds of trigger stays, which need only their
// two colliders: the queue keeps each report in a small record and the parts that
// only collision reports (and reports to a body's object) read beside it, so that
// queueing and delivering a stay moves a third of the bytes of a whole report.
template <class Traits>
class ReportQueue {
public:
    using Report = ReportOf<typename Traits::Collider, typename Traits::Body, typename Traits::Vector>;
    using Contact = typename Traits::Contact;

    // Exits of colliders that left the simulation between steps (delivered first).
    void QueueExit(const Report& r) { Store(r, pendingExits_, pendingExitExtras_); }
    void Queue(const Report& r) { Store(r, reports_, extras_); }
    // A trigger report to the collider's own object (the bulk of a step's reports).
    void QueueTrigger(ReportKind kind, const Ref<typename Traits::Collider>& self,
                      const Ref<typename Traits::Collider>& other) {
        Stored& s = reports_.emplace_back();
        s.self = self;
        s.other = other;
        s.kind = kind;
    }
    std::vector<Contact>& contacts() { return contacts_; }
    bool empty() const { return pendingExits_.empty() && reports_.empty(); }
    void Discard() {
        pendingExits_.clear();
        pendingExitExtras_.clear();
        reports_.clear();
        extras_.clear();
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
        // The queues swap with the delivery buffers (no copy of the reports): the
        // exits of colliders that left between steps first, then the step's.
        deliveryExits_.clear();
        deliveryExits_.swap(pendingExits_);
        deliveryExitExtras_.clear();
        deliveryExitExtras_.swap(pendingExitExtras_);
        deliveryReports_.clear();
        deliveryReports_.swap(reports_);
        deliveryExtras_.clear();
        deliveryExtras_.swap(extras_);
        deliveryContacts_.clear();
        deliveryContacts_.swap(contacts_);
        for (const Stored& r : deliveryExits_) DeliverOne(r, deliveryExitExtras_);
        for (const Stored& r : deliveryReports_) DeliverOne(r, deliveryExtras_);
        // Nothing is kept that points into a scene that may go away; the buffers keep
        // their room.
        for (auto* v : {&deliveryExits_, &deliveryReports_}) v->clear();
        for (auto* v : {&deliveryExitExtras_, &deliveryExtras_}) v->clear();
        deliveryContacts_.clear();
        targets_.clear();
        auto room = std::move(collision_.contacts);
        room.clear();
        collision_ = typename Traits::Collision();
        collision_.contacts = std::move(room);
    }

    // Receivers of one report, for a world's own deliveries (joint breaks).
    std::vector<Ref<Behaviour>>& targets() { return targets_; }

    void Reserve(size_t reports, size_t contacts) {
        for (auto* v : {&pendingExits_, &reports_, &deliveryExits_, &deliveryReports_})
            if (v->capacity() < reports) v->reserve(reports);
        for (auto* v : {&pendingExitExtras_, &extras_, &deliveryExitExtras_, &deliveryExtras_})
            if (v->capacity() < reports) v->reserve(reports);
        for (auto* v : {&contacts_, &deliveryContacts_})
            if (v->capacity() < contacts) v->reserve(contacts);
    }

private:
    static bool IsCollision(ReportKind k) { return k == ReportKind::CollisionEnter || k == ReportKind::CollisionExit; }
    static bool IsExit(ReportKind k) { return k == ReportKind::TriggerExit || k == ReportKind::CollisionExit; }

    // A queued report: the parts every report needs, and the index of its other
    // parts in the extras list beside it (kNone: a trigger report to the collider's
    // own object, which reads nothing else).
    static constexpr uint32_t kNone = 0xffffffffu;
    struct Stored {
        Ref<typename Traits::Collider> self, other;
        uint32_t extra = kNone;
        ReportKind kind = ReportKind::TriggerEnter;
    };
    struct Extra {
        Ref<typename Traits::Body> selfBody, otherBody;
        bool alsoBodyObject = false;
        typename Traits::Vector impulse{}, relativeVelocity{};
        uint32_t contactBegin = 0, contactCount = 0;
    };

    static void Store(const Report& r, std::vector<Stored>& into, std::vector<Extra>& extras) {
        Stored& s = into.emplace_back();
        s.self = r.self;
        s.other = r.other;
        s.kind = r.kind;
        if (IsCollision(r.kind) || r.alsoBodyObject) {
            s.extra = uint32_t(extras.size());
            Extra& e = extras.emplace_back();
            e.selfBody = r.selfBody;
            e.otherBody = r.otherBody;
            e.alsoBodyObject = r.alsoBodyObject;
            e.impulse = r.impulse;
            e.relativeVelocity = r.relativeVelocity;
            e.contactBegin = r.contactBegin;
            e.contactCount = r.contactCount;
        }
    }

    void DeliverOne(const Stored& r, const std::vector<Extra>& extras) {
        typename Traits::Collider* self = r.self.Get();
        if (!self) return;
        const Extra* extra = r.extra == kNone ? nullptr : &extras[r.extra];
        const bool collision = IsCollision(r.kind);
        if (collision) {
            const uint32_t contactCount = extra ? extra->contactCount : 0;
            if (collision_.contacts.capacity() < contactCount)
                // Grown by doubling (assign alone would grow to each new largest count).
                collision_.contacts.reserve(std::max<size_t>({contactCount, 2 * collision_.contacts.capacity(), 16}));
        }
        GameObject* go = self->gameObject();
        if (!(extra && extra->alsoBodyObject)) {
            // The common case, one receiver on the collider's own object: no list of
            // handles is needed (nothing can run between reading it and calling it).
            if (!go || !go->activeInHierarchy()) return;
            const std::vector<Behaviour*>& list = go->behaviours();
            if (list.size() == 1) {
                DeliverTo(list.front(), r, extra, self, collision);
                return;
            }
        }
        std::vector<Ref<Behaviour>>& targets = targets_;
        targets.clear();
        Gather(go, targets);
        if (extra && extra->alsoBodyObject)
            if (auto* body = extra->selfBody.Get())
                if (body->gameObject() != go) Gather(body->gameObject(), targets);
        // Each receiver is looked up again: an earlier one's handler may have
        // destroyed it.
        for (auto& ref : targets)
            if (Behaviour* b = ref.Get()) DeliverTo(b, r, extra, self, collision);
    }

    void DeliverTo(Behaviour* b, const Stored& r, const Extra* extra, typename Traits::Collider* self, bool collision) {
        if (!b->isActiveAndEnabled()) return;
        // Pointers are re-read: a handler may have destroyed the other side. An enter
        // or stay whose other side is gone is dropped (its exit follows).
        typename Traits::Collider* other = r.other.Get();
        if (!other && !IsExit(r.kind)) return;
        typename Traits::Collision& col = collision_;
        if (collision) {
            // The whole report, for Fill (collision reports only: trigger reports are
            // many and need none of it).
            Report whole;
            whole.kind = r.kind;
            whole.self = r.self;
            whole.other = r.other;
            if (extra) {
                whole.selfBody = extra->selfBody;
                whole.otherBody = extra->otherBody;
                whole.alsoBodyObject = extra->alsoBodyObject;
                whole.impulse = extra->impulse;
                whole.relativeVelocity = extra->relativeVelocity;
                whole.contactBegin = extra->contactBegin;
                whole.contactCount = extra->contactCount;
            }
            col.contacts.assign(deliveryContacts_.begin() + whole.contactBegin,
                                deliveryContacts_.begin() + whole.contactBegin + whole.contactCount);
            Traits::Fill(col, whole, self, other);
        }
        Traits::Call(b, r.kind, other, col);
    }

    std::vector<Stored> pendingExits_, reports_, deliveryExits_, deliveryReports_;
    std::vector<Extra> pendingExitExtras_, extras_, deliveryExitExtras_, deliveryExtras_;
    std::vector<Contact> contacts_;  // the contact ranges of reports_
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
