#include "liquid/render/WorldSpaceRaymarchingPass.h"

#include "engine/render/CommandBuffer.h"

namespace Raymarching {

namespace {
std::string TagFromProfilerTag() {
    std::string tag = WorldSpaceRaymarchingPass::ProfilerTag;
    const std::string suffix = "Pass";
    if (tag.size() >= suffix.size() && tag.compare(tag.size() - suffix.size(), suffix.size(), suffix) == 0)
        tag.erase(tag.size() - suffix.size());
    return tag;
}

// Returns the pooled buffer however the scope is left.
struct PooledBuffer {
    Engine::CommandBuffer* cmd;
    explicit PooledBuffer(const char* name) : cmd(Engine::CommandBufferPool::Get(name)) {}
    ~PooledBuffer() { Engine::CommandBufferPool::Release(cmd); }
    PooledBuffer(const PooledBuffer&) = delete;
    PooledBuffer& operator=(const PooledBuffer&) = delete;
};
}  // namespace

WorldSpaceRaymarchingPass::WorldSpaceRaymarchingPass()
    : _shaderTagId(TagFromProfilerTag()),
      // Every queue, every layer (mask -1), every rendering layer, motion-vector objects kept.
      _filteringSettings(_renderQueueRange, -1, 0xffffffffu, false) {
    renderPassEvent = _renderPassEvent;
    // The liquid's contact shadow reads the opaque surface under each blob.
    ConfigureInput(Engine::RenderPassInput::Depth);
}

void WorldSpaceRaymarchingPass::Configure(Engine::CommandBuffer&, const Engine::RenderTextureDescriptor&) {}

void WorldSpaceRaymarchingPass::Execute(Engine::RenderContext& context, Engine::RenderingData& renderingData) {
    PooledBuffer buffer(ProfilerTag);
    Engine::CommandBuffer& cmd = *buffer.cmd;
    {
        Engine::ProfilingScope scope(&cmd, _profilingSampler);
        // Submits the scope's begin marker.
        context.ExecuteCommandBuffer(cmd);
        cmd.Clear();

        Engine::DrawingSettings drawing =
            Engine::CreateDrawingSettings(_shaderTagId, renderingData, Engine::SortingCriteria::CommonOpaque);
        context.DrawRenderers(renderingData, drawing, _filteringSettings);
    }
    // The scope's end marker.
    context.ExecuteCommandBuffer(cmd);
    cmd.Clear();
}

void WorldSpaceRaymarchingPass::FrameCleanup(Engine::CommandBuffer&) {}

}  // namespace Raymarching
