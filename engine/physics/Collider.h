#pragma once
// Base of the 3D colliders. A collider belongs to the nearest rigid body on its own
// object or above it (it becomes part of that body's compound shape); a collider with
// no body above it is static. Trigger colliders do not collide: they report enter,
// stay (every step) and exit of the colliders that overlap them, trigger against
// trigger included. The object's scale applies to the shape.
//
// Switching the collider off (SetEnabled(false)), deactivating its object or
// destroying it while it touches something produces the matching exit reports at
// the next physics step.
#include <memory>

#include "engine/core/Bounds.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Component.h"

namespace Engine {

namespace PhysicsDetail {
struct ColliderRec;
class World;
}  // namespace PhysicsDetail

class Collider : public Component {
public:
    // The fields every collider shares (used by the reflected collider types).
    static void Reflect(Reflection::TypeBuilder<Collider>& b);
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);

    // The asset shared with other colliders (nullptr: the default material).
    const std::shared_ptr<PhysicMaterial>& sharedMaterial() const { return material_; }
    void SetSharedMaterial(std::shared_ptr<PhysicMaterial> material);
    // The material in effect.
    const PhysicMaterial& material() const { return material_ ? *material_ : PhysicMaterial::Default(); }
    // Call after changing the fields of the shared material at run time.
    void MaterialChanged();

    // The body this collider is part of (nullptr for a static collider).
    Rigidbody* attachedRigidbody() const;
    // World-space bounding box of the shape (empty bounds when not in the simulation).
    Bounds bounds() const;
    // Casts a ray against this collider only.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

    // Offset of the shape from the object's origin, in the object's local space.
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 c);

    PhysicsDetail::ColliderRec* record() const { return rec_; }

protected:
    Collider() = default;
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    // The shape's parameters changed; rebuilds it at the next step.
    void ShapeChanged();

    Vector3 center_;

private:
    friend class PhysicsDetail::World;
    PhysicsDetail::ColliderRec* rec_ = nullptr;
    bool isTrigger_ = false;
    std::shared_ptr<PhysicMaterial> material_;
};

}  // namespace Engine
