#pragma once
// Searches over scene objects and their components.
#include <string_view>
#include <vector>

#include "engine/scene/GameObject.h"

namespace Utilities {

class SceneObjectUtilities {
public:
    // Each object's component of type T, skipping objects without one, in order.
    template <class T>
    static std::vector<T*> FilterComponents(const std::vector<Engine::GameObject*>& objects) {
        std::vector<T*> out;
        for (Engine::GameObject* go : objects)
            if (go)
                if (T* c = go->GetComponent<T>()) out.push_back(c);
        return out;
    }
    // The first direct child whose tag equals tag exactly (grandchildren are
    // not searched); nullptr otherwise.
    static Engine::GameObject* FindChildByTag(const Engine::GameObject* obj, std::string_view tag);
    // Starts at obj (at its parent when checkSelf is false) and walks up: the
    // first object with a component of type T hands it out through result and
    // gives true; reaching the root gives false and nullptr. Active or not.
    template <class T>
    static bool TryGetComponentInParent(const Engine::GameObject* obj, T*& result, bool checkSelf = true) {
        result = nullptr;
        if (!obj) return false;
        const Engine::GameObject* current = checkSelf ? obj : obj->Parent();
        while (current) {
            if (T* c = current->GetComponent<T>()) {
                result = c;
                return true;
            }
            current = current->Parent();
        }
        return false;
    }
    // Its tag becomes "Untagged".
    static void SetUntagged(Engine::GameObject* obj);
};

class ComponentUtilities {
public:
    // The transform's own component of type T if present, else the first found
    // walking up its parents; nullptr at the root.
    template <class T>
    static T* FindInParents(const Engine::Transform* transform) {
        for (const Engine::Transform* t = transform; t; t = t->parent())
            if (T* c = t->gameObject()->template GetComponent<T>()) return c;
        return nullptr;
    }
};

}  // namespace Utilities
