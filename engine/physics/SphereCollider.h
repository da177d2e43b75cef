#pragma once
// A sphere: centre and radius in the object's local space. The radius is scaled by
// the largest absolute component of the object's scale.
#include "engine/physics/Collider.h"

namespace Engine {

class SphereCollider : public Collider {
    ENGINE_REFLECTED(SphereCollider)
public:
    float radius() const { return radius_; }
    void SetRadius(float radius);

private:
    float radius_ = 0.5f;
};

}  // namespace Engine
