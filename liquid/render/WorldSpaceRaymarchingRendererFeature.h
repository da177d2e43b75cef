#pragma once
// The pipeline feature that owns the liquid's pass and enqueues it for every
// camera. List it by name in the pipeline asset (assets/Settings/Pipeline*.json):
//   {"type": "PipelineAsset", "fields": {"_rendererFeatures": ["WorldSpaceRaymarchingRendererFeature"]}}
#include <memory>

#include "engine/render/Pipeline.h"
#include "liquid/render/WorldSpaceRaymarchingPass.h"

namespace Raymarching {

class WorldSpaceRaymarchingRendererFeature : public Engine::RendererFeature {
public:
    // Called when the pipeline makes the feature or its settings change: a new pass.
    void Create() override;
    // Enqueues the pass for every camera that sees a renderer with the pass's tag.
    void AddRenderPasses(Engine::ForwardRenderer& renderer, Engine::RenderingData& renderingData) override;

    WorldSpaceRaymarchingPass* CurrentPass() const { return _currentPass.get(); }

private:
    std::unique_ptr<WorldSpaceRaymarchingPass> _currentPass;
};

}  // namespace Raymarching
