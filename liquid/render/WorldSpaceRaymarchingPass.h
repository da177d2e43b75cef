#pragma once
// The pass that draws the liquid: every visible renderer whose shader has a pass
// tagged "WorldSpaceRaymarching", right after the opaque geometry, into the
// camera's own colour and depth targets. The ray marching itself happens in the
// shader, in world space, from each body's proxy mesh (assets/Shaders/
// WorldSpaceRaymarching.*); the pass only submits the draws, nearest first, so
// that early depth testing rejects proxies hidden behind liquid already drawn.
#include <string>

#include "engine/render/Pipeline.h"
#include "engine/render/Profiling.h"

namespace Raymarching {

class WorldSpaceRaymarchingPass : public Engine::RenderPass {
public:
    // Name of the profiling scope around the pass's work.
    static constexpr const char* ProfilerTag = "WorldSpaceRaymarchingPass";

    WorldSpaceRaymarchingPass();

    // For one camera, before it draws: the screen rectangle the camera's proxies can
    // cover (grown by the texels the contact shadow reads around a pixel) becomes the
    // rectangle of the depth copy. False when the camera sees no renderer with the
    // pass's tag: then the pass has nothing to draw and is not enqueued.
    // Each of those renderers' materials also gets its bodies' records, from the
    // arrays its owner wrote this frame (see BuildBodyRecords).
    bool PrepareCamera(Engine::RenderingData& renderingData);

    // Writes "_MetaballBodies" and "_MetaballBodyCount" of a ray-marching material:
    // per body its centre and radius, stretch axis and scales, main rate and its
    // cover and exclusion radii, from "_MetaballCenterPositions", "_MetaballSizes",
    // "_MetaballVelocities" and the material's shape settings, so that the shader
    // reads them instead of deriving them in every vertex and fragment.
    static void BuildBodyRecords(Engine::Material& material);

    // No target of its own: the pass draws into the camera's colour and depth.
    void Configure(Engine::CommandBuffer& cmd, const Engine::RenderTextureDescriptor& cameraTextureDescriptor) override;
    void Execute(Engine::RenderContext& context, Engine::RenderingData& renderingData) override;
    void FrameCleanup(Engine::CommandBuffer& cmd) override;

    // The pass tag drawn: the profiler tag without "Pass".
    const std::string& ShaderTagId() const { return _shaderTagId; }
    const Engine::FilteringSettings& FilteringSettings() const { return _filteringSettings; }
    const Engine::ProfilingSampler& ProfilingSampler() const { return _profilingSampler; }

private:
    Engine::ProfilingSampler _profilingSampler{ProfilerTag};
    // Directly after the opaque geometry, before the sky and the transparent geometry.
    int _renderPassEvent = Engine::RenderPassEvent::AfterRenderingOpaques;
    Engine::RenderQueueRange _renderQueueRange = Engine::RenderQueueRange::all();
    std::string _shaderTagId;
    Engine::FilteringSettings _filteringSettings;
};

}  // namespace Raymarching
