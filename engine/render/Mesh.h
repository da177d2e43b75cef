#pragma once
// Meshes: vertex streams (positions, normals, tangents, one UV set, colours, bone
// weights), index lists per sub-mesh, bounds, and the bind poses of a skin.
// Triangles are wound clockwise when seen from their front, as everywhere in the
// engine's left-handed space.
//
// Built-in meshes: Mesh::Builtin("Cube") (or the asset path "Builtin/Cube") for
// Cube, Sphere, Capsule, Cylinder, Plane and Quad, with the sizes of their usual
// primitives: a unit cube, a sphere of diameter 1, a capsule 2 high and 1 wide, a
// cylinder 2 high and 1 wide, a 10×10 plane facing +y and a 1×1 quad facing -z.
// glTF files (.gltf, .glb) load through Mesh::LoadGltf.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Color.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Vector.h"

namespace Engine {

struct BoneWeight {
    int boneIndex0 = 0, boneIndex1 = 0, boneIndex2 = 0, boneIndex3 = 0;
    float weight0 = 0, weight1 = 0, weight2 = 0, weight3 = 0;
};

class Mesh {
public:
    Mesh() = default;
    ~Mesh();
    Mesh(const Mesh& other);  // a copy of the data; GPU buffers are its own
    Mesh& operator=(const Mesh&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }

    int vertexCount() const { return int(vertices_.size()); }
    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<Vector3>& normals() const { return normals_; }
    const std::vector<Vector4>& tangents() const { return tangents_; }
    const std::vector<Vector2>& uv() const { return uv_; }
    const std::vector<Color>& colors() const { return colors_; }
    const std::vector<BoneWeight>& boneWeights() const { return boneWeights_; }
    const std::vector<Matrix4x4>& bindposes() const { return bindposes_; }
    void SetVertices(std::vector<Vector3> v);
    void SetNormals(std::vector<Vector3> n);
    void SetTangents(std::vector<Vector4> t);
    void SetUVs(std::vector<Vector2> uv);
    void SetColors(std::vector<Color> c);
    void SetBoneWeights(std::vector<BoneWeight> w);
    void SetBindposes(std::vector<Matrix4x4> b) { bindposes_ = std::move(b); }

    int subMeshCount() const { return int(subMeshes_.size()); }
    void SetSubMeshCount(int n);
    // Indices of one sub-mesh, three per triangle; SetTriangles grows the sub-mesh count.
    const std::vector<unsigned>& GetTriangles(int subMesh) const;
    void SetTriangles(std::vector<unsigned> indices, int subMesh = 0, bool calculateBounds = true);
    // Every sub-mesh's triangles in order.
    std::vector<unsigned> triangles() const;

    const Bounds& bounds() const { return bounds_; }
    void SetBounds(const Bounds& b) { bounds_ = b; }
    void RecalculateBounds();
    // Smooth normals from the triangles (area weighted).
    void RecalculateNormals();
    void Clear();
    // Marks the mesh as rewritten often (uploads with GL_DYNAMIC_DRAW).
    void MarkDynamic() { dynamic_ = true; }

    // The shared built-in meshes by name ("Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"); nullptr otherwise.
    static std::shared_ptr<Mesh> Builtin(const std::string& name);
    static std::vector<std::string> BuiltinNames();
    // The meshes of a glTF file (.gltf or .glb): with meshName empty the first mesh
    // (all its primitives as sub-meshes), otherwise the mesh of that name.
    static std::shared_ptr<Mesh> LoadGltf(const std::string& file, const std::string& meshName, std::string& error,
                                          const std::string& display = "");

    // Internal: binds the vertex array (uploading when needed); false when empty.
    bool Bind();
    // Internal: draws one sub-mesh of the bound mesh (-1: every sub-mesh).
    void DrawSubMesh(int subMesh);
    // Internal: the byte offset and count of a sub-mesh in the index buffer.
    unsigned uploadCount() const { return uploads_; }

private:
    void Upload();
    void ReleaseGpu();

    std::string name_;
    std::vector<Vector3> vertices_, normals_;
    std::vector<Vector4> tangents_;
    std::vector<Vector2> uv_;
    std::vector<Color> colors_;
    std::vector<BoneWeight> boneWeights_;
    std::vector<Matrix4x4> bindposes_;
    std::vector<std::vector<unsigned>> subMeshes_;
    Bounds bounds_;
    bool dynamic_ = false;
    bool dirty_ = true;
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0, generation_ = 0;
    unsigned uploads_ = 0;
    std::vector<std::pair<size_t, size_t>> ranges_;  // per sub-mesh: first index, count
};

}  // namespace Engine
