/*
 * Forwards every frame to the referenced controller's UpdateCursorLock, and does nothing while no
 * controller is set.
 */
#include "scene/Samples/FirstPersonSample.h"

#include "scene/FPSController.h"

namespace Utilities::Samples {

ENGINE_REGISTER_COMPONENT(FirstPersonSample);

void FirstPersonSample::Reflect(Engine::Reflection::TypeBuilder<FirstPersonSample>& b) {
    b.Field("_controller", &FirstPersonSample::_controller);
}

void FirstPersonSample::Update() {
    if (FPSController* c = _controller.Get()) c->UpdateCursorLock();
}

}  // namespace Utilities::Samples
