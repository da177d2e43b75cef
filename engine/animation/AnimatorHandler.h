#pragma once
// What an animator reports to the components of its own object: its
// inverse-kinematics pass, once per layer that has the pass switched on, and the
// animation events of the clips it plays. A component takes part by deriving from
// this interface as well as from its component base; only components that are
// enabled on an active object are called.
#include <string>

namespace Engine {

class IAnimatorHandler {
public:
    virtual ~IAnimatorHandler() = default;
    // Set the goals for this layer here (Animator::SetIKPosition and friends); the
    // animator solves them right after the call.
    virtual void OnAnimatorIK(int layerIndex) {}
    // An event of a playing clip was passed.
    virtual void OnAnimationEvent(const std::string& text) {}
};

}  // namespace Engine
