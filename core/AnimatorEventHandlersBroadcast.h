#pragma once
// Re-raises the animator's reports of its object: the inverse-kinematics pass
// (per layer) and animation events that call OnAnimationEvent with a text. The
// animator on the same object finds it as one of its handlers.
#include <string>

#include "engine/animation/AnimatorHandler.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Event.h"
#include "engine/scene/Component.h"

namespace Utilities {

class AnimatorEventHandlersBroadcast : public Engine::Behaviour, public Engine::IAnimatorHandler {
    ENGINE_REFLECTED(AnimatorEventHandlersBroadcast)

public:
    // The animator's inverse-kinematics pass for one layer.
    void OnAnimatorIK(int layerIndex) override { OnAnimatorIKHandler.Invoke(layerIndex); }
    // An animation event calling OnAnimationEvent with a text.
    void OnAnimationEvent(const std::string& text) override { OnAnimationEventHandler.Invoke(text); }

    // (layer index).
    Engine::Event<int> OnAnimatorIKHandler;
    // (text of the animation event).
    Engine::Event<const std::string&> OnAnimationEventHandler;
};

}  // namespace Utilities
