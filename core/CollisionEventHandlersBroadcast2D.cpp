/*
 * Hands each 2D contact callback on to its matching event, adding the collider held in _collider.
 * Initialize() settles that reference, and the callbacks only read it, so a subscriber receives
 * null when it resolves to nothing.
 */
#include "core/CollisionEventHandlersBroadcast2D.h"

#include "engine/physics2d/Collider2D.h"

namespace Utilities {

ENGINE_REGISTER_COMPONENT(CollisionEventHandlersBroadcast2D);
void CollisionEventHandlersBroadcast2D::Reflect(Engine::Reflection::TypeBuilder<CollisionEventHandlersBroadcast2D>& b) {
    b.Field("_collider", &CollisionEventHandlersBroadcast2D::_collider);
}

void CollisionEventHandlersBroadcast2D::Initialize() {
    // A collider already set through the reflected field is kept; GetComponent fills only an empty
    // reference. Events can therefore name a collider of another object than the one receiving the
    // callbacks.
    if (!_collider) _collider = GetComponent<Engine::Collider2D>();
}

void CollisionEventHandlersBroadcast2D::OnCollisionEnter2D(const Engine::Collision2D& collision) {
    OnCollisionEnterHandler2D.Invoke(collision, _collider.Get());
}

void CollisionEventHandlersBroadcast2D::OnCollisionExit2D(const Engine::Collision2D& collision) {
    OnCollisionExitHandler2D.Invoke(collision, _collider.Get());
}

void CollisionEventHandlersBroadcast2D::OnTriggerEnter2D(Engine::Collider2D* other) {
    OnTriggerEnterHandler2D.Invoke(other, _collider.Get());
}

void CollisionEventHandlersBroadcast2D::OnTriggerStay2D(Engine::Collider2D* other) {
    OnTriggerStayHandler2D.Invoke(other, _collider.Get());
}

void CollisionEventHandlersBroadcast2D::OnTriggerExit2D(Engine::Collider2D* other) {
    OnTriggerExitHandler2D.Invoke(other, _collider.Get());
}

}  // namespace Utilities
