#pragma once
// Re-raises the break of the joint on its object as a subscribable event with
// the joint and the force that broke it. The physics engine reports the break
// after the step; the joint component itself goes at the end of the frame, so
// handlers still see it.
#include "engine/assets/Reflection.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace Engine {
class Joint;
}

namespace Utilities {

class JointEventHandlersBroadcast : public Engine::Behaviour {
    ENGINE_REFLECTED(JointEventHandlersBroadcast)

public:
    // _joint = the joint on the same object. Also run when the component is created.
    void Initialize();

    // The joint on the same object (nullptr when it has none or it is gone).
    Engine::Joint* TargetJoint() const { return _joint.Get(); }

    // (own joint, break force).
    Engine::Event<Engine::Joint*, float> OnJointBreakHandler;

protected:
    void Awake() override { Initialize(); }
    void OnJointBreak(float breakForce) override;

private:
    Engine::Ref<Engine::Joint> _joint;
};

}  // namespace Utilities
