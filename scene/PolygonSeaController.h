#pragma once
// A large backdrop surface (a low-polygon sea) that travels along z with a
// target object, keeping its own x and y, and cross-fades its base colour in
// its shader over _transitionDuration seconds of fixed-step time.
//
// It writes per-renderer values ("_TransitionRate", "_BeforeBaseColor",
// "_BaseColor") through a property block, so several seas can share one
// material; the sea shader shows "_BeforeBaseColor" at rate 0 and "_BaseColor"
// at rate 1.
//
// The engine drives it: Awake takes the starting position and offset, FixedUpdate
// moves the sea and advances a running fade. The first SetBaseColor shows its
// colour at once; every later one fades from the previous target colour.
#include <memory>

#include "core/Timer.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"

namespace Utilities {

class PolygonSeaController : public Engine::Behaviour {
    ENGINE_REFLECTED(PolygonSeaController)
public:
    // Starts a fade from the current colour to c (c at once on the first call).
    void SetBaseColor(Engine::Color c);

    float TransitionRate() const { return _transitionRate; }
    Engine::Color BeforeBaseColor() const { return _beforeBaseColor; }
    Engine::Color CurrentBaseColor() const { return _currentBaseColor; }
    const Timer* TransitionTimer() const { return _transitionTimer.get(); }

    void SetSeaRenderer(Engine::MeshRenderer* r) { _seaRenderer = r; }
    void SetOffsetTarget(Engine::Transform* t) { _offsetTarget = t; }
    void SetTransitionDuration(float d) { _transitionDuration = d; }

protected:
    void Awake() override;
    void FixedUpdate() override;

private:
    // Reads the renderer's values, sets "_TransitionRate" and writes them back.
    void UpdateTransitionRate();

    Engine::Ref<Engine::MeshRenderer> _seaRenderer;
    Engine::Ref<Engine::Transform> _offsetTarget;
    float _transitionDuration = 1.0f;
    float _transitionRate = 0.0f;
    Engine::Vector3 _initialPosition;
    Engine::Vector3 _initialOffset;
    Engine::Color _beforeBaseColor{0, 0, 0, 0};
    Engine::Color _currentBaseColor{0, 0, 0, 0};
    Engine::MaterialPropertyBlock _materialPropertyBlock;
    std::unique_ptr<Timer> _transitionTimer;
};

}  // namespace Utilities
