#pragma once
// A hit handed to whoever takes damage: how much, from whom, and the push that
// goes with it.
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/physics/PhysicsTypes.h"

namespace Engine {
class Collider;
class GameObject;
}  // namespace Engine

namespace Utilities {

struct DamageData {
    float Damage = 0;
    Engine::Ref<Engine::GameObject> CauserObj;
    Engine::Ref<Engine::Collider> CauserCollider;
    Engine::Vector3 Force{0, 0, 0};
    Engine::ForceMode ForceMode = Engine::ForceMode::Force;
    Engine::Vector3 Torque{0, 0, 0};
    Engine::Vector3 HitPosition{0, 0, 0};
};

}  // namespace Utilities
