/*
 * Keeps the list of enabled renderers and turns each into draw items. OnEnable and OnDisable
 * maintain the list, which all() exposes. For a camera, CollectDraws appends one item per submesh
 * that has a material, with raw pointers into what the renderer holds, so the items must not
 * outlive it. Materials and meshes stay shared until material(), materials() or mesh() is called,
 * which swaps in a private copy and flags it as owned.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderInternal.h"
#include "engine/scene/GameObject.h"

namespace Engine {

ENGINE_REGISTER_COMPONENT(MeshFilter);
ENGINE_REGISTER_COMPONENT(MeshRenderer);
ENGINE_REGISTER_COMPONENT(SkinnedMeshRenderer);

void MeshFilter::Reflect(Reflection::TypeBuilder<MeshFilter>& b) { b.Field("mesh", &MeshFilter::sharedMesh); }

void MeshRenderer::Reflect(Reflection::TypeBuilder<MeshRenderer>& b) {
    // Loaded through the setter, not as a plain field, so that the ownership flags get the same
    // length as the material list.
    b.Property("materials", &Renderer::sharedMaterials, &Renderer::SetSharedMaterials)
        .Field("castShadows", &MeshRenderer::castShadows)
        .Field("receiveShadows", &MeshRenderer::receiveShadows)
        .Field("sortingOrder", &MeshRenderer::sortingOrder);
}

void SkinnedMeshRenderer::Reflect(Reflection::TypeBuilder<SkinnedMeshRenderer>& b) {
    b.Field("mesh", &SkinnedMeshRenderer::sharedMesh)
        .Property("materials", &Renderer::sharedMaterials, &Renderer::SetSharedMaterials)
        .Field("bones", &SkinnedMeshRenderer::bones)
        .Field("rootBone", &SkinnedMeshRenderer::rootBone)
        .Field("localBounds", &SkinnedMeshRenderer::localBounds)
        .Field("castShadows", &SkinnedMeshRenderer::castShadows)
        .Field("updateWhenOffscreen", &SkinnedMeshRenderer::updateWhenOffscreen);
}

namespace {
std::vector<Renderer*>& Registry() {
    // A local static is built on first use, so it exists whichever static object asks first. The
    // pointers are not owned and stand in the order of enabling.
    static std::vector<Renderer*> r;
    return r;
}
}  // namespace

unsigned long long Renderer::currentFrame_ = 0;

// The centre moves as a point; each new half size sums the old ones weighted by the absolute
// values of a matrix row. Turned 90 degrees about z, extents (1, 2, 3) become (2, 1, 3). Absolute
// values keep negative entries from shrinking the box. At other angles the result encloses the
// turned box and may be larger than it.
Bounds TransformBounds(const Bounds& local, const Matrix4x4& m) {
    const Vector3 c = m.MultiplyPoint3x4(local.center);
    Vector3 e;
    for (int i = 0; i < 3; ++i)
        e[i] = std::fabs(m(i, 0)) * local.extents.x + std::fabs(m(i, 1)) * local.extents.y +
               std::fabs(m(i, 2)) * local.extents.z;
    Bounds b;
    b.center = c;
    b.extents = e;
    return b;
}

// Repeats the removal of OnDisable, so no dangling pointer stays in the list if the object dies
// while enabled.
Renderer::~Renderer() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

const std::vector<Renderer*>& Renderer::all() { return Registry(); }

void Renderer::OnEnable() {
    auto& r = Registry();
    // A second entry would have its draws collected twice.
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

void Renderer::OnDisable() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

std::shared_ptr<Material> Renderer::sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }

// Changes slot 0 only, creating it when the list is empty. materials_ and ownsMaterial_ must keep
// equal lengths, as the other methods index both alike.
void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    if (materials_.empty()) materials_.resize(1), ownsMaterial_.resize(1, false);
    materials_[0] = std::move(m);
    ownsMaterial_[0] = false;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> m) {
    materials_ = std::move(m);
    // The flags are cleared even for copies handed back in, so the next materials() call copies
    // them again.
    ownsMaterial_.assign(materials_.size(), false);
}

std::shared_ptr<Material> Renderer::material() {
    if (materials_.empty()) return nullptr;
    // The flag limits this to one copy per assignment; a null slot stays null and unowned. "Wood"
    // becomes "Wood (Instance)", and the shared asset is left as it was.
    if (!ownsMaterial_[0] && materials_[0]) {
        materials_[0] = std::make_shared<Material>(*materials_[0]);
        materials_[0]->SetName(materials_[0]->name() + " (Instance)");
        ownsMaterial_[0] = true;
    }
    return materials_[0];
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
    for (size_t i = 0; i < materials_.size(); ++i)
        if (!ownsMaterial_[i] && materials_[i]) {
            materials_[i] = std::make_shared<Material>(*materials_[i]);
            materials_[i]->SetName(materials_[i]->name() + " (Instance)");
            ownsMaterial_[i] = true;
        }
    return materials_;
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
void Renderer::GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }

// ---- MeshFilter ----

std::shared_ptr<Mesh> MeshFilter::mesh() {
    // SetMesh clears the flag, so a newly set mesh is copied again on the next call.
    if (sharedMesh && !ownsMesh_) {
        sharedMesh = std::make_shared<Mesh>(*sharedMesh);
        ownsMesh_ = true;
    }
    return sharedMesh;
}

// ---- MeshRenderer ----

Bounds MeshRenderer::bounds() const {
    const MeshFilter* f = GetComponent<MeshFilter>();
    // Without a mesh the bounds are a point at the object's position.
    if (!f || !f->sharedMesh) return Bounds(transform()->position(), Vector3::zero);
    return TransformBounds(f->sharedMesh->bounds(), transform()->localToWorldMatrix());
}

void MeshRenderer::CollectDraws(const Camera&, std::vector<DrawItem>& out) {
    const MeshFilter* f = GetComponent<MeshFilter>();
    if (!f || !f->sharedMesh || materials_.empty()) return;
    Mesh* mesh = f->sharedMesh.get();
    // A mesh that reports no submeshes still gets one item, for submesh 0.
    const int subs = std::max(1, mesh->subMeshCount());
    const Matrix4x4& model = transform()->localToWorldMatrix();
    for (int i = 0; i < subs; ++i) {
        // Submeshes past the end of the list reuse the last material: with 2 materials and 4
        // submeshes the slots are 0, 1, 1, 1. An empty slot skips its submesh.
        Material* m = materials_[size_t(std::min(i, int(materials_.size()) - 1))].get();
        if (!m) continue;
        DrawItem it;
        it.mesh = mesh;
        it.subMesh = i;
        it.material = m;
        it.model = model;
        out.push_back(it);
    }
}

// ---- SkinnedMeshRenderer ----

Bounds SkinnedMeshRenderer::bounds() const {
    Bounds local = localBounds;
    // Zero centre and zero extents together count as unset.
    if (local.extents == Vector3::zero && local.center == Vector3::zero && sharedMesh) local = sharedMesh->bounds();
    const Transform* root = rootBone.Get() ? rootBone.Get() : transform();
    return TransformBounds(local, root->localToWorldMatrix());
}

void SkinnedMeshRenderer::CollectDraws(const Camera&, std::vector<DrawItem>& out) {
    if (!sharedMesh || materials_.empty()) return;
    const auto& binds = sharedMesh->bindposes();
    skin_.resize(bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        const Transform* b = bones[i].Get();
        // A missing bone follows the renderer's own object.
        const Matrix4x4 world = b ? b->localToWorldMatrix() : transform()->localToWorldMatrix();
        // The bind pose applies first, taking a vertex from mesh space to bone space, then the
        // bone's world matrix places it. Bones beyond the bind poses use the world matrix alone.
        skin_[i] = i < binds.size() ? world * binds[i] : world;
    }
    const bool skinned = !skin_.empty();
    const int subs = std::max(1, sharedMesh->subMeshCount());
    for (int i = 0; i < subs; ++i) {
        Material* m = materials_[size_t(std::min(i, int(materials_.size()) - 1))].get();
        if (!m) continue;
        DrawItem it;
        it.mesh = sharedMesh.get();
        it.subMesh = i;
        it.material = m;
        // Skinned vertices come out in world space; without bones the mesh follows its object.
        it.model = skinned ? Matrix4x4::identity : transform()->localToWorldMatrix();
        // Points at the member, not a copy, so the next CollectDraws overwrites the matrices that
        // earlier items refer to.
        it.bones = skinned ? &skin_ : nullptr;
        out.push_back(it);
    }
}

}  // namespace Engine
