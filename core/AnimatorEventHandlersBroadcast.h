#pragma once
// Re-raises the animator's reports of its object: the inverse-kinematics pass
// (per layer) and animation events that call OnAnimationEvent with a text.
#include <string>
#include <string_view>

#include "engine/assets/Reflection.h"
#include "engine/core/Event.h"
#include "engine/scene/Component.h"

namespace Utilities {

class AnimatorEventHandlersBroadcast : public Engine::Behaviour {
    ENGINE_REFLECTED(AnimatorEventHandlersBroadcast)

public:
    // The animator's inverse-kinematics pass for one layer.
    void OnAnimatorIK(int layerIndex) { OnAnimatorIKHandler.Invoke(layerIndex); }
    // An animation event calling OnAnimationEvent with a text.
    void OnAnimationEvent(std::string_view text) { OnAnimationEventHandler.Invoke(std::string(text)); }

    // (layer index).
    Engine::Event<int> OnAnimatorIKHandler;
    // (text of the animation event).
    Engine::Event<const std::string&> OnAnimationEventHandler;
};

}  // namespace Utilities
