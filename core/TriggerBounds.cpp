/*
 * Connects two kinds of trigger zone to a collision broadcaster and lets other code find a zone
 * from the collider it touched. On waking, a zone subscribes to the broadcaster's enter reports
 * and, for TriggerBounds, tags the collider's object; the lookup later relies on that tag and on
 * the parent link. Without a broadcaster a zone logs an error and stays silent.
 */
#include "core/TriggerBounds.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"

namespace Utilities {

ENGINE_REGISTER_ENUM_VALUES(TriggerType, {"Goal", 0}, {"Restart", 1}, {"Damage", 2}, {"Dead", 3}, {"Fall", 4},
                            {"Buoyancy", 5});

ENGINE_REGISTER_COMPONENT_NAMED(TriggerBounds, "Utilities.TriggerBounds");
void TriggerBounds::Reflect(Engine::Reflection::TypeBuilder<TriggerBounds>& b) {
    b.Field("_boundsTriggerType", &TriggerBounds::_boundsTriggerType)
        .Field("_collisionEventHandlersBroadcast", &TriggerBounds::_collisionEventHandlersBroadcast);
}

bool TriggerBounds::TryGetComponentByTag(const Engine::GameObject* obj, TriggerBounds*& triggerBounds) {
    // Cleared first, so every failing path leaves null instead of the caller's old pointer.
    triggerBounds = nullptr;
    if (!obj || !obj->CompareTag(TAG_NAME)) return false;
    // The search goes exactly one level up, so the zone must sit on the direct parent of the
    // tagged object.
    const Engine::GameObject* parent = obj->Parent();
    if (!parent) return false;
    triggerBounds = parent->GetComponent<TriggerBounds>();
    return triggerBounds != nullptr;
}

bool TriggerBounds::TryGetComponentByTag(const Engine::Component* obj, TriggerBounds*& triggerBounds) {
    return TryGetComponentByTag(obj ? obj->gameObject() : nullptr, triggerBounds);
}

void TriggerBounds::Awake() {
    CollisionEventHandlersBroadcast* broadcast = _collisionEventHandlersBroadcast.Get();
    if (!broadcast) {
        Engine::Log::Error("[TriggerBounds.Awake] " + gameObject()->name() +
                           ": _collisionEventHandlersBroadcast is not set; the zone reports nothing");
        return;
    }
    broadcast->Initialize();
    broadcast->OnTriggerEnterHandler.Subscribe(this, &TriggerBounds::OnTriggerEnterHandler);
    // Without a target collider, the broadcaster's own object takes the tag instead.
    Engine::Collider* collider = broadcast->TargetCollider();
    (collider ? collider->gameObject() : broadcast->gameObject())->SetTag(TAG_NAME);
}

void TriggerBounds::OnDestroy() {
    if (CollisionEventHandlersBroadcast* broadcast = _collisionEventHandlersBroadcast.Get())
        broadcast->OnTriggerEnterHandler.Unsubscribe(this, &TriggerBounds::OnTriggerEnterHandler);
}

ENGINE_REGISTER_COMPONENT(ClearBounds);
void ClearBounds::Reflect(Engine::Reflection::TypeBuilder<ClearBounds>& b) {
    b.Field("_collisionEventHandlersBroadcast", &ClearBounds::_collisionEventHandlersBroadcast);
}

void ClearBounds::Awake() {
    if (CollisionEventHandlersBroadcast* broadcast = _collisionEventHandlersBroadcast.Get())
        broadcast->OnTriggerEnterHandler.Subscribe(this, &ClearBounds::OnTriggerEnterHandler);
    else
        Engine::Log::Error("[ClearBounds.Awake] " + gameObject()->name() +
                           ": _collisionEventHandlersBroadcast is not set; the zone reports nothing");
    _isHittedFlagWatcher = FlagWatcher(false, true);
}

// The frame loop runs FixedUpdate before the physics step, so a contact latched during one step
// reaches the watcher in the next.
void ClearBounds::FixedUpdate() { _isHittedFlagWatcher.Watch(_isHitted); }

void ClearBounds::OnDisable() {
    if (CollisionEventHandlersBroadcast* broadcast = _collisionEventHandlersBroadcast.Get())
        broadcast->OnTriggerEnterHandler.Unsubscribe(this, &ClearBounds::OnTriggerEnterHandler);
}

void ClearBounds::OnTriggerEnterHandler(Engine::Collider* other, Engine::Collider*) {
    // Nothing sets the latch back to false, so later contacts change nothing. Colliders with other
    // tags are ignored.
    if (other && other->CompareTag("Player")) _isHitted = true;
}

}  // namespace Utilities
