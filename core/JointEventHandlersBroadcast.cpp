#include "core/JointEventHandlersBroadcast.h"

#include "engine/physics/Joint.h"

namespace Utilities {

ENGINE_REGISTER_COMPONENT(JointEventHandlersBroadcast);
// The joint is found on the object when the component is created, not set in templates.
void JointEventHandlersBroadcast::Reflect(Engine::Reflection::TypeBuilder<JointEventHandlersBroadcast>&) {}

void JointEventHandlersBroadcast::Initialize() { _joint = GetComponent<Engine::Joint>(); }

void JointEventHandlersBroadcast::OnJointBreak(float breakForce) { OnJointBreakHandler.Invoke(_joint.Get(), breakForce); }

}  // namespace Utilities
