#pragma once
// Drives the ParticlePool sample: initialises the pool, then every _interval
// seconds picks the next instance in turn and plays it at the next place around
// a ring, with a start colour from a gradient; a tap on the floor plays the next
// instance where the finger touched. With five instances and eight places, the
// round robin shows as each burst restarting the oldest one.
#include "engine/assets/Reflection.h"
#include "engine/core/Gradient.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace Game {
class ParticlePool;
}

namespace Utilities::Samples {

class ParticlePoolSample : public Engine::Behaviour {
    ENGINE_REFLECTED(ParticlePoolSample)
protected:
    void Start() override;
    void Update() override;

private:
    void PlayNext(Engine::Vector3 position);

    Engine::Ref<Game::ParticlePool> _particlePool;
    float _interval = 0.3f;
    int _placeCount = 8;
    float _radius = 3.0f;
    float _height = 0.2f;
    Engine::Gradient _colors;
    float _nextTime = 0.0f;
    int _placeIndex = 0;
    int _played = 0;
};

}  // namespace Utilities::Samples
