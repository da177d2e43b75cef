#pragma once
// Builds a mercury body in code the way the body templates are made: the body
// object with a sphere mesh drawn with the mercury ray-marching material, a rigid
// body with a sphere collider, the holder SpringJoint that carries the spring
// settings (switched off, so it never acts before the body detaches it), a
// JointEventHandlersBroadcast, and a child tagged "MetaballTriggerBounds" with a
// trigger sphere and a CollisionEventHandlersBroadcast. Shared by the tests and
// the benchmark so that both build the same bodies.
#include <limits>
#include <memory>
#include <string>

#include "engine/core/Vector.h"

namespace Engine {
class Material;
class Transform;
}  // namespace Engine

namespace Raymarching {

class MercuryController;

struct MercuryBodyOptions {
    std::string name = "Mercury";
    Engine::Transform* parent = nullptr;
    Engine::Vector3 position;  // world position
    // The shared material (nullptr: the asset "Materials/MetaballMercury").
    std::shared_ptr<Engine::Material> material;
    bool forceCore = false;
    bool useGravity = false;
    float mass = 1.0f;
    float triggerRadius = 0.6f;  // in the body's local units (the solid sphere is 0.5)
    float initialLocalScale = 1.1f;
    int needsResetSpeedCount = 0;
    bool initialFreezeEnabled = false;
    int materialIndex = 0;
    // The holder joint's spring settings.
    float spring = 40.0f;
    float damper = 2.0f;
    float breakForce = std::numeric_limits<float>::infinity();
    float breakTorque = std::numeric_limits<float>::infinity();
    bool enableCollision = false;
    float minDistance = 0.0f;
    float maxDistance = 0.5f;
    float massScale = 1.0f;
    float connectedMassScale = 1.0f;
    float tolerance = 0.025f;
};

// The body's component (not yet initialized: its manager does that). nullptr,
// with an error on the log, when the material cannot be loaded.
MercuryController* BuildMercuryBody(const MercuryBodyOptions& options);

}  // namespace Raymarching
