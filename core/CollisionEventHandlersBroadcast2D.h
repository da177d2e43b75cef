#pragma once
// The 2D twin of CollisionEventHandlersBroadcast: re-raises the 2D physics
// engine's contact reports of one object with the object's own 2D collider.
// Solid contacts are forwarded when they begin and end (not while they
// persist); trigger contacts on enter, every step while they stay, and exit.
#include "engine/assets/Reflection.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace Utilities {

class CollisionEventHandlersBroadcast2D : public Engine::Behaviour {
    ENGINE_REFLECTED(CollisionEventHandlersBroadcast2D)

public:
    // If _collider is not set, takes the 2D collider on the same object. Also
    // run when the component is created.
    void Initialize();

    Engine::Collider2D* TargetCollider() const { return _collider.Get(); }

    // (2D collision report, own 2D collider).
    Engine::Event<const Engine::Collision2D&, Engine::Collider2D*> OnCollisionEnterHandler2D;
    Engine::Event<const Engine::Collision2D&, Engine::Collider2D*> OnCollisionExitHandler2D;
    // (other 2D collider, own 2D collider).
    Engine::Event<Engine::Collider2D*, Engine::Collider2D*> OnTriggerEnterHandler2D;
    Engine::Event<Engine::Collider2D*, Engine::Collider2D*> OnTriggerStayHandler2D;
    Engine::Event<Engine::Collider2D*, Engine::Collider2D*> OnTriggerExitHandler2D;

protected:
    void Awake() override { Initialize(); }
    void OnCollisionEnter2D(const Engine::Collision2D& collision) override;
    void OnCollisionExit2D(const Engine::Collision2D& collision) override;
    void OnTriggerEnter2D(Engine::Collider2D* other) override;
    void OnTriggerStay2D(Engine::Collider2D* other) override;
    void OnTriggerExit2D(Engine::Collider2D* other) override;

private:
    // May be set in a template to another object's collider.
    Engine::Ref<Engine::Collider2D> _collider;
};

}  // namespace Utilities
