#pragma once
// Components live on game objects. Every component gets the lifecycle calls:
// Awake (once, when its object is first active), OnEnable/OnDisable (when
// enabled-and-active changes), OnDestroy (if it was awoken). Behaviours also get
// Start, the per-frame and per-fixed-step updates and the physics reports.
#include <string>
#include <typeindex>
#include <vector>

#include "engine/scene/Object.h"

namespace Engine {

class GameObject;
class Transform;
class Scene;
class Collider;
class Collider2D;
struct Collision;
struct Collision2D;

class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    Scene* scene() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    // The component's own switch. Components that cannot be switched off ignore it.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy: the component is running.
    bool isActiveAndEnabled() const { return running_; }
    bool awoken() const { return awoken_; }

    // The registered type name (the reflection name), or the C++ name when unregistered.
    virtual std::string TypeName() const;

    template <class T> T* GetComponent() const;
    template <class T> bool TryGetComponent(T*& out) const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // Lifecycle, called by the engine.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // The object's transform changed its parent.
    virtual void OnTransformParentChanged() {}

protected:
    Component() = default;
    void RequestDestroy(float delay) override;
    void DestroyNow() override;

private:
    friend class GameObject;
    friend class Scene;
    friend class Behaviour;
    // Brings awake/enabled state in line with enabled_ and the object's activity.
    void RefreshState();

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool awakeQueued_ = false;
    bool running_ = false;
    bool started_ = false;
    bool destroyed_ = false;
};

class Behaviour : public Component {
public:
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}

    virtual void OnTriggerEnter(Collider* other) {}
    virtual void OnTriggerStay(Collider* other) {}
    virtual void OnTriggerExit(Collider* other) {}
    virtual void OnCollisionEnter(const Collision& collision) {}
    virtual void OnCollisionStay(const Collision& collision) {}
    virtual void OnCollisionExit(const Collision& collision) {}
    virtual void OnJointBreak(float breakForce) {}
    virtual void OnTriggerEnter2D(Collider2D* other) {}
    virtual void OnTriggerStay2D(Collider2D* other) {}
    virtual void OnTriggerExit2D(Collider2D* other) {}
    virtual void OnCollisionEnter2D(const Collision2D& collision) {}
    virtual void OnCollisionStay2D(const Collision2D& collision) {}
    virtual void OnCollisionExit2D(const Collision2D& collision) {}

    bool started() const;

    // Waiting sequences owned by this behaviour (see engine/scene/Sequence.h).
    uint64_t StartSequence(class Sequence sequence);
    void StopSequence(uint64_t id);
    void StopAllSequences();
    bool IsSequenceRunning(uint64_t id) const;
};

// Per-type execution order: lower values run first in every pass (Awake of a
// batch, Start, FixedUpdate, Update, LateUpdate). Types without a value use 0.
class ExecutionOrder {
public:
    static void Set(std::type_index type, int order);
    static int Get(std::type_index type);
    template <class T>
    static void Set(int order) {
        Set(std::type_index(typeid(T)), order);
    }
};

#define ENGINE_CONCAT_INNER(a, b) a##b
#define ENGINE_CONCAT(a, b) ENGINE_CONCAT_INNER(a, b)
// Place in a .cpp file: ENGINE_EXECUTION_ORDER(LevelManager, -100);
#define ENGINE_EXECUTION_ORDER(Type, order)                                          \
    static const bool ENGINE_CONCAT(engine_exec_order_, __LINE__) = [] {             \
        ::Engine::ExecutionOrder::Set(std::type_index(typeid(Type)), (order));        \
        return true;                                                                  \
    }()

}  // namespace Engine
