#pragma once
// A scene component that owns a pool of particle controllers made from one
// template, for effects shown at many places in turn without creating objects
// during play. Nothing is made until someone calls Initialize (a scene driver or
// another component); AddSpawnObjects grows the pool later.
#include <memory>

#include "engine/assets/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "scene/ParticleController.h"
#include "scene/SceneObjectPool.h"

namespace Game {

class ParticlePool : public Engine::Behaviour {
    ENGINE_REFLECTED(ParticlePool)
public:
    using Pool = Utilities::SceneObjectPool<Utilities::ParticleController>;

    // Makes the pool: _poolNum copies of the template under _poolParent.
    void Initialize();
    // count more copies into the pool (after Initialize).
    void AddSpawnObjects(int count);

    // The pool (nullptr before Initialize).
    Pool* GetPool() const { return _pool.get(); }
    int PoolNum() const { return _poolNum; }
    void SetPoolNum(int n) { _poolNum = n; }
    void SetTemplate(Utilities::ParticleController* t) { _particleControllerTemplate = t; }
    void SetPoolParent(Engine::Transform* t) { _poolParent = t; }

private:
    int _poolNum = 5;
    Engine::Ref<Utilities::ParticleController> _particleControllerTemplate;
    Engine::Ref<Engine::Transform> _poolParent;
    std::unique_ptr<Pool> _pool;
};

}  // namespace Game
