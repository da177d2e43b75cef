#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace Engine {

namespace {
Scene* g_active = nullptr;

// Runs a pass over the behaviour list; entries added during it wait for the next pass.
template <class F>
void ForEachBehaviour(std::vector<Ref<Behaviour>>& snapshot, F&& f) {
    for (auto& r : snapshot) {
        Behaviour* b = r.Get();
        if (b && b->isActiveAndEnabled()) f(b);
    }
}
}  // namespace

Scene::Scene(std::string name) : name_(std::move(name)) {
    // The first scene built becomes the active one; later scenes need SetActive. The pointer does
    // not own the scene.
    if (!g_active) g_active = this;
}

Scene::~Scene() {
    // Clear runs while this scene may still be the active one, so destroy callbacks can still
    // reach it through Active().
    Clear();
    if (g_active == this) g_active = nullptr;
}

Scene* Scene::Active() { return g_active; }
void Scene::SetActive(Scene* scene) { g_active = scene; }

GameObject* Scene::CreateGameObject(std::string name) {
    auto go = std::unique_ptr<GameObject>(new GameObject(this, std::move(name)));
    GameObject* raw = go.get();
    AdoptObject(std::move(go));
    AddRoot(raw);
    return raw;
}

size_t Scene::objectCount() const { return objects_.size(); }

void Scene::AdoptObject(std::unique_ptr<GameObject> go) {
    go->scene_ = this;
    // Taken before the push, so it equals the slot the object is about to get. ReleaseObject
    // relies on it to find the object without a search.
    go->sceneIndex_ = objects_.size();
    objects_.push_back(std::move(go));
}

std::unique_ptr<GameObject> Scene::ReleaseObject(GameObject* go) {
    size_t i = go->sceneIndex_;
    if (i >= objects_.size() || objects_[i].get() != go) return nullptr;
    std::unique_ptr<GameObject> out = std::move(objects_[i]);
    // The last object fills the gap, so removal takes constant time but does not keep the list's
    // order. Releasing slot 1 of 5 moves the object from slot 4 to slot 1 and updates its index.
    // Root order is kept separately in roots_.
    if (i + 1 != objects_.size()) {
        objects_[i] = std::move(objects_.back());
        objects_[i]->sceneIndex_ = i;
    }
    objects_.pop_back();
    return out;
}

void Scene::AddRoot(GameObject* go, int index) {
    // With three roots, index 1 inserts before the second one, while -1, 3 or anything larger
    // appends.
    if (index < 0 || index >= int(roots_.size())) roots_.push_back(go);
    else roots_.insert(roots_.begin() + index, go);
}

void Scene::RemoveRoot(GameObject* go) { roots_.erase(std::remove(roots_.begin(), roots_.end(), go), roots_.end()); }

int Scene::RootIndex(const GameObject* go) const {
    auto it = std::find(roots_.begin(), roots_.end(), go);
    return it == roots_.end() ? -1 : int(it - roots_.begin());
}

void Scene::BeginBuild() { ++buildDepth_; }

void Scene::EndBuild() {
    if (buildDepth_ == 0) return;
    // Inner batches just lower the depth; the queue is woken when the outermost one closes.
    if (--buildDepth_ > 0) return;
    // Wake the batch: execution order first, then the order of adding.
    std::vector<std::pair<int, size_t>> order;
    // Moved out first, because an Awake below may open a batch of its own and queue more
    // components.
    std::vector<Ref<Component>> queue = std::move(awakeQueue_);
    awakeQueue_.clear();
    order.reserve(queue.size());
    for (size_t i = 0; i < queue.size(); ++i)
        if (Component* c = queue[i].Get()) order.push_back({ExecutionOrder::Get(typeid(*c)), i});
    // The sort is stable, so equal orders keep their order of adding: A (0), B (-100), C (0) wake
    // as B, A, C.
    std::stable_sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [o, i] : order) {
        // Looked up again, since an earlier Awake in this loop may have destroyed the component.
        Component* c = queue[i].Get();
        if (!c) continue;
        c->awakeQueued_ = false;
        c->RefreshState();
    }
}

void Scene::QueueAwake(Component* c) { awakeQueue_.emplace_back(c); }

void Scene::RegisterBehaviour(Behaviour* b) {
    // The order value is read here and kept in the entry, so a later ExecutionOrder::Set does not
    // move a behaviour that is already registered.
    pendingBehaviours_.push_back({Ref<Behaviour>(b), ExecutionOrder::Get(typeid(*b)), nextSeq_++});
    if (!b->started_) pendingStarts_.emplace_back(b);
}

void Scene::UnregisterBehaviour(Behaviour* b) {
    // Entries are dropped lazily: a disabled behaviour is skipped by the passes and
    // removed when the list is merged next.
    for (auto& e : behaviours_)
        if (e.ref.RawUnchecked() == b) e.ref.Reset();
    for (auto& e : pendingBehaviours_)
        if (e.ref.RawUnchecked() == b) e.ref.Reset();
    behavioursDropped_ = true;
}

void Scene::MergePending() {
    // Entries go empty when their behaviour is switched off or destroyed; the passes
    // skip empty entries, so the list is only swept after a behaviour was dropped.
    if (behavioursDropped_) {
        std::erase_if(behaviours_, [](const Entry& e) { return !e.ref; });
        behavioursDropped_ = false;
    }
    if (pendingBehaviours_.empty()) return;
    // The list stays ordered by (execution order, registration): each new entry goes
    // in at its place, which needs no sorting buffer (a behaviour switched on during
    // play, such as a screen shown, then costs no heap allocation).
    auto before = [](const Entry& a, const Entry& b) { return a.order != b.order ? a.order < b.order : a.seq < b.seq; };
    for (auto& e : pendingBehaviours_)
        if (e.ref) behaviours_.insert(std::upper_bound(behaviours_.begin(), behaviours_.end(), e, before), std::move(e));
    pendingBehaviours_.clear();
}

void Scene::RunPendingStarts() {
    if (pendingStarts_.empty()) return;
    // Behaviours registered by a Start below land in the emptied list and wait for the next call.
    std::vector<Ref<Behaviour>> starts = std::move(pendingStarts_);
    pendingStarts_.clear();
    std::stable_sort(starts.begin(), starts.end(), [](const Ref<Behaviour>& a, const Ref<Behaviour>& b) {
        Behaviour* pa = a.Get();
        Behaviour* pb = b.Get();
        // A destroyed target counts as order 0, so the comparison stays consistent; the loop below
        // skips it.
        int oa = pa ? ExecutionOrder::Get(typeid(*pa)) : 0;
        int ob = pb ? ExecutionOrder::Get(typeid(*pb)) : 0;
        return oa < ob;
    });
    for (auto& r : starts) {
        Behaviour* b = r.Get();
        // The same behaviour can be listed twice if it was switched off and on before starting;
        // the flag, set before the call, keeps Start from running again.
        if (!b || b->started_) continue;
        if (!b->isActiveAndEnabled()) continue;  // starts when it is first enabled
        b->started_ = true;
        b->Start();
    }
}

template <class F>
void Scene::RunPass(F&& call) {
    MergePending();
    // The pass walks a copy of the list so that behaviours enabled during it wait for
    // the next pass; the copy's storage is reused from frame to frame.
    std::vector<Ref<Behaviour>> local;
    // A pass run from inside another must not overwrite the buffer the outer one is walking, so it
    // uses its own list.
    std::vector<Ref<Behaviour>>& snapshot = passDepth_ == 0 ? passBuffer_ : local;
    snapshot.clear();
    for (auto& e : behaviours_) snapshot.push_back(e.ref);
    ++passDepth_;
    ForEachBehaviour(snapshot, [&](Behaviour* b) {
        // A behaviour enabled since the last RunPendingStarts gets no updates until its Start has
        // run.
        if (b->started_) call(b);
    });
    --passDepth_;
}

void Scene::RunFixedUpdate() {
    RunPass([](Behaviour* b) { b->FixedUpdate(); });
}
void Scene::RunUpdate() {
    RunPass([](Behaviour* b) { b->Update(); });
}
void Scene::RunLateUpdate() {
    RunPass([](Behaviour* b) { b->LateUpdate(); });
}

// ---- sequences ----

uint64_t Scene::StartSequence(Behaviour* owner, Sequence sequence) {
    if (!sequence.valid()) return 0;
    if (!owner || !owner->gameObject()->activeInHierarchy()) {
        Log::Error("StartSequence: " + (owner ? owner->gameObject()->name() : std::string("(none)")) +
                   " is inactive; the sequence is not started");
        return 0;
    }
    Sequence::Handle h = sequence.Release();
    h.resume();  // runs to its first wait at once
    // A sequence that ends without waiting is never listed, and 0 is returned. Real ids begin at
    // 1, so 0 can mean that nothing is running.
    if (h.done()) {
        Sequence::DestroyTree(h);
        return 0;
    }
    uint64_t id = ++nextSequenceId_;
    sequences_.push_back({id, Ref<Behaviour>(owner), h});
    return id;
}

void Scene::StopSequence(uint64_t id) {
    for (auto& s : sequences_)
        if (s.id == id && s.handle) {
            Sequence::DestroyTree(s.handle);
            // The entry stays with an empty handle, because RunSequences may be walking the list
            // by index; it erases such entries at its end.
            s.handle = {};
        }
}

void Scene::StopSequencesOf(const Behaviour* owner) {
    for (auto& s : sequences_)
        if (s.handle && s.owner.RawUnchecked() == owner) {
            Sequence::DestroyTree(s.handle);
            s.handle = {};
        }
}

bool Scene::IsSequenceRunning(uint64_t id) const {
    for (auto& s : sequences_)
        if (s.id == id) return bool(s.handle);
    return false;
}

size_t Scene::runningSequenceCount() const {
    size_t n = 0;
    for (auto& s : sequences_)
        if (s.handle) ++n;
    return n;
}

void Scene::RunSequences(bool fixedPass) {
    // Sequences started while this pass runs are appended and first advanced next pass.
    const size_t count = sequences_.size();
    for (size_t i = 0; i < count; ++i) {
        Sequence::Handle h = sequences_[i].handle;
        if (!h) continue;
        Behaviour* owner = sequences_[i].owner.Get();
        // This test looks at the object's activity, not at the owner's enabled switch. A sequence
        // ended here does not resume when the object becomes active again.
        if (!owner || !owner->gameObject()->activeInHierarchy()) {
            Sequence::DestroyTree(h);
            sequences_[i].handle = {};
            continue;
        }
        if (Sequence::Advance(h, fixedPass)) {
            // The sequence may have stopped itself while running.
            if (sequences_[i].handle == h) {
                Sequence::DestroyTree(h);
                sequences_[i].handle = {};
            }
        }
    }
    std::erase_if(sequences_, [](const SequenceEntry& s) { return !s.handle; });
}

// ---- destruction ----

void Scene::QueueDestroy(Object* o, float delay) {
    // Without a delay the time is -1, which means due at the next flush. A delay of 2 requested at
    // time 10 gives 12.
    double at = delay > 0 ? double(Time::time()) + delay : -1.0;
    destroyQueue_.push_back({o->handle(), o, at});
}

void Scene::FlushDestroys() {
    if (destroyQueue_.empty()) return;
    const double now = Time::time();
    auto isDue = [now](const PendingDestroy& p) { return p.time < 0 || p.time <= now; };
    // The due entries move to a list whose storage is kept from flush to flush; the
    // later ones stay queued in order. Destroys requested by OnDestroy code go to the
    // queue for the next flush.
    std::vector<PendingDestroy> due = std::move(destroyDue_);
    due.clear();
    for (auto& p : destroyQueue_)
        if (isDue(p)) due.push_back(p);
    std::erase_if(destroyQueue_, isDue);
    for (auto& p : due)
        if (ObjectSlots::Resolve(p.handle) == p.object) Object::DestroyImmediate(p.object);
    due.clear();
    destroyDue_ = std::move(due);
}

void Scene::MarkPersistent(GameObject* go) {
    if (!go) return;
    Transform* t = go->transform();
    while (t->parent()) t = t->parent();
    GameObject* root = t->gameObject();
    if (!IsPersistent(root)) persistent_.emplace_back(root);
}

bool Scene::IsPersistent(const GameObject* go) const {
    if (!go) return false;
    const Transform* t = go->transform();
    while (t->parent()) t = t->parent();
    for (const auto& r : persistent_)
        if (r.Get() == t->gameObject()) return true;
    return false;
}

void Scene::MovePersistentObjectsTo(Scene& target) {
    std::vector<Ref<GameObject>> marked = std::move(persistent_);
    persistent_.clear();
    for (auto& ref : marked) {
        GameObject* root = ref.Get();
        if (!root || root->IsDestroyRequested() || root->scene() != this) continue;
        std::vector<GameObject*> subtree;
        std::vector<Transform*> stack{root->transform()};
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            subtree.push_back(t->gameObject());
            for (int i = t->childCount() - 1; i >= 0; --i) stack.push_back(t->GetChild(i));
        }
        RemoveRoot(root);
        for (GameObject* go : subtree) {
            for (auto& c : go->components_) {
                auto* b = dynamic_cast<Behaviour*>(c.get());
                if (!b) continue;
                StopSequencesOf(b);
                if (c->running_) UnregisterBehaviour(b);
            }
            std::unique_ptr<GameObject> owned = ReleaseObject(go);
            if (!owned) continue;
            target.AdoptObject(std::move(owned));
            for (auto& c : go->components_)
                if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && c->running_) target.RegisterBehaviour(b);
        }
        target.AddRoot(root);
        target.persistent_.emplace_back(root);
    }
}

void DontDestroyOnLoad(GameObject* go) {
    if (go && go->scene()) go->scene()->MarkPersistent(go);
}

void Scene::Clear() {
    clearing_ = true;
    while (!roots_.empty()) Object::DestroyImmediate(roots_.back());
    // The loop above ends because each root removes itself from roots_ as it is destroyed,
    // including roots created by callbacks meanwhile. Sequences still listed are freed here,
    // before their entries are dropped.
    for (auto& s : sequences_)
        if (s.handle) Sequence::DestroyTree(s.handle);
    sequences_.clear();
    behaviours_.clear();
    pendingBehaviours_.clear();
    pendingStarts_.clear();
    awakeQueue_.clear();
    destroyQueue_.clear();
    clearing_ = false;
}

}  // namespace Engine
