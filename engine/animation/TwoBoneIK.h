#pragma once
// An analytic two-bone inverse-kinematics solver (a leg: hip, knee, ankle; an
// arm: shoulder, elbow, wrist).
//
// The limb keeps its two bone lengths. The end is brought to the target when the
// target lies within reach; otherwise the limb is stretched straight (or folded
// as far as the lengths allow) along the line from the root towards the target.
// The middle joint bends in the plane through the root, the target and the pole:
// the hint position when one is given, else the middle joint's current position,
// so that a knee keeps bending the way the animation bends it.
#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"

namespace Engine {

class Transform;

struct TwoBoneIKResult {
    // World-space rotations to apply, in this order: upper = deltaUpper * upper,
    // then middle = deltaMiddle * middle (after the upper bone turned).
    Quaternion deltaUpper = Quaternion::identity;
    Quaternion deltaMiddle = Quaternion::identity;
    Vector3 middle;  // where the middle joint ends up
    Vector3 end;     // where the end ends up
};

namespace TwoBoneIK {

// root, middle and end: the joints' current world positions; pole: the point the
// middle joint bends towards (pass the middle joint's own position for "as now").
TwoBoneIKResult Solve(Vector3 root, Vector3 middle, Vector3 end, Vector3 target, Vector3 pole);

// Solves and turns the two bones (world rotations of upper and middle; the end
// follows as their child). With a hint weight of 0 the current bend is kept; a
// weight in (0, 1] moves the pole from the current middle joint towards the hint.
void Apply(Transform& upper, Transform& middle, Transform& end, Vector3 target, Vector3 hint, float hintWeight);

}  // namespace TwoBoneIK

}  // namespace Engine
