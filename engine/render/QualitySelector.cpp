/*
 * Makes the reflected quality asset the renderer's active one on Awake; an unset reference is
 * skipped, because passing nullptr would switch back to the default quality.
 */
#include "engine/render/QualitySelector.h"

#include "engine/core/CommandLine.h"
#include "engine/render/Pipeline.h"

namespace Engine {

ENGINE_REGISTER_COMPONENT(RenderQualitySelector);

void RenderQualitySelector::Reflect(Reflection::TypeBuilder<RenderQualitySelector>& b) {
    b.Field("_quality", &RenderQualitySelector::_quality);
}

void RenderQualitySelector::Awake() {
    if (_quality && !CommandLine::Has("--quality")) ForwardRenderer::SetActiveQuality(_quality);
}

}  // namespace Engine
