/*
 * Ties collider components to the physics world. Enabling a collider registers it and disabling
 * removes it; rec_ is the link, null while the collider is out of the simulation. Setters store
 * the new value in the component first and notify the world second, through ShapeChanged,
 * MaterialChanged or a fresh registration, so on an unregistered collider they change nothing but
 * the field. Queries such as bounds and Raycast need the record and return empty or false without
 * it.
 */
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/detail/World.h"
#include "engine/scene/GameObject.h"

namespace Engine {

using PhysicsDetail::FromBt;
using PhysicsDetail::World;

// Covers a collider destroyed while still registered, which would otherwise leave the world with a
// record of a dead component.
Collider::~Collider() {
    if (rec_) World::Get().RemoveCollider(this);
}

void Collider::OnEnable() { World::Get().AddCollider(this); }
void Collider::OnDisable() { World::Get().RemoveCollider(this); }
// A new parent can change which body is the nearest one above, and with it the compound shape this
// collider belongs to.
void Collider::OnTransformParentChanged() { World::Get().HierarchyChanged(); }

void Collider::SetIsTrigger(bool trigger) {
    // Setting the same value again must not cost a removal and re-entry, which would report exits
    // and enters for contacts that never ended.
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    // A trigger is a different kind of object: leave (with exits) and enter anew.
    if (rec_) {
        World::Get().RemoveCollider(this);
        World::Get().AddCollider(this);
    }
}

void Collider::SetSharedMaterial(std::shared_ptr<PhysicMaterial> material) {
    material_ = std::move(material);
    MaterialChanged();
}

void Collider::MaterialChanged() {
    if (rec_) World::Get().ColliderMaterialChanged(rec_);
}

Rigidbody* Collider::attachedRigidbody() const {
    // A record without a body means a static collider, so the hierarchy is not searched in that
    // case.
    if (rec_) return rec_->body ? rec_->body->comp : nullptr;
    // Not in the simulation: the body it would join.
    for (Transform* t = transform(); t; t = t->parent())
        if (auto* rb = t->gameObject()->GetComponent<Rigidbody>()) return rb;
    return nullptr;
}

void Collider::SetCenter(Vector3 c) {
    center_ = c;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    if (rec_) World::Get().ColliderShapeChanged(rec_);
}

Bounds Collider::bounds() const {
    if (!rec_ || !rec_->shape.shape) return Bounds();
    World::Get().SyncTransforms();
    // Checked again because the sync runs world code that may change the record or its shape;
    // nothing read before it is reused.
    if (!rec_ || !rec_->shape.shape) return Bounds();
    Transform* t = transform();
    const Quaternion q = t->rotation();
    // The centre is scaled, then rotated, then moved. With centre (1,0,0), scale 2, a 90 degree
    // turn about z and position (5,0,0) it goes to (2,0,0), (0,2,0) and finally (5,2,0).
    const Vector3 p = t->position() + q * Vector3::Scale(rec_->scale, center_);
    btVector3 lo, hi;
    rec_->shape.shape->getAabb(btTransform(PhysicsDetail::ToBt(q), PhysicsDetail::ToBt(p)), lo, hi);
    Bounds b;
    b.SetMinMax(FromBt(lo), FromBt(hi));
    return b;
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    if (!rec_) return false;
    // All layers and triggers are let through, so the last argument alone decides what can be hit.
    return World::Get().Raycast(ray.origin, ray.direction, maxDistance, ~0, QueryTriggerInteraction::Collide, nullptr,
                                &hit, rec_);
}

void BoxCollider::SetSize(Vector3 size) {
    size_ = size;
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    height_ = height;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    if (axis < 0 || axis > 2) {
        Log::Warning("CapsuleCollider " + gameObject()->name() + ": direction must be 0, 1 or 2 (got " +
                     std::to_string(axis) + ")");
        // The previous direction stays in force and no rebuild is requested.
        return;
    }
    direction_ = axis;
    ShapeChanged();
}

void MeshCollider::SetConvex(bool convex) {
    convex_ = convex;
    ShapeChanged();
}

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> indices) {
    std::vector<int> kept;
    kept.reserve(indices.size());
    // Seven indices make two triangles and one leftover; the leftover is never read by the loop
    // but still causes the warning.
    bool dropped = indices.size() % 3 != 0;
    const int n = int(vertices.size());
    // Written as i + 2 < size because size() - 2 would wrap around for an empty list.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // One bad index drops its whole triangle: with 4 vertices, {0,1,2, 2,3,4} keeps only
        // 0,1,2. Dropping single indices would shift all later triangles.
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
            dropped = true;
            continue;
        }
        kept.insert(kept.end(), {a, b, c});
    }
    if (dropped)
        Log::Warning("MeshCollider " + (gameObject() ? gameObject()->name() : std::string("?")) +
                     ": triangles with indices outside the " + std::to_string(n) + " vertices were dropped");
    // Vertices that no kept triangle uses stay in the list, so they still count towards a convex
    // hull.
    vertices_ = std::move(vertices);
    indices_ = std::move(kept);
    ShapeChanged();
}

}  // namespace Engine
