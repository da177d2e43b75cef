#pragma once
// Re-raises the physics engine's contact reports of one object as subscribable
// events that carry the object's own collider along, so that logic living on
// another object (a level zone, a blob, a character) can listen.
//
// Solid contacts are forwarded when they begin and end; a solid contact that
// persists is not forwarded. Trigger contacts are forwarded on enter, on every
// physics step while they stay, and on exit. Handlers run on the main thread
// inside the physics step that produced the report, in subscription order; a
// handler may subscribe or unsubscribe handlers of the same event, which takes
// effect from the next report. The broadcaster does not own its subscribers:
// each unsubscribes itself when it is destroyed.
#include "engine/assets/Reflection.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace Utilities {

class CollisionEventHandlersBroadcast : public Engine::Behaviour {
    ENGINE_REFLECTED(CollisionEventHandlersBroadcast)

public:
    // _collider = the collider on the same object. Also run when the component
    // is created.
    void Initialize();

    // The collider on the same object (nullptr when it has none).
    Engine::Collider* TargetCollider() const { return _collider.Get(); }

    // (collision report, own collider) when a solid contact begins / ends.
    Engine::Event<const Engine::Collision&, Engine::Collider*> OnCollisionEnterHandler;
    Engine::Event<const Engine::Collision&, Engine::Collider*> OnCollisionExitHandler;
    // (other collider, own collider) when another collider enters, stays in
    // (each physics step) or leaves this trigger collider.
    Engine::Event<Engine::Collider*, Engine::Collider*> OnTriggerEnterHandler;
    Engine::Event<Engine::Collider*, Engine::Collider*> OnTriggerStayHandler;
    Engine::Event<Engine::Collider*, Engine::Collider*> OnTriggerExitHandler;

protected:
    void Awake() override { Initialize(); }
    void OnCollisionEnter(const Engine::Collision& collision) override;
    void OnCollisionExit(const Engine::Collision& collision) override;
    void OnTriggerEnter(Engine::Collider* other) override;
    void OnTriggerStay(Engine::Collider* other) override;
    void OnTriggerExit(Engine::Collider* other) override;

private:
    Engine::Ref<Engine::Collider> _collider;
};

}  // namespace Utilities
