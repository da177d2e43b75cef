#pragma once
// A rectangle of `size` around `offset`, in the object's local space.
#include "engine/assets/Reflection.h"
#include "engine/physics2d/Collider2D.h"

namespace Engine {

class BoxCollider2D : public Collider2D {
    ENGINE_REFLECTED(BoxCollider2D)
public:
    Vector2 size() const { return size_; }
    void SetSize(Vector2 s);

private:
    Vector2 size_ = Vector2(1, 1);
};

}  // namespace Engine
