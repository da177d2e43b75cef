#pragma once
// RenderQualitySelector: makes its quality asset (render scale, MSAA, shadows and the
// pipeline with its renderer features) the active one when the scene starts, unless
// --quality chose one on the command line. Any scene that wants its own quality (the
// game, the demos, the samples) carries one.
#include <memory>

#include "engine/assets/Reflection.h"
#include "engine/scene/Component.h"

namespace Engine {

class QualityAsset;

class RenderQualitySelector : public Behaviour {
    ENGINE_REFLECTED(RenderQualitySelector)
public:
    void Awake() override;

private:
    std::shared_ptr<QualityAsset> _quality;
};

}  // namespace Engine
