#include "engine/scene/GameObject.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

namespace Engine {

GameObject::GameObject(Scene* scene, std::string name) : scene_(scene) {
    SetName(std::move(name));
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    // The transform goes into the list directly, not through Attach, so no RefreshState runs for
    // it here.
    t->gameObject_ = this;
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Scene* scene) {
    if (!scene) scene = Scene::Active();
    if (!scene) {
        Log::Error("GameObject::Create: there is no active scene");
        return nullptr;
    }
    return scene->CreateGameObject(std::move(name));
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Warning("GameObject " + name() + ": layer " + std::to_string(layer) + " is outside 0..31");
        // For example, 40 becomes 31 and -2 becomes 0.
        layer = std::clamp(layer, 0, 31);
    }
    layer_ = layer;
}

GameObject* GameObject::Parent() const {
    Transform* p = transform_->parent();
    return p ? p->gameObject() : nullptr;
}

ComponentList GameObject::components() const {
    ComponentList out;
    for (auto& c : components_)
        if (!c->destroyed_) out.push_back(c.get());
    return out;
}

Component* GameObject::Attach(std::unique_ptr<Component> component) {
    if (destroyed_) return nullptr;
    Component* raw = component.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(component));
    if (auto* b = dynamic_cast<Behaviour*>(raw)) behaviours_.push_back(b);
    raw->RefreshState();
    return raw;
}

void GameObject::DetachComponent(Component* component) {
    auto b = std::find_if(behaviours_.begin(), behaviours_.end(),
                          [&](Behaviour* x) { return static_cast<Component*>(x) == component; });
    if (b != behaviours_.end()) behaviours_.erase(b);
    auto it = std::find_if(components_.begin(), components_.end(),
                           [&](const std::unique_ptr<Component>& c) { return c.get() == component; });
    if (it != components_.end()) components_.erase(it);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active || destroyed_) return;
    activeSelf_ = active;
    UpdateActiveInHierarchy();
}

void GameObject::UpdateActiveInHierarchy() {
    GameObject* parent = Parent();
    bool now = activeSelf_ && (!parent || parent->activeInHierarchy_);
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    // Components of this object first (in order), then the children, depth first.
    // The lists may change while callbacks run, so they are walked by handle, copied
    // onto a stack that nested calls share (scene code runs on the main thread): each
    // call puts its handles above those of the calls it runs in and takes them off
    // before it returns, so the stack's storage is reused instead of allocated anew.
    static std::vector<Ref<Component>> stack;
    struct Restore {
        size_t base;
        ~Restore() { stack.resize(base); }
    } restore{stack.size()};
    for (auto& c : components_) stack.emplace_back(c.get());
    const size_t componentsEnd = stack.size();
    for (size_t i = restore.base; i < componentsEnd; ++i)
        if (Component* c = stack[i].Get()) c->RefreshState();
    // The children as they are once the components have run.
    for (Transform* t : transform_->children_) stack.emplace_back(t);
    const size_t childrenEnd = stack.size();
    for (size_t i = componentsEnd; i < childrenEnd; ++i)
        if (Component* c = stack[i].Get()) static_cast<Transform*>(c)->gameObject()->UpdateActiveInHierarchy();
}

void GameObject::RequestDestroy(float delay) {
    if (destroyed_) return;
    // Set at once even for a delayed destroy, so IsDestroyRequested answers true while the object
    // is still in the scene.
    destroyRequested_ = true;
    scene_->QueueDestroy(this, delay);
}

void GameObject::DestroyNow() {
    if (destroyed_) return;
    destroyRequested_ = true;
    // Children first, last to first, so sibling indices stay meaningful in callbacks.
    while (!transform_->children_.empty()) {
        size_t before = transform_->children_.size();
        // The child's own DestroyNow takes it out of this list through RemoveChild, which is what
        // moves the loop forward.
        transform_->children_.back()->gameObject()->DestroyNow();
        if (transform_->children_.size() == before) transform_->children_.pop_back();  // defensive
    }
    // Components last to first (the transform stays until the object goes).
    for (size_t i = components_.size(); i-- > 1;) {
        // Callbacks may shrink the list, so the index is checked again. With four components the
        // loop visits 3, 2 and 1 and leaves the transform at 0.
        if (i >= components_.size()) continue;
        Component* c = components_[i].get();
        if (!c->destroyed_) c->DestroyNow();
    }
    destroyed_ = true;
    if (Transform* p = transform_->parent_) {
        p->RemoveChild(transform_);
        transform_->parent_ = nullptr;
    } else {
        scene_->RemoveRoot(this);
    }
    transform_->destroyed_ = true;
    // Must stay the last step: the scene hands over ownership, and no member may be used once this
    // local goes out of scope.
    std::unique_ptr<GameObject> self = scene_->ReleaseObject(this);
    // `self` deletes this object (and its transform) here.
}

GameObject* GameObject::Find(std::string_view name) {
    Scene* s = Scene::Active();
    if (!s) return nullptr;
    for (GameObject* r : s->roots()) {
        GameObject* found = nullptr;
        r->VisitPreOrder(false, [&](const GameObject* go) {
            if (go->name() == name) found = const_cast<GameObject*>(go);
            // Returning false stops the walk at the first match, so the earliest object in
            // pre-order wins.
            return found == nullptr;
        });
        if (found) return found;
    }
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    auto all = FindGameObjectsWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    Scene* s = Scene::Active();
    if (!s) return out;
    for (GameObject* r : s->roots())
        r->VisitPreOrder(false, [&](const GameObject* go) {
            if (go->CompareTag(tag)) out.push_back(const_cast<GameObject*>(go));
            return true;
        });
    return out;
}

}  // namespace Engine
