#pragma once
// Holds the body rigidly to the connected body (or the world) in the relative pose
// it had when the joint started acting.
#include "engine/physics/Joint.h"

namespace Engine {

class FixedJoint : public Joint {
    ENGINE_REFLECTED(FixedJoint)
};

}  // namespace Engine
