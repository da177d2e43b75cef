/*
 * Wraps the particle system found on its own object and passes playback, emission and colour calls
 * to it; these do nothing when there is no system. Placement and scale act on the object's
 * transform instead, so they work without one. The shader setters share one path through
 * EnsureMaterial, which gives this renderer its own material before the first value is written.
 */
#include "scene/ParticleController.h"

#include "collections/TransformUtilities.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace Utilities {

ENGINE_REGISTER_COMPONENT(ParticleController);

void ParticleController::Reflect(Engine::Reflection::TypeBuilder<ParticleController>& b) {
    b.Field("_chaseTargetOffsetToCameraRate", &ParticleController::_chaseTargetOffsetToCameraRate);
}

void ParticleController::Awake() { _particleSystem = GetComponent<Engine::ParticleSystem>(); }

void ParticleController::Update() {
    // The callback may be left empty; calling an empty std::function would throw, hence the second
    // test.
    if (IsPlaying() && OnUpdatePlaying) OnUpdatePlaying();
}

void ParticleController::Play() {
    Engine::ParticleSystem* ps = _particleSystem.Get();
    if (!ps) return;
    ps->Simulate(0.0f, true);
    ps->Play();
}

void ParticleController::Play(Engine::Vector3 position) {
    SetPosition(position);
    // Goes through the virtual Play(), so a subclass that overrides it also changes this overload.
    // The move comes first so that playback restarts at the new place.
    Play();
}

void ParticleController::Emit(const Engine::ParticleSystem::EmitParams& emitParams, int count) {
    if (Engine::ParticleSystem* ps = _particleSystem.Get()) ps->Emit(emitParams, count);
}

void ParticleController::Stop() {
    if (Engine::ParticleSystem* ps = _particleSystem.Get()) ps->Stop();
}

void ParticleController::SetStartColor(Engine::Color color) {
    if (Engine::ParticleSystem* ps = _particleSystem.Get()) ps->startColor = color;
}

void ParticleController::SetPosition(Engine::Vector3 position) { transform()->SetPosition(position); }

void ParticleController::OffsetPosition(Engine::Vector3 offset) {
    transform()->SetPosition(transform()->position() + offset);
}

void ParticleController::OffsetLocalPosition(Engine::Vector3 offset) {
    TransformUtilities::AddLocalPosition(transform(), offset);
}

void ParticleController::SetScale(float s) { TransformUtilities::SetLossyScale(transform(), {s, s, s}); }

bool ParticleController::EnsureMaterial() {
    // A successful copy is kept for the life of the component. A failed attempt stores no
    // material, so the next setter call looks again and can succeed once a renderer with a
    // material exists.
    if (_material) return true;
    Engine::ParticleSystemRenderer* renderer = GetComponent<Engine::ParticleSystemRenderer>();
    _particleSystemRenderer = renderer;
    std::shared_ptr<Engine::Material> shared = renderer ? renderer->sharedMaterial() : nullptr;
    if (!shared) {
        Engine::Log::Warning("[ParticleController] " + gameObject()->name() +
                             ": no particle renderer material to copy; the shader value is dropped");
        return false;
    }
    // Copies the material because writing to the shared one would change every object that uses
    // it. The copy starts with the shared material's current values; handing it to the renderer
    // makes later writes show on this object only.
    _material = std::make_shared<Engine::Material>(*shared);
    renderer->SetSharedMaterial(_material);
    return true;
}

void ParticleController::SetFloat(std::string_view name, float value) {
    if (EnsureMaterial()) _material->SetFloat(name, value);
}

void ParticleController::SetVector(std::string_view name, Engine::Vector2 value) {
    if (EnsureMaterial()) _material->SetVector(name, Engine::Vector4(value.x, value.y, 0, 0));
}

void ParticleController::SetTexture(std::string_view name, std::shared_ptr<Engine::Texture> texture) {
    if (EnsureMaterial()) _material->SetTexture(name, std::move(texture));
}

}  // namespace Utilities
