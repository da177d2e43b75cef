/*
 * Keeps an ordered polyline inside a referenced line renderer and lengthens it in even steps
 * towards each new point. The renderer holds the only copy of the points, so each step in
 * AddPosition measures from what is stored there. Without a renderer, reads report an empty line
 * or the zero vector, and additions are dropped with a warning.
 */
#include "scene/LineRendererController.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace Utilities {

ENGINE_REGISTER_COMPONENT(LineRendererController);

void LineRendererController::Reflect(Engine::Reflection::TypeBuilder<LineRendererController>& b) {
    b.Field("_lineRenderer", &LineRendererController::_lineRenderer)
        .Field("_allowAddPointDistance", &LineRendererController::_allowAddPointDistance)
        .Field("_globalOffset", &LineRendererController::_globalOffset);
}

int LineRendererController::PositionCount() const {
    Engine::LineRenderer* r = _lineRenderer.Get();
    return r ? r->positionCount() : 0;
}

std::vector<Engine::Vector3> LineRendererController::GetLinePositions() const {
    Engine::LineRenderer* r = _lineRenderer.Get();
    return r ? r->positions() : std::vector<Engine::Vector3>{};
}

Engine::Vector3 LineRendererController::GetPosition(int index) const {
    Engine::LineRenderer* r = _lineRenderer.Get();
    return r ? r->GetPosition(index) : Engine::Vector3::zero;
}

void LineRendererController::Clear() {
    if (Engine::LineRenderer* r = _lineRenderer.Get()) r->SetPositionCount(0);
}

void LineRendererController::AddPosition(Engine::Vector3 p) {
    Engine::LineRenderer* r = _lineRenderer.Get();
    if (!r) {
        Engine::Log::Warning("[LineRendererController.AddPosition] " + gameObject()->name() +
                             ": _lineRenderer is not set; the point is dropped");
        return;
    }
    // The first point is stored as given, before the spacing is checked, because there is nothing
    // yet to measure from.
    if (r->positionCount() == 0) {
        r->AddPosition(p + _globalOffset);
        return;
    }
    const float spacing = _allowAddPointDistance;
    // Written as a negated comparison so that a NaN spacing is refused along with zero and
    // negative ones.
    if (!(spacing > 0.0f)) {
        // A spacing of 0 would add points forever.
        Engine::Log::Error("[LineRendererController.AddPosition] " + gameObject()->name() +
                           ": _allowAddPointDistance must be greater than 0, got " + std::to_string(spacing));
        return;
    }
    // With spacing 1, a last point at x = 0 and p at x = 2.5, this adds x = 1 and x = 2, then
    // stops at the remaining 0.5. A gap equal to the spacing still gets its point.
    for (;;) {
        const Engine::Vector3 q = r->GetPosition(r->positionCount() - 1) - _globalOffset;
        const Engine::Vector3 gap = p - q;
        const float d = gap.Magnitude();
        if (d < spacing) break;
        r->AddPosition(q + gap * (spacing / d) + _globalOffset);
    }
}

}  // namespace Utilities
