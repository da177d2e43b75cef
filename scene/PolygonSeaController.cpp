/*
 * Moves a surface along z with a target and fades its base colour through per-renderer shader
 * values. SetBaseColor records the old and new colours and restarts the timer; FixedUpdate then
 * advances the timer, whose callbacks write the rate to the renderer. Awake must run before the
 * first FixedUpdate, since the position is computed from the values it saves.
 */
#include "scene/PolygonSeaController.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace Utilities {

ENGINE_REGISTER_COMPONENT(PolygonSeaController);

void PolygonSeaController::Reflect(Engine::Reflection::TypeBuilder<PolygonSeaController>& b) {
    b.Field("_seaRenderer", &PolygonSeaController::_seaRenderer)
        .Field("_offsetTarget", &PolygonSeaController::_offsetTarget)
        .Field("_transitionDuration", &PolygonSeaController::_transitionDuration)
        .Field("_transitionRate", &PolygonSeaController::_transitionRate);
}

void PolygonSeaController::Awake() {
    _initialPosition = transform()->position();
    Engine::Transform* target = _offsetTarget.Get();
    if (!target)
        Engine::Log::Warning("[PolygonSeaController] " + gameObject()->name() +
                             ": _offsetTarget is not set; the sea stays where it is");
    // Only the z part is used later. A sea at z = 50 with its target at z = 10 gives 40, so a
    // target at z = 25 puts the sea at z = 65. Without a target the offset is the sea's own start
    // position.
    _initialOffset = _initialPosition - (target ? target->position() : Engine::Vector3::zero);
}

void PolygonSeaController::FixedUpdate() {
    if (Engine::Transform* target = _offsetTarget.Get())
        transform()->SetPosition({_initialPosition.x, _initialPosition.y, target->position().z + _initialOffset.z});
    // There is no timer until the first SetBaseColor, so no fade can run before then.
    if (_transitionTimer)
        _transitionTimer->ManualFixedUpdate(
            [this](float rate) {
                _transitionRate = rate;
                UpdateTransitionRate();
            },
            [this] {
                // Writes exactly 1 at the end, so the fade finishes on the new colour whatever
                // rate was reported last.
                _transitionRate = 1.0f;
                UpdateTransitionRate();
            });
}

void PolygonSeaController::UpdateTransitionRate() {
    Engine::MeshRenderer* r = _seaRenderer.Get();
    if (!r) return;
    // Fetches the current block first because setting a block replaces the whole set; without this
    // the two colours written by SetBaseColor would be lost.
    r->GetPropertyBlock(_materialPropertyBlock);
    _materialPropertyBlock.SetFloat("_TransitionRate", _transitionRate);
    r->SetPropertyBlock(_materialPropertyBlock);
}

void PolygonSeaController::SetBaseColor(Engine::Color c) {
    // The old target becomes the start colour even if its fade has not finished, so a call in
    // mid-fade starts from that target and not from the blend on screen.
    _beforeBaseColor = _currentBaseColor;
    _currentBaseColor = c;
    if (Engine::MeshRenderer* r = _seaRenderer.Get()) {
        r->GetPropertyBlock(_materialPropertyBlock);
        _materialPropertyBlock.SetColor("_BeforeBaseColor", _beforeBaseColor);
        _materialPropertyBlock.SetColor("_BaseColor", _currentBaseColor);
        r->SetPropertyBlock(_materialPropertyBlock);
    }
    // The game is always in play here (there is no editor mode to stop in).
    if (_transitionTimer) {
        // The rate returns to 0 at once, so the new colour does not show at full strength before
        // the timer's first step.
        _transitionRate = 0.0f;
        UpdateTransitionRate();
        _transitionTimer->Start();
    } else {
        // The first colour shows at once; the timer waits idle for the next one.
        _transitionTimer = std::make_unique<Timer>(_transitionDuration);
        _transitionRate = 1.0f;
        UpdateTransitionRate();
    }
}

}  // namespace Utilities
