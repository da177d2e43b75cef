#pragma once
// Owns the mercury bodies of one level (or demo scene). Initialize resolves the
// settings entry, lets the spawner markers create the player's body and the sub
// bodies, collects every body under the mercury root (hierarchy order) and
// initializes them. Afterwards it is their only driver:
//
// - ManualUpdate, once per frame: gathers the per-body shader entries (every body
//   that is not the force core in list order, then the force core last), writes
//   them with the current surfaces into every body's material, sets every body's
//   ray count from the settings and runs each body's frame step;
// - ManualFixedUpdate, once per fixed step: each body's fixed step in list order.
//
// The entry buffers are members reused from frame to frame: once the level runs,
// a frame allocates nothing.
#include <memory>
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/scene/Component.h"
#include "liquid/MercurySettings.h"

namespace Raymarching {

class MercuryController;
class MetaballController;

class MercuryManager : public Engine::Behaviour {
    ENGINE_REFLECTED(MercuryManager)
public:
    // The bodies in hierarchy order.
    const std::vector<Engine::Ref<MercuryController>>& MercuryControllers() const { return _mercuryControllers; }
    const std::vector<Engine::Ref<MetaballController>>& MetaballControllers() const { return _metaballControllers; }
    // The body made by the (last) player spawner, or nullptr.
    MercuryController* PlayerMercuryController() const { return _playerMercuryController.Get(); }
    int MercuryCount() const { return _mercuryCount; }
    // The resolved settings entry (nullptr before Initialize, or when it failed).
    MercurySettings* ResolvedMercurySettings() const { return _mercurySettings; }
    bool IsInitialized() const { return _mercurySettings != nullptr; }

    void Initialize();
    void ManualUpdate();
    void ManualFixedUpdate();

    // ---- editor values, for code that builds a manager without a template ----
    void SetMercuryRoot(Engine::GameObject* root) { _mercuryRoot = root; }
    void SetSpawnersRoot(Engine::GameObject* root) { _spawnersRoot = root; }
    void SetSpawnAnchor(Engine::Transform* anchor) { _spawnAnchor = anchor; }
    void SetMercuryControllerType(MercuryControllerType type) { _mercuryControllerType = type; }
    void SetMercurySettingsAsset(std::shared_ptr<MercurySettingsAsset> asset) {
        _mercurySettingsAsset = std::move(asset);
    }

    // The entry buffers of the last frame (shader entry order).
    const std::vector<Engine::Vector4>& EntryPositions() const { return _positions; }

private:
    void AppendEntry(const MercuryController& body);

    // ---- fields set in the editor ----
    Engine::Ref<Engine::GameObject> _mercuryRoot;
    Engine::Ref<Engine::GameObject> _spawnersRoot;
    Engine::Ref<Engine::Transform> _spawnAnchor;
    MercuryControllerType _mercuryControllerType = MercuryControllerType::Default;
    std::shared_ptr<MercurySettingsAsset> _mercurySettingsAsset;

    // ---- runtime state ----
    int32_t _mercuryCount = 0;
    std::vector<Engine::Ref<MercuryController>> _mercuryControllers;
    std::vector<Engine::Ref<MetaballController>> _metaballControllers;
    Engine::Ref<MercuryController> _playerMercuryController;
    MercurySettings* _mercurySettings = nullptr;  // lives in _mercurySettingsAsset

    // The seven per-body entry lists, rebuilt in place every frame.
    std::vector<Engine::Vector4> _positions;
    std::vector<Engine::Color> _colors;
    std::vector<Engine::Vector4> _velocities;
    std::vector<float> _sizes;
    std::vector<float> _materialIndices;
    std::vector<float> _isMainFlags;
    std::vector<float> _isMainRates;
};

}  // namespace Raymarching
