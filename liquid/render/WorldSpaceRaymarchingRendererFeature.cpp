#include "liquid/render/WorldSpaceRaymarchingRendererFeature.h"

namespace Raymarching {

// Replacing the pass destroys the previous one, so pointers from CurrentPass do not survive this
// call.
void WorldSpaceRaymarchingRendererFeature::Create() { _currentPass = std::make_unique<WorldSpaceRaymarchingPass>(); }

void WorldSpaceRaymarchingRendererFeature::AddRenderPasses(Engine::ForwardRenderer& renderer,
                                                           Engine::RenderingData& renderingData) {
    if (!_currentPass) Create();
    // A camera that sees no liquid gets no pass, and so no depth copy.
    if (_currentPass->PrepareCamera(renderingData)) renderer.EnqueuePass(_currentPass.get());
}

}  // namespace Raymarching

using Raymarching::WorldSpaceRaymarchingRendererFeature;
ENGINE_RENDERER_FEATURE(WorldSpaceRaymarchingRendererFeature);
