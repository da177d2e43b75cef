#pragma once
// Surface properties of colliders: friction and bounciness, and how two surfaces
// combine them. A settings asset ("Settings/Ice") shared by every collider that
// names it; a collider without one uses the defaults below.
#include <memory>
#include <string>

#include "engine/assets/Reflection.h"

namespace Engine {

enum class PhysicMaterialCombine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

class PhysicMaterial : public ScriptableAsset {
    ENGINE_REFLECTED_ASSET(PhysicMaterial)
public:
    PhysicMaterial() = default;
    PhysicMaterial(float dynamicFriction_, float staticFriction_, float bounciness_)
        : dynamicFriction(dynamicFriction_), staticFriction(staticFriction_), bounciness(bounciness_) {}

    // Friction while sliding (the simulation uses this one for every contact).
    float dynamicFriction = 0.6f;
    // Friction at rest; kept for templates, the solver has a single coefficient.
    float staticFriction = 0.6f;
    // 0: no bounce, 1: elastic.
    float bounciness = 0.0f;
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

    // Combines two values by the mode of higher priority (Maximum > Multiply >
    // Minimum > Average), as two touching surfaces do.
    static float Combine(float a, PhysicMaterialCombine ma, float b, PhysicMaterialCombine mb);
    // The material of colliders that have none.
    static const PhysicMaterial& Default();
};

}  // namespace Engine
