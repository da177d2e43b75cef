#pragma once
// Drives the FirstPerson sample: keeps the controller's cursor lock up to date
// every frame (a click locks the cursor, Escape frees it), which the controller
// leaves to its owner.
#include "engine/assets/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace Utilities {
class FPSController;
}

namespace Utilities::Samples {

class FirstPersonSample : public Engine::Behaviour {
    ENGINE_REFLECTED(FirstPersonSample)
protected:
    void Update() override;

private:
    Engine::Ref<FPSController> _controller;
};

}  // namespace Utilities::Samples
