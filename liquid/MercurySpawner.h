#pragma once
// A marker placed in a level under the mercury manager's spawners root. When the
// manager starts it hands each spawner the player or the sub template; the spawner
// creates one body at its own position.
#include <memory>

#include "engine/assets/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace Engine {
class Template;
}

namespace Raymarching {

class MercuryController;

class MercurySpawner : public Engine::Behaviour {
    ENGINE_REFLECTED(MercurySpawner)
public:
    bool IsPlayer() const { return _isPlayer; }
    Engine::Transform* SpawnAnchor() const { return _spawnAnchor.Get(); }

    // Creates a copy of the template parented (keeping its world pose) to the
    // spawner's own parent when _spawnToParentEnabled, else to _spawnAnchor when set,
    // else to `parent`; then places it at the spawner's world position with identity
    // local rotation and unit local scale. Returns the MercuryController at the
    // copy's root, or nullptr (logged) when the template is missing, does not build
    // or has no such component.
    MercuryController* Spawn(const std::shared_ptr<Engine::Template>& mercuryTemplate, Engine::Transform* parent);

    void SetIsPlayer(bool isPlayer) { _isPlayer = isPlayer; }
    void SetSpawnAnchor(Engine::Transform* anchor) { _spawnAnchor = anchor; }
    void SetSpawnToParentEnabled(bool enabled) { _spawnToParentEnabled = enabled; }

private:
    bool _isPlayer = false;
    Engine::Ref<Engine::Transform> _spawnAnchor;
    bool _spawnToParentEnabled = false;
};

}  // namespace Raymarching
