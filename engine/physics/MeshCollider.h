#pragma once
// A collider made of a triangle mesh in the object's local space. On a dynamic body
// (or when `convex` is set) the convex hull of the vertices is used; on a static or
// kinematic body the triangles themselves.
#include <vector>

#include "engine/physics/Collider.h"

namespace Engine {

class MeshCollider : public Collider {
    ENGINE_REFLECTED(MeshCollider)
public:
    bool convex() const { return convex_; }
    void SetConvex(bool convex);
    // Vertices and triangle indices (three per triangle). Indices out of range are
    // dropped with a warning.
    void SetMesh(std::vector<Vector3> vertices, std::vector<int> indices);
    // Takes the vertices and every sub-mesh's triangles of a mesh: the render layer's
    // Mesh, or anything with vertices() and triangles().
    template <class MeshT>
    void SetMeshFrom(const MeshT& mesh) {
        const auto& v = mesh.vertices();
        const auto t = mesh.triangles();
        SetMesh(std::vector<Vector3>(v.begin(), v.end()), std::vector<int>(t.begin(), t.end()));
    }
    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }

private:
    bool convex_ = false;
    std::vector<Vector3> vertices_;
    std::vector<int> indices_;
};

}  // namespace Engine
