/*
 * Searches a transform hierarchy by object name and edits local placement. The two searches accept
 * a null parent and return null for it, while the edits need a valid target.
 */
#include "collections/TransformUtilities.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace Utilities {

using Engine::Transform;

Transform* TransformUtilities::RecursiveFindChild(const Transform* parent, std::string_view name) {
    if (!parent) return nullptr;
    for (int i = 0; i < parent->childCount(); ++i) {
        Transform* child = parent->GetChild(i);
        if (child->gameObject()->name() == name) return child;
        // A match deep inside this child wins over a direct match among its later siblings.
        if (Transform* found = RecursiveFindChild(child, name)) return found;
    }
    return nullptr;
}

Transform* TransformUtilities::RecursiveFindChildWithSelf(Transform* parent, std::string_view name) {
    if (!parent) return nullptr;
    if (parent->gameObject()->name() == name) return parent;
    return RecursiveFindChild(parent, name);
}

// The ratio local / world cancels what the parents contribute: with local 2, world 6 and s = 3 the
// new local scale is 1, which the parents' factor 3 turns into 3. No world scale component may be
// zero.
void TransformUtilities::SetLossyScale(Transform* target, Engine::Vector3 s) {
    const Engine::Vector3 local = target->localScale();
    const Engine::Vector3 world = target->lossyScale();
    target->SetLocalScale({s.x * (local.x / world.x), s.y * (local.y / world.y), s.z * (local.z / world.z)});
}

void TransformUtilities::AddLocalPosition(Transform* target, Engine::Vector3 offset) {
    target->SetLocalPosition(target->localPosition() + offset);
}

// Parenting comes first, so the local values written afterwards are relative to the new parent.
void TransformUtilities::AddLocalIdentity(Transform* target, Transform* parent) {
    target->SetParent(parent);
    target->SetLocalPosition(Engine::Vector3::zero);
    target->SetLocalRotation(Engine::Quaternion::identity);
    target->SetLocalScale(Engine::Vector3::one);
}

}  // namespace Utilities
