#pragma once
// Position, rotation and scale of a game object relative to its parent, and the
// parent-child hierarchy. World values are computed on demand and cached.
#include <string_view>
#include <vector>

#include "engine/core/Matrix4x4.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"
#include "engine/scene/Component.h"

namespace Engine {

enum class Space { World, Self };

class Transform final : public Component {
public:
    Transform() = default;

    Vector3 position() const;
    void SetPosition(const Vector3& p);
    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& p);

    Quaternion rotation() const;
    void SetRotation(const Quaternion& q);
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& q);

    Vector3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
    Vector3 localEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }

    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(const Vector3& s);
    // The world scale as far as it can be expressed by three factors.
    Vector3 lossyScale() const;

    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 forward() const { return rotation() * Vector3::forward; }
    Vector3 right() const { return rotation() * Vector3::right; }
    Vector3 up() const { return rotation() * Vector3::up; }
    void SetForward(const Vector3& f) { SetRotation(Quaternion::LookRotation(f)); }
    void SetUp(const Vector3& u) { SetRotation(Quaternion::FromToRotation(Vector3::up, u)); }

    const Matrix4x4& localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }

    Vector3 TransformPoint(const Vector3& p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
    Vector3 InverseTransformPoint(const Vector3& p) const;
    // Directions are rotated only; vectors are rotated and scaled.
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }
    Vector3 TransformVector(const Vector3& v) const { return localToWorldMatrix().MultiplyVector(v); }
    Vector3 InverseTransformVector(const Vector3& v) const { return worldToLocalMatrix().MultiplyVector(v); }

    void Translate(const Vector3& translation, Space relativeTo = Space::Self);
    void Rotate(const Vector3& eulers, Space relativeTo = Space::Self);
    void Rotate(const Vector3& axis, float angle, Space relativeTo = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float angle);
    void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::up);
    void LookAt(const Transform* target, const Vector3& worldUp = Vector3::up);

    Transform* parent() const { return parent_; }
    // Re-parents; with worldPositionStays the world pose is kept, otherwise the local one.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root() const;
    int childCount() const { return int(children_.size()); }
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // Finds a child by name; "a/b" walks down the path.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* other) const;  // true for itself too
    void DetachChildren();

    // Set whenever this transform or one above it changed; physics and renderers clear it.
    bool hasChanged() const { return hasChanged_; }
    void SetHasChanged(bool v) { hasChanged_ = v; }

    std::string TypeName() const override { return "Transform"; }

private:
    friend class GameObject;
    friend class Scene;
    void MarkDirty();
    void RemoveChild(Transform* child);

    Vector3 localPosition_ = Vector3::zero;
    Quaternion localRotation_ = Quaternion::identity;
    Vector3 localScale_ = Vector3::one;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable Matrix4x4 world_ = Matrix4x4::identity;
    mutable Quaternion worldRotation_ = Quaternion::identity;
    mutable bool dirty_ = true;
    bool hasChanged_ = true;
};

}  // namespace Engine
