/*
 * Feeds one pool of effects from two sources: a timer, and a press that lands on the plane at
 * _height. Both end in PlayNext, which takes an instance, colours it and plays it, so they share
 * the pool's order and the colour counter. Only the timer moves the place index, so a press never
 * shifts the ring.
 */
#include "scene/Samples/ParticlePoolSample.h"

#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "scene/ParticlePool.h"
#include "scene/Samples/SampleUtilities.h"

namespace Utilities::Samples {

ENGINE_REGISTER_COMPONENT(ParticlePoolSample);

void ParticlePoolSample::Reflect(Engine::Reflection::TypeBuilder<ParticlePoolSample>& b) {
    b.Field("_particlePool", &ParticlePoolSample::_particlePool)
        .Field("_interval", &ParticlePoolSample::_interval)
        .Field("_placeCount", &ParticlePoolSample::_placeCount)
        .Field("_radius", &ParticlePoolSample::_radius)
        .Field("_height", &ParticlePoolSample::_height)
        .Field("_colors", &ParticlePoolSample::_colors);
}

void ParticlePoolSample::Start() {
    if (Game::ParticlePool* pool = _particlePool.Get()) pool->Initialize();
    _nextTime = Engine::Time::time();
}

void ParticlePoolSample::Update() {
    Engine::Vector3 tapped;
    if (Engine::Input::GetMouseButtonDown(0) &&
        ScreenToGround(Engine::Camera::main(), {Engine::Input::mousePosition().x, Engine::Input::mousePosition().y},
                       _height, tapped))
        PlayNext(tapped);
    if (Engine::Time::time() < _nextTime || _placeCount <= 0) return;
    // Stepping from the due time instead of from now keeps the average rate; after a long frame
    // one overdue burst plays per frame until the timer has caught up.
    _nextTime += _interval;
    const float a = 2.0f * Engine::Mathf::PI * float(_placeIndex) / float(_placeCount);
    _placeIndex = (_placeIndex + 1) % _placeCount;
    PlayNext({_radius * std::sin(a), _height, _radius * std::cos(a)});
}

void ParticlePoolSample::PlayNext(Engine::Vector3 position) {
    Game::ParticlePool* pool = _particlePool.Get();
    if (!pool || !pool->GetPool()) return;
    ParticleController* effect = pool->GetPool()->PickObject();
    if (!effect) return;
    // Successive plays move 0.13 along the gradient and wrap below 1: play 7 gives 0.91, play 8
    // gives 1.04 and so 0.04.
    effect->SetStartColor(_colors.Evaluate(std::fmod(float(_played) * 0.13f, 1.0f)));
    effect->Play(position);
    ++_played;
}

}  // namespace Utilities::Samples
