#pragma once
// Command buffers: recorded drawing commands run later, in order, by
// Graphics::ExecuteCommandBuffer or RenderContext::ExecuteCommandBuffer.
//
//     CommandBuffer cmd("Bake");
//     cmd.SetViewProjectionMatrices(Matrix4x4::identity, Matrix4x4::identity);
//     cmd.SetRenderTarget(target.get());
//     cmd.ClearRenderTarget(true, true, Color(0, 0, 0, 1));
//     cmd.DrawMesh(mesh, matrix, material, 0);
//     Graphics::ExecuteCommandBuffer(cmd);
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Matrix4x4.h"

namespace Engine {

class Mesh;
class Material;
class RenderTexture;
class MaterialPropertyBlock;

class CommandBuffer {
public:
    explicit CommandBuffer(std::string name = "");
    ~CommandBuffer();
    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }

    // nullptr: the camera's (or screen's) target of the current frame.
    void SetRenderTarget(RenderTexture* target);
    // Colour is sRGB (converted to linear, like any colour).
    void ClearRenderTarget(bool clearDepth, bool clearColor, Color backgroundColor, float depth = 1.0f);
    void SetViewProjectionMatrices(const Matrix4x4& view, const Matrix4x4& projection);
    // Pixel rectangle of the current target.
    void SetViewport(int x, int y, int width, int height);
    // Draws one sub-mesh with a material; shaderPass -1 draws the material's first
    // "Forward"/"Unlit" pass (or its first pass), otherwise the pass of that index.
    void DrawMesh(std::shared_ptr<Mesh> mesh, const Matrix4x4& matrix, std::shared_ptr<Material> material,
                  int subMeshIndex = 0, int shaderPass = -1, const MaterialPropertyBlock* properties = nullptr);
    // Copies a texture into a target (nullptr: the current camera target) through a material's
    // first pass (sampling "_MainTex"), or plainly when material is null.
    void Blit(RenderTexture* source, RenderTexture* dest, std::shared_ptr<Material> material = nullptr);
    // Profiling scopes (see Profiling.h).
    void BeginSample(const std::string& name);
    void EndSample(const std::string& name);

    void Clear();
    size_t commandCount() const { return commands_.size(); }

    // Internal: the recorded commands.
    struct Command;
    const std::vector<std::unique_ptr<Command>>& commands() const { return commands_; }

private:
    std::string name_;
    std::vector<std::unique_ptr<Command>> commands_;
};

// Reused command buffers for passes.
class CommandBufferPool {
public:
    static CommandBuffer* Get(const std::string& name = "");
    static void Release(CommandBuffer* cmd);
};

}  // namespace Engine
