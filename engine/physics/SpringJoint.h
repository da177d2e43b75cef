#pragma once
// A spring between the two anchors. While their distance d lies within
// [minDistance - tolerance, maxDistance + tolerance] the joint applies nothing;
// outside, a spring of stiffness `spring` (N/m) pulls d back to the nearer end of
// [minDistance, maxDistance] and a damper of `damper` (N*s/m) resists the anchors'
// relative speed along the line between them. The force is applied at the anchors.
#include "engine/physics/Joint.h"

namespace Engine {

class SpringJoint : public Joint {
    ENGINE_REFLECTED(SpringJoint)
public:
    float spring() const { return spring_; }
    void SetSpring(float k) { spring_ = k; }
    float damper() const { return damper_; }
    void SetDamper(float c) { damper_ = c; }
    float minDistance() const { return minDistance_; }
    void SetMinDistance(float d) { minDistance_ = d; }
    float maxDistance() const { return maxDistance_; }
    void SetMaxDistance(float d) { maxDistance_ = d; }
    float tolerance() const { return tolerance_; }
    void SetTolerance(float t) { tolerance_ = t; }

private:
    float spring_ = 10.0f;
    float damper_ = 0.2f;
    float minDistance_ = 0.0f;
    float maxDistance_ = 0.0f;
    float tolerance_ = 0.025f;
};

}  // namespace Engine
