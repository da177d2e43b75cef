#pragma once
// The raycaster module of a canvas: hits the canvas's graphics that are raycast
// targets, whose rectangle contains the pointer and whose canvas groups let
// raycasts through. Topmost (drawn last) first. Put it on the canvas object.
#include "engine/ui/EventSystem.h"

namespace Engine {

class Canvas;

class GraphicRaycaster : public BaseRaycaster {
    ENGINE_REFLECTED(GraphicRaycaster)
public:
    void Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) override;
    // Screen-space canvases sort by their sorting order.
    int sortOrderPriority() const override;
    int renderOrderPriority() const override;
    Canvas* canvas() const;
};

}  // namespace Engine
