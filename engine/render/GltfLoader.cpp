// glTF meshes through tinygltf. glTF is right-handed (x right, y up, z towards the
// viewer); the engine is left-handed, so z is mirrored and each triangle's order
// reversed (glTF fronts are counter-clockwise, the engine's clockwise). Texture v
// runs downwards in glTF and upwards here.
#include <tiny_gltf.h>

#include "engine/core/Log.h"
#include "engine/render/GltfAccessor.h"
#include "engine/render/Mesh.h"

namespace Engine {

// Checks the chain from accessor to view to buffer before any byte is read, then converts element
// by element. On false, out may be untouched or partly filled, so callers must look at the result
// first. The -1 that the loader passes for an absent attribute fails the first check, which makes
// "missing" and "unreadable" one case.
bool ReadGltfAccessor(const tinygltf::Model& model, int accessorIndex, std::vector<std::array<float, 4>>& out,
                      int& components) {
    if (accessorIndex < 0 || accessorIndex >= int(model.accessors.size())) return false;
    const auto& acc = model.accessors[size_t(accessorIndex)];
    if (acc.bufferView < 0 || acc.bufferView >= int(model.bufferViews.size())) return false;
    const auto& view = model.bufferViews[size_t(acc.bufferView)];
    if (view.buffer < 0 || view.buffer >= int(model.buffers.size())) return false;
    const auto& buf = model.buffers[size_t(view.buffer)];
    components = tinygltf::GetNumComponentsInType(uint32_t(acc.type));
    const int compSize = tinygltf::GetComponentSizeInBytes(uint32_t(acc.componentType));
    if (components <= 0 || components > 4 || compSize <= 0) return false;
    // A byteStride of 0 means the elements are tightly packed, so the stride is the element's own
    // size: 3 floats of 4 bytes give 12. Interleaved views carry a larger stride.
    const size_t stride = view.byteStride ? view.byteStride : size_t(components * compSize);
    const size_t start = view.byteOffset + acc.byteOffset;
    // The last element needs its own bytes but not a full stride. With 3 elements of 12 bytes at
    // stride 16, the data ends at start + 32 + 12 = 44 bytes, not 48. The count is tested first
    // because count - 1 would wrap round at 0.
    if (acc.count > 0 && start + stride * (acc.count - 1) + size_t(components * compSize) > buf.data.size())
        return false;
    // Components the accessor lacks stay 0, so a three-component element reads as (x, y, z, 0).
    out.assign(acc.count, {0, 0, 0, 0});
    for (size_t i = 0; i < acc.count; ++i) {
        const unsigned char* p = buf.data.data() + start + stride * i;
        for (int c = 0; c < components; ++c) {
            const unsigned char* q = p + c * compSize;
            float v = 0;
            switch (acc.componentType) {
                // Copied with memcpy because q need not be aligned for a float; the wider integer
                // cases do the same.
                case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&v, q, 4); break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: v = acc.normalized ? *q / 255.0f : float(*q); break;
                case TINYGLTF_COMPONENT_TYPE_BYTE: {
                    const auto s = static_cast<int8_t>(*q);
                    // Signed bytes run from -128 to 127, and -128 / 127 is about -1.008, so the
                    // result is clamped to -1. The signed short case clamps -32768 for the same
                    // reason.
                    v = acc.normalized ? std::max(s / 127.0f, -1.0f) : float(s);
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    uint16_t s;
                    std::memcpy(&s, q, 2);
                    v = acc.normalized ? s / 65535.0f : float(s);
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_SHORT: {
                    int16_t s;
                    std::memcpy(&s, q, 2);
                    v = acc.normalized ? std::max(s / 32767.0f, -1.0f) : float(s);
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                    uint32_t s;
                    std::memcpy(&s, q, 4);
                    v = float(s);
                    break;
                }
                default: return false;
            }
            out[i][size_t(c)] = v;
        }
    }
    return true;
}

namespace {

// Index accessors go through the same reader as the vertex data, which brings its range checks
// along; anything but one component per element is refused.
bool ReadIndices(const tinygltf::Model& model, int accessorIndex, std::vector<unsigned>& out) {
    std::vector<std::array<float, 4>> raw;
    int comps = 0;
    if (!ReadGltfAccessor(model, accessorIndex, raw, comps) || comps != 1) return false;
    out.resize(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) out[i] = unsigned(raw[i][0]);
    return true;
}

bool NoImages(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    return true;  // images are loaded as textures of their own, not through the mesh
}

}  // namespace

// Joins the primitives of one glTF mesh into shared vertex arrays, with one submesh for each
// primitive that is read. The vertex arrays must stay the same length after each primitive, so an
// absent optional attribute is padded up to pos.size(). The has flags then decide which arrays
// reach the mesh.
std::shared_ptr<Mesh> Mesh::LoadGltf(const std::string& file, const std::string& meshName, std::string& error,
                                     const std::string& display) {
    const std::string shown = display.empty() ? file : display;
    tinygltf::TinyGLTF loader;
    // Must be set before loading, since tinygltf calls it while it parses the file.
    loader.SetImageLoader(&NoImages, nullptr);
    tinygltf::Model model;
    std::string err, warn;
    // The length test keeps size() - 4 from wrapping round on short names. The match is
    // case-sensitive, and other endings are read as the JSON form.
    const bool binary = file.size() > 4 && file.compare(file.size() - 4, 4, ".glb") == 0;
    const bool ok = binary ? loader.LoadBinaryFromFile(&model, &err, &warn, file)
                           : loader.LoadASCIIFromFile(&model, &err, &warn, file);
    if (!ok) {
        error = shown + ": not a readable glTF file (" + (err.empty() ? std::string("unknown reason") : err) + ")";
        return nullptr;
    }
    if (model.meshes.empty()) {
        error = shown + ": /meshes: the file has no mesh";
        return nullptr;
    }
    size_t meshIndex = 0;
    if (!meshName.empty()) {
        // The mesh count serves as "not found", being one past the last valid index. The loop runs
        // to the end, so the last of several meshes with the same name is taken.
        meshIndex = model.meshes.size();
        for (size_t i = 0; i < model.meshes.size(); ++i)
            if (model.meshes[i].name == meshName) meshIndex = i;
        if (meshIndex == model.meshes.size()) {
            error = shown + ": /meshes: no mesh named \"" + meshName + "\"";
            return nullptr;
        }
    }
    const auto& gm = model.meshes[meshIndex];
    std::vector<Vector3> pos, nrm;
    std::vector<Vector4> tan;
    std::vector<Vector2> uv;
    std::vector<Color> col;
    std::vector<BoneWeight> bones;
    std::vector<std::vector<unsigned>> subs;
    bool hasNormals = true, hasUv = true, hasTangents = true, hasColors = false, hasBones = false;
    for (size_t pi = 0; pi < gm.primitives.size(); ++pi) {
        const auto& prim = gm.primitives[pi];
        const std::string where = shown + ": /meshes/" + std::to_string(meshIndex) + "/primitives/" + std::to_string(pi);
        // A mode of -1 is taken as unset, and glTF's default is triangles. A skipped primitive
        // adds neither vertices nor a submesh, so later ones move down: triangles, lines,
        // triangles become submeshes 0 and 1.
        if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) {
            Log::Warning(where + ": only triangle lists are read; the primitive is skipped");
            continue;
        }
        auto attr = [&](const char* name) {
            auto it = prim.attributes.find(name);
            return it == prim.attributes.end() ? -1 : it->second;
        };
        std::vector<std::array<float, 4>> a;
        int comps = 0;
        if (!ReadGltfAccessor(model, attr("POSITION"), a, comps) || comps != 3) {
            error = where + "/attributes/POSITION: missing or unreadable";
            return nullptr;
        }
        // Where this primitive's vertices begin in the joined arrays; its indices count from 0 and
        // are shifted by this further down. The count n is kept apart because the array a is
        // reused for the other attributes.
        const unsigned base = unsigned(pos.size());
        const size_t n = a.size();
        for (auto& p : a) pos.push_back({p[0], p[1], -p[2]});
        if (ReadGltfAccessor(model, attr("NORMAL"), a, comps) && a.size() == n) {
            for (auto& p : a) nrm.push_back({p[0], p[1], -p[2]});
        } else {
            // One primitive without normals sets this for the whole mesh, and all normals are then
            // recalculated at the end. The up vectors just keep the array in step with pos.
            hasNormals = false;
            nrm.resize(pos.size(), Vector3::up);
        }
        if (ReadGltfAccessor(model, attr("TANGENT"), a, comps) && a.size() == n && comps == 4) {
            // Mirroring flips the sign of cross(normal, tangent), so w is negated to keep the
            // bitangent. Normal (0,0,1) and tangent (1,0,0) give (0,1,0); with the normal mirrored
            // to (0,0,-1) the product is (0,-1,0), and w = -1 turns it back.
            for (auto& p : a) tan.push_back({p[0], p[1], -p[2], -p[3]});
        } else {
            hasTangents = false;
            tan.resize(pos.size(), Vector4{1, 0, 0, 1});
        }
        if (ReadGltfAccessor(model, attr("TEXCOORD_0"), a, comps) && a.size() == n) {
            for (auto& p : a) uv.push_back({p[0], 1.0f - p[1]});
        } else {
            hasUv = false;
            uv.resize(pos.size(), Vector2::zero);
        }
        if (ReadGltfAccessor(model, attr("COLOR_0"), a, comps) && a.size() == n) {
            // This flag works the other way round from hasNormals: a single coloured primitive is
            // enough to keep the colours, and primitives without them are white.
            hasColors = true;
            // For three-component colours the reader left 0 in the fourth place, which would mean
            // transparent, so alpha is set to 1.
            for (auto& p : a) col.push_back({p[0], p[1], p[2], comps == 4 ? p[3] : 1.0f});
        } else {
            col.resize(pos.size(), Color::white);
        }
        std::vector<std::array<float, 4>> w;
        int wc = 0;
        // Joints and weights count only as a pair, each with one entry per vertex; otherwise the
        // primitive gets default bone weights.
        if (ReadGltfAccessor(model, attr("JOINTS_0"), a, comps) && ReadGltfAccessor(model, attr("WEIGHTS_0"), w, wc) &&
            a.size() == n && w.size() == n) {
            hasBones = true;
            for (size_t i = 0; i < n; ++i)
                bones.push_back({int(a[i][0]), int(a[i][1]), int(a[i][2]), int(a[i][3]), w[i][0], w[i][1], w[i][2],
                                 w[i][3]});
        } else {
            bones.resize(pos.size());
        }
        std::vector<unsigned> idx;
        if (prim.indices >= 0) {
            if (!ReadIndices(model, prim.indices, idx)) {
                error = where + "/indices: unreadable";
                return nullptr;
            }
        } else {
            // Without indices the vertices form triangles in their stored order, so the index list
            // is simply 0 to n - 1.
            idx.resize(n);
            for (size_t i = 0; i < n; ++i) idx[i] = unsigned(i);
        }
        // Mirroring z keeps the picture as seen from the mirrored viewpoint, so glTF's
        // counter-clockwise fronts stay counter-clockwise on screen: reverse them.
        for (size_t t = 0; t + 2 < idx.size(); t += 3) std::swap(idx[t + 1], idx[t + 2]);
        for (auto& i : idx) {
            // Tested before the shift, while the index is still local. Afterwards a bad index
            // could land on another primitive's vertices and go unnoticed. With base 24, local
            // index 5 becomes 29.
            if (i >= n) {
                error = where + "/indices: an index is past the vertex count";
                return nullptr;
            }
            i += base;
        }
        subs.push_back(std::move(idx));
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->SetName(gm.name.empty() ? shown : gm.name);
    mesh->SetVertices(std::move(pos));
    mesh->SetNormals(std::move(nrm));
    mesh->SetUVs(std::move(uv));
    // Tangents are passed on only when every primitive that was read had them, so the padding
    // values never reach the mesh.
    if (hasTangents) mesh->SetTangents(std::move(tan));
    if (hasColors) mesh->SetColors(std::move(col));
    if (hasBones) mesh->SetBoneWeights(std::move(bones));
    mesh->SetSubMeshCount(int(subs.size()));
    for (size_t i = 0; i < subs.size(); ++i) mesh->SetTriangles(std::move(subs[i]), int(i), false);
    mesh->RecalculateBounds();
    // Comes after the vertices and triangles are set, because normals are worked out from them.
    if (!hasNormals) mesh->RecalculateNormals();
    (void)hasUv;
    // The skin that uses this mesh, if any: its inverse bind matrices, mirrored like the vertices.
    for (const auto& node : model.nodes) {
        // The first node that uses this mesh with a valid skin supplies the bind poses; the break
        // below ends the search there.
        if (node.mesh != int(meshIndex) || node.skin < 0 || node.skin >= int(model.skins.size())) continue;
        const auto& skin = model.skins[size_t(node.skin)];
        // Joints without a matrix in the file keep the identity, which is also what glTF means
        // when inverseBindMatrices is absent.
        std::vector<Matrix4x4> binds(skin.joints.size(), Matrix4x4::identity);
        if (skin.inverseBindMatrices >= 0) {
            const auto& acc = model.accessors[size_t(skin.inverseBindMatrices)];
            const auto& view = model.bufferViews[size_t(acc.bufferView)];
            const auto& buf = model.buffers[size_t(view.buffer)];
            const size_t start = view.byteOffset + acc.byteOffset;
            // One matrix is 16 floats of 4 bytes, so 64 bytes. The smaller of the matrix and joint
            // counts limits the loop.
            if (acc.type == TINYGLTF_TYPE_MAT4 && start + acc.count * 64 <= buf.data.size())
                for (size_t j = 0; j < std::min(acc.count, binds.size()); ++j) {
                    Matrix4x4 m;
                    std::memcpy(m.m, buf.data.data() + start + j * 64, 64);
                    const Matrix4x4 s = Matrix4x4::Scale({1, 1, -1});
                    // The right-hand s takes a mirrored vertex back to glTF space, m applies
                    // there, and the left-hand s mirrors the result again. A translation of (1, 2,
                    // 3) becomes (1, 2, -3).
                    binds[j] = s * m * s;
                }
        }
        mesh->SetBindposes(std::move(binds));
        break;
    }
    return mesh;
}

}  // namespace Engine
