/*
 * Keeps mesh data in CPU arrays and copies it to OpenGL only when it is needed. Setters replace an
 * array and mark the mesh dirty; Bind creates the GL objects if necessary, uploads dirty data and
 * leaves the vertex array bound, after which DrawSubMesh draws from the index ranges recorded by
 * that upload. GL names are tied to a context generation, so a mesh rebuilds its buffers from the
 * CPU arrays after the context is replaced. The second half generates the built-in shapes through
 * a small builder and caches them by name.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/Log.h"
#include "engine/render/GL.h"

namespace Engine {

namespace {
// Interleaved layout: position 3, normal 3, uv 2, colour 4, tangent 4, bone indices 4, bone weights 4.
constexpr int kFloatsPerVertex = 24;
// Gives GetTriangles something to return by reference when the submesh index is out of range.
const std::vector<unsigned> kNoIndices;
}  // namespace

Mesh::~Mesh() { ReleaseGpu(); }

// Copies the CPU data but not the GL names, so the two meshes never delete each other's buffers;
// the copy gets its own at its first Bind.
Mesh::Mesh(const Mesh& o)
    : name_(o.name_), vertices_(o.vertices_), normals_(o.normals_), tangents_(o.tangents_), uv_(o.uv_),
      colors_(o.colors_), boneWeights_(o.boneWeights_), bindposes_(o.bindposes_), subMeshes_(o.subMeshes_),
      bounds_(o.bounds_), dynamic_(o.dynamic_) {}

void Mesh::ReleaseGpu() {
    // Names from an earlier context must not be deleted: the same numbers may belong to other
    // objects in the current one. In that case, or with no context, they are simply forgotten.
    if (vao_ && generation_ == RenderGL::ContextGeneration() && RenderGL::HasContext()) {
        glDeleteVertexArrays(1, &vao_);
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ibo_);
    }
    vao_ = vbo_ = ibo_ = 0;
}

// Leaves bounds and triangles as they were. Set vertices first, since SetTriangles checks indices
// against the count at that moment.
void Mesh::SetVertices(std::vector<Vector3> v) {
    vertices_ = std::move(v);
    dirty_ = true;
}
// This array and the other per-vertex ones may be shorter than the vertex list; Upload fills the
// gaps with defaults.
void Mesh::SetNormals(std::vector<Vector3> n) {
    normals_ = std::move(n);
    dirty_ = true;
}
void Mesh::SetTangents(std::vector<Vector4> t) {
    tangents_ = std::move(t);
    dirty_ = true;
}
void Mesh::SetUVs(std::vector<Vector2> uv) {
    uv_ = std::move(uv);
    dirty_ = true;
}
void Mesh::SetColors(std::vector<Color> c) {
    colors_ = std::move(c);
    dirty_ = true;
}
void Mesh::SetBoneWeights(std::vector<BoneWeight> w) {
    boneWeights_ = std::move(w);
    dirty_ = true;
}

void Mesh::SetSubMeshCount(int n) {
    // Shrinking drops the last submeshes with their indices, and a negative count removes them
    // all.
    subMeshes_.resize(size_t(std::max(0, n)));
    dirty_ = true;
}

const std::vector<unsigned>& Mesh::GetTriangles(int subMesh) const {
    if (subMesh < 0 || subMesh >= int(subMeshes_.size())) return kNoIndices;
    return subMeshes_[size_t(subMesh)];
}

void Mesh::SetTriangles(std::vector<unsigned> indices, int subMesh, bool calculateBounds) {
    if (subMesh < 0) return;
    // Setting submesh 2 on an empty mesh also creates submeshes 0 and 1, with no triangles.
    if (subMesh >= int(subMeshes_.size())) subMeshes_.resize(size_t(subMesh) + 1);
    const unsigned n = unsigned(vertices_.size());
    // Bad indices are replaced so that a draw doesn't read beyond the vertex buffer.
    for (unsigned& i : indices)
        if (i >= n) {
            Log::Error("[Mesh] " + name_ + ": a triangle index is past the vertex count; it is set to 0");
            i = 0;
        }
    // Drops an incomplete last triangle: 8 indices become 8 / 3 * 3 = 6.
    indices.resize(indices.size() / 3 * 3);
    subMeshes_[size_t(subMesh)] = std::move(indices);
    if (calculateBounds) RecalculateBounds();
    dirty_ = true;
}

std::vector<unsigned> Mesh::triangles() const {
    std::vector<unsigned> all;
    for (auto& s : subMeshes_) all.insert(all.end(), s.begin(), s.end());
    return all;
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    // Starting from a real vertex keeps the origin out of the box when the mesh lies away from it.
    Vector3 lo = vertices_[0], hi = vertices_[0];
    for (auto& v : vertices_) {
        lo = Vector3::Min(lo, v);
        hi = Vector3::Max(hi, v);
    }
    bounds_.SetMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    std::vector<Vector3> n(vertices_.size(), Vector3::zero);
    for (auto& s : subMeshes_)
        for (size_t i = 0; i + 2 < s.size(); i += 3) {
            const Vector3 a = vertices_[s[i]], b = vertices_[s[i + 1]], c = vertices_[s[i + 2]];
            const Vector3 f = Vector3::Cross(b - a, c - a);  // along the front normal for clockwise triangles
            // The cross product is as long as twice the triangle's area, so larger triangles weigh
            // more in the sum. Vertices shared between triangles come out smooth; a hard edge
            // needs separate vertices.
            n[s[i]] += f, n[s[i + 1]] += f, n[s[i + 2]] += f;
        }
    for (auto& v : n) v = v.Normalized();
    normals_ = std::move(n);
    dirty_ = true;
}

// The name, bind poses and GL objects stay. With no vertices left, Bind returns false until new
// ones are set.
void Mesh::Clear() {
    vertices_.clear(), normals_.clear(), tangents_.clear(), uv_.clear(), colors_.clear(), boneWeights_.clear();
    subMeshes_.clear();
    bounds_ = Bounds();
    dirty_ = true;
}

// Packs the separate arrays into one interleaved buffer and joins the submeshes into one index
// buffer. Bind calls this once the GL names exist.
void Mesh::Upload() {
    const size_t n = vertices_.size();
    std::vector<float> data(n * kFloatsPerVertex);
    for (size_t i = 0; i < n; ++i) {
        float* p = &data[i * kFloatsPerVertex];
        const Vector3 v = vertices_[i];
        const Vector3 nn = i < normals_.size() ? normals_[i] : Vector3::up;
        const Vector2 t = i < uv_.size() ? uv_[i] : Vector2::zero;
        const Color c = i < colors_.size() ? colors_[i] : Color::white;
        const Vector4 tg = i < tangents_.size() ? tangents_[i] : Vector4{1, 0, 0, 1};
        const BoneWeight w = i < boneWeights_.size() ? boneWeights_[i] : BoneWeight{};
        const float values[kFloatsPerVertex] = {v.x, v.y, v.z, nn.x, nn.y, nn.z, t.x, t.y,
                                                c.r, c.g, c.b, c.a, tg.x, tg.y, tg.z, tg.w,
                                                float(w.boneIndex0), float(w.boneIndex1), float(w.boneIndex2),
                                                float(w.boneIndex3), w.weight0, w.weight1, w.weight2, w.weight3};
        std::copy(values, values + kFloatsPerVertex, p);
    }
    std::vector<unsigned> indices;
    ranges_.clear();
    for (auto& s : subMeshes_) {
        // Each range is the first index and the count: submeshes of 6 and 3 indices give {0, 6}
        // and {6, 3}.
        ranges_.push_back({indices.size(), s.size()});
        indices.insert(indices.end(), s.begin(), s.end());
    }
    const GLenum usage = dynamic_ ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    // The vertex array is bound first because it records the index buffer binding and the
    // attribute layout set below.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), usage);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(unsigned)), indices.data(), usage);
    // Must follow the order of the values written above and add up to kFloatsPerVertex: 3 + 3 + 2
    // + 4 + 4 + 4 + 4 = 24. The offsets run 0, 3, 6, 8, 12, 16, 20 floats, so uv starts at byte
    // 24. The position in this list is the shader's attribute location.
    const int sizes[7] = {3, 3, 2, 4, 4, 4, 4};
    size_t offset = 0;
    for (int a = 0; a < 7; ++a) {
        glEnableVertexAttribArray(GLuint(a));
        glVertexAttribPointer(GLuint(a), sizes[a], GL_FLOAT, GL_FALSE, kFloatsPerVertex * sizeof(float),
                              reinterpret_cast<const void*>(offset * sizeof(float)));
        offset += size_t(sizes[a]);
    }
    dirty_ = false;
    ++uploads_;
}

// Call before DrawSubMesh. False means there is nothing to draw with, either no context or no
// vertices, and nothing has been bound.
bool Mesh::Bind() {
    if (!RenderGL::HasContext() || vertices_.empty()) return false;
    // The old context's objects can't be used here, so the names are dropped without deleting and
    // new ones are made below.
    if (vao_ && generation_ != RenderGL::ContextGeneration()) vao_ = vbo_ = ibo_ = 0;
    if (!vao_) {
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
        glGenBuffers(1, &ibo_);
        generation_ = RenderGL::ContextGeneration();
        // New buffers are empty, so the data must be uploaded even if it hasn't changed.
        dirty_ = true;
    }
    if (dirty_) Upload();
    else glBindVertexArray(vao_);
    return true;
}

void Mesh::DrawSubMesh(int subMesh) {
    // A negative index draws everything in one call, which works because the ranges lie end to end
    // in the index buffer.
    if (subMesh < 0) {
        size_t total = 0;
        for (auto& r : ranges_) total += r.second;
        if (total) glDrawElements(GL_TRIANGLES, GLsizei(total), GL_UNSIGNED_INT, nullptr);
        return;
    }
    if (subMesh >= int(ranges_.size())) return;
    // With a vertex array bound, the pointer argument is a byte offset into the index buffer:
    // first = 6 becomes 6 * 4 = 24.
    auto [first, count] = ranges_[size_t(subMesh)];
    if (count)
        glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(first * sizeof(unsigned)));
}

// ---- built-in meshes ----

namespace {

// Collects vertices and triangles for the shapes below. Add returns the new vertex's index for use
// in Tri and QuadTris, and Finish derives tangents and makes the mesh.
struct Builder {
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<unsigned> idx;
    unsigned Add(Vector3 p, Vector3 nn, Vector2 t) {
        v.push_back(p), n.push_back(nn), uv.push_back(t);
        return unsigned(v.size() - 1);
    }
    // Adds a triangle wound so that its front faces along the vertices' normals.
    void Tri(unsigned a, unsigned b, unsigned c) {
        // Callers needn't care about winding: if the face points against the summed corner
        // normals, two corners are swapped.
        const Vector3 f = Vector3::Cross(v[b] - v[a], v[c] - v[a]);
        if (Vector3::Dot(f, n[a] + n[b] + n[c]) < 0) std::swap(b, c);
        idx.insert(idx.end(), {a, b, c});
    }
    // The corners must follow the quad's outline, because it is split along the a to c diagonal.
    void QuadTris(unsigned a, unsigned b, unsigned c, unsigned d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
    std::shared_ptr<Mesh> Finish(const std::string& name) {
        auto m = std::make_shared<Mesh>();
        m->SetName(name);
        m->SetVertices(v);
        m->SetNormals(n);
        m->SetUVs(uv);
        // Tangents along +u projected onto the surface.
        std::vector<Vector4> t(v.size(), Vector4{1, 0, 0, 1});
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            const unsigned a = idx[i], b = idx[i + 1], c = idx[i + 2];
            const Vector3 e1 = v[b] - v[a], e2 = v[c] - v[a];
            const Vector2 d1 = uv[b] - uv[a], d2 = uv[c] - uv[a];
            const float det = d1.x * d2.y - d2.x * d1.y;
            // Without any area in uv space the direction of u is undefined, and the division below
            // would blow up; such triangles leave the tangents alone.
            if (std::fabs(det) < 1e-12f) continue;
            // Solves the two edges for the direction in which u grows. Edges (1, 0, 0) and (0, 1,
            // 0) with uv steps (1, 0) and (0, 1) give det = 1 and tangent (1, 0, 0).
            const Vector3 tan = (e1 * d2.y - e2 * d1.y) / det;
            for (unsigned k : {a, b, c}) {
                const Vector3 tt = Vector3::ProjectOnPlane(tan, n[k]).Normalized();
                // Tangents aren't averaged: at a shared vertex the last triangle wins. A zero
                // projection keeps the previous value.
                if (tt.SqrMagnitude() > 0) t[k] = Vector4{tt, 1};
            }
        }
        m->SetTangents(std::move(t));
        m->SetTriangles(idx, 0);
        return m;
    }
};

std::shared_ptr<Mesh> MakeCube() {
    Builder b;
    const Vector3 axes[6] = {Vector3::right, Vector3::left, Vector3::up, Vector3::down, Vector3::forward, Vector3::back};
    // Each face adds its own four vertices, 24 in total, so the normals stay flat and the edges
    // hard.
    for (const Vector3 nrm : axes) {
        // Two in-plane axes for the face.
        Vector3 u = std::fabs(nrm.y) > 0.5f ? Vector3::right : Vector3::Cross(Vector3::up, nrm);
        Vector3 w = Vector3::Cross(nrm, u);
        const Vector3 c = nrm * 0.5f;
        unsigned i0 = b.Add(c - u * 0.5f - w * 0.5f, nrm, {0, 0});
        unsigned i1 = b.Add(c + u * 0.5f - w * 0.5f, nrm, {1, 0});
        unsigned i2 = b.Add(c + u * 0.5f + w * 0.5f, nrm, {1, 1});
        unsigned i3 = b.Add(c - u * 0.5f + w * 0.5f, nrm, {0, 1});
        b.QuadTris(i0, i1, i2, i3);
    }
    return b.Finish("Cube");
}

// A surface of revolution about y: profile(t) gives (radius, height, normal in the xz-radial/y plane).
template <class Profile>
void Revolve(Builder& b, int segments, int rings, Profile profile) {
    // Rings are numbered from here, so a surface can be added to a builder that already holds
    // vertices.
    const unsigned base = unsigned(b.v.size());
    for (int r = 0; r <= rings; ++r) {
        const float t = float(r) / rings;
        float radius, height;
        Vector2 nrm;  // (radial, y)
        profile(t, radius, height, nrm);
        // The loop includes the last segment, which repeats the first position with u = 1 instead
        // of 0; without that extra column the texture would run backwards across the seam.
        for (int s = 0; s <= segments; ++s) {
            const float a = 2.0f * Mathf::PI * float(s) / segments;
            const float ca = std::cos(a), sa = std::sin(a);
            b.Add({radius * ca, height, radius * sa}, Vector3{nrm.x * ca, nrm.y, nrm.x * sa}.Normalized(),
                  {float(s) / segments, t});
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // Each ring has segments + 1 vertices: with 32 segments, r = 1 and s = 2 give i0 =
            // base + 35, and i2 on the next ring is base + 68.
            const unsigned i0 = base + unsigned(r * (segments + 1) + s), i1 = i0 + 1;
            const unsigned i2 = i0 + unsigned(segments + 1), i3 = i2 + 1;
            // Skip the degenerate triangles at the poles.
            if ((b.v[i0] - b.v[i1]).SqrMagnitude() > 1e-12f) b.Tri(i0, i1, i3);
            if ((b.v[i2] - b.v[i3]).SqrMagnitude() > 1e-12f) b.Tri(i0, i3, i2);
        }
}

std::shared_ptr<Mesh> MakeSphere() {
    Builder b;
    Revolve(b, 32, 20, [](float t, float& r, float& h, Vector2& n) {
        // The latitude runs from -90 to 90 degrees, so t = 0 is the bottom pole and t = 0.5 the
        // equator with radius 0.5.
        const float phi = Mathf::PI * (t - 0.5f);
        r = 0.5f * std::cos(phi), h = 0.5f * std::sin(phi);
        n = {std::cos(phi), std::sin(phi)};
    });
    return b.Finish("Sphere");
}

std::shared_ptr<Mesh> MakeCapsule() {
    Builder b;
    // Bottom hemisphere, straight part, top hemisphere: 2 units high, radius 0.5.
    Revolve(b, 32, 24, [](float t, float& r, float& h, Vector2& n) {
        // With 24 rings t moves in steps of 1/24: rings 0 to 9 form the bottom cap, 10 to 14 the
        // straight part and 15 to 24 the top cap. The heights meet at -0.5 and 0.5.
        if (t < 0.4f) {
            const float phi = Mathf::PI * 0.5f * (t / 0.4f - 1.0f);
            r = 0.5f * std::cos(phi), h = -0.5f + 0.5f * std::sin(phi);
            n = {std::cos(phi), std::sin(phi)};
        } else if (t > 0.6f) {
            const float phi = Mathf::PI * 0.5f * ((t - 0.6f) / 0.4f);
            r = 0.5f * std::cos(phi), h = 0.5f + 0.5f * std::sin(phi);
            n = {std::cos(phi), std::sin(phi)};
        } else {
            r = 0.5f, h = -0.5f + (t - 0.4f) / 0.2f;
            n = {1, 0};
        }
    });
    return b.Finish("Capsule");
}

std::shared_ptr<Mesh> MakeCylinder() {
    Builder b;
    Revolve(b, 32, 1, [](float t, float& r, float& h, Vector2& n) {
        r = 0.5f, h = -1.0f + 2.0f * t;
        n = {1, 0};
    });
    // The caps get their own rim vertices with vertical normals; sharing those of the side would
    // round off the edge in the shading.
    for (float y : {-1.0f, 1.0f}) {
        const Vector3 nrm{0, y, 0};
        const unsigned c = b.Add({0, y, 0}, nrm, {0.5f, 0.5f});
        const int seg = 32;
        const unsigned first = unsigned(b.v.size());
        for (int s = 0; s <= seg; ++s) {
            const float a = 2.0f * Mathf::PI * float(s) / seg;
            b.Add({0.5f * std::cos(a), y, 0.5f * std::sin(a)}, nrm, {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
        }
        // The same corner order serves both caps, since Tri turns the triangles of whichever one
        // would face inwards.
        for (int s = 0; s < seg; ++s) b.Tri(c, first + unsigned(s), first + unsigned(s) + 1);
    }
    return b.Finish("Cylinder");
}

std::shared_ptr<Mesh> MakePlane() {
    Builder b;
    // Ten cells a side over 10 units: 11 * 11 = 121 vertices and 200 triangles.
    const int n = 10;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
            b.Add({-5.0f + 10.0f * x / n, 0, -5.0f + 10.0f * z / n}, Vector3::up, {float(x) / n, float(z) / n});
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const unsigned i0 = unsigned(z * (n + 1) + x);
            // A row holds n + 1 vertices, so the first cell uses 0, 1, 12, 11, going round its
            // outline.
            b.QuadTris(i0, i0 + 1, i0 + unsigned(n) + 2, i0 + unsigned(n) + 1);
        }
    return b.Finish("Plane");
}

std::shared_ptr<Mesh> MakeQuad() {
    Builder b;
    const Vector3 nrm = Vector3::back;
    unsigned i0 = b.Add({-0.5f, -0.5f, 0}, nrm, {0, 0});
    unsigned i1 = b.Add({0.5f, -0.5f, 0}, nrm, {1, 0});
    unsigned i2 = b.Add({0.5f, 0.5f, 0}, nrm, {1, 1});
    unsigned i3 = b.Add({-0.5f, 0.5f, 0}, nrm, {0, 1});
    b.QuadTris(i0, i1, i2, i3);
    return b.Finish("Quad");
}

}  // namespace

// Keep this list in step with the name tests in Builtin.
std::vector<std::string> Mesh::BuiltinNames() { return {"Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"}; }

// Builds a shape at its first request and then returns the same object to everyone, so editing it
// changes it for all users; copy the mesh first to alter it. An unknown name gives nullptr and
// isn't cached.
std::shared_ptr<Mesh> Mesh::Builtin(const std::string& name) {
    static std::map<std::string, std::shared_ptr<Mesh>> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    std::shared_ptr<Mesh> m;
    if (name == "Cube") m = MakeCube();
    else if (name == "Sphere") m = MakeSphere();
    else if (name == "Capsule") m = MakeCapsule();
    else if (name == "Cylinder") m = MakeCylinder();
    else if (name == "Plane") m = MakePlane();
    else if (name == "Quad") m = MakeQuad();
    if (m) cache[name] = m;
    return m;
}

}  // namespace Engine
