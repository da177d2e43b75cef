#pragma once
// One particle system on a scene object, wrapped for effects that are played
// again and again: restartable playback, start colour, placement, scale, and a
// private copy of the particle renderer's material for per-instance shader
// values (the copy is made on the first Set… call and given to the renderer).
//
// The engine drives it directly: Awake looks up the particle system on the same
// object; Update calls OnUpdatePlaying every frame while the system plays.
#include <functional>
#include <memory>
#include <string_view>

#include "engine/assets/Reflection.h"
#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Component.h"

namespace Engine {
class Material;
class Texture;
class Transform;
}  // namespace Engine

namespace Utilities {

class ParticleController : public Engine::Behaviour {
    ENGINE_REFLECTED(ParticleController)
public:
    // Called every frame while the system plays.
    std::function<void()> OnUpdatePlaying;

    bool IsValid() const { return _particleSystem.Get() != nullptr; }
    bool IsPlaying() const { return IsValid() && _particleSystem->isPlaying(); }
    Engine::ParticleSystem* ParticleSystem() const { return _particleSystem.Get(); }

    // Rewinds the system (a zero-time simulation from a restart) and plays it.
    virtual void Play();
    // Moves the object to a world position first.
    virtual void Play(Engine::Vector3 position);
    virtual void Emit(const Engine::ParticleSystem::EmitParams& emitParams, int count);
    virtual void Stop();
    // The system's start colour becomes this constant colour.
    virtual void SetStartColor(Engine::Color color);

    void SetPosition(Engine::Vector3 position);
    void OffsetPosition(Engine::Vector3 offset);
    void OffsetLocalPosition(Engine::Vector3 offset);
    // Sets the local scale so that the world scale becomes (s, s, s).
    void SetScale(float s);

    // Per-instance shader values on the private material copy.
    void SetFloat(std::string_view name, float value);
    // Sets (x, y, 0, 0).
    void SetVector(std::string_view name, Engine::Vector2 value);
    void SetTexture(std::string_view name, std::shared_ptr<Engine::Texture> texture);
    // The private material copy (nullptr before the first Set… call).
    const std::shared_ptr<Engine::Material>& Material() const { return _material; }

protected:
    void Awake() override;
    void Update() override;

private:
    // Makes the private material copy on first use; false without a renderer or material.
    bool EnsureMaterial();

    Engine::Ref<Engine::ParticleSystem> _particleSystem;
    std::shared_ptr<Engine::Material> _material;
    Engine::Ref<Engine::ParticleSystemRenderer> _particleSystemRenderer;
    // Declared for the level designer and read by nothing.
    Engine::Ref<Engine::Transform> _chaseTargetOffsetToCameraRate;
};

}  // namespace Utilities
