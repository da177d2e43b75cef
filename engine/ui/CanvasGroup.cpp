#include "engine/ui/CanvasGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"

namespace Engine {

ENGINE_REGISTER_COMPONENT(CanvasGroup);

void CanvasGroup::Reflect(Reflection::TypeBuilder<CanvasGroup>& b) {
    b.Property("alpha", &CanvasGroup::alpha, &CanvasGroup::SetAlpha)
        .Field("interactable", &CanvasGroup::interactable_)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts_)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups_);
}

// NaN would pass through clamp unchanged, so non-finite input becomes 0, positive infinity
// included.
void CanvasGroup::SetAlpha(float a) { alpha_ = std::isfinite(a) ? std::clamp(a, 0.0f, 1.0f) : 0.0f; }

namespace {
// Visits the enabled groups from the object up; the visitor returns false to stop.
template <class F>
void ForGroups(const GameObject* go, F&& f) {
    for (const GameObject* o = go; o; o = o->Parent()) {
        bool stop = false;
        // Runs every frame for every selectable and graphic: no list is built, and only
        // the behaviours are looked at (a group is one; transforms and rectangles are not).
        for (Behaviour* b : o->behaviours()) {
            auto* g = dynamic_cast<CanvasGroup*>(b);
            if (!g || !g->enabled()) continue;
            if (!f(*g) || g->ignoreParentGroups()) stop = true;
        }
        if (stop) return;
    }
}
}  // namespace

float CanvasGroup::EffectiveAlpha(const GameObject* go) {
    float a = 1;
    ForGroups(go, [&](const CanvasGroup& g) {
        a *= g.alpha();
        return true;
    });
    return a;
}

bool CanvasGroup::IsInteractable(const GameObject* go) {
    bool v = true;
    ForGroups(go, [&](const CanvasGroup& g) {
        // Once false, v stays false even if another group on this object is visited.
        v = v && g.interactable();
        return v;
    });
    return v;
}

bool CanvasGroup::BlocksRaycasts(const GameObject* go) {
    bool v = true;
    ForGroups(go, [&](const CanvasGroup& g) {
        v = v && g.blocksRaycasts();
        return v;
    });
    return v;
}

}  // namespace Engine
