/*
 * Gathers the bodies once, then steps them each frame in two passes: the first copies positions
 * and colours into parallel arrays, the second hands those arrays to each living body. Initialize
 * has to run before ManualUpdate, which otherwise works on an empty list, and again after
 * SetMetaballRoot for a new root to take effect.
 */
#include "liquid/MetaballManager.h"

#include "engine/scene/GameObject.h"
#include "liquid/MetaballController.h"

namespace Raymarching {

ENGINE_REGISTER_COMPONENT(MetaballManager);

void MetaballManager::Reflect(Engine::Reflection::TypeBuilder<MetaballManager>& b) {
    b.Field("_metaballRoot", &MetaballManager::_metaballRoot);
}

void MetaballManager::SetMetaballRoot(Engine::GameObject* root) { _metaballRoot = root; }

void MetaballManager::Initialize() {
    // Clearing first makes a repeated call rebuild the list instead of appending duplicates;
    // without a root it stays empty.
    _metaballControllers.clear();
    if (Engine::GameObject* root = _metaballRoot.Get())
        for (MetaballController* body : root->GetComponentsInChildren<MetaballController>())
            _metaballControllers.emplace_back(body);
    for (const auto& body : _metaballControllers)
        if (MetaballController* b = body.Get()) b->Initialize();
}

void MetaballManager::ManualUpdate() {
    std::vector<Engine::Vector4> positions;
    std::vector<Engine::Color> colors;
    positions.reserve(_metaballControllers.size());
    colors.reserve(_metaballControllers.size());
    for (const auto& body : _metaballControllers) {
        // A body destroyed since Initialize keeps its place as a hidden one, so the
        // other bodies keep their array indices.
        const MetaballController* b = body.Get();
        positions.push_back(b ? b->WorldPositionV4() : MetaballController::HIDDEN_POSITION);
        colors.push_back(b ? b->SkinColor() : Engine::Color());
    }
    // Destroyed bodies are counted too: three bodies with the second gone still give 3, matching
    // both arrays.
    const int count = int(_metaballControllers.size());
    // A second loop, so that every body receives the same complete snapshot, taken before any
    // body's ManualUpdate of this frame.
    for (const auto& body : _metaballControllers) {
        if (MetaballController* b = body.Get()) {
            b->UpdateGlobalMetaballInfo(count, positions, colors);
            b->ManualUpdate(_metaballControllers);
        }
    }
}

}  // namespace Raymarching
