#pragma once
// A fixed set of ready-made copies of one template component's object, kept
// under a root object of the pool's own and handed out in turn, so effects can be
// shown without creating objects during play.
//
// Instances are never given back: PickObject hands out the next one whether it is
// in use or not; PickObjectIterate skips instances whose object is active in the
// hierarchy (an inactive instance counts as free).
//
// DestroyObjects destroys the instances and also empties the list, so a later
// pick finds an empty pool (none) instead of a destroyed instance; SpawnObjects
// can fill it again. Instances destroyed by someone else read as none when picked.
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace Utilities {

template <class T>
class SceneObjectPool {
public:
    using CreatedCallback = std::function<void(T*)>;

    // Makes the root (a new empty object under parent with an identity local pose;
    // at the scene root when parent is null) and spawns poolNum instances.
    SceneObjectPool(T* spawnObject, int poolNum, Engine::Transform* parent, CreatedCallback onCreated = {})
        : _onCreated(std::move(onCreated)), _spawnObject(spawnObject), _poolNum(poolNum) {
        const std::string name = (spawnObject ? spawnObject->gameObject()->name() : std::string("Empty")) + " Pool";
        Engine::Scene* scene = parent ? parent->gameObject()->scene()
                                      : (spawnObject ? spawnObject->gameObject()->scene() : nullptr);
        Engine::GameObject* root = Engine::GameObject::Create(name, scene);
        Engine::Transform* t = root->transform();
        if (parent) t->SetParent(parent, false);
        t->SetLocalScale(Engine::Vector3::one);
        t->SetLocalRotation(Engine::Quaternion::identity);
        t->SetLocalPosition(Engine::Vector3::zero);
        _rootObj = root;
        _poolObjects.reserve(size_t(poolNum > 0 ? poolNum : 0));
        SpawnObjects(_poolNum);
    }

    // n more instances: each a copy of the template made a child of the root with its
    // world pose kept, appended in order, then handed to the creation callback.
    void SpawnObjects(int n) {
        T* templ = _spawnObject.Get();
        Engine::GameObject* root = _rootObj.Get();
        if (n <= 0) return;
        if (!templ || !root) {
            Engine::Log::Error(std::string("[SceneObjectPool.SpawnObjects] ") +
                               (!templ ? "the template is not set" : "the pool's root was destroyed") +
                               "; no instances made");
            return;
        }
        for (int i = 0; i < n; ++i) {
            T* instance = Engine::Instantiate(templ);
            if (!instance) continue;
            instance->transform()->SetParent(root->transform(), true);
            _poolObjects.push_back(Engine::Ref<T>(instance));
            if (_onCreated) _onCreated(instance);
        }
    }

    // The instance at the current index (none for an empty pool); the index advances.
    T* PickObject() {
        if (_poolObjects.empty()) return nullptr;
        T* picked = _poolObjects[size_t(_currentPickIndex)].Get();
        Advance();
        return picked;
    }

    // Up to tryCount tries: the first instance met whose object is not active in the
    // hierarchy; every try advances the index. None when all tries met active ones.
    T* PickObjectIterate(int tryCount) {
        if (_poolObjects.empty()) return nullptr;
        for (int i = 0; i < tryCount; ++i) {
            T* candidate = _poolObjects[size_t(_currentPickIndex)].Get();
            Advance();
            if (candidate && !candidate->gameObject()->activeInHierarchy()) return candidate;
        }
        return nullptr;
    }

    // Calls f(instance, index) for every instance in list order (destroyed ones skipped).
    template <class F>
    void Batch(F&& f) {
        for (size_t i = 0; i < _poolObjects.size(); ++i)
            if (T* p = _poolObjects[i].Get()) f(p, int(i));
    }

    // Destroys every child object of the root and empties the list.
    void DestroyObjects() {
        if (Engine::GameObject* root = _rootObj.Get()) {
            Engine::Transform* t = root->transform();
            for (int i = 0; i < t->childCount(); ++i) Engine::Object::Destroy(t->GetChild(i)->gameObject());
        }
        _poolObjects.clear();
        _currentPickIndex = 0;
    }

    // Destroys the root and with it every instance.
    void DestroyPool() {
        if (Engine::GameObject* root = _rootObj.Get()) Engine::Object::Destroy(root);
        _poolObjects.clear();
        _currentPickIndex = 0;
    }

    const std::vector<Engine::Ref<T>>& PoolObjects() const { return _poolObjects; }
    Engine::GameObject* RootObj() const { return _rootObj.Get(); }
    int PoolNum() const { return _poolNum; }
    int CurrentPickIndex() const { return _currentPickIndex; }

private:
    void Advance() { _currentPickIndex = (_currentPickIndex + 1) % int(_poolObjects.size()); }

    CreatedCallback _onCreated;
    Engine::Ref<Engine::GameObject> _rootObj;
    Engine::Ref<T> _spawnObject;
    int _poolNum = 0;
    int _currentPickIndex = 0;
    std::vector<Engine::Ref<T>> _poolObjects;
};

}  // namespace Utilities
