#pragma once
// Level trigger zones. A goal zone ends the level as cleared and a restart zone
// makes it reload; both only re-raise their contacts, the player controller
// recognises them when the player's blob touches them. A division zone acts
// itself: every joined blob that enters is cut loose and locked against joining,
// and every blob inside takes the zone's size multiplier.
//
// The zone's collider object must carry the tag "TriggerBounds"; the zone
// component sits on that object or on one of its ancestors.
#include "engine/assets/Reflection.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace Engine {
class Collider;
}
namespace Utilities {
class CollisionEventHandlersBroadcast;
}

namespace Game {

enum class TriggerBoundsType : int { Goal = 0, Restart = 1, DivisionMercury = 2 };

class TriggerBounds : public Engine::Behaviour {
public:
    static constexpr const char* TAG_NAME = "TriggerBounds";
    static void Reflect(Engine::Reflection::TypeBuilder<TriggerBounds>& b);

    TriggerBoundsType Type() const { return _triggerBoundsType; }

    // If the collider's object carries the tag "TriggerBounds": the first zone on that
    // object or one of its ancestors. False with an empty result otherwise.
    static bool TryGetComponent(Engine::Collider* collider, TriggerBounds*& triggerBounds);

    // Re-raised trigger contacts: (other collider, zone collider).
    Engine::Event<Engine::Collider*, Engine::Collider*> NotifyTriggerEnter;
    Engine::Event<Engine::Collider*, Engine::Collider*> NotifyTriggerExit;

    virtual void OnTriggerEnterHandler(Engine::Collider* other, Engine::Collider* self);
    virtual void OnTriggerExitHandler(Engine::Collider* other, Engine::Collider* self);

    void SetBroadcast(Utilities::CollisionEventHandlersBroadcast* broadcast);

protected:
    // The creation step: hooks the handlers to the broadcaster, then takes the
    // concrete type.
    void Awake() override;
    void OnDestroy() override;
    virtual TriggerBoundsType ConcreteType() const = 0;

    Engine::Ref<Utilities::CollisionEventHandlersBroadcast> _collisionEventHandlersBroadcast;
    TriggerBoundsType _triggerBoundsType = TriggerBoundsType::Goal;

private:
    void Subscribe();
    void Unsubscribe();
    Engine::Ref<Utilities::CollisionEventHandlersBroadcast> _subscribed;
    Engine::EventToken _enterToken = 0;
    Engine::EventToken _exitToken = 0;
};

class GoalTriggerBounds : public TriggerBounds {
    ENGINE_REFLECTED(GoalTriggerBounds)
protected:
    TriggerBoundsType ConcreteType() const override { return TriggerBoundsType::Goal; }
};

class RestartTriggerBounds : public TriggerBounds {
    ENGINE_REFLECTED(RestartTriggerBounds)
protected:
    TriggerBoundsType ConcreteType() const override { return TriggerBoundsType::Restart; }
};

class DivisionTriggerBounds : public TriggerBounds {
    ENGINE_REFLECTED(DivisionTriggerBounds)
public:
    void OnTriggerEnterHandler(Engine::Collider* other, Engine::Collider* self) override;
    void OnTriggerExitHandler(Engine::Collider* other, Engine::Collider* self) override;
    float ScaleMultiplier() const { return _scaleMultiplier; }
    void SetScaleMultiplier(float m) { _scaleMultiplier = m; }

protected:
    TriggerBoundsType ConcreteType() const override { return TriggerBoundsType::DivisionMercury; }

private:
    float _scaleMultiplier = 1.0f;
};

}  // namespace Game
