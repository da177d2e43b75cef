/*
 * Renders a mesh's surface positions into a texture, places an entity relative to the main camera,
 * and finds the mesh vertex nearest to a point. Bake creates its render target and material on
 * first need and reuses them, so later bakes only record and run draw commands. Initialize and
 * Update both lead to Bake, each behind its own flag. Shader, resolution and debug renderer should
 * therefore be set before the first bake.
 */
#include "scene/VertexBaker.h"

#include <limits>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace Utilities {

ENGINE_REGISTER_COMPONENT(VertexBaker);
ENGINE_REGISTER_COMPONENT(CubeMapEntity);

void VertexBaker::Reflect(Engine::Reflection::TypeBuilder<VertexBaker>& b) {
    // The render target and the two materials are not reflected, because Bake builds them at run
    // time.
    b.Field("_meshFilter", &VertexBaker::_meshFilter)
        .Field("_positionBakerShader", &VertexBaker::_positionBakerShader)
        .Field("_resolution", &VertexBaker::_resolution)
        .Field("_bakeOnAwake", &VertexBaker::_bakeOnAwake)
        .Field("_bakeOnUpdate", &VertexBaker::_bakeOnUpdate)
        .Field("_debugMeshRenderer", &VertexBaker::_debugMeshRenderer);
}

void VertexBaker::Initialize(Engine::MeshFilter* meshFilter) {
    if (meshFilter) _meshFilter = meshFilter;
    // The flag is read here and not in an Awake, so nothing is baked at start until Initialize is
    // called. The holder is assigned first so that this bake uses it.
    if (_bakeOnAwake) Bake();
}

Engine::Matrix4x4 VertexBaker::MeshWorldMatrix() const {
    Engine::MeshFilter* f = _meshFilter.Get();
    return f ? f->transform()->localToWorldMatrix() : Engine::Matrix4x4::identity;
}

void VertexBaker::Bake() {
    // _resolution is read only while no target exists; changing it afterwards does not resize the
    // result.
    if (!_destPositionBakerRenderTarget) {
        if (_resolution.x <= 0 || _resolution.y <= 0) {
            Engine::Log::Error("[VertexBaker.Bake] " + gameObject()->name() + ": _resolution must be above 0, got " +
                               std::to_string(_resolution.x) + "x" + std::to_string(_resolution.y));
            return;
        }
        // Half floats hold negative values and values above 1, which world coordinates need.
        // Precision drops with distance: between 64 and 128 units, neighbouring values are 1/16
        // apart.
        _destPositionBakerRenderTarget = std::make_shared<Engine::RenderTexture>(
            _resolution.x, _resolution.y, 0, Engine::RenderTextureFormat::ARGBHalf, false);
        _destPositionBakerRenderTarget->SetName(gameObject()->name() + " Positions");
        // Positions are read texel by texel.
        _destPositionBakerRenderTarget->SetFilterMode(Engine::FilterMode::Point);
        Engine::MeshRenderer* debug = _debugMeshRenderer.Get();
        if (debug && !_debugBakerMaterial && debug->sharedMaterial()) {
            // Working on a copy keeps the texture change away from other renderers that share the
            // original material. This runs only when the target is created, so the debug renderer
            // needs its material by then.
            _debugBakerMaterial = std::make_shared<Engine::Material>(*debug->sharedMaterial());
            _debugBakerMaterial->SetTexture("_BaseMap", _destPositionBakerRenderTarget);
            debug->SetSharedMaterial(_debugBakerMaterial);
        }
    }
    Engine::MeshFilter* filter = _meshFilter.Get();
    // With no mesh the bake ends quietly, and an existing target keeps its previous contents.
    if (!filter) return;
    std::shared_ptr<Engine::Mesh> mesh = filter->sharedMesh;
    if (!mesh) return;
    if (!_positionBakerMaterial) {
        if (!_positionBakerShader) {
            Engine::Log::Error("[VertexBaker.Bake] " + gameObject()->name() + ": _positionBakerShader is not set");
            return;
        }
        _positionBakerMaterial = std::make_shared<Engine::Material>(_positionBakerShader);
    }
    Engine::CommandBuffer cmd("VertexBaker");
    // Identity matrices keep any camera out of the result, since the baker shader places vertices
    // by texture coordinate.
    cmd.SetViewProjectionMatrices(Engine::Matrix4x4::identity, Engine::Matrix4x4::identity);
    cmd.SetRenderTarget(_destPositionBakerRenderTarget.get());
    // Texels that no triangle covers keep this colour, so they read as position (0, 0, 0) and
    // cannot be told apart from a surface point at the origin.
    cmd.ClearRenderTarget(true, true, Engine::Color(0, 0, 0, 1));
    const Engine::Matrix4x4 world = MeshWorldMatrix();
    // Each submesh is a separate draw into the same target; drawing just the first would leave out
    // the UV areas of the others.
    for (int i = 0; i < mesh->subMeshCount(); ++i) cmd.DrawMesh(mesh, world, _positionBakerMaterial, i);
    // The bake happens between the cameras' frames: the target that was active before
    // is active again afterwards.
    Engine::RenderTexture* previous = Engine::RenderTexture::active();
    Engine::Graphics::ExecuteCommandBuffer(cmd);
    Engine::Graphics::SetRenderTarget(previous);
}

void VertexBaker::Update() {
    if (_bakeOnUpdate) Bake();
}

void VertexBaker::OnDestroy() {
    // Releases explicitly, without waiting for the last shared pointer: the debug material and
    // callers of BakedRenderTexture may still hold the texture.
    if (_destPositionBakerRenderTarget) _destPositionBakerRenderTarget->Release();
}

void CubeMapEntity::Reflect(Engine::Reflection::TypeBuilder<CubeMapEntity>& b) {
    b.Field("_fixedPositionEnabled", &CubeMapEntity::_fixedPositionEnabled)
        .Field("_syncRotationEnabled", &CubeMapEntity::_syncRotationEnabled)
        .Field("_syncRotationTarget", &CubeMapEntity::_syncRotationTarget);
}

// Running late lets the box follow the camera position already set in this frame's Update calls.
// Without a main camera or a rotation target, the matching part of the transform stays as it was.
void CubeMapEntity::LateUpdate() {
    Engine::Camera* cam = Engine::Camera::main();
    if (cam && !_fixedPositionEnabled) transform()->SetPosition(cam->transform()->position());
    if (_syncRotationEnabled)
        if (Engine::Transform* target = _syncRotationTarget.Get()) transform()->SetRotation(target->rotation());
}

// Scans all vertices and compares them with point directly, so point must be in the mesh's own
// space, not world space. For vertices at x = 0 and x = 1 and a point at x = 0.8, the squared
// distances are 0.64 and 0.04, and the second wins.
MeshUtilities::Attribute MeshUtilities::GetClosestVertexAttributes(const Engine::Mesh& mesh, Engine::Vector3 point) {
    const auto& v = mesh.vertices();
    const auto& n = mesh.normals();
    Attribute best{};
    // Starting at infinity lets the first vertex at a finite distance become the initial best.
    float bestDistance = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < v.size(); ++i) {
        const Engine::Vector3 d = v[i] - point;
        const float sq = d.x * d.x + d.y * d.y + d.z * d.z;
        // Strictly smaller: on equal distances the lower index stays.
        if (sq < bestDistance) {
            bestDistance = sq;
            best.Position = v[i];
            // The normal array may be shorter than the vertex array, so the index is checked
            // before reading.
            best.Normal = i < n.size() ? n[i] : Engine::Vector3::zero;
        }
    }
    return best;
}

}  // namespace Utilities
