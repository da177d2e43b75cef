/*
 * Turns a marker in the level into one mercury body. Spawn chooses the parent, instantiates the
 * template at the marker's position, resets the root's local rotation and scale, and returns the
 * controller found on the root. Each failure is logged with the spawner's object name, and the
 * caller gets nullptr.
 */
#include "liquid/MercurySpawner.h"

#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "liquid/MercuryController.h"

namespace Raymarching {

ENGINE_REGISTER_COMPONENT(MercurySpawner);

void MercurySpawner::Reflect(Engine::Reflection::TypeBuilder<MercurySpawner>& b) {
    b.Field("_isPlayer", &MercurySpawner::_isPlayer)
        .Field("_spawnAnchor", &MercurySpawner::_spawnAnchor)
        .Field("_spawnToParentEnabled", &MercurySpawner::_spawnToParentEnabled);
}

MercuryController* MercurySpawner::Spawn(const std::shared_ptr<Engine::Template>& mercuryTemplate,
                                         Engine::Transform* parent) {
    const std::string where = "[MercurySpawner.Spawn] " + gameObject()->name() + ": ";
    if (!mercuryTemplate) {
        Engine::Log::Error(where + "no template to spawn");
        return nullptr;
    }
    Engine::Transform* own = transform();
    // _spawnToParentEnabled decides alone: if the spawner has no parent, the target is null, and
    // neither the anchor nor the `parent` argument is tried.
    Engine::Transform* target = _spawnToParentEnabled ? own->parent()
                                : _spawnAnchor        ? _spawnAnchor.Get()
                                                      : parent;

    // Built straight at its final pose, so that its rigid body starts there.
    Engine::InstantiateOptions options;
    options.parent = target;
    options.worldPositionStays = true;
    options.hasPose = true;
    options.position = own->position();
    // Identity local rotation, set below, means the target's world rotation. Passing that rotation
    // here lets the body start with it instead of turning after its rigid body exists.
    options.rotation = target ? target->rotation() : Engine::Quaternion::identity;
    std::string error;
    Engine::GameObject* copy = Engine::TryInstantiate(*mercuryTemplate, options, error);
    if (!copy) {
        Engine::Log::Error(where + error);
        return nullptr;
    }
    Engine::Transform* t = copy->transform();
    t->SetPosition(own->position());
    t->SetLocalRotation(Engine::Quaternion::identity);
    // The options above carry no scale, so it is set here. Unit local scale makes the body follow
    // its parent: under a target scaled by 2 its root has world scale 2.
    t->SetLocalScale(Engine::Vector3::one);

    auto* body = copy->GetComponent<MercuryController>();
    if (!body)
        Engine::Log::Error(where + "template " + mercuryTemplate->display() +
                           " has no MercuryController on its root object");
    return body;
}

}  // namespace Raymarching
