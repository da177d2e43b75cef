/*
 * Implements a single curve, a spline of joined cubics, and two components that use a spline: one
 * places copies of items along it on waking, the other moves its own object along it over time.
 * Control points are stored in local space; point and direction queries run them through the
 * Bezier formulas and then the transform, so callers get world-space answers. Neighbouring curves
 * share a point, and every such joint has a mode. Edits to points, modes or looping pass through
 * EnforceMode, which keeps the two handles around a joint consistent.
 */
#include "collections/BezierSpline.h"

#include <algorithm>
#include <string>

#include "collections/Bezier.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"

namespace Utilities {

using Engine::Vector3;

ENGINE_REGISTER_ENUM(BezierControlPointMode, Free, Aligned, Mirrored);
ENGINE_REGISTER_ENUM(SplineWalkerMode, Once, Loop, PingPong);
ENGINE_REGISTER_COMPONENT(BezierCurve);
ENGINE_REGISTER_COMPONENT(BezierSpline);
ENGINE_REGISTER_COMPONENT(SplineDecorator);
ENGINE_REGISTER_COMPONENT(SplineWalker);

// ---- BezierCurve ----

void BezierCurve::Reflect(Engine::Reflection::TypeBuilder<BezierCurve>& b) {
    // Reading in goes through the setter, so a list of the wrong length is reported and cannot
    // change the number of points.
    b.Property("points", &BezierCurve::PointList, &BezierCurve::SetPointList);
}

void BezierCurve::SetPointList(const std::vector<Vector3>& p) {
    if (p.size() != 4)
        Engine::Log::Error("[BezierCurve] " + (gameObject() ? gameObject()->name() : std::string("(new)")) +
                           ": a curve has 4 points, not " + std::to_string(p.size()) + "; the missing ones stay");
    // Both bounds matter: 3 values replace points 0 to 2 and leave the last as it was, while 6
    // values use only the first four.
    for (size_t i = 0; i < 4 && i < p.size(); ++i) points[i] = p[i];
}

void BezierCurve::Reset() { points = {Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 0), Vector3(4, 0, 0)}; }

Vector3 BezierCurve::GetPoint(float t) const {
    return transform()->TransformPoint(Bezier::GetPoint(points[0], points[1], points[2], points[3], t));
}

Vector3 BezierCurve::GetVelocity(float t) const {
    // TransformPoint also adds the object's position, which has no place in a velocity;
    // subtracting it leaves just the effect of the transform's rotation and scale.
    return transform()->TransformPoint(Bezier::GetFirstDerivative(points[0], points[1], points[2], points[3], t)) -
           transform()->position();
}

Vector3 BezierCurve::GetDirection(float t) const { return GetVelocity(t).Normalized(); }

// ---- BezierSpline ----

void BezierSpline::Reflect(Engine::Reflection::TypeBuilder<BezierSpline>& b) {
    // The fields are bound without a setter, so the counts of points and modes are checked in
    // Awake instead.
    b.Field("points", &BezierSpline::points).Field("modes", &BezierSpline::modes).Field("loop", &BezierSpline::loop);
}

// Repairs the data in a fixed order: first enough points for one curve, then a count of 3n + 1,
// then one mode per joint. The last step depends on the curve count, so it has to follow the
// trimming.
void BezierSpline::Awake() {
    const std::string name = gameObject()->name();
    if (points.size() < 4) {
        Engine::Log::Error("[BezierSpline] " + name + ": " + std::to_string(points.size()) +
                           " points are not a curve (at least 4); the spline is reset");
        Reset();
        return;
    }
    if ((points.size() - 1) % 3 != 0) {
        // With 9 points, 8 / 3 * 3 + 1 keeps 7, which is two curves, and drops 2.
        const size_t keep = (points.size() - 1) / 3 * 3 + 1;
        Engine::Log::Error("[BezierSpline] " + name + ": " + std::to_string(points.size()) +
                           " points are not 3n + 1; the last " + std::to_string(points.size() - keep) +
                           " are dropped");
        points.resize(keep);
    }
    const size_t joints = size_t(CurveCount()) + 1;
    if (modes.size() != joints) {
        Engine::Log::Error("[BezierSpline] " + name + ": " + std::to_string(modes.size()) + " modes for " +
                           std::to_string(joints) + " joints; missing ones are Free, extra ones dropped");
        modes.resize(joints, BezierControlPointMode::Free);
    }
}

void BezierSpline::SetControlPoint(int index, Vector3 point) {
    if (index < 0 || index >= ControlPointCount()) return;
    const int count = ControlPointCount();
    // Indices divisible by 3 lie on the spline; the others are handles. Moving a joint carries its
    // handles along by the same delta, so the tangents keep their shape. The delta must be taken
    // before the point is overwritten below.
    if (index % 3 == 0) {
        const Vector3 delta = point - points[size_t(index)];
        if (loop) {
            if (index == 0) {
                // In a loop the first and last points are the same joint, so its handles are
                // points 1 and count - 2, and both copies of the joint must be updated.
                points[1] += delta;
                points[size_t(count - 2)] += delta;
                points[size_t(count - 1)] = point;
            } else if (index == count - 1) {
                points[0] = point;
                points[1] += delta;
                points[size_t(index - 1)] += delta;
            } else {
                points[size_t(index - 1)] += delta;
                points[size_t(index) + 1] += delta;
            }
        } else {
            if (index > 0) points[size_t(index - 1)] += delta;
            if (index + 1 < count) points[size_t(index) + 1] += delta;
        }
    }
    points[size_t(index)] = point;
    // Runs after the point is stored, because the opposite handle is computed from the new
    // position.
    EnforceMode(index);
}

void BezierSpline::SetControlPointMode(int index, BezierControlPointMode mode) {
    if (index < 0 || index >= ControlPointCount() || !Valid()) return;
    // Maps a joint and its two handles to one mode: indices 2, 3 and 4 all give 1, while 0 and 1
    // give 0.
    const int k = (index + 1) / 3;
    modes[size_t(k)] = mode;
    if (loop) {
        if (k == 0)
            modes.back() = mode;
        else if (k == int(modes.size()) - 1)
            modes[0] = mode;
    }
    EnforceMode(index);
}

void BezierSpline::SetLoop(bool value) {
    loop = value;
    if (value && Valid()) {
        modes.back() = modes[0];
        // Setting point 0 to its own value gives a zero delta, so no handle shifts, but it copies
        // the first point onto the last and enforces the mode of the joint now closed.
        SetControlPoint(0, points[0]);
    }
}

void BezierSpline::EnforceMode(int index) {
    if (!Valid()) return;
    const int k = (index + 1) / 3;
    const BezierControlPointMode mode = modes[size_t(k)];
    // Free joints need no correction, and the end joints of an open spline have a handle on one
    // side only.
    if (mode == BezierControlPointMode::Free || (!loop && (k == 0 || k == int(modes.size()) - 1))) return;
    const int count = ControlPointCount();
    const int middle = k * 3;
    int fixed, enforced;
    // The handle being edited stays fixed and the opposite one is moved; if the joint itself was
    // edited, the handle before it stays. Indices wrap past the duplicated end point: with 7
    // points, editing index 1 keeps 1 and moves 5.
    if (index <= middle) {
        fixed = middle - 1;
        if (fixed < 0) fixed = count - 2;
        enforced = middle + 1;
        if (enforced >= count) enforced = 1;
    } else {
        fixed = middle + 1;
        if (fixed >= count) fixed = 1;
        enforced = middle - 1;
        if (enforced < 0) enforced = count - 2;
    }
    const Vector3 m = points[size_t(middle)];
    // With the joint at x = 3, the fixed handle at x = 1 and the other at distance 1, Mirrored
    // puts the other at x = 5, while Aligned keeps its distance and puts it at x = 4.
    Vector3 tangent = m - points[size_t(fixed)];
    if (mode == BezierControlPointMode::Aligned)
        tangent = tangent.Normalized() * Vector3::Distance(m, points[size_t(enforced)]);
    points[size_t(enforced)] = m + tangent;
}

// Returns the index of the first point of the curve containing t, and rewrites t as the position
// within that curve. With two curves, 0.75 becomes 1.5, so the result is index 3 and t = 0.5.
int BezierSpline::Locate(float& t) const {
    // The end is handled apart: scaling 1 would select a curve past the last one, so it becomes t
    // = 1 on the last curve.
    if (t >= 1.0f) {
        t = 1.0f;
        return ControlPointCount() - 4;
    }
    t = std::clamp(t, 0.0f, 1.0f) * float(CurveCount());
    const int i = std::min(int(t), CurveCount() - 1);
    t -= float(i);
    return i * 3;
}

Vector3 BezierSpline::GetPoint(float t) const {
    if (points.size() < 4) return transform()->position();
    const size_t i = size_t(Locate(t));
    return transform()->TransformPoint(Bezier::GetPoint(points[i], points[i + 1], points[i + 2], points[i + 3], t));
}

// The derivative is taken over the local t of one curve, not over the progress along the whole
// spline.
Vector3 BezierSpline::GetVelocity(float t) const {
    if (points.size() < 4) return Vector3::zero;
    const size_t i = size_t(Locate(t));
    return transform()->TransformPoint(
               Bezier::GetFirstDerivative(points[i], points[i + 1], points[i + 2], points[i + 3], t)) -
           transform()->position();
}

Vector3 BezierSpline::GetDirection(float t) const { return GetVelocity(t).Normalized(); }

// Sums the estimates of the curves in local space, so the object's scale is not included.
float BezierSpline::GetLength() const {
    float length = 0.0f;
    for (int c = 0; c < CurveCount(); ++c) {
        const size_t i = size_t(c) * 3;
        length += Bezier::GetLength(points[i], points[i + 1], points[i + 2], points[i + 3]);
    }
    return length;
}

void BezierSpline::AddCurve() {
    if (!Valid()) return;
    // A copy, not a reference, since push_back may reallocate the vector. This point becomes the
    // start of the new curve, so only three are added.
    const Vector3 q = points.back();
    points.push_back(q + Vector3(1, 0, 0));
    points.push_back(q + Vector3(2, 0, 0));
    points.push_back(q + Vector3(3, 0, 0));
    modes.push_back(modes.back());
    // This index is the old end point, now an inner joint, so the first new handle is fitted to
    // the handle before it.
    EnforceMode(ControlPointCount() - 4);
    if (loop) {
        // The new end has to coincide with the first point again, share its mode and have its
        // handles matched across the seam.
        points.back() = points[0];
        modes.back() = modes[0];
        EnforceMode(0);
    }
}

void BezierSpline::Reset() {
    points = {Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 0), Vector3(4, 0, 0)};
    modes = {BezierControlPointMode::Free, BezierControlPointMode::Free};
}

// ---- SplineDecorator ----

void SplineDecorator::Reflect(Engine::Reflection::TypeBuilder<SplineDecorator>& b) {
    b.Field("spline", &SplineDecorator::spline)
        .Field("frequency", &SplineDecorator::frequency)
        .Field("lookForward", &SplineDecorator::lookForward)
        .Field("items", &SplineDecorator::items);
}

void SplineDecorator::Awake() {
    if (frequency <= 0 || items.empty()) return;
    BezierSpline* s = spline.Get();
    if (!s) {
        Engine::Log::Error("[SplineDecorator] " + gameObject()->name() + ": no spline is set");
        return;
    }
    const int total = frequency * int(items.size());
    // An open spline has copies at both ends: 6 copies are 1/5 apart. On a loop t = 1 is the same
    // place as t = 0, so they are 1/6 apart. A single copy avoids the division by zero.
    const float step = (s->Loop() || total == 1) ? 1.0f / float(total) : 1.0f / float(total - 1);
    int c = 0;
    for (int f = 0; f < frequency; ++f) {
        for (const auto& item : items) {
            const float t = float(c) * step;
            // Counted before the checks, so an empty item leaves a gap and the other copies keep
            // their places.
            ++c;
            if (!item) continue;
            Engine::GameObject* copy = Engine::Instantiate(*item);
            if (!copy) continue;
            // The spline answers in world space: the copy is placed there while it has no
            // parent and keeps that place (and its turn) when it joins the decorator, so
            // it lies on the spline wherever the decorator stands.
            const Vector3 position = s->GetPoint(t);
            copy->transform()->SetLocalPosition(position);
            if (lookForward) copy->transform()->LookAt(position + s->GetDirection(t));
            copy->transform()->SetParent(transform(), true);
        }
    }
}

// ---- SplineWalker ----

void SplineWalker::Reflect(Engine::Reflection::TypeBuilder<SplineWalker>& b) {
    b.Field("spline", &SplineWalker::spline)
        .Field("duration", &SplineWalker::duration)
        .Field("lookForward", &SplineWalker::lookForward)
        .Field("mode", &SplineWalker::mode)
        .Field("progress", &SplineWalker::progress)
        .Field("goingForward", &SplineWalker::goingForward);
}

void SplineWalker::Update() { Advance(Engine::Time::deltaTime()); }

void SplineWalker::Advance(float dt) {
    BezierSpline* s = spline.Get();
    // Written as a negated comparison so that a NaN duration is rejected along with zero and
    // negative ones.
    if (!s || !(duration > 0.0f)) return;
    const float d = dt / duration;
    if (goingForward) {
        progress += d;
        if (progress > 1.0f) {
            switch (mode) {
                case SplineWalkerMode::Once: progress = 1.0f; break;
                // The overshoot is carried over, not lost: 1.1 continues at 0.1 here, and PingPong
                // reflects it to 0.9 and turns round.
                case SplineWalkerMode::Loop: progress -= 1.0f; break;
                case SplineWalkerMode::PingPong:
                    progress = 2.0f - progress;
                    goingForward = false;
                    break;
            }
        }
    } else {
        progress -= d;
        if (progress < 0.0f) {
            // Reflects at the start, so -0.1 becomes 0.1. The mode is not consulted: a walker set
            // to go backward turns forward here in every mode.
            progress = -progress;
            goingForward = true;
        }
    }
    const Vector3 position = s->GetPoint(progress);
    transform()->SetLocalPosition(position);
    if (lookForward) transform()->LookAt(position + s->GetDirection(progress));
}

}  // namespace Utilities
