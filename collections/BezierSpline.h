#pragma once
// Cubic Bezier curve and spline components, and two consumers of a spline: a
// decorator that places copies of templates along it and a walker that moves its
// object along it.
//
// A spline of n curves has 3n + 1 control points in its object's local space:
// point 3k is the joint between curve k - 1 and curve k, points 3k - 1 and 3k + 1
// are its handles. Each joint keeps a rule that ties its two handles together:
//   Free      the handles move independently;
//   Aligned   the handles stay on one line through the joint, each keeping its length;
//   Mirrored  the handles stay on one line through the joint and equally long.
// When a handle is moved, the other handle of its joint is the one that gives way.
// A looping spline's last joint coincides with its first and shares its rule.
// t runs from 0 to 1 over the whole spline, each curve taking an equal share.
#include <array>
#include <memory>
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Vector.h"
#include "engine/scene/Component.h"

namespace Engine {
class Template;
}

namespace Utilities {

enum class BezierControlPointMode { Free = 0, Aligned = 1, Mirrored = 2 };
enum class SplineWalkerMode { Once = 0, Loop = 1, PingPong = 2 };

class BezierCurve : public Engine::Component {
    ENGINE_REFLECTED(BezierCurve)
public:
    BezierCurve() { Reset(); }

    // The cubic point of the four points, in world space.
    Engine::Vector3 GetPoint(float t) const;
    // The cubic's derivative taken to world space as a point, minus the object's position.
    Engine::Vector3 GetVelocity(float t) const;
    // The velocity's direction (zero when its length is 0.00001 or less).
    Engine::Vector3 GetDirection(float t) const;
    // Points (1, 0, 0), (2, 0, 0), (3, 0, 0), (4, 0, 0).
    void Reset();

    std::array<Engine::Vector3, 4> points;

private:
    std::vector<Engine::Vector3> PointList() const { return {points.begin(), points.end()}; }
    void SetPointList(const std::vector<Engine::Vector3>& p);
};

class BezierSpline : public Engine::Component {
    ENGINE_REFLECTED(BezierSpline)
public:
    BezierSpline() { Reset(); }

    int ControlPointCount() const { return int(points.size()); }
    int CurveCount() const { return (int(points.size()) - 1) / 3; }

    // Out-of-range indices read the zero vector and Free.
    Engine::Vector3 GetControlPoint(int index) const {
        return index >= 0 && index < ControlPointCount() ? points[size_t(index)] : Engine::Vector3::zero;
    }
    // Moves a point; a joint takes its handles with it. Then the joint's rule is
    // enforced, so the other handle of a moved handle's joint gives way.
    void SetControlPoint(int index, Engine::Vector3 point);
    BezierControlPointMode GetControlPointMode(int index) const {
        const int k = (index + 1) / 3;
        return index >= 0 && k < int(modes.size()) ? modes[size_t(k)] : BezierControlPointMode::Free;
    }
    void SetControlPointMode(int index, BezierControlPointMode mode);

    bool Loop() const { return loop; }
    // Turning looping on gives the last joint the first joint's rule and moves the
    // last point onto the first.
    void SetLoop(bool value);

    // Over the whole spline (t in 0..1), in world space.
    Engine::Vector3 GetPoint(float t) const;
    Engine::Vector3 GetVelocity(float t) const;
    Engine::Vector3 GetDirection(float t) const;
    // The sum of the curves' length estimates (Bezier::GetLength).
    float GetLength() const;

    // Appends a curve of three points spaced one unit along +x from the last point;
    // its new joint takes the previous last joint's rule.
    void AddCurve();
    // One curve (1, 0, 0) .. (4, 0, 0), both joints Free.
    void Reset();

    // A spline read from a file whose points are not 3n + 1 (n >= 1) or whose rule
    // list does not have n + 1 entries is repaired here with an error in the log:
    // extra points are dropped, missing rules are Free, fewer than four points reset it.
    void Awake() override;

    std::vector<Engine::Vector3> points;
    std::vector<BezierControlPointMode> modes;
    bool loop = false;

private:
    // Finds the curve of t: the index of its first point and t within it.
    int Locate(float& t) const;
    void EnforceMode(int index);
    bool Valid() const { return points.size() >= 4 && modes.size() == size_t(CurveCount() + 1); }
};

class SplineDecorator : public Engine::Behaviour {
    ENGINE_REFLECTED(SplineDecorator)
public:
    // Places frequency × items copies evenly along the spline, as children that keep
    // their places on the spline (in world space) wherever the decorator stands.
    void Awake() override;

    Engine::Ref<BezierSpline> spline;
    int frequency = 0;
    bool lookForward = false;
    std::vector<std::shared_ptr<Engine::Template>> items;
};

class SplineWalker : public Engine::Behaviour {
    ENGINE_REFLECTED(SplineWalker)
public:
    // Moves the object along the spline by frame time / duration each frame.
    void Update() override;
    // One step of dt seconds (what Update does with the frame time).
    void Advance(float dt);

    Engine::Ref<BezierSpline> spline;
    float duration = 1.0f;
    bool lookForward = false;
    SplineWalkerMode mode = SplineWalkerMode::Once;
    float progress = 0.0f;
    bool goingForward = true;
};

}  // namespace Utilities
