#pragma once
// A box: centre and full size in the object's local space (scaled by the object).
#include "engine/physics/Collider.h"

namespace Engine {

class BoxCollider : public Collider {
    ENGINE_REFLECTED(BoxCollider)
public:
    Vector3 size() const { return size_; }
    void SetSize(Vector3 size);

private:
    Vector3 size_ = Vector3::one;
};

}  // namespace Engine
