#pragma once
// Radial force messages: the parameters of an explosion-like push, and a plain
// broadcaster that hands one to every subscriber.
#include "engine/core/Event.h"
#include "engine/core/Vector.h"
#include "engine/physics/PhysicsTypes.h"

namespace Game {

struct RadialForceData {
    float ForcePower = 0;
    float ForceRadius = 0;
    Engine::Vector3 ForceOrigin{0, 0, 0};
    Engine::ForceMode ForceMode = Engine::ForceMode::Force;
    float Damage = 0;
    float UpwardsModifier = 0;
};

class ForceBroadcaster {
public:
    Engine::Event<const RadialForceData&> OnReceivedRadialForce;
    // Raises OnReceivedRadialForce (nothing happens without subscribers).
    void SendRadialForce(const RadialForceData& radialForceData) { OnReceivedRadialForce.Invoke(radialForceData); }
};

}  // namespace Game
