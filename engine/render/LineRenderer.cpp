/*
 * Turns a list of points into a flat ribbon that faces the camera, rebuilt on the CPU at each
 * CollectDraws call. That call brings the points to world space, measures the length along them,
 * puts two vertices beside each point, fills a pooled mesh and emits a draw item holding a raw
 * pointer to it. The pool restarts when the frame number changes, so cameras drawn in the same
 * frame get separate meshes and do not overwrite each other's strip.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderInternal.h"
#include "engine/scene/GameObject.h"

namespace Engine {

ENGINE_REGISTER_COMPONENT(LineRenderer);

void LineRenderer::Reflect(Reflection::TypeBuilder<LineRenderer>& b) {
    b.Property("positions", &LineRenderer::positions, &LineRenderer::SetPositions)
        .Property("materials", &Renderer::sharedMaterials, &Renderer::SetSharedMaterials)
        .Field("startWidth", &LineRenderer::startWidth)
        .Field("endWidth", &LineRenderer::endWidth)
        .Field("widthMultiplier", &LineRenderer::widthMultiplier)
        .Field("startColor", &LineRenderer::startColor)
        .Field("endColor", &LineRenderer::endColor)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace)
        .Field("loop", &LineRenderer::loop);
}

LineRenderer::LineRenderer() {
    castShadows = false;
    SetSharedMaterial(std::make_shared<Material>(Shader::Find("Shaders/Particle")));
}
LineRenderer::~LineRenderer() = default;

// A negative count empties the line. SetPosition ignores an index past the end, so the count has
// to be raised before new points are written.
void LineRenderer::SetPositionCount(int n) { positions_.resize(size_t(std::max(0, n))); }
void LineRenderer::SetPosition(int i, Vector3 p) {
    if (i >= 0 && i < int(positions_.size())) positions_[size_t(i)] = p;
}
Vector3 LineRenderer::GetPosition(int i) const {
    return i >= 0 && i < int(positions_.size()) ? positions_[size_t(i)] : Vector3::zero;
}

Bounds LineRenderer::bounds() const {
    if (positions_.empty()) return Bounds(transform()->position(), Vector3::zero);
    const Matrix4x4& m = transform()->localToWorldMatrix();
    Bounds b(useWorldSpace ? positions_[0] : m.MultiplyPoint3x4(positions_[0]), Vector3::zero);
    for (auto& p : positions_) b.Encapsulate(useWorldSpace ? p : m.MultiplyPoint3x4(p));
    // The strip reaches past its points by half its width, so the box is padded using the wider of
    // the two ends.
    b.Expand(std::max(startWidth, endWidth) * widthMultiplier);
    return b;
}

void LineRenderer::CollectDraws(const Camera& camera, std::vector<DrawItem>& out) {
    if (positions_.size() < 2 || materials_.empty() || !materials_[0]) return;
    const unsigned long long frame = static_cast<unsigned long long>(Time::frameCount());
    if (frame != meshFrame_) meshFrame_ = frame, meshUse_ = 0;
    // The pool grows to the largest number of calls seen in one frame; later frames refill the
    // same meshes.
    if (meshUse_ >= meshes_.size()) {
        meshes_.push_back(std::make_shared<Mesh>());
        meshes_.back()->MarkDynamic();
    }
    Mesh& mesh = *meshes_[meshUse_++];
    const Matrix4x4& m = transform()->localToWorldMatrix();
    std::vector<Vector3> pts;
    for (auto& p : positions_) pts.push_back(useWorldSpace ? p : m.MultiplyPoint3x4(p));
    if (loop) pts.push_back(pts.front());
    // Cumulative length for the width and colour gradients.
    std::vector<float> along(pts.size(), 0.0f);
    for (size_t i = 1; i < pts.size(); ++i) along[i] = along[i - 1] + Vector3::Distance(pts[i - 1], pts[i]);
    // When all points coincide the length is 0; dividing by 1 instead gives t = 0 everywhere, so
    // the start width and colour apply.
    const float total = along.back() > 0 ? along.back() : 1.0f;
    const Vector3 camPos = camera.transform()->position();
    const Vector3 camFwd = camera.transform()->forward();
    std::vector<Vector3> v, n;
    std::vector<Color> c;
    std::vector<Vector2> uv;
    std::vector<unsigned> idx;
    const Color c0 = startColor, c1 = endColor;
    for (size_t i = 0; i < pts.size(); ++i) {
        const Vector3 prev = pts[i > 0 ? i - 1 : i], next = pts[i + 1 < pts.size() ? i + 1 : i];
        const Vector3 dir = (next - prev).Normalized();
        const Vector3 toCam = camera.orthographic ? -camFwd : (camPos - pts[i]).Normalized();
        Vector3 side = Vector3::Cross(dir, toCam).Normalized();
        // A segment pointing straight at the camera, or a repeated point, leaves no sideways
        // direction; up keeps the strip from collapsing.
        if (side.SqrMagnitude() == 0) side = Vector3::up;
        const float t = along[i] / total;
        // Half the width goes to each side: widths 0.2 and 0.4 at t = 0.5 with multiplier 1 give
        // 0.3 * 0.5 = 0.15.
        const float w = Mathf::Lerp(startWidth, endWidth, t) * widthMultiplier * 0.5f;
        const Color col = Color::Lerp(c0, c1, t).linear();  // vertex colours reach the shader linear
        v.push_back(pts[i] - side * w), v.push_back(pts[i] + side * w);
        n.push_back(toCam), n.push_back(toCam);
        c.push_back(col), c.push_back(col);
        uv.push_back({t, 0}), uv.push_back({t, 1});
        if (i + 1 < pts.size()) {
            const unsigned k = unsigned(i * 2);
            // Point i owns vertices 2i and 2i + 1, so i = 1 gives triangles 2, 3, 5 and 2, 5, 4.
            idx.insert(idx.end(), {k, k + 1, k + 3, k, k + 3, k + 2});
        }
    }
    // Vertices go in before the triangles, because SetTriangles checks indices against the current
    // vertex count.
    mesh.SetVertices(std::move(v));
    mesh.SetNormals(std::move(n));
    mesh.SetColors(std::move(c));
    mesh.SetUVs(std::move(uv));
    mesh.SetTriangles(std::move(idx), 0);
    DrawItem it;
    it.mesh = &mesh;
    it.material = materials_[0].get();
    // The points are already in world space; the object's own matrix would move them twice.
    it.model = Matrix4x4::identity;
    out.push_back(it);
}

}  // namespace Engine
