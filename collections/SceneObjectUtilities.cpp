/*
 * Looks up a direct child by tag and resets tags; both functions accept a null object.
 */
#include "collections/SceneObjectUtilities.h"

namespace Utilities {

// When several children carry the tag, the one with the lowest child index wins.
Engine::GameObject* SceneObjectUtilities::FindChildByTag(const Engine::GameObject* obj, std::string_view tag) {
    if (!obj) return nullptr;
    const Engine::Transform* t = obj->transform();
    for (int i = 0; i < t->childCount(); ++i) {
        Engine::GameObject* child = t->GetChild(i)->gameObject();
        if (child->CompareTag(tag)) return child;
    }
    return nullptr;
}

void SceneObjectUtilities::SetUntagged(Engine::GameObject* obj) {
    if (obj) obj->SetTag("Untagged");
}

}  // namespace Utilities
