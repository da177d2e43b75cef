#pragma once
// One body part of the metal human: a sphere, box or capsule that rigidly follows
// the bone it was placed under while the figure stands, and becomes a loose
// physics body sprung to the core part while it is liquid. The figure's owner
// (BlobHumanController) initializes the parts and switches them; what a part sends
// to the ray-marching shader is read from its properties below.
#include <memory>
#include <string>

#include "engine/assets/Reflection.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/scene/Component.h"

namespace Engine {
class Collider;
class Material;
class MeshRenderer;
class Rigidbody;
class SpringJoint;
class Transform;
}  // namespace Engine

namespace Raymarching {

enum class BlobBodyPartsType : int32_t {
    Head = 0,
    Body = 1,
    Hips = 2,
    LeftUpperArm = 3,
    LeftLowerArm = 4,
    RightUpperArm = 5,
    RightLowerArm = 6,
    LeftUpperLeg = 7,
    LeftLowerLeg = 8,
    RightUpperLeg = 9,
    RightLowerLeg = 10,
};

enum class BlobBodyShapeType : int32_t { Sphere = 0, Box = 1, Capsule = 2 };

// The settings of a spring joint, kept while the part has no joint.
class SpringJointValues {
    ENGINE_REFLECTED_STRUCT(SpringJointValues)
public:
    // Copies the eleven settings of a joint.
    void CacheSettings(const Engine::SpringJoint& springJoint);
    // Writes the eleven settings onto a joint.
    void ApplyDefaultSpringJointSettings(Engine::SpringJoint& springJoint) const;

    bool AutoConfigureConnectedAnchor() const { return _autoConfigureConnectedAnchor; }
    float Value() const { return _value; }
    float Damper() const { return _damper; }
    float BreakForce() const { return _breakForce; }
    float BreakTorque() const { return _breakTorque; }
    bool EnableCollision() const { return _enableCollision; }
    float MinDistance() const { return _minDistance; }
    float MaxDistance() const { return _maxDistance; }
    float MassScale() const { return _massScale; }
    float ConnectedMassScale() const { return _connectedMassScale; }
    float Tolerance() const { return _tolerance; }

private:
    bool _autoConfigureConnectedAnchor = true;
    float _value = 0;
    float _damper = 0;
    float _breakForce = 0;
    float _breakTorque = 0;
    bool _enableCollision = false;
    float _minDistance = 0;
    float _maxDistance = 0;
    float _massScale = 1;
    float _connectedMassScale = 1;
    float _tolerance = 0;
};

class BlobBodyParts : public Engine::Behaviour {
    ENGINE_REFLECTED(BlobBodyParts)
public:
    // Remembers the bone it sits under (its parent now) and its pose relative to it,
    // moves over to reparentAnchor keeping its world pose, draws with `material`,
    // and keeps its spring joint's settings (the joint itself goes).
    void Initialize(std::shared_ptr<Engine::Material> material, Engine::Transform* reparentAnchor,
                    BlobBodyParts* targetCoreBlobBodyParts);
    // Does nothing: the parts' physics is the engine's.
    void ManualFixedUpdate() {}
    // Liquid: a dynamic body with a solid collider, sprung to the core part.
    void ActiveLiquid();
    // Standing: a kinematic trigger that follows its bone again.
    void DisActiveLiquid();

    // After all frame updates: a part that is not liquid follows its bone.
    void LateUpdate() override;

    BlobBodyPartsType GetBlobBodyPartsType() const { return _metalBodyPartsType; }
    BlobBodyShapeType GetBlobBodyShapeType() const { return _metalBodyShapeType; }
    Engine::Rigidbody* GetRigidbody() const;
    Engine::SpringJoint* SelfSpringJoint() const;
    Engine::Transform* TargetBoneTransform() const;
    float SphereScale() const { return _sphereScale; }
    float CapsuleScale() const { return _capsuleScale; }
    Engine::Vector4 BoxScaleV4() const { return {_boxScale.x, _boxScale.y, _boxScale.z, 1}; }
    // (world position + centre offset, 1).
    Engine::Vector4 WorldPositionV4() const;
    // (anchor's world position - part's world position, 1); (0, 0, 0, 1) without an anchor.
    Engine::Vector4 CapsuleUpperOffsetV4() const;
    Engine::Vector4 CapsuleLowerOffsetV4() const;
    // Euler angles of the world rotation, each in [0, 360) degrees, as radians (w = 1).
    Engine::Vector4 WorldRotationRadiansV4() const;
    Engine::Matrix4x4 WorldMatrix() const;
    bool IsLiquid() const { return _isLiquid; }
    bool IsCore() const { return _isCore; }
    const SpringJointValues* DefaultSpringJointValues() const {
        return _hasDefaultSpringJointValues ? &_defaultSpringJointValues : nullptr;
    }

    void SetShape(BlobBodyPartsType type, BlobBodyShapeType shape) {
        _metalBodyPartsType = type;
        _metalBodyShapeType = shape;
    }
    void SetScales(float sphereScale, float capsuleScale) {
        _sphereScale = sphereScale;
        _capsuleScale = capsuleScale;
    }
    void SetCenterOffset(Engine::Vector3 offset) { _centerOffset = offset; }
    void SetCapsuleAnchors(Engine::Transform* upper, Engine::Transform* lower);
    void SetPhysics(Engine::Rigidbody* body, Engine::Collider* collider, Engine::MeshRenderer* renderer);

private:
    Engine::Vector4 OffsetTo(const Engine::Ref<Engine::Transform>& anchor) const;

    BlobBodyPartsType _metalBodyPartsType = BlobBodyPartsType::Head;
    BlobBodyShapeType _metalBodyShapeType = BlobBodyShapeType::Sphere;
    Engine::Ref<Engine::MeshRenderer> _meshRenderer;
    Engine::Ref<Engine::Rigidbody> _selfRigidbody;
    Engine::Ref<Engine::Collider> _selfCollider;
    Engine::Ref<Engine::SpringJoint> _selfSpringJoint;
    Engine::Vector3 _centerOffset{0, 0, 0};
    Engine::Vector3 _boxScale{1, 1, 1};
    float _sphereScale = 1.0f;
    float _capsuleScale = 0.1f;
    Engine::Ref<Engine::Transform> _capsuleUpperOffsetAnchor;
    Engine::Ref<Engine::Transform> _capsuleLowerOffsetAnchor;
    Engine::Ref<Engine::Transform> _targetBoneTransform;

    Engine::Vector3 _initialLocalPosition;
    Engine::Quaternion _initialLocalRotation;
    Engine::Vector3 _initialLocalScale{1, 1, 1};
    SpringJointValues _defaultSpringJointValues;
    bool _hasDefaultSpringJointValues = false;
    bool _isLiquid = false;
    bool _isCore = false;
    Engine::Ref<BlobBodyParts> _targetCoreBlobBodyParts;
    std::shared_ptr<Engine::Material> _cachedMaterial;  // not used
};

}  // namespace Raymarching
