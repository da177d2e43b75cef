#pragma once
// Drives one Character for the running-character sample scene: prepares it at
// start, then every frame samples the pointer and lets the character run and
// steer from the horizontal drag. A radial force (the Space key, or by itself
// after _forceAtSeconds when that is above 0) is sent through a ForceBroadcaster;
// the character, hit, takes the damage, turns ragdoll and is blown about by it.
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "game/Character.h"
#include "game/ForceBroadcaster.h"

namespace Utilities {
class InputController;
}

namespace Game {

class RunningCharacterSample : public CharacterController {
    ENGINE_REFLECTED(RunningCharacterSample)
public:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    ForceBroadcaster& Broadcaster() { return broadcaster_; }
    bool HasBeenHit() const { return hit_; }

private:
    void OnRadialForce(const RadialForceData& data);

    Engine::Ref<Utilities::InputController> _inputController;  // made at start
    float _moveSideLimit = 2.5f;
    float _forcePower = 7;  // m/s at the blast's centre (a velocity change)
    float _forceRadius = 4;
    Engine::Vector3 _forceOffset{1.2f, 0.4f, 0.6f};  // from the character, where the blast goes off
    float _upwardsModifier = 0.5f;
    float _forceDamage = 10;
    float _forceAtSeconds = 0;

    ForceBroadcaster broadcaster_;
    Engine::EventToken token_ = 0;
    float elapsed_ = 0;
    bool hit_ = false;
};

}  // namespace Game
