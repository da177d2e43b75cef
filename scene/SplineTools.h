#pragma once
// Scene tools for Bezier splines.
//
// SplineLineDrawer draws a spline with line renderers every frame: the curve, and
// for each joint its two handles (handle - joint - handle) coloured by the joint's
// rule, with a small diamond on every control point. It follows the spline as its
// points move.
//
// SplinePointDragger lets the pointer drag a spline's control points: a press
// within _pickRadius pixels of a point (on screen) takes the nearest one, and
// while the pointer is held the point follows it on the plane through the point
// that faces the camera, through BezierSpline::SetControlPoint, so joints carry
// their handles and each joint's rule moves the other handle.
#include <vector>

#include "collections/BezierSpline.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Color.h"
#include "engine/core/Vector.h"
#include "engine/scene/Component.h"

namespace Engine {
class Camera;
class LineRenderer;
}  // namespace Engine

namespace Utilities {

class SplineLineDrawer : public Engine::Behaviour {
    ENGINE_REFLECTED(SplineLineDrawer)
public:
    void Awake() override;
    void LateUpdate() override { Redraw(); }
    // Brings the lines in line with the spline now.
    void Redraw();

    Engine::Ref<BezierSpline> _spline;
    int _segmentsPerCurve = 32;
    float _curveWidth = 0.08f;
    Engine::Color _curveColor{0.6f, 0.8f, 1.0f, 1.0f};
    bool _showHandles = true;
    float _handleWidth = 0.035f;
    float _markerSize = 0.16f;
    Engine::Color _freeColor{0.85f, 0.85f, 0.9f, 1.0f};
    Engine::Color _alignedColor{1.0f, 0.8f, 0.2f, 1.0f};
    Engine::Color _mirroredColor{0.3f, 0.9f, 1.0f, 1.0f};

private:
    Engine::LineRenderer* MakeLine(const char* name, float width, Engine::Color color);
    void Rebuild();

    Engine::Ref<Engine::LineRenderer> _curve;
    std::vector<Engine::Ref<Engine::LineRenderer>> _handles;  // one per joint
    std::vector<Engine::Ref<Engine::LineRenderer>> _markers;  // one per control point
};

class SplinePointDragger : public Engine::Behaviour {
    ENGINE_REFLECTED(SplinePointDragger)
public:
    void Update() override;
    // The control point being dragged, or -1.
    int DraggedIndex() const { return _dragged; }

    Engine::Ref<BezierSpline> _spline;
    Engine::Ref<Engine::Camera> _camera;  // the main camera when unset
    float _pickRadius = 40.0f;            // pixels

private:
    int _dragged = -1;
    Engine::Vector3 _planePoint;
    Engine::Vector3 _planeNormal;
};

}  // namespace Utilities
