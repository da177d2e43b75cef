/*
 * Runs the figure through one material copy and one list of parts, both made in Initialize.
 * ManualUpdate fits the cover to the skinned mesh and writes the state of each part into that
 * material, while ChangeState passes a switch on to the parts in the list. Two part orders are in
 * use: the list starts with head, body, hips, whereas the shader values start with hips, body,
 * head, so an index from one must not be used in the other. Before Initialize the list is empty
 * and there is no material, so the part loops and the shader writes do nothing.
 */
#include "liquid/BlobHumanController.h"

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/GameObject.h"
#include "physics/RagdollController.h"

namespace Raymarching {

ENGINE_REGISTER_ENUM(BlobHumanState, None, Standing, Liquid);
ENGINE_REGISTER_COMPONENT(BlobHumanController);
void BlobHumanController::Reflect(Engine::Reflection::TypeBuilder<BlobHumanController>& b) {
    using C = BlobHumanController;
    b.Field("_skinnedMeshRenderer", &C::_skinnedMeshRenderer)
        .Field("_coverMeshObject", &C::_coverMeshObject)
        .Field("_coverMeshRenderer", &C::_coverMeshRenderer)
        .Field("_ragdollController", &C::_ragdollController)
        .Field("_coreBlobBodyParts", &C::_coreBlobBodyParts)
        .Field("_blobPartsParentAnchor", &C::_blobPartsParentAnchor)
        .Field("_coverMeshAdjustScale", &C::_coverMeshAdjustScale)
        .Field("_blobPartsTag", &C::_blobPartsTag)
        .Field("_ragdollEnabled", &C::_ragdollEnabled)
        .Field("_liquiedEnabled", &C::_liquiedEnabled)
        .Field("_commonMaterialInstance", &C::_commonMaterialInstance)
        .Field("_rayNum", &C::_rayNum)
        .Field("_blobBodyPartsHead", &C::_blobBodyPartsHead)
        .Field("_blobBodyPartsBody", &C::_blobBodyPartsBody)
        .Field("_blobBodyHips", &C::_blobBodyHips)
        .Field("_blobBodyPartsLeftUpperArm", &C::_blobBodyPartsLeftUpperArm)
        .Field("_blobBodyPartsLeftLowerArm", &C::_blobBodyPartsLeftLowerArm)
        .Field("_blobBodyPartsRightUpperArm", &C::_blobBodyPartsRightUpperArm)
        .Field("_blobBodyPartsRightLowerArm", &C::_blobBodyPartsRightLowerArm)
        .Field("_blobBodyPartsLeftUpperLeg", &C::_blobBodyPartsLeftUpperLeg)
        .Field("_blobBodyPartsLeftLowerLeg", &C::_blobBodyPartsLeftLowerLeg)
        .Field("_blobBodyPartsRightUpperLeg", &C::_blobBodyPartsRightUpperLeg)
        .Field("_blobBodyPartsRightLowerLeg", &C::_blobBodyPartsRightLowerLeg)
        .Field("_currentBlobHumanState", &C::_currentBlobHumanState);
}

namespace {

// Property ids of the shader interface, per part in the order of SetPartsUniforms
// calls (hips, body, head, then the limbs): position, rotation, scale, upper and
// lower capsule offset (-1: no property).
struct PartKeys {
    int position, rotation, scale, upper, lower;
};
// The ids are looked up once, on the first call, and reused by every figure, so no property names
// are built per frame.
const std::array<PartKeys, BlobHumanController::kPartCount>& Keys() {
    static const auto keys = [] {
        std::array<PartKeys, BlobHumanController::kPartCount> k{};
        // The order must match the `order` array in ManualUpdate, since only the index ties a part
        // to its properties. Swapping two names here alone would send one part's values to another
        // part's properties.
        const char* names[BlobHumanController::kPartCount] = {
            "Hips",         "Body",         "Head",          "LeftUpperArm",  "LeftLowerArm", "RightUpperArm",
            "RightLowerArm", "LeftUpperLeg", "LeftLowerLeg", "RightUpperLeg", "RightLowerLeg"};
        for (int i = 0; i < BlobHumanController::kPartCount; ++i) {
            const std::string n = names[i];
            // Index 3 is the first limb. It gets five names, from "_LeftUpperArmPosition" to
            // "_LeftUpperArmCapsuleLowerOffset"; index 0 gets only "_HipsPosition",
            // "_HipsRotation" and "_HipsScale", and -1 for both offsets.
            const bool capsuleNames = i >= 3;
            k[size_t(i)] = {Engine::Shader::PropertyToID("_" + n + "Position"),
                            Engine::Shader::PropertyToID("_" + n + "Rotation"),
                            Engine::Shader::PropertyToID("_" + n + "Scale"),
                            capsuleNames ? Engine::Shader::PropertyToID("_" + n + "CapsuleUpperOffset") : -1,
                            capsuleNames ? Engine::Shader::PropertyToID("_" + n + "CapsuleLowerOffset") : -1};
        }
        return k;
    }();
    return keys;
}

}  // namespace

void BlobHumanController::Initialize() {
    if (auto* ragdoll = _ragdollController.Get()) ragdoll->Initialize(_blobPartsTag);
    if (_commonMaterialInstance) {
        // A copy, because ManualUpdate writes this figure's pose into it each frame; writing into
        // the common material would make figures that use it overwrite each other's values.
        _cachedMaterial = std::make_shared<Engine::Material>(*_commonMaterialInstance);
        _cachedMaterial->SetName(_commonMaterialInstance->name() + " (Instance)");
    } else {
        Engine::Log::Error("[BlobHumanController.Initialize] " + gameObject()->name() + ": no material set");
    }
    if (Engine::MeshRenderer* cover = _coverMeshRenderer.Get()) cover->SetSharedMaterial(_cachedMaterial);
    // The index of each entry equals its BlobBodyPartsType value, so index 2 in the error below
    // means the hips.
    _blobBodyPartsList = {_blobBodyPartsHead,         _blobBodyPartsBody,          _blobBodyHips,
                          _blobBodyPartsLeftUpperArm, _blobBodyPartsLeftLowerArm,  _blobBodyPartsRightUpperArm,
                          _blobBodyPartsRightLowerArm, _blobBodyPartsLeftUpperLeg, _blobBodyPartsLeftLowerLeg,
                          _blobBodyPartsRightUpperLeg, _blobBodyPartsRightLowerLeg};
    for (size_t i = 0; i < _blobBodyPartsList.size(); ++i) {
        BlobBodyParts* part = _blobBodyPartsList[i].Get();
        if (!part) {
            Engine::Log::Error("[BlobHumanController.Initialize] " + gameObject()->name() + ": body part " +
                               std::to_string(i) + " is not set");
            // The empty reference stays in the list to keep the indices fixed, which is why the
            // other loops over the list check each entry for null.
            continue;
        }
        part->Initialize(_cachedMaterial, _blobPartsParentAnchor.Get(), _coreBlobBodyParts.Get());
    }
    // Comes after the loop so that the parts have recorded their bones and given up their joints
    // before they are switched. From the state None this counts as a change, so each part becomes
    // a kinematic trigger.
    ChangeState(BlobHumanState::Standing);
}

void BlobHumanController::ManualUpdate() {
    // The flag is handed over on every call, so a change made through SetRagdollEnabled takes
    // effect at the next ManualUpdate.
    if (auto* ragdoll = _ragdollController.Get()) ragdoll->EnabledRagdoll(_ragdollEnabled);
    Engine::SkinnedMeshRenderer* skinned = _skinnedMeshRenderer.Get();
    Engine::GameObject* cover = _coverMeshObject.Get();
    if (skinned && cover) {
        const Engine::Bounds b = skinned->bounds();
        Engine::Transform* t = cover->transform();
        t->SetLocalRotation(skinned->transform()->localRotation());
        t->SetLocalPosition(b.center);
        // Scaled per axis: a bounds size of (1, 2, 0.5) with an adjustment of (1.5, 1, 2) gives a
        // cover scale of (1.5, 2, 1).
        t->SetLocalScale(Engine::Vector3::Scale(b.size(), _coverMeshAdjustScale));
    }
    Engine::Material* m = _cachedMaterial.get();
    // Placed after the cover has been moved, so the cover follows the mesh even without a
    // material. It also protects SetPartsUniforms, which uses the material without checking it.
    if (!m) return;
    static const int rayNumKey = Engine::Shader::PropertyToID("_RayNum");
    m->SetFloat(rayNumKey, float(_rayNum));
    const auto& k = Keys();
    // Same order as the names in Keys(), not that of _blobBodyPartsList. It is built from the
    // reference fields themselves, so it does not depend on the list.
    const Engine::Ref<BlobBodyParts>* order[kPartCount] = {
        &_blobBodyHips,              &_blobBodyPartsBody,          &_blobBodyPartsHead,
        &_blobBodyPartsLeftUpperArm, &_blobBodyPartsLeftLowerArm,  &_blobBodyPartsRightUpperArm,
        &_blobBodyPartsRightLowerArm, &_blobBodyPartsLeftUpperLeg, &_blobBodyPartsLeftLowerLeg,
        &_blobBodyPartsRightUpperLeg, &_blobBodyPartsRightLowerLeg};
    for (int i = 0; i < kPartCount; ++i) {
        const BlobBodyParts* part = order[i]->Get();
        SetPartsUniforms(part, k[size_t(i)].position, k[size_t(i)].rotation, k[size_t(i)].scale, k[size_t(i)].upper,
                         k[size_t(i)].lower);
        // The shape of each part, for the shader to pick its distance function (in
        // the same order as the parts above).
        shapeTypes_[size_t(i)] = part ? float(int(part->GetBlobBodyShapeType())) : 0.0f;
    }
    // The array is sent whole at every update, with index 0 for the hips: 0 is a sphere, 1 a box
    // and 2 a capsule. A missing part also sends 0, while its other properties keep the values
    // they had.
    static const int shapesKey = Engine::Shader::PropertyToID("_PartShapeTypes");
    m->sheet().SetFloatArray(shapesKey, shapeTypes_.data(), shapeTypes_.size(), kPartCount);
}

void BlobHumanController::ManualFixedUpdate() {
    for (const auto& p : _blobBodyPartsList)
        if (BlobBodyParts* part = p.Get()) part->ManualFixedUpdate();
}

// Needs _cachedMaterial to be set. A null part writes nothing, and a negative offset key means
// that the part has no such property.
void BlobHumanController::SetPartsUniforms(const BlobBodyParts* part, int translateKey, int rotationKey, int scaleKey,
                                           int upperKey, int lowerKey) {
    if (!part) return;
    Engine::Material& m = *_cachedMaterial;
    m.SetVector(translateKey, part->WorldPositionV4());
    m.SetVector(rotationKey, part->WorldRotationRadiansV4());
    // A sphere has no end points, so it leaves before the offsets; the offset properties of a limb
    // shaped as a sphere keep their earlier values.
    if (part->GetBlobBodyShapeType() == BlobBodyShapeType::Sphere) {
        m.SetFloat(scaleKey, part->SphereScale());
        return;
    }
    m.SetFloat(scaleKey, part->CapsuleScale());
    // Hips, body and head have no offset properties.
    if (upperKey >= 0) m.SetVector(upperKey, part->CapsuleUpperOffsetV4());
    if (lowerKey >= 0) m.SetVector(lowerKey, part->CapsuleLowerOffsetV4());
}

// Should be called only after Initialize. With the list still empty, a request for Standing would
// be stored without reaching any part, and the one in Initialize would then be dropped as a
// repeat. A change to None is stored too, but leaves the parts as they are.
void BlobHumanController::ChangeState(BlobHumanState newState) {
    if (newState == _currentBlobHumanState) return;
    _currentBlobHumanState = newState;
    if (newState == BlobHumanState::Liquid) {
        for (const auto& p : _blobBodyPartsList)
            if (BlobBodyParts* part = p.Get()) part->ActiveLiquid();
    } else if (newState == BlobHumanState::Standing) {
        for (const auto& p : _blobBodyPartsList)
            if (BlobBodyParts* part = p.Get()) part->DisActiveLiquid();
    }
}

}  // namespace Raymarching
