#include "engine/ui/GraphicRaycaster.h"

#include <algorithm>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace Engine {

ENGINE_REGISTER_COMPONENT(GraphicRaycaster);

void GraphicRaycaster::Reflect(Reflection::TypeBuilder<GraphicRaycaster>&) {}

Canvas* GraphicRaycaster::canvas() const { return GetComponent<Canvas>(); }

int GraphicRaycaster::sortOrderPriority() const {
    Canvas* c = canvas();
    // INT_MIN gives the lowest possible priority to a missing canvas or one that is not a
    // screen-space overlay.
    return c && c->rootCanvas()->renderMode() == RenderMode::ScreenSpaceOverlay ? c->rootCanvas()->sortingOrder()
                                                                                : INT_MIN;
}

int GraphicRaycaster::renderOrderPriority() const { return sortOrderPriority(); }

void GraphicRaycaster::Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) {
    Canvas* c = canvas();
    if (!c || !c->isActiveAndEnabled()) return;
    Canvas* root = c->rootCanvas();
    // World-space canvases need a camera ray; only screen-space canvases are hit here.
    if (root->renderMode() != RenderMode::ScreenSpaceOverlay) return;
    const Vector3 point(data.position, 0.0f);
    // Reused from cast to cast (the UI runs on the main thread): a moving pointer casts every frame.
    static std::vector<Graphic*> graphics;
    static std::vector<Canvas*> owners;
    root->GraphicsInOrder(graphics, &owners);
    const size_t first = results.size();
    for (size_t i = 0; i < graphics.size(); ++i) {
        Graphic* g = graphics[i];
        if (!g->raycastTarget() || owners[i] != c) continue;
        if (!g->IsHit(point) || !CanvasGroup::BlocksRaycasts(g->gameObject())) continue;
        RaycastResult r;
        r.gameObject = g->gameObject();
        r.module = this;
        r.depth = int(i);
        r.sortingOrder = root->sortingOrder();
        r.worldPosition = point;
        r.worldNormal = Vector3::back;
        r.screenPosition = data.position;
        results.push_back(r);
    }
    // The hits came in drawing order: topmost first is the reverse. Then number them.
    std::reverse(results.begin() + long(first), results.end());
    for (size_t i = first; i < results.size(); ++i) results[i].index = float(i - first);
}

}  // namespace Engine
