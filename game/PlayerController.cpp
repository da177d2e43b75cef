/*
 * Turns the core body's trigger contacts into two flags that are set here and never cleared, so a
 * new attempt needs a new component. Initialize subscribes the handler and keeps its token, which
 * a repeated Initialize and OnDestroy both use to unsubscribe.
 */
#include "game/PlayerController.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/CarrierController.h"
#include "game/TriggerBounds.h"
#include "liquid/MercuryController.h"

namespace Game {

ENGINE_REGISTER_COMPONENT(PlayerController);

void PlayerController::Reflect(Engine::Reflection::TypeBuilder<PlayerController>& b) {
    b.Field("_physicsLayerMasks", &PlayerController::_physicsLayerMasks);
}

PlayerController::~PlayerController() = default;

PlayerController::SelectingInfo::SelectingInfo(Game::CarrierController* carrier, Engine::Rigidbody* anchor)
    : CarrierController(carrier), MovableAnchor(anchor) {}

void PlayerController::Initialize(StageManager*, Raymarching::MercuryController* mercuryController,
                                  CarrierController* carrierController) {
    // On a repeated call the earlier body must be dropped first, or its contacts would go on
    // setting the flags.
    if (Raymarching::MercuryController* old = _coreMercuryController.Get()) old->NotifyTriggerEnter.Unsubscribe(_enterToken);
    _coreMercuryController = mercuryController;
    _coreMercuryCarrierController = carrierController;
    // Each layer number sets one bit: layers 3 and 8 give 0x108. The modulo keeps the shift below
    // 32, so 35 sets bit 3 again.
    for (int n : _physicsLayerMasks) _physicsLayerMask |= 1u << (unsigned(n) % 32u);
    if (mercuryController)
        _enterToken = mercuryController->NotifyTriggerEnter.Subscribe(
            [this](Engine::Collider* other, Engine::Collider* self) { OnCoreMercuryTriggerEnter(other, self); });
}

void PlayerController::OnDestroy() {
    // The handler captures `this`, so it must not outlive this component on a body that is still
    // there.
    if (Raymarching::MercuryController* core = _coreMercuryController.Get())
        core->NotifyTriggerEnter.Unsubscribe(_enterToken);
}

int PlayerController::ConnectedCount() const {
    Raymarching::MercuryController* core = _coreMercuryController.Get();
    return core ? core->AllConnectedOtherMercuryControllersCount() : 0;
}

void PlayerController::OnCoreMercuryTriggerEnter(Engine::Collider* other, Engine::Collider*) {
    TriggerBounds* zone = nullptr;
    if (!TriggerBounds::TryGetComponent(other, zone)) return;
    switch (zone->Type()) {
        case TriggerBoundsType::Restart: _isNeededRestart = true; break;
        case TriggerBoundsType::Goal: _isReachedGoal = true; break;
        // Contact with a division zone changes neither flag.
        case TriggerBoundsType::DivisionMercury: break;
    }
}

}  // namespace Game
