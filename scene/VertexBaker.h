#pragma once
// Bakes a mesh's world positions into a half-float render target through a
// position-baker shader ("Shaders/PositionBaker" places each vertex at its
// texture coordinate and writes its world position as colour, so every texel
// holds the surface point that the mesh's UV layout maps there). A debug
// renderer, when set, shows the result through a copy of its material whose
// "_BaseMap" is the result.
//
// The engine drives it: Update bakes every frame when _bakeOnUpdate; OnDestroy
// releases the result's GPU memory. Initialize (called by the scene's owner)
// takes a mesh holder and bakes once when _bakeOnAwake.
#include <memory>

#include "engine/assets/Reflection.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"

namespace Utilities {

class VertexBaker : public Engine::Behaviour {
    ENGINE_REFLECTED(VertexBaker)
public:
    // Takes meshFilter when it is set (otherwise keeps the scene's), then bakes if _bakeOnAwake.
    void Initialize(Engine::MeshFilter* meshFilter = nullptr);
    void Bake();

    // The result (null before the first bake).
    const std::shared_ptr<Engine::RenderTexture>& BakedRenderTexture() const { return _destPositionBakerRenderTarget; }
    // The mesh holder's local-to-world matrix (identity without one).
    Engine::Matrix4x4 MeshWorldMatrix() const;

    void SetShader(std::shared_ptr<Engine::Shader> s) { _positionBakerShader = std::move(s); }
    void SetResolution(Engine::Vector2Int r) { _resolution = r; }
    void SetDebugMeshRenderer(Engine::MeshRenderer* r) { _debugMeshRenderer = r; }

protected:
    void Update() override;
    void OnDestroy() override;

private:
    Engine::Ref<Engine::MeshFilter> _meshFilter;
    std::shared_ptr<Engine::Shader> _positionBakerShader;
    std::shared_ptr<Engine::RenderTexture> _destPositionBakerRenderTarget;
    Engine::Vector2Int _resolution{256, 256};
    bool _bakeOnAwake = false;
    bool _bakeOnUpdate = false;
    Engine::Ref<Engine::MeshRenderer> _debugMeshRenderer;
    std::shared_ptr<Engine::Material> _positionBakerMaterial;
    std::shared_ptr<Engine::Material> _debugBakerMaterial;
};

// Keeps a sky or reflection box centred on the main camera (unless its position
// is fixed) and, when asked, turned like a target. Runs after all frame updates.
class CubeMapEntity : public Engine::Behaviour {
    ENGINE_REFLECTED(CubeMapEntity)
protected:
    void LateUpdate() override;

private:
    bool _fixedPositionEnabled = false;
    bool _syncRotationEnabled = true;
    Engine::Ref<Engine::Transform> _syncRotationTarget;
};

class MeshUtilities {
public:
    struct Attribute {
        Engine::Vector3 Position;
        Engine::Vector3 Normal;
    };
    // The position and normal of the vertex closest to point (squared distance; on a
    // tie the lower index wins). A mesh without vertices gives zeros; a vertex
    // without a normal gives a zero normal.
    static Attribute GetClosestVertexAttributes(const Engine::Mesh& mesh, Engine::Vector3 point);
};

}  // namespace Utilities
