#pragma once
// Drives the active-ragdoll sample scene: at start every joint of the ragdoll is
// given the bone of the same name under the twin's root as its drive target, then
// the controller is initialized and set up. A joint can be torn off (the B key,
// or by itself after _breakAtSeconds) and a radial force knocks the figure down
// (Space, or after _forceAtSeconds); times of 0 switch the automatic ones off.
// With _holdRootInPlace the root joint's linear axes are locked after set-up and
// the bodies float without gravity, so the figure runs on the spot held at its
// hips: the physics layer keeps joint drives soft enough to stay stable at the
// fixed step, too soft to carry the body's weight through a running stride. The
// blast frees the root and gives the bodies their weight back: the figure falls.
#include <string>

#include "engine/assets/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/scene/Component.h"

namespace Engine {
class Transform;
}

namespace ActiveRagdoll {

class ActiveRagdollController;

class ActiveRagdollSample : public Engine::Behaviour {
    ENGINE_REFLECTED(ActiveRagdollSample)
public:
    void Start() override;
    void Update() override;

    void TearOffJoint();
    void Blast();

private:
    Engine::Ref<ActiveRagdollController> _controller;
    Engine::Ref<Engine::Transform> _twinRoot;
    std::string _breakJointName = "LeftLowerArm";
    float _breakAtSeconds = 0;
    float _forcePower = 6;  // m/s at the centre (a velocity change)
    float _forceRadius = 3;
    Engine::Vector3 _forceOffset{0.6f, 0.0f, 0.8f};  // from the spine, where the blast goes off
    float _upwardsModifier = 0.3f;
    float _forceAtSeconds = 0;
    bool _holdRootInPlace = true;

    float elapsed_ = 0;
    bool torn_ = false, blasted_ = false;
};

}  // namespace ActiveRagdoll
