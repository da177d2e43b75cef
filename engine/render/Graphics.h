#pragma once
// Immediate drawing outside the camera loop: render targets, clears, meshes and
// command buffers run at once. Outside a camera "no render texture" means the
// screen; while a camera draws, it means that camera's target.
#include <memory>

#include "engine/core/Color.h"
#include "engine/core/Matrix4x4.h"

namespace Engine {

class CommandBuffer;
class Mesh;
class Material;
class RenderTexture;

class Graphics {
public:
    // True while a render subsystem draws frames; false with `--render off` and
    // when no render subsystem runs (drawing calls are then ignored).
    static bool IsRenderingEnabled();
    static void ExecuteCommandBuffer(CommandBuffer& cmd);
    // Makes a render texture the target of the following draws (nullptr: the default target);
    // same as RenderTexture::SetActive.
    static void SetRenderTarget(RenderTexture* rt);
    // Clears the active target (colour is sRGB).
    static void ClearActive(bool clearDepth, bool clearColor, Color color, float depth = 1.0f);
    static void SetViewProjection(const Matrix4x4& view, const Matrix4x4& projection);
    static void DrawMeshNow(const std::shared_ptr<Mesh>& mesh, const Matrix4x4& matrix,
                            const std::shared_ptr<Material>& material, int subMesh = 0);
};

}  // namespace Engine
