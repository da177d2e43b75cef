#pragma once
// Trigger zones of the utility library, built on the collision broadcaster
// (the game's level zones are a separate family that shares the name
// TriggerBounds). Both act only when placed in a scene; their handlers run
// inside the physics step that produced the report.
//
// TriggerBounds marks its broadcaster's collider object with the tag
// "TriggerBounds", so that whoever touches the collider can find the zone: the
// zone component sits on a parent object and its collider on a child, and
// TryGetComponentByTag goes from the tagged child to its parent.
//
// ClearBounds latches the first contact of a collider tagged "Player" and feeds
// the latched flag to a rising-edge watcher every fixed step.
#include <string>

#include "core/CollisionEventHandlersBroadcast.h"
#include "core/FlagWatcher.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace Utilities {

enum class TriggerType { Goal = 0, Restart = 1, Damage = 2, Dead = 3, Fall = 4, Buoyancy = 5 };

class TriggerBounds : public Engine::Behaviour {
public:
    // Registered as "Utilities.TriggerBounds" (the level zones own the plain name).
    static void Reflect(Engine::Reflection::TypeBuilder<TriggerBounds>& b);
    std::string TypeName() const override { return "Utilities.TriggerBounds"; }

    static constexpr const char* TAG_NAME = "TriggerBounds";

    // If obj is tagged "TriggerBounds", the TriggerBounds on obj's parent object
    // (true when there is one); otherwise false without looking further.
    static bool TryGetComponentByTag(const Engine::GameObject* obj, TriggerBounds*& triggerBounds);
    static bool TryGetComponentByTag(const Engine::Component* obj, TriggerBounds*& triggerBounds);

    TriggerType BoundsTriggerType() const { return _boundsTriggerType; }

    // Raised for each collider entering the zone's collider; does nothing here.
    virtual void OnTriggerEnterHandler(Engine::Collider* other, Engine::Collider* self) {}

protected:
    void Awake() override;
    void OnDestroy() override;

    TriggerType _boundsTriggerType = TriggerType::Goal;
    Engine::Ref<CollisionEventHandlersBroadcast> _collisionEventHandlersBroadcast;
};

class ClearBounds : public Engine::Behaviour {
    ENGINE_REFLECTED(ClearBounds)

protected:
    void Awake() override;
    void FixedUpdate() override;
    // Unsubscribes for good: enabling the component again does not subscribe again.
    void OnDisable() override;

private:
    friend class ClearBoundsProbe;  // lets tests read the latch, which nothing else may
    void OnTriggerEnterHandler(Engine::Collider* other, Engine::Collider* self);

    Engine::Ref<CollisionEventHandlersBroadcast> _collisionEventHandlersBroadcast;
    bool _isHitted = false;
    FlagWatcher _isHittedFlagWatcher{false, true};
};

}  // namespace Utilities
