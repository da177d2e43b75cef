/*
 * Stores each pose relative to the parent and derives world values from it when asked. World
 * setters convert their argument through the parent and end in the local setters, which mark the
 * subtree stale; the next read rebuilds the matrix and rotation, refreshing stale ancestors first.
 * Parent pointers and child lists must always change together, while the order of objects without
 * a parent is kept by the Scene.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace Engine {

void Transform::MarkDirty() {
    // Always walks the whole subtree: hierarchies here are small and the change flag
    // of every descendant must be raised even when its matrix is already stale.
    hasChanged_ = true;
    dirty_ = true;
    // localToWorldMatrix tests only its own flag, so a descendant skipped here would go on
    // returning an outdated matrix.
    for (Transform* c : children_) c->MarkDirty();
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    if (dirty_) {
        Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
        if (parent_) {
            // The local matrix applies first, then the parent's; asking the parent for its matrix
            // refreshes it if it is stale too.
            world_ = parent_->localToWorldMatrix() * local;
            // Rotation is cached beside the matrix so that scale cannot distort it, and normalized
            // so that rounding does not build up down a deep chain.
            worldRotation_ = Quaternion::Normalize(parent_->rotation() * localRotation_);
        } else {
            world_ = local;
            worldRotation_ = localRotation_;
        }
        dirty_ = false;
    }
    return world_;
}

Vector3 Transform::position() const { return localToWorldMatrix().GetPosition(); }

void Transform::SetPosition(const Vector3& p) {
    if (parent_) SetLocalPosition(parent_->InverseTransformPoint(p));
    else SetLocalPosition(p);
}

void Transform::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    MarkDirty();
}

Quaternion Transform::rotation() const {
    // Called for its side effect: it brings worldRotation_ up to date.
    localToWorldMatrix();
    return worldRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
    // Undoes the parent's rotation, so that parent rotation times the new local rotation gives q
    // again.
    if (parent_) SetLocalRotation(Quaternion::Normalize(Quaternion::Inverse(parent_->rotation()) * q));
    else SetLocalRotation(q);
}

void Transform::SetLocalRotation(const Quaternion& q) {
    localRotation_ = Quaternion::Normalize(q);
    MarkDirty();
}

void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    MarkDirty();
}

Vector3 Transform::lossyScale() const {
    if (!parent_) return localScale_;
    // Multiplies axis by axis up to the root: a parent scale of (2, 1, 1) and a local scale of (3,
    // 1, 1) give (6, 1, 1). Rotations are ignored, so the result is inexact when a rotated child
    // sits under unevenly scaled parents.
    Vector3 ps = parent_->lossyScale();
    return Vector3(ps.x * localScale_.x, ps.y * localScale_.y, ps.z * localScale_.z);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetRotation(q);
    SetPosition(p);
}

void Transform::SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q) {
    localPosition_ = p;
    localRotation_ = Quaternion::Normalize(q);
    MarkDirty();
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return localToWorldMatrix().Inverse().MultiplyPoint3x4(p);
}

void Transform::Translate(const Vector3& t, Space relativeTo) {
    // The direction is rotated but not scaled, so moving by 1 in Self space covers one world unit
    // whatever the object's scale.
    if (relativeTo == Space::World) SetPosition(position() + t);
    else SetPosition(position() + TransformDirection(t));
}

void Transform::Rotate(const Vector3& eulers, Space relativeTo) {
    Quaternion q = Quaternion::Euler(eulers);
    // Multiplying on the right turns about the object's own axes, on the left about the world
    // axes.
    if (relativeTo == Space::Self) SetLocalRotation(localRotation_ * q);
    else SetRotation(q * rotation());
}

void Transform::Rotate(const Vector3& axis, float angle, Space relativeTo) {
    if (relativeTo == Space::Self) SetLocalRotation(localRotation_ * Quaternion::AngleAxis(angle, axis));
    else SetRotation(Quaternion::AngleAxis(angle, axis) * rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
    Quaternion q = Quaternion::AngleAxis(angle, axis);
    // Rotates the offset from the pivot: position (2, 0, 0) turned 180 degrees about the y axis
    // through (1, 0, 0) has offset (1, 0, 0), which becomes (-1, 0, 0), so it lands on the origin.
    Vector3 p = point + q * (position() - point);
    SetPositionAndRotation(p, q * rotation());
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
    Vector3 d = worldPosition - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
    if (d.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(d, worldUp));
}

void Transform::LookAt(const Transform* target, const Vector3& worldUp) {
    if (target) LookAt(target->position(), worldUp);
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= int(children_.size())) return nullptr;
    return children_[index];
}

int Transform::GetSiblingIndex() const {
    if (parent_) {
        auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
        return int(it - parent_->children_.begin());
    }
    Scene* s = scene();
    // An object without a parent gets its index from the scene's root list, or 0 when it has no
    // scene.
    return s ? s->RootIndex(gameObject()) : 0;
}

void Transform::SetSiblingIndex(int index) {
    if (parent_) {
        auto& v = parent_->children_;
        v.erase(std::find(v.begin(), v.end(), this));
        // The index is clamped after the removal, so it means the final position: moving A to 2 in
        // A, B, C leaves B, C, and inserting at 2 gives B, C, A.
        index = std::clamp(index, 0, int(v.size()));
        v.insert(v.begin() + index, this);
    } else if (Scene* s = scene()) {
        s->RemoveRoot(gameObject());
        s->AddRoot(gameObject(), index);
    }
}

// Under a parent, the oversized index is clamped to the end of the list.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// Takes the first child with a matching name at each level and does not backtrack: if two children
// are called "a" and only the second has a "b", "a/b" gives null. An empty path returns this
// transform, and "a/" gives the same result as "a".
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject()->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

// Changes only the list; the caller must update the child's parent_ itself.
void Transform::RemoveChild(Transform* child) {
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // IsChildOf is also true for the transform itself, so this refuses self-parenting as well. A
    // cycle would make the walks up to the root and MarkDirty endless.
    if (parent && parent->IsChildOf(this)) {
        Log::Warning("Transform.SetParent: cannot make " + gameObject()->name() + " a child of its own descendant " +
                     parent->gameObject()->name());
        return;
    }
    if (parent && parent->scene() != scene()) {
        Log::Warning("Transform.SetParent: parent belongs to another scene");
        return;
    }
    Vector3 wp;
    Quaternion wr;
    Vector3 ws;
    // The world pose has to be taken while the old parent is still linked.
    if (worldPositionStays) {
        wp = position();
        wr = rotation();
        ws = lossyScale();
    }
    if (parent_) parent_->RemoveChild(this);
    else if (Scene* s = scene()) s->RemoveRoot(gameObject());
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    else if (Scene* s = scene()) s->AddRoot(gameObject());
    if (worldPositionStays) {
        if (parent_) {
            // Writes the fields directly, so the subtree is marked once below instead of once per
            // setter.
            localPosition_ = parent_->InverseTransformPoint(wp);
            localRotation_ = Quaternion::Normalize(Quaternion::Inverse(parent_->rotation()) * wr);
            Vector3 ps = parent_->lossyScale();
            // A parent axis with zero scale gives a local scale of 0 instead of a division by
            // zero; otherwise a world scale of 6 under a parent scale of 2 becomes 3.
            auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
            localScale_ = Vector3(div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z));
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    // Needed even when the local pose is kept, since the world pose then follows the new parent.
    MarkDirty();
    GameObject* go = gameObject();
    // Comes after the relinking, so this update and the component callbacks see the new hierarchy.
    go->UpdateActiveInHierarchy();
    for (Component* c : go->components()) c->OnTransformParentChanged();
}

// SetParent takes the child out of children_, which is what ends the loop.
void Transform::DetachChildren() {
    while (!children_.empty()) children_.back()->SetParent(nullptr, true);
}

}  // namespace Engine
