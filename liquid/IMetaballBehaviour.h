#pragma once
// Add-on components of a metaball body. A body collects every active component
// on its object and its descendants that implements this interface and drives
// it: Initialize once from the body's own Initialize, then ManualUpdate every
// frame and ManualFixedUpdate every fixed step from the body's matching steps.
#include <vector>

#include "engine/core/Ref.h"

namespace Raymarching {

class MetaballController;

class IMetaballBehaviour {
public:
    virtual ~IMetaballBehaviour() = default;
    // The body that drives this add-on.
    virtual void Initialize(MetaballController* metaballController) = 0;
    // metaballControllers: every body of the driving manager, in shader-array order.
    virtual void ManualUpdate(const std::vector<Engine::Ref<MetaballController>>& metaballControllers) = 0;
    virtual void ManualFixedUpdate() = 0;
};

}  // namespace Raymarching
