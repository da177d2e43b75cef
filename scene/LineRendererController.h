#pragma once
// A drawn polyline (a line renderer's ordered world points) that grows with
// evenly spaced points as the user drags: AddPosition fills the gap from the
// last point towards the given one with points exactly _allowAddPointDistance
// apart and leaves a remainder shorter than that for later calls.
//
// _globalOffset is added to every point as it is stored; the spacing is measured
// without it (the last point minus the offset), so an offset only shifts the
// line and never keeps the gap from closing.
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/Component.h"

namespace Utilities {

class LineRendererController : public Engine::Behaviour {
    ENGINE_REFLECTED(LineRendererController)
public:
    int PositionCount() const;
    // More than one point.
    bool HasPosition() const { return PositionCount() > 1; }
    // A copy of the points in order.
    std::vector<Engine::Vector3> GetLinePositions() const;
    // The point at an index (zero outside the line).
    Engine::Vector3 GetPosition(int index) const;
    void Clear();
    void AddPosition(Engine::Vector3 p);

    Engine::LineRenderer* LineRenderer() const { return _lineRenderer.Get(); }
    void SetLineRenderer(Engine::LineRenderer* r) { _lineRenderer = r; }
    void SetAllowAddPointDistance(float d) { _allowAddPointDistance = d; }
    void SetGlobalOffset(Engine::Vector3 o) { _globalOffset = o; }

private:
    Engine::Ref<Engine::LineRenderer> _lineRenderer;
    float _allowAddPointDistance = 1.0f;
    Engine::Vector3 _globalOffset;
};

}  // namespace Utilities
