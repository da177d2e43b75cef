#pragma once
// Searches and edits of transforms in the scene hierarchy.
#include <string_view>

#include "engine/core/Vector.h"

namespace Engine {
class Transform;
}

namespace Utilities {

class TransformUtilities {
public:
    // Depth-first over the children in order: a child whose name equals name
    // exactly is returned, otherwise its own subtree is searched before the
    // next child. nullptr when nothing matches. Inactive objects are searched too.
    static Engine::Transform* RecursiveFindChild(const Engine::Transform* parent, std::string_view name);
    // The same, checking parent itself first.
    static Engine::Transform* RecursiveFindChildWithSelf(Engine::Transform* parent, std::string_view name);
    // Sets the local scale to s * (local scale / world scale), component-wise,
    // so that the world scale becomes s.
    static void SetLossyScale(Engine::Transform* target, Engine::Vector3 s);
    // local position += offset.
    static void AddLocalPosition(Engine::Transform* target, Engine::Vector3 offset);
    // Parents target under parent, then zero local position, identity local
    // rotation and unit local scale.
    static void AddLocalIdentity(Engine::Transform* target, Engine::Transform* parent);
};

}  // namespace Utilities
