#pragma once
// A capsule: a cylinder with hemispherical ends along one local axis (direction 0 =
// x, 1 = y, 2 = z). height is the full length including both ends. The radius is
// scaled by the larger of the two other axes' scale, the height by its own axis.
#include "engine/physics/Collider.h"

namespace Engine {

class CapsuleCollider : public Collider {
    ENGINE_REFLECTED(CapsuleCollider)
public:
    float radius() const { return radius_; }
    void SetRadius(float radius);
    float height() const { return height_; }
    void SetHeight(float height);
    int direction() const { return direction_; }
    void SetDirection(int axis);  // 0, 1 or 2

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace Engine
