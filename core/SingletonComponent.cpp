/*
 * Provides the type-independent half of SingletonComponent<T>: FindFirst() searches the active
 * scene with a predicate that the template supplies, and Reject() disposes of a surplus instance.
 */
#include "core/SingletonComponent.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace Utilities::SingletonDetail {

Engine::Component* FindFirst(bool (*matches)(const Engine::Component*)) {
    Engine::Scene* scene = Engine::Scene::Active();
    if (!scene) return nullptr;
    Engine::Component* found = nullptr;
    for (Engine::GameObject* root : scene->roots()) {
        root->VisitPreOrder(false, [&](const Engine::GameObject* go) {
            // Components already due for destruction are skipped, so a dying instance is not
            // picked as the singleton.
            for (Engine::Component* c : go->components())
                if (!c->IsDestroyRequested() && matches(c)) {
                    found = c;
                    return false;
                }
            return true;
        });
        // The callback's return value reaches only this root's walk; without this break a match
        // under a later root would replace the first one.
        if (found) break;
    }
    return found;
}

void Reject(Engine::Component* component) {
    // Switched off first, so that it takes no part in the frame before it goes.
    component->SetEnabled(false);
    Engine::Object::Destroy(component);
    Engine::Log::Error("[SingletonComponent.Awake] exists singleton instance");
}

}  // namespace Utilities::SingletonDetail
