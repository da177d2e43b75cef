/*
 * Hooks a zone to a collision broadcaster and passes each trigger contact on through the zone's
 * own events. Awake subscribes and OnDestroy unsubscribes, while SetBroadcast moves a live zone to
 * another source; the two tokens belong to whichever broadcaster _subscribed holds. Goal and
 * restart zones add only their type, whereas the division zone overrides both handlers to change
 * the blob that touched it.
 */
#include "game/TriggerBounds.h"

#include "core/CollisionEventHandlersBroadcast.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/GameEvents.h"
#include "liquid/MercuryController.h"

namespace Game {

ENGINE_REGISTER_ENUM(TriggerBoundsType, Goal, Restart, DivisionMercury);
ENGINE_REGISTER_COMPONENT(GoalTriggerBounds);
ENGINE_REGISTER_COMPONENT(RestartTriggerBounds);
ENGINE_REGISTER_COMPONENT(DivisionTriggerBounds);

void TriggerBounds::Reflect(Engine::Reflection::TypeBuilder<TriggerBounds>& b) {
    b.Field("_collisionEventHandlersBroadcast", &TriggerBounds::_collisionEventHandlersBroadcast);
}
void GoalTriggerBounds::Reflect(Engine::Reflection::TypeBuilder<GoalTriggerBounds>& b) { b.Base<TriggerBounds>(); }
void RestartTriggerBounds::Reflect(Engine::Reflection::TypeBuilder<RestartTriggerBounds>& b) {
    b.Base<TriggerBounds>();
}
void DivisionTriggerBounds::Reflect(Engine::Reflection::TypeBuilder<DivisionTriggerBounds>& b) {
    b.Base<TriggerBounds>().Field("_scaleMultiplier", &DivisionTriggerBounds::_scaleMultiplier);
}

// The tag is tested on the collider's own object, not on its ancestors; only the search for the
// zone climbs the hierarchy.
bool TriggerBounds::TryGetComponent(Engine::Collider* collider, TriggerBounds*& triggerBounds) {
    triggerBounds = nullptr;
    if (!collider || !collider->gameObject()->CompareTag(TAG_NAME)) return false;
    triggerBounds = collider->gameObject()->GetComponentInParent<TriggerBounds>(true);
    return triggerBounds != nullptr;
}

// Until this has run, Type() returns the default Goal whatever the concrete class.
void TriggerBounds::Awake() {
    Subscribe();
    _triggerBoundsType = ConcreteType();
}

// The subscribed lambdas capture this, so they must be gone before the zone is.
void TriggerBounds::OnDestroy() { Unsubscribe(); }

// The old subscription is dropped first. Before Awake the reference is only stored, because Awake
// subscribes itself and a second subscription would overwrite the first one's tokens.
void TriggerBounds::SetBroadcast(Utilities::CollisionEventHandlersBroadcast* broadcast) {
    Unsubscribe();
    _collisionEventHandlersBroadcast = broadcast;
    if (awoken()) Subscribe();
}

void TriggerBounds::Subscribe() {
    Utilities::CollisionEventHandlersBroadcast* b = _collisionEventHandlersBroadcast.Get();
    if (!b) return;
    // Through virtual calls, so the concrete zone's handlers run.
    _enterToken = b->OnTriggerEnterHandler.Subscribe(
        [this](Engine::Collider* other, Engine::Collider* self) { OnTriggerEnterHandler(other, self); });
    _exitToken = b->OnTriggerExitHandler.Subscribe(
        [this](Engine::Collider* other, Engine::Collider* self) { OnTriggerExitHandler(other, self); });
    // Remembered separately so that the tokens go back to the broadcaster that issued them, even
    // after the reflected reference has changed.
    _subscribed = b;
}

void TriggerBounds::Unsubscribe() {
    if (Utilities::CollisionEventHandlersBroadcast* b = _subscribed.Get()) {
        b->OnTriggerEnterHandler.Unsubscribe(_enterToken);
        b->OnTriggerExitHandler.Unsubscribe(_exitToken);
    }
    _subscribed = nullptr;
}

void TriggerBounds::OnTriggerEnterHandler(Engine::Collider* other, Engine::Collider* self) {
    NotifyTriggerEnter.Invoke(other, self);
}

void TriggerBounds::OnTriggerExitHandler(Engine::Collider* other, Engine::Collider* self) {
    NotifyTriggerExit.Invoke(other, self);
}

// Listeners are notified first, for any contact, so they run before the blob is altered. A core
// blob is neither detached nor locked but still takes the multiplier.
void DivisionTriggerBounds::OnTriggerEnterHandler(Engine::Collider* other, Engine::Collider* self) {
    NotifyTriggerEnter.Invoke(other, self);
    Raymarching::MercuryController* mercury = nullptr;
    if (!other || !Raymarching::MercuryController::TryGetComponentByBounds(other->gameObject(), mercury)) return;
    if (Engine::Log::Records(Engine::LogLevel::Info))
        Engine::Log::Info("[DivisionTriggerBounds.OnTriggerEnterHandler] mercuryController: " + mercury->gameObject()->name());
    if (!mercury->IsCore()) {
        // Fetched before the detach, because the effects below still need the former parent.
        Raymarching::MercuryController* parent = mercury->ConnectedMercuryController();
        const bool joined = parent != nullptr;
        mercury->DetachMercuryController();
        if (joined) {
            // The look of the split: the leaving blob is drawn still reaching back to the
            // liquid, a long neck that snaps and rings out (drawn only).
            const Engine::Vector3 back = parent->transform()->position() - mercury->transform()->position();
            // Points from the leaving blob to its former parent: with the parent at x = 0 and the
            // blob at x = 2, back.x is -2 and the kick is -1.
            mercury->KickStretch(back * 0.5f);
            mercury->KickWobble(-0.22f);
            parent->KickWobble(0.14f);
            GameEvents::MercurySplit.Invoke(mercury->transform()->position());
        }
        // Outside the joined test, so a blob that arrives already loose is locked as well.
        mercury->LockConnect();
    }
    mercury->SetScaleMultiplier(_scaleMultiplier);
}

// Undoes the lock and the multiplier set on entry, but does not rejoin a blob that was cut loose.
void DivisionTriggerBounds::OnTriggerExitHandler(Engine::Collider* other, Engine::Collider* self) {
    NotifyTriggerExit.Invoke(other, self);
    Raymarching::MercuryController* mercury = nullptr;
    if (!other || !Raymarching::MercuryController::TryGetComponentByBounds(other->gameObject(), mercury)) return;
    if (Engine::Log::Records(Engine::LogLevel::Info))
        Engine::Log::Info("[DivisionTriggerBounds.OnTriggerExitHandler] mercuryController: " + mercury->gameObject()->name());
    if (!mercury->IsCore()) mercury->UnlockConnect();
    mercury->ClearScaleMultiplier();
}

}  // namespace Game
