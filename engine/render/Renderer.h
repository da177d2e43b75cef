#pragma once
// Renderers put meshes with materials on screen. A renderer draws when it is
// enabled, its object is active, its layer is in the camera's culling mask and
// its world bounds meet the camera's view.
//
// Materials: sharedMaterials are the assets as assigned; material()/materials()
// first replace them by copies owned by this renderer (made once), so changes
// stay with this object. A property block (SetPropertyBlock) overrides material
// values for this renderer only.
#include <memory>
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Bounds.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace Engine {

class Mesh;
class Camera;
struct DrawItem;

class Renderer : public Component {
public:
    ~Renderer() override;

    std::shared_ptr<Material> sharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> m);
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> m);
    // This renderer's own copy of its first material (made on first call).
    std::shared_ptr<Material> material();
    void SetMaterial(std::shared_ptr<Material> m) { SetSharedMaterial(std::move(m)); }
    const std::vector<std::shared_ptr<Material>>& materials();

    void SetPropertyBlock(const MaterialPropertyBlock& block);
    // Copies the current block into `out` (empty when none was set).
    void GetPropertyBlock(MaterialPropertyBlock& out) const;
    bool HasPropertyBlock() const { return !block_.isEmpty(); }
    const MaterialPropertyBlock& propertyBlock() const { return block_; }

    bool castShadows = true;
    bool receiveShadows = true;
    int sortingOrder = 0;

    // World-space bounds.
    virtual Bounds bounds() const = 0;
    // True when any camera drew it in the last frame.
    bool isVisible() const { return visibleFrame_ + 1 >= currentFrame_ && visibleFrame_ != 0; }

    void OnEnable() override;
    void OnDisable() override;

    // Internal: the draws of this renderer for a camera.
    virtual void CollectDraws(const Camera& camera, std::vector<DrawItem>& out) = 0;
    void MarkVisible(unsigned long long frame) { visibleFrame_ = frame; }
    static void SetCurrentFrame(unsigned long long f) { currentFrame_ = f; }
    // Internal: every enabled renderer.
    static const std::vector<Renderer*>& all();

protected:
    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<bool> ownsMaterial_;
    MaterialPropertyBlock block_;
    unsigned long long visibleFrame_ = 0;
    static unsigned long long currentFrame_;
};

class MeshFilter : public Component {
    ENGINE_REFLECTED(MeshFilter)
public:
    std::shared_ptr<Mesh> sharedMesh;
    // This filter's own copy of the mesh (made on first call).
    std::shared_ptr<Mesh> mesh();
    void SetMesh(std::shared_ptr<Mesh> m) { sharedMesh = std::move(m), ownsMesh_ = false; }

private:
    bool ownsMesh_ = false;
};

class MeshRenderer : public Renderer {
    ENGINE_REFLECTED(MeshRenderer)
public:
    Bounds bounds() const override;
    void CollectDraws(const Camera& camera, std::vector<DrawItem>& out) override;
};

// A mesh deformed by bones on the GPU: each vertex follows up to four bone
// transforms (bone world matrix × the mesh's bind pose). Its bounds are
// localBounds placed by the root bone (or its own transform).
class SkinnedMeshRenderer : public Renderer {
    ENGINE_REFLECTED(SkinnedMeshRenderer)
public:
    std::shared_ptr<Mesh> sharedMesh;
    std::vector<Ref<Transform>> bones;
    Ref<Transform> rootBone;
    Bounds localBounds;  // in the root bone's space; empty: the mesh bounds
    bool updateWhenOffscreen = false;

    Bounds bounds() const override;
    void CollectDraws(const Camera& camera, std::vector<DrawItem>& out) override;
    // The skinning matrices of the last draw (bone world × bind pose).
    const std::vector<Matrix4x4>& boneMatrices() const { return skin_; }

private:
    std::vector<Matrix4x4> skin_;
};

// World AABB of a box under a matrix.
Bounds TransformBounds(const Bounds& local, const Matrix4x4& m);

}  // namespace Engine
