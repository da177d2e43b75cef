#pragma once
// FullScreenInputHandler makes every pointer that is on the screen hit one
// receiver object, so that the receiver gets the UI event system's pointer events
// wherever the user touches. Each hit lies distanceFromCamera in front of the
// attached camera, facing it. It also remembers the last on-screen pointer
// position, in pixels and divided by the shorter screen side.
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Vector.h"
#include "engine/ui/EventSystem.h"

namespace Pelor {

class FullScreenInputHandler : public Engine::BaseRaycaster {
    ENGINE_REFLECTED(FullScreenInputHandler)
public:
    Engine::Vector2 NormalizedScreenPosition() const { return _normalizedScreenPosition; }
    Engine::Vector2 ScreenPosition() const { return _screenPosition; }

    Engine::Camera* eventCamera() const override { return attachedCamera.Get(); }
    // A pointer outside 0 <= x < W, 0 <= y < H adds nothing and changes nothing; so
    // does any pointer while no receiver is set (a hit on no object would hide the
    // other modules' hits).
    void Raycast(const Engine::PointerEventData& eventData, std::vector<Engine::RaycastResult>& results) override;

    Engine::Ref<Engine::Camera> attachedCamera;
    Engine::Ref<Engine::GameObject> receiver;
    float distanceFromCamera = 10.0f;

private:
    Engine::Vector2 _normalizedScreenPosition;
    Engine::Vector2 _screenPosition;
};

}  // namespace Pelor
