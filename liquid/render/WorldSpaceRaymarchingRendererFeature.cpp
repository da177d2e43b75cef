/*
 * Builds the pass on demand and lends it to the renderer as a raw pointer, while the feature keeps
 * ownership.
 */
#include "liquid/render/WorldSpaceRaymarchingRendererFeature.h"

namespace Raymarching {

// Replacing the pass destroys the previous one, so pointers from CurrentPass do not survive this
// call.
void WorldSpaceRaymarchingRendererFeature::Create() { _currentPass = std::make_unique<WorldSpaceRaymarchingPass>(); }

void WorldSpaceRaymarchingRendererFeature::AddRenderPasses(Engine::ForwardRenderer& renderer,
                                                           Engine::RenderingData&) {
    // Covers a call that arrives before Create.
    if (!_currentPass) Create();
    renderer.EnqueuePass(_currentPass.get());
}

}  // namespace Raymarching

using Raymarching::WorldSpaceRaymarchingRendererFeature;
ENGINE_RENDERER_FEATURE(WorldSpaceRaymarchingRendererFeature);
