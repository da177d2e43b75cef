#pragma once
// A game object: a named node of the scene with a transform, a tag, a layer, an
// active flag and an ordered list of components (the transform first).
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace Engine {

class Scene;

// A copy of an object's component list taken at one moment: components added or
// destroyed afterwards do not change it, so callers may run component code while
// they walk it. The first few pointers live inside the list itself, so taking one
// in per-frame code does not touch the heap.
class ComponentList {
public:
    using value_type = Component*;
    using const_iterator = Component* const*;
    using iterator = const_iterator;

    ComponentList() = default;
    ComponentList(const ComponentList&) = default;
    ComponentList& operator=(const ComponentList&) = default;
    ComponentList(ComponentList&& o) noexcept
        : inline_(o.inline_), heap_(std::move(o.heap_)), size_(std::exchange(o.size_, 0)) {}
    ComponentList& operator=(ComponentList&& o) noexcept {
        inline_ = o.inline_;
        heap_ = std::move(o.heap_);
        size_ = std::exchange(o.size_, 0);
        return *this;
    }

    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    Component* operator[](size_t i) const { return data()[i]; }

    void push_back(Component* c) {
        if (size_ < kInline) {
            inline_[size_++] = c;
            return;
        }
        if (size_ == kInline) heap_.assign(inline_.begin(), inline_.end());
        heap_.push_back(c);
        ++size_;
    }

private:
    static constexpr size_t kInline = 16;
    Component* const* data() const { return size_ <= kInline ? inline_.data() : heap_.data(); }
    std::array<Component*, kInline> inline_{};
    std::vector<Component*> heap_;
    size_t size_ = 0;
};

class GameObject final : public Object {
public:
    // Creates an active object at the scene root (the active scene when none is given).
    static GameObject* Create(std::string name = "GameObject", Scene* scene = nullptr);
    ~GameObject() override;

    Transform* transform() const { return transform_; }
    Scene* scene() const { return scene_; }

    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer);  // 0 to 31; other values are clamped with a warning

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // Adds a component; its Awake (and OnEnable) run inside the call when the object is
    // active, unless the scene is building a batch (then at the end of the batch).
    template <class T, class... A>
    T* AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    // Adds an already constructed component (reflection and cloning use this).
    Component* AddComponent(std::unique_ptr<Component> component) { return Attach(std::move(component)); }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    bool TryGetComponent(T*& out) const {
        out = GetComponent<T>();
        return out != nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        GetComponents(out);
        return out;
    }
    // Depth-first pre-order over this object and its descendants, the object itself
    // first; inactive objects (and their subtrees) are skipped unless asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitPreOrder(includeInactive, [&](const GameObject* go) {
            found = go->GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        VisitPreOrder(includeInactive, [&](const GameObject* go) {
            go->GetComponents(out);
            return true;
        });
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren(out, includeInactive);
        return out;
    }
    // This object, then its parent, and so on up to the root.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* go = this; go; go = go->Parent())
            if (includeInactive || go->activeInHierarchy())
                if (T* t = go->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInParent(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const GameObject* go = this; go; go = go->Parent())
            if (includeInactive || go->activeInHierarchy()) go->GetComponents(out);
        return out;
    }

    // All components in order, the transform first (destroyed ones excluded).
    ComponentList components() const;
    // The behaviours among them, in the same order, kept up to date as components
    // are added and destroyed (per-step code such as the physics reports reads this
    // instead of searching the components by type).
    const std::vector<Behaviour*>& behaviours() const { return behaviours_; }
    // The same walk without building a list (for per-frame code).
    template <class F>
    void ForEachComponent(F&& f) const {
        for (auto& c : components_)
            if (!c->destroyed_) f(c.get());
    }

    // Visits this object and its descendants in depth-first pre-order; the visitor
    // returns false to stop. Inactive subtrees are skipped unless includeInactive.
    template <class F>
    bool VisitPreOrder(bool includeInactive, F&& visit) const;

    GameObject* Parent() const;

    // Scene-wide searches over active objects.
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

protected:
    void RequestDestroy(float delay) override;
    void DestroyNow() override;

private:
    friend class Scene;
    friend class Transform;
    friend class Component;
    explicit GameObject(Scene* scene, std::string name);
    Component* Attach(std::unique_ptr<Component> component);
    void UpdateActiveInHierarchy();
    void DetachComponent(Component* component);

    Scene* scene_;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<Behaviour*> behaviours_;  // the components that are behaviours, in order
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    size_t sceneIndex_ = 0;  // place in the scene's object list
};

template <class F>
bool GameObject::VisitPreOrder(bool includeInactive, F&& visit) const {
    if (!includeInactive && !activeInHierarchy_) return true;
    if (!visit(this)) return false;
    for (int i = 0; i < transform_->childCount(); ++i)
        if (!transform_->GetChild(i)->gameObject()->VisitPreOrder(includeInactive, visit)) return false;
    return true;
}

// Component helpers that need the complete GameObject.
template <class T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T> bool Component::TryGetComponent(T*& out) const { return gameObject_->TryGetComponent(out); }
template <class T> T* Component::GetComponentInChildren(bool inc) const {
    return gameObject_->GetComponentInChildren<T>(inc);
}
template <class T> T* Component::GetComponentInParent(bool inc) const {
    return gameObject_->GetComponentInParent<T>(inc);
}
template <class T> std::vector<T*> Component::GetComponents() const { return gameObject_->GetComponents<T>(); }
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool inc) const {
    return gameObject_->GetComponentsInChildren<T>(inc);
}

}  // namespace Engine
