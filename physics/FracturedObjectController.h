#pragma once
// A fractured object: a scene object made of loose fragments, each with its own
// rigid body and mesh renderer, standing in for an intact object once it breaks.
// Initialize() gathers the fragments; Fracture() throws them apart, shrinks them
// along a curve and destroys the whole object after a set time.
//
// States: intact (no timers) -> Fracture -> fracturing (both timers run) -> the
// scale timer completes (the fragments keep the last scale set) -> the auto-destroy
// timer completes -> the object is destroyed. Fracture() while fracturing restarts
// both timers. The timers run on the frame clock; the shrink is applied every frame.
#include <optional>
#include <span>
#include <memory>
#include <vector>

#include "core/Timer.h"
#include "engine/assets/Reflection.h"
#include "engine/core/AnimationCurve.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics2d/Physics2DTypes.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"

namespace Utilities {

class FracturedObjectController : public Engine::Behaviour {
    ENGINE_REFLECTED(FracturedObjectController)
public:
    // Per frame: the timers, then (in the variants) the fragments' scale.
    void Update() override;
    // Gathers the fragments (rigid bodies and mesh renderers of the object and its
    // active descendants, in hierarchy order). Call before the other operations.
    virtual void Initialize() = 0;
    // Every gathered mesh renderer shares these materials.
    virtual void SetMaterials(std::span<const std::shared_ptr<Engine::Material>> materials) {}
    void SetMaterials(const std::vector<std::shared_ptr<Engine::Material>>& materials) {
        SetMaterials(std::span<const std::shared_ptr<Engine::Material>>(materials.data(), materials.size()));
    }
    // Starts the auto-destroy and scale timers now (restarting them when running).
    virtual void Fracture();

    // The curve at the scale timer's progress (0 before its first update).
    float ScaleAnimationRate() const;
    bool IsRunningScaleAnimationTime() const { return _scaleAnimationTimer.has_value(); }
    bool IsRunningAutoDestroy() const { return _autoDestroyTimer.has_value(); }

    void SetAutoDestroyDuration(float s) { _autoDestroyDuration = s; }
    void SetScaleAnimation(float duration, Engine::Vector3 from, Engine::Vector3 to) {
        _scaleAnimationDuration = duration;
        _scaleAnimationFromScale = from;
        _scaleAnimationToScale = to;
    }
    void SetScaleAnimationCurve(Engine::AnimationCurve curve) { _scaleAnimationCurve = std::move(curve); }

protected:
    // Fragment scale at blend factor t (clamped to 0..1).
    Engine::Vector3 ScaleAt(float t) const;

    float _autoDestroyDuration = 1.0f;
    // A curve without keys counts as the straight line from 0 at 0 to 1 at 1, so an
    // object set up without one still shrinks over its duration.
    Engine::AnimationCurve _scaleAnimationCurve;
    float _scaleAnimationDuration = 1.0f;
    Engine::Vector3 _scaleAnimationFromScale = Engine::Vector3::one;
    Engine::Vector3 _scaleAnimationToScale = Engine::Vector3::zero;
    std::optional<Timer> _autoDestroyTimer;
    std::optional<Timer> _scaleAnimationTimer;
};

class FracturedObjectController3D : public FracturedObjectController {
    ENGINE_REFLECTED(FracturedObjectController3D)
public:
    void Update() override;
    void Initialize() override;
    void SetMaterials(std::span<const std::shared_ptr<Engine::Material>> materials) override;
    using FracturedObjectController::SetMaterials;
    // Starts the timers, then pushes every fragment by a random vector drawn per
    // component from [_initialForceMin, _initialForceMax] (x, then y, then z).
    void Fracture() override;

    const std::vector<Engine::Ref<Engine::Rigidbody>>& Rigidbodies() const { return _rigidbodies; }
    const std::vector<Engine::Ref<Engine::MeshRenderer>>& MeshRenderers() const { return _meshRenderers; }
    void SetInitialForce(Engine::Vector3 min, Engine::Vector3 max, Engine::ForceMode mode) {
        _initialForceMin = min;
        _initialForceMax = max;
        _initialForceMode = mode;
    }

private:
    Engine::Vector3 _initialForceMin;
    Engine::Vector3 _initialForceMax;
    // A one-off push is an impulse unless the template says otherwise.
    Engine::ForceMode _initialForceMode = Engine::ForceMode::Impulse;
    std::vector<Engine::Ref<Engine::Rigidbody>> _rigidbodies;
    std::vector<Engine::Ref<Engine::MeshRenderer>> _meshRenderers;
};

// The 2D twin, on 2D rigid bodies (the x-y plane). Fracturing a 2D object does what
// it does in 3D: the timers start (the fragments shrink and the object is destroyed
// on time) and every fragment gets a random push from [_initialForceMin,
// _initialForceMax] (x, then y). An object that shattered but never went away would
// leave its fragments lying about for good.
class FracturedObjectController2D : public FracturedObjectController {
    ENGINE_REFLECTED(FracturedObjectController2D)
public:
    void Update() override;
    void Initialize() override;
    void SetMaterials(std::span<const std::shared_ptr<Engine::Material>> materials) override;
    using FracturedObjectController::SetMaterials;
    void Fracture() override;

    const std::vector<Engine::Ref<Engine::Rigidbody2D>>& Rigidbodies() const { return _rigidbodies; }
    const std::vector<Engine::Ref<Engine::MeshRenderer>>& MeshRenderers() const { return _meshRenderers; }
    void SetInitialForce(Engine::Vector2 min, Engine::Vector2 max, Engine::ForceMode2D mode) {
        _initialForceMin = min;
        _initialForceMax = max;
        _initialForceMode = mode;
    }

private:
    Engine::Vector2 _initialForceMin;
    Engine::Vector2 _initialForceMax;
    Engine::ForceMode2D _initialForceMode = Engine::ForceMode2D::Impulse;
    std::vector<Engine::Ref<Engine::Rigidbody2D>> _rigidbodies;
    std::vector<Engine::Ref<Engine::MeshRenderer>> _meshRenderers;
};

}  // namespace Utilities
