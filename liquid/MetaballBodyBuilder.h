#pragma once
// Builds a plain metaball body in code, the way the body templates are made: the
// body object with a sphere mesh drawn with a ray-marching material, an optional
// rigid body with a sphere collider, and a child tagged "MetaballTriggerBounds"
// with a trigger sphere and a CollisionEventHandlersBroadcast. Shared by the
// tests and the benchmark so that both build the same bodies.
#include <memory>
#include <string>

#include "engine/core/Vector.h"

namespace Engine {
class Material;
class Mesh;
class Transform;
}  // namespace Engine

namespace Raymarching {

class MetaballController;

// The mesh a body's renderer draws: a coarse sphere (an icosphere of 42 vertices,
// diameter 1). The ray-marching shader only takes directions from it and re-sizes
// it to the body's proxy, so few vertices suffice; the material's _ProxyMargin
// pushes its faces out to the round sphere.
constexpr const char* PROXY_MESH_PATH = "Shaders/WorldSpaceRaymarchingProxy";
std::shared_ptr<Engine::Mesh> ProxyMesh();

struct MetaballBodyOptions {
    std::string name = "Metaball";
    Engine::Transform* parent = nullptr;
    Engine::Vector3 localPosition;
    // The shared material (nullptr: the asset "Materials/Metaball").
    std::shared_ptr<Engine::Material> material;
    bool rigidbody = true;      // with a sphere collider of radius 0.5 (the mesh's)
    bool useGravity = false;
    bool triggerBounds = true;  // trigger sphere radius, in the body's local units
    float triggerRadius = 0.6f;
    float initialLocalScale = 1.1f;
};

// The body's component; its fields hold the renderer, body and broadcaster.
// nullptr (with an error on the log) when the material cannot be loaded.
MetaballController* BuildMetaballBody(const MetaballBodyOptions& options);

}  // namespace Raymarching
