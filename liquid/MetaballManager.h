#pragma once
// Drives a set of plain metaball bodies (the metaball demo). Initialize collects
// every active body under the root in hierarchy order and initializes them;
// ManualUpdate, once per frame, writes the shared arrays into every body's
// material and runs each body's frame step. It has no fixed step.
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace Raymarching {

class MetaballController;

class MetaballManager : public Engine::Behaviour {
    ENGINE_REFLECTED(MetaballManager)
public:
    static constexpr int MAX_METABALL_COUNT = 16;

    int MaxMetaballCount() const { return MAX_METABALL_COUNT; }
    // The bodies in hierarchy order; a body's place is its index in the shader arrays.
    const std::vector<Engine::Ref<MetaballController>>& MetaballControllers() const { return _metaballControllers; }

    void Initialize();
    void ManualUpdate();

    void SetMetaballRoot(Engine::GameObject* root);

private:
    Engine::Ref<Engine::GameObject> _metaballRoot;
    std::vector<Engine::Ref<MetaballController>> _metaballControllers;
};

}  // namespace Raymarching
