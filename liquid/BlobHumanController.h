#pragma once
// The metal human: an animated skeleton carrying eleven blob body parts (head, body,
// hips, four arm and four leg segments), melted into one metal surface by the
// ray-marching material. Every frame the position, rotation and size of each part
// are written into the figure's own copy of that material, which the cover mesh
// (a box that follows the skinned mesh's bounds) and all parts draw with.
//
// Two states: Standing (each part rigidly follows its bone) and Liquid (the parts
// are loose physics bodies held to the core part by springs). Owner-driven: the
// demo calls Initialize once, then ManualUpdate every frame and ManualFixedUpdate
// every fixed step.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/scene/Component.h"
#include "liquid/BlobBodyParts.h"

namespace Engine {
class Material;
class MeshRenderer;
class SkinnedMeshRenderer;
class Transform;
}  // namespace Engine

namespace Utilities {
class RagdollController;
}

namespace Raymarching {

enum class BlobHumanState : int32_t { None = 0, Standing = 1, Liquid = 2 };

class BlobHumanController : public Engine::Behaviour {
    ENGINE_REFLECTED(BlobHumanController)
public:
    static constexpr int kPartCount = 11;

    void Initialize();
    void ManualUpdate();
    void ManualFixedUpdate();
    // Switches standing and liquid; a request for the current state does nothing.
    void ChangeState(BlobHumanState newBlobHumanState);
    BlobHumanState CurrentBlobHumanState() const { return _currentBlobHumanState; }

    void SetRayNum(int rayNum) { _rayNum = rayNum; }
    int RayNum() const { return _rayNum; }
    bool RagdollEnabled() const { return _ragdollEnabled; }
    void SetRagdollEnabled(bool v) { _ragdollEnabled = v; }

    // The figure's material copy (after Initialize).
    const std::shared_ptr<Engine::Material>& CachedMaterial() const { return _cachedMaterial; }
    // The parts in the order head, body, hips, left upper arm, left lower arm, right
    // upper arm, right lower arm, left upper leg, left lower leg, right upper leg,
    // right lower leg (after Initialize).
    const std::vector<Engine::Ref<BlobBodyParts>>& BlobBodyPartsList() const { return _blobBodyPartsList; }

private:
    void SetPartsUniforms(const BlobBodyParts* bodyParts, int translateKey, int rotationKey, int scaleKey,
                          int capsuleUpperOffstKey, int capsuleLowerOffstKey);

    Engine::Ref<Engine::SkinnedMeshRenderer> _skinnedMeshRenderer;
    Engine::Ref<Engine::GameObject> _coverMeshObject;
    Engine::Ref<Engine::MeshRenderer> _coverMeshRenderer;
    Engine::Ref<Utilities::RagdollController> _ragdollController;
    Engine::Ref<BlobBodyParts> _coreBlobBodyParts;
    Engine::Ref<Engine::Transform> _blobPartsParentAnchor;
    Engine::Vector3 _coverMeshAdjustScale{1, 1, 1};
    std::string _blobPartsTag;
    bool _ragdollEnabled = false;
    float _liquiedEnabled = 0;  // kept with the scene; not read
    std::shared_ptr<Engine::Material> _commonMaterialInstance;
    int32_t _rayNum = 32;
    Engine::Ref<BlobBodyParts> _blobBodyPartsHead, _blobBodyPartsBody, _blobBodyHips, _blobBodyPartsLeftUpperArm,
        _blobBodyPartsLeftLowerArm, _blobBodyPartsRightUpperArm, _blobBodyPartsRightLowerArm,
        _blobBodyPartsLeftUpperLeg, _blobBodyPartsLeftLowerLeg, _blobBodyPartsRightUpperLeg,
        _blobBodyPartsRightLowerLeg;
    BlobHumanState _currentBlobHumanState = BlobHumanState::None;

    std::vector<Engine::Ref<BlobBodyParts>> _blobBodyPartsList;
    std::shared_ptr<Engine::Material> _cachedMaterial;
    std::array<float, kPartCount> shapeTypes_{};
};

}  // namespace Raymarching
