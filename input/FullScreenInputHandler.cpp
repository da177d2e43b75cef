/*
 * Adds one synthetic hit on the receiver for an on-screen pointer, without testing any geometry.
 * The stored positions change only when a hit is added, so they keep their last values while the
 * pointer is outside.
 */
#include "input/FullScreenInputHandler.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "input/ScreenSize.h"

namespace Pelor {

ENGINE_REGISTER_COMPONENT(FullScreenInputHandler);

void FullScreenInputHandler::Reflect(Engine::Reflection::TypeBuilder<FullScreenInputHandler>& b) {
    b.Field("attachedCamera", &FullScreenInputHandler::attachedCamera)
        .Field("receiver", &FullScreenInputHandler::receiver)
        .Field("distanceFromCamera", &FullScreenInputHandler::distanceFromCamera);
}

void FullScreenInputHandler::Raycast(const Engine::PointerEventData& eventData,
                                     std::vector<Engine::RaycastResult>& results) {
    const Utilities::ScreenPixels screen = Utilities::CurrentScreenPixels();
    const Engine::Vector2 p = eventData.position;
    if (p.x < 0 || p.y < 0 || p.x >= screen.width || p.y >= screen.height) return;
    if (!receiver) return;
    // Without a camera the hit is placed along the world's forward axis from the origin.
    Engine::Vector3 origin = Engine::Vector3::zero, forward = Engine::Vector3::forward;
    if (Engine::Camera* cam = attachedCamera.Get()) {
        origin = cam->transform()->position();
        forward = cam->transform()->forward();
    }
    Engine::RaycastResult r;
    r.gameObject = receiver;
    r.module = this;
    r.distance = distanceFromCamera;
    r.index = float(results.size());
    r.depth = 0;
    r.sortingLayer = 0;
    r.sortingOrder = 0;
    r.worldPosition = origin + forward * distanceFromCamera;
    r.worldNormal = -forward;
    r.screenPosition = p;
    r.displayIndex = 0;
    results.push_back(r);
    // One divisor for both axes keeps distances undistorted: on a 1080 x 1920 screen, (540, 960)
    // becomes (0.5, 0.889), so the longer axis exceeds 1.
    _normalizedScreenPosition = p / std::min(screen.width, screen.height);
    _screenPosition = p;
}

}  // namespace Pelor
