/*
 * Turns an object's collision and trigger callbacks into events. Each callback forwards what it
 * received together with the object's own collider, so one handler can serve several objects and
 * tell them apart. The collider is looked up in Initialize, which has to run before the callbacks
 * for them to pass it on.
 */
#include "core/CollisionEventHandlersBroadcast.h"

#include "engine/physics/Collider.h"

namespace Utilities {

ENGINE_REGISTER_COMPONENT(CollisionEventHandlersBroadcast);
// The collider is found on the object when the component is created, not set in templates.
void CollisionEventHandlersBroadcast::Reflect(Engine::Reflection::TypeBuilder<CollisionEventHandlersBroadcast>&) {}

// The lookup is not repeated, so a collider added later is not picked up.
void CollisionEventHandlersBroadcast::Initialize() { _collider = GetComponent<Engine::Collider>(); }

void CollisionEventHandlersBroadcast::OnCollisionEnter(const Engine::Collision& collision) {
    OnCollisionEnterHandler.Invoke(collision, _collider.Get());
}

void CollisionEventHandlersBroadcast::OnCollisionExit(const Engine::Collision& collision) {
    OnCollisionExitHandler.Invoke(collision, _collider.Get());
}

void CollisionEventHandlersBroadcast::OnTriggerEnter(Engine::Collider* other) {
    OnTriggerEnterHandler.Invoke(other, _collider.Get());
}

void CollisionEventHandlersBroadcast::OnTriggerStay(Engine::Collider* other) {
    OnTriggerStayHandler.Invoke(other, _collider.Get());
}

void CollisionEventHandlersBroadcast::OnTriggerExit(Engine::Collider* other) {
    OnTriggerExitHandler.Invoke(other, _collider.Get());
}

}  // namespace Utilities
