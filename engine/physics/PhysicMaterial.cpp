/*
 * Works out one friction or bounce value for two touching surfaces and supplies the fallback
 * material.
 */
#include "engine/physics/PhysicMaterial.h"

#include <algorithm>

namespace Engine {

float PhysicMaterial::Combine(float a, PhysicMaterialCombine ma, float b, PhysicMaterialCombine mb) {
    // Enum values rise with priority, so 0.6 with Average against 0.2 with Minimum gives 0.2.
    switch (std::max(ma, mb)) {
        case PhysicMaterialCombine::Average: return (a + b) * 0.5f;
        case PhysicMaterialCombine::Minimum: return std::min(a, b);
        case PhysicMaterialCombine::Multiply: return a * b;
        case PhysicMaterialCombine::Maximum: return std::max(a, b);
    }
    return (a + b) * 0.5f;
}

const PhysicMaterial& PhysicMaterial::Default() {
    static const PhysicMaterial material;
    return material;
}

}  // namespace Engine
