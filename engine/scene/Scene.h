#pragma once
// The scene: owns every game object, keeps the root order, runs the lifecycle
// passes in execution order and the waiting sequences, and sweeps destroyed
// objects at the end of the frame.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Sequence.h"

namespace Engine {

class GameObject;
class Component;
class Behaviour;
class Object;

class Scene {
public:
    explicit Scene(std::string name = "Scene");
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }

    // The scene new objects go to by default (the one the application runs).
    static Scene* Active();
    static void SetActive(Scene* scene);

    GameObject* CreateGameObject(std::string name = "GameObject");
    // Root objects in order.
    const std::vector<GameObject*>& roots() const { return roots_; }
    size_t objectCount() const;

    // First active component of a type in hierarchy order (or inactive too when asked).
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;

    // While a build batch is open, components added to active objects are queued
    // and awoken when the outermost batch closes, in execution order and then in
    // the order they were added (templates build whole, then wake up).
    void BeginBuild();
    void EndBuild();
    bool building() const { return buildDepth_ > 0; }

    // The passes of one frame (the application calls them in its loop order).
    void RunPendingStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    void RunSequences(bool fixedPass);
    // Destroys what Destroy() marked (and delayed destroys whose time has come).
    void FlushDestroys();
    // Destroys everything now (scene unload).
    void Clear();

    // Objects that survive scene loads: the root of `go` is marked, and when the
    // application replaces this scene it moves every marked root (with its whole
    // subtree, its components and their state) into the next scene, where its
    // behaviours keep running. Waiting sequences of the moved behaviours end.
    void MarkPersistent(GameObject* go);
    bool IsPersistent(const GameObject* go) const;
    // Moves the marked roots that still live into `target` (they stay marked there).
    void MovePersistentObjectsTo(Scene& target);

    // Sequences
    uint64_t StartSequence(Behaviour* owner, Sequence sequence);
    void StopSequence(uint64_t id);
    void StopSequencesOf(const Behaviour* owner);
    bool IsSequenceRunning(uint64_t id) const;
    size_t runningSequenceCount() const;

    // Internal bookkeeping used by game objects and components.
    void RegisterBehaviour(Behaviour* b);
    void UnregisterBehaviour(Behaviour* b);
    void QueueAwake(Component* c);
    void QueueDestroy(Object* o, float delay);
    void AddRoot(GameObject* go, int index = -1);
    void RemoveRoot(GameObject* go);
    int RootIndex(const GameObject* go) const;
    void AdoptObject(std::unique_ptr<GameObject> go);
    std::unique_ptr<GameObject> ReleaseObject(GameObject* go);

private:
    struct Entry {
        Ref<Behaviour> ref;
        int order;
        uint64_t seq;
    };
    struct SequenceEntry {
        uint64_t id;
        Ref<Behaviour> owner;
        Sequence::Handle handle;
    };
    struct PendingDestroy {
        ObjectHandle handle;
        Object* object;
        double time;
    };
    void MergePending();
    template <class F>
    void RunPass(F&& call);

    std::string name_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    std::vector<Ref<GameObject>> persistent_;
    std::vector<Entry> behaviours_;
    std::vector<Entry> pendingBehaviours_;
    std::vector<Ref<Behaviour>> pendingStarts_;
    std::vector<Ref<Behaviour>> passBuffer_;
    std::vector<Ref<Component>> awakeQueue_;
    std::vector<SequenceEntry> sequences_;
    std::vector<PendingDestroy> destroyQueue_;
    std::vector<PendingDestroy> destroyDue_;  // FlushDestroys' list of due entries, kept for its storage
    uint64_t nextSeq_ = 0;
    uint64_t nextSequenceId_ = 0;
    int buildDepth_ = 0;
    int passDepth_ = 0;
    bool behavioursDropped_ = false;  // an entry of behaviours_ was emptied since the last sweep
    bool clearing_ = false;
};

// Marks the object's root to survive scene loads (see Scene::MarkPersistent).
void DontDestroyOnLoad(GameObject* go);

// RAII build batch.
class SceneBuildScope {
public:
    explicit SceneBuildScope(Scene* s) : scene_(s) {
        if (scene_) scene_->BeginBuild();
    }
    ~SceneBuildScope() {
        if (scene_) scene_->EndBuild();
    }
    SceneBuildScope(const SceneBuildScope&) = delete;
    SceneBuildScope& operator=(const SceneBuildScope&) = delete;

private:
    Scene* scene_;
};

}  // namespace Engine

#include "engine/scene/GameObject.h"

namespace Engine {
template <class T>
T* Scene::FindObjectOfType(bool includeInactive) const {
    for (GameObject* r : roots_)
        if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}
template <class T>
std::vector<T*> Scene::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (GameObject* r : roots_) r->GetComponentsInChildren(out, includeInactive);
    return out;
}
}  // namespace Engine
