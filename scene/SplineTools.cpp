/*
 * Draws a spline with line renderers and lets the pointer move its control points. The drawer
 * keeps its line objects and writes new positions and colours into them in LateUpdate, replacing
 * the handle and marker lines only when their number no longer fits the spline. The dragger
 * changes the spline in Update, so a drag is drawn in the same frame. Control points are in the
 * spline's local space, so both classes convert them through its transform.
 */
#include "scene/SplineTools.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/GameObject.h"

namespace Utilities {

using Engine::Vector3;

ENGINE_REGISTER_COMPONENT(SplineLineDrawer);
ENGINE_REGISTER_COMPONENT(SplinePointDragger);

// ---- SplineLineDrawer ----

void SplineLineDrawer::Reflect(Engine::Reflection::TypeBuilder<SplineLineDrawer>& b) {
    b.Field("_spline", &SplineLineDrawer::_spline)
        .Field("_segmentsPerCurve", &SplineLineDrawer::_segmentsPerCurve)
        .Field("_curveWidth", &SplineLineDrawer::_curveWidth)
        .Field("_curveColor", &SplineLineDrawer::_curveColor)
        .Field("_showHandles", &SplineLineDrawer::_showHandles)
        .Field("_handleWidth", &SplineLineDrawer::_handleWidth)
        .Field("_markerSize", &SplineLineDrawer::_markerSize)
        .Field("_freeColor", &SplineLineDrawer::_freeColor)
        .Field("_alignedColor", &SplineLineDrawer::_alignedColor)
        .Field("_mirroredColor", &SplineLineDrawer::_mirroredColor);
}

// The line's object is a child of the drawer, but its positions are in world space, so moving the
// drawer does not shift what is drawn.
Engine::LineRenderer* SplineLineDrawer::MakeLine(const char* name, float width, Engine::Color color) {
    Engine::GameObject* go = Engine::GameObject::Create(name, gameObject()->scene());
    go->transform()->SetParent(transform(), false);
    auto* line = go->AddComponent<Engine::LineRenderer>();
    line->startWidth = line->endWidth = width;
    line->startColor = line->endColor = color;
    line->useWorldSpace = true;
    return line;
}

void SplineLineDrawer::Awake() { Rebuild(); }

// Discards the handle and marker lines and makes a set that fits the spline. The curve's line is
// made once and kept, since Redraw only has to change its number of positions. With no spline, or
// with handles turned off, both lists stay empty.
void SplineLineDrawer::Rebuild() {
    for (auto* list : {&_handles, &_markers})
        for (auto& l : *list)
            if (l) Engine::Object::Destroy(l->gameObject());
    _handles.clear();
    _markers.clear();
    if (!_curve) _curve = MakeLine("Curve", _curveWidth, _curveColor);
    BezierSpline* s = _spline.Get();
    if (!s || !_showHandles) return;
    // Neighbouring curves share a joint, hence one line more than there are curves: two curves
    // have joints 0, 1 and 2.
    for (int k = 0; k <= s->CurveCount(); ++k) _handles.push_back(MakeLine("Handles", _handleWidth, _freeColor));
    for (int i = 0; i < s->ControlPointCount(); ++i) {
        Engine::LineRenderer* m = MakeLine("Marker", _handleWidth, Engine::Color::white);
        m->loop = true;
        _markers.push_back(m);
    }
}

void SplineLineDrawer::Redraw() {
    BezierSpline* s = _spline.Get();
    if (!s) return;
    // The sizes are compared only while handles are shown; when they are hidden the lists are
    // empty and would never match.
    if (_showHandles && (_handles.size() != size_t(s->CurveCount()) + 1 ||
                         _markers.size() != size_t(s->ControlPointCount())))
        Rebuild();
    if (Engine::LineRenderer* curve = _curve.Get()) {
        // Both factors are at least 1, so the division by n below is valid. With 32 segments and
        // two curves n is 64, which takes 65 positions to include both ends.
        const int n = std::max(1, _segmentsPerCurve) * std::max(1, s->CurveCount());
        curve->SetPositionCount(n + 1);
        for (int i = 0; i <= n; ++i) curve->SetPosition(i, s->GetPoint(float(i) / float(n)));
    }
    if (!_showHandles) return;
    Engine::Transform* t = s->transform();
    const int count = s->ControlPointCount();
    for (int k = 0; k < int(_handles.size()); ++k) {
        Engine::LineRenderer* h = _handles[size_t(k)].Get();
        if (!h) continue;
        // Every third control point is a joint with its handles on either side: k = 1 joins points
        // 2, 3 and 4. The bounds checks below leave out a handle that does not exist, so the line
        // at an open end has two points instead of three.
        const int joint = 3 * k;
        std::vector<Vector3> pts;
        if (joint - 1 >= 0) pts.push_back(t->TransformPoint(s->GetControlPoint(joint - 1)));
        pts.push_back(t->TransformPoint(s->GetControlPoint(joint)));
        if (joint + 1 < count) pts.push_back(t->TransformPoint(s->GetControlPoint(joint + 1)));
        h->SetPositions(pts);
        Engine::Color c = _freeColor;
        switch (s->GetControlPointMode(joint)) {
            case BezierControlPointMode::Aligned: c = _alignedColor; break;
            case BezierControlPointMode::Mirrored: c = _mirroredColor; break;
            default: break;
        }
        h->startColor = h->endColor = c;
    }
    // Diamonds facing the camera's view axis (the spline's plane in the samples).
    Engine::Camera* cam = Engine::Camera::main();
    const Vector3 right = cam ? cam->transform()->right() : Vector3::right;
    const Vector3 up = cam ? cam->transform()->up() : Vector3::up;
    const float r = _markerSize * 0.5f;
    for (int i = 0; i < int(_markers.size()); ++i) {
        Engine::LineRenderer* m = _markers[size_t(i)].Get();
        if (!m) continue;
        const Vector3 p = t->TransformPoint(s->GetControlPoint(i));
        const float size = i % 3 == 0 ? r * 1.4f : r;  // joints a little larger
        // The corners run top, right, bottom, left, and the loop flag set in Rebuild closes the
        // last side.
        m->SetPositions({p + up * size, p + right * size, p - up * size, p - right * size});
        Engine::Color c = i % 3 == 0 ? Engine::Color::white : _freeColor;
        // Joints stay white; only handles show the colour of their mode.
        if (i % 3 != 0) {
            switch (s->GetControlPointMode(i)) {
                case BezierControlPointMode::Aligned: c = _alignedColor; break;
                case BezierControlPointMode::Mirrored: c = _mirroredColor; break;
                default: break;
            }
        }
        m->startColor = m->endColor = c;
    }
}

// ---- SplinePointDragger ----

void SplinePointDragger::Reflect(Engine::Reflection::TypeBuilder<SplinePointDragger>& b) {
    b.Field("_spline", &SplinePointDragger::_spline)
        .Field("_camera", &SplinePointDragger::_camera)
        .Field("_pickRadius", &SplinePointDragger::_pickRadius);
}

// A press picks a point, a held button moves it and a released button lets it go, tested in that
// order, so a point picked in this frame can already move in it.
void SplinePointDragger::Update() {
    BezierSpline* s = _spline.Get();
    Engine::Camera* cam = _camera ? _camera.Get() : Engine::Camera::main();
    if (!s || !cam) return;
    const Vector3 mouse = Engine::Input::mousePosition();
    Engine::Transform* t = s->transform();
    if (Engine::Input::GetMouseButtonDown(0)) {
        _dragged = -1;
        // Distances are compared squared, so the radius is squared as well: 40 pixels give 1600,
        // and a point 30 across and 20 up from the pointer (1300) is within reach.
        float best = _pickRadius * _pickRadius;
        for (int i = 0; i < s->ControlPointCount(); ++i) {
            const Vector3 screen = cam->WorldToScreenPoint(t->TransformPoint(s->GetControlPoint(i)));
            if (screen.z <= 0) continue;  // behind the camera
            const float d = (Engine::Vector2(screen) - Engine::Vector2(mouse)).SqrMagnitude();
            if (d <= best) {  // ties keep the lower index (a loop's last point is its first)
                // A point exactly on the pick radius is accepted while nothing is picked yet;
                // after that only a strictly nearer one takes over.
                if (d < best || _dragged < 0) _dragged = i;
                best = d;
            }
        }
        if (_dragged >= 0) {
            // The plane is fixed at the moment of the press. Taking it again from the moving point
            // or a turning camera would let the depth wander during a drag.
            _planePoint = t->TransformPoint(s->GetControlPoint(_dragged));
            _planeNormal = cam->transform()->forward();
        }
    }
    if (_dragged >= 0 && Engine::Input::GetMouseButton(0)) {
        const Engine::Ray ray = cam->ScreenPointToRay(mouse);
        const float denom = Vector3::Dot(ray.direction, _planeNormal);
        // A ray almost parallel to the plane has no usable hit, and d <= 0 means the plane is not
        // in front of the ray's origin. In both cases the point stays where it is and the drag
        // goes on.
        if (std::abs(denom) > 1e-6f) {
            const float d = Vector3::Dot(_planePoint - ray.origin, _planeNormal) / denom;
            if (d > 0) s->SetControlPoint(_dragged, t->InverseTransformPoint(ray.GetPoint(d)));
        }
    }
    if (!Engine::Input::GetMouseButton(0)) _dragged = -1;
}

}  // namespace Utilities
