#pragma once
// Base of the 2D colliders. Like the 3D ones: a collider belongs to the nearest
// Rigidbody2D on its object or above it, otherwise it is static; triggers report
// enter, stay and exit instead of colliding; the object's x and y scale apply.
#include "engine/assets/Reflection.h"
#include "engine/core/Vector.h"
#include "engine/physics2d/Physics2DTypes.h"
#include "engine/scene/Component.h"

namespace Engine {

namespace Physics2DDetail {
struct ColliderRec2D;
class World2D;
}  // namespace Physics2DDetail

class Collider2D : public Component {
public:
    // The fields every 2D collider shares (used by the reflected collider types).
    static void Reflect(Reflection::TypeBuilder<Collider2D>& b);
    ~Collider2D() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    Vector2 offset() const { return offset_; }
    void SetOffset(Vector2 o);
    float friction() const { return friction_; }
    void SetFriction(float f);
    float bounciness() const { return bounciness_; }
    void SetBounciness(float b);

    Rigidbody2D* attachedRigidbody() const;
    Physics2DDetail::ColliderRec2D* record() const { return rec_; }

protected:
    Collider2D() = default;
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    void ShapeChanged();

    Vector2 offset_;
    bool isTrigger_ = false;
    float friction_ = 0.4f;
    float bounciness_ = 0.0f;

private:
    friend class Physics2DDetail::World2D;
    Physics2DDetail::ColliderRec2D* rec_ = nullptr;
};

}  // namespace Engine
