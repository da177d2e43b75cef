/*
 * Builds a pool of particle controllers on request from the template, count and parent set on the
 * component, and refuses to grow it before it exists.
 */
#include "scene/ParticlePool.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace Game {

// Registered under the plain name: the pool is the game's own component.
ENGINE_REGISTER_COMPONENT(ParticlePool);

void ParticlePool::Reflect(Engine::Reflection::TypeBuilder<ParticlePool>& b) {
    b.Field("_poolNum", &ParticlePool::_poolNum)
        .Field("_particleControllerTemplate", &ParticlePool::_particleControllerTemplate)
        .Field("_poolParent", &ParticlePool::_poolParent);
}

void ParticlePool::Initialize() {
    // Calling this again builds a new pool and then destroys the old one, so a pointer taken
    // earlier from GetPool no longer holds.
    _pool = std::make_unique<Pool>(_particleControllerTemplate.Get(), _poolNum, _poolParent.Get());
}

void ParticlePool::AddSpawnObjects(int count) {
    if (!_pool) {
        Engine::Log::Warning("[ParticlePool.AddSpawnObjects] " + gameObject()->name() +
                             ": the pool is not initialised yet; call Initialize first");
        return;
    }
    _pool->SpawnObjects(count);
}

}  // namespace Game
