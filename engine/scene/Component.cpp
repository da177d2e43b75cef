/*
 * Drives the life of a component through its callbacks and ties behaviours to their scene.
 * RefreshState() compares what should be running with what is, and calls Awake, OnEnable or
 * OnDisable to close the gap. DestroyNow() ends that life in a fixed order, while RequestDestroy()
 * leaves it to the scene's queue. Sequences are handed to the scene, and a static table holds an
 * execution order per type.
 */
#include "engine/scene/Component.h"

#include <typeinfo>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

#include <cxxabi.h>

namespace Engine {

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }
Scene* Component::scene() const { return gameObject_ ? gameObject_->scene() : nullptr; }
// Needs an owning game object, unlike transform() and scene(), which give nullptr without one.
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(std::string_view t) const { return gameObject_->CompareTag(t); }

// Uses the dynamic type, so a derived class reports its own name. If demangling fails, the mangled
// name is used.
std::string Component::TypeName() const {
    int status = 0;
    const char* mangled = typeid(*this).name();
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    // __cxa_demangle allocates with malloc and leaves freeing to the caller; freeing a null result
    // is harmless.
    std::free(demangled);
    // Drop namespaces: "Game::Main" reads as "Main".
    auto pos = name.rfind("::");
    return pos == std::string::npos ? name : name.substr(pos + 2);
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    RefreshState();
}

// Can be called repeatedly: it acts only when the state has changed. Awake runs once, when the
// object is first active, even if the component is disabled; OnEnable also needs enabled_.
void Component::RefreshState() {
    if (destroyed_ || !gameObject_) return;
    Scene* s = gameObject_->scene();
    const bool active = gameObject_->activeInHierarchy();
    if (!awoken_) {
        if (!active) return;
        // While the scene is being built, Awake is put off; awakeQueued_ keeps the component from
        // being queued twice.
        if (s && s->building()) {
            if (!awakeQueued_) {
                awakeQueued_ = true;
                s->QueueAwake(this);
            }
            return;
        }
        // Set before the callback so that a nested call, such as SetEnabled(false) inside Awake,
        // does not run Awake again. enabled_ is read afterwards, so OnEnable is then skipped.
        awoken_ = true;
        awakeQueued_ = false;
        Awake();
        if (destroyed_) return;
    }
    const bool shouldRun = active && enabled_;
    if (shouldRun == running_) return;
    running_ = shouldRun;
    auto* behaviour = dynamic_cast<Behaviour*>(this);
    if (shouldRun) {
        if (behaviour && s) s->RegisterBehaviour(behaviour);
        OnEnable();
    } else {
        if (behaviour && s) {
            s->UnregisterBehaviour(behaviour);
            // Sequences end with their object's activity, not with the behaviour's switch.
            if (!active) s->StopSequencesOf(behaviour);
        }
        OnDisable();
    }
}

void Component::RequestDestroy(float delay) {
    if (destroyed_) return;
    if (dynamic_cast<Transform*>(this)) {
        Log::Warning("Destroying the transform component is not allowed; destroy its game object instead.");
        return;
    }
    destroyRequested_ = true;
    if (Scene* s = scene()) s->QueueDestroy(this, delay);
}

// Order matters: OnDisable if running, then sequences stop, then OnDestroy, which a component that
// never awoke does not get. Detaching comes last because no member may be touched after it.
void Component::DestroyNow() {
    if (destroyed_ || !gameObject_) return;
    if (dynamic_cast<Transform*>(this)) {
        Log::Warning("Destroying the transform component is not allowed; destroy its game object instead.");
        return;
    }
    destroyRequested_ = true;
    if (running_) {
        running_ = false;
        if (auto* b = dynamic_cast<Behaviour*>(this)) {
            if (Scene* s = scene()) s->UnregisterBehaviour(b);
        }
        OnDisable();
    }
    if (auto* b = dynamic_cast<Behaviour*>(this))
        if (Scene* s = scene()) s->StopSequencesOf(b);
    if (awoken_) OnDestroy();
    destroyed_ = true;
    gameObject_->DetachComponent(this);  // deletes this
}

bool Behaviour::started() const { return started_; }

uint64_t Behaviour::StartSequence(Sequence sequence) {
    Scene* s = scene();
    // Without a scene nothing starts and the id is 0.
    if (!s) return 0;
    return s->StartSequence(this, std::move(sequence));
}

void Behaviour::StopSequence(uint64_t id) {
    if (Scene* s = scene()) s->StopSequence(id);
}

void Behaviour::StopAllSequences() {
    if (Scene* s = scene()) s->StopSequencesOf(this);
}

bool Behaviour::IsSequenceRunning(uint64_t id) const {
    Scene* s = scene();
    return s && s->IsSequenceRunning(id);
}

namespace {
std::unordered_map<std::type_index, int>& Orders() {
    // Being local to the function, the table is built on first use, so static initializers
    // elsewhere can call Set() safely early.
    static std::unordered_map<std::type_index, int> orders;
    return orders;
}
}  // namespace

void ExecutionOrder::Set(std::type_index type, int order) { Orders()[type] = order; }

int ExecutionOrder::Get(std::type_index type) {
    auto it = Orders().find(type);
    // Types that were never set have order 0, and looking them up adds no entry.
    return it == Orders().end() ? 0 : it->second;
}

}  // namespace Engine
