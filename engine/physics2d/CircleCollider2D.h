#pragma once
// A circle of `radius` around `offset`; the radius scales with the larger of the
// object's |x| and |y| scale.
#include "engine/assets/Reflection.h"
#include "engine/physics2d/Collider2D.h"

namespace Engine {

class CircleCollider2D : public Collider2D {
    ENGINE_REFLECTED(CircleCollider2D)
public:
    float radius() const { return radius_; }
    void SetRadius(float r);

private:
    float radius_ = 0.5f;
};

}  // namespace Engine
