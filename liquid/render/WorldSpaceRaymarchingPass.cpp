#include "liquid/render/WorldSpaceRaymarchingPass.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Transform.h"

namespace Raymarching {

namespace {
std::string TagFromProfilerTag() {
    std::string tag = WorldSpaceRaymarchingPass::ProfilerTag;
    const std::string suffix = "Pass";
    if (tag.size() >= suffix.size() && tag.compare(tag.size() - suffix.size(), suffix.size(), suffix) == 0)
        tag.erase(tag.size() - suffix.size());
    return tag;
}

// Returns the pooled buffer however the scope is left.
struct PooledBuffer {
    Engine::CommandBuffer* cmd;
    explicit PooledBuffer(const char* name) : cmd(Engine::CommandBufferPool::Get(name)) {}
    ~PooledBuffer() { Engine::CommandBufferPool::Release(cmd); }
    PooledBuffer(const PooledBuffer&) = delete;
    PooledBuffer& operator=(const PooledBuffer&) = delete;
};
}  // namespace

WorldSpaceRaymarchingPass::WorldSpaceRaymarchingPass()
    : _shaderTagId(TagFromProfilerTag()),
      // Every queue, every layer (mask -1), every rendering layer, motion-vector objects kept.
      _filteringSettings(_renderQueueRange, -1, 0xffffffffu, false) {
    renderPassEvent = _renderPassEvent;
    // The liquid's contact shadow reads the opaque surface under each blob.
    ConfigureInput(Engine::RenderPassInput::Depth);
}

namespace {

// The material's float, or the shader's default when the material sets none.
float FloatOf(const Engine::Material& m, int id, std::string_view name) {
    if (const Engine::MaterialValue* v = m.sheet().Find(id)) return v->type == Engine::ShaderPropertyType::Int ? float(v->i) : v->f;
    return m.GetFloat(name);
}

// A bound of the radius of the body's proxy around its object (world units): the
// vertex stage sizes the proxy to the largest of the body's cover sphere (its
// radius grown by the smooth union's reach and stretched as far as the stretch
// goes) and the reach of its contact shadow, pushed out by the proxy margin, around
// the body's array entry, which lies within the body's own radius of the object.
float ProxyRadiusBound(const Engine::Material& m) {
    static const int sizeId = Engine::Shader::PropertyToID("_MetaballSize");
    static const int sizesId = Engine::Shader::PropertyToID("_MetaballSizes");
    static const int shadowId = Engine::Shader::PropertyToID("_MetaballShadowSize");
    static const int ratioId = Engine::Shader::PropertyToID("_ShadowSizeRatio");
    static const int mergeId = Engine::Shader::PropertyToID("_MergeDistance");
    static const int stretchId = Engine::Shader::PropertyToID("_MaxStretch");
    static const int marginId = Engine::Shader::PropertyToID("_ProxyMargin");
    const float ownSize = std::max(FloatOf(m, sizeId, "_MetaballSize"), 0.0f);
    float size = ownSize;
    if (const Engine::MaterialValue* v = m.sheet().Find(sizesId))
        for (float s : v->floats) size = std::max(size, s);
    const float r = 0.5f * size;
    const float k = std::max(FloatOf(m, mergeId, "_MergeDistance"), 1e-4f);
    const float stretch = std::max(FloatOf(m, stretchId, "_MaxStretch"), 1.0f);
    const float cover = (r + 0.6f * k * std::sqrt(stretch)) * stretch;
    const float shadowSize = FloatOf(m, shadowId, "_MetaballShadowSize");
    const float shadow = r + (shadowSize > 0 ? shadowSize : ownSize * FloatOf(m, ratioId, "_ShadowSizeRatio"));
    return std::max(cover, shadow) * std::max(FloatOf(m, marginId, "_ProxyMargin"), 1.0f) + 0.5f * ownSize;
}

// The capacity of the shader's arrays.
constexpr int kCapacity = 16;
// Hidden bodies are reported beyond this on some axis.
constexpr float kHiddenLimit = 5000.0f;

const Engine::MaterialValue* ArrayOf(const Engine::Material& m, int id) {
    return m.sheet().Find(id);
}
float FloatAt(const Engine::MaterialValue* v, int i) {
    return v && i < int(v->floats.size()) ? v->floats[size_t(i)] : 0.0f;
}
Engine::Vector4 VectorAt(const Engine::MaterialValue* v, int i) {
    return v && i < int(v->vectors.size()) ? v->vectors[size_t(i)] : Engine::Vector4{};
}

}  // namespace

void WorldSpaceRaymarchingPass::BuildBodyRecords(Engine::Material& m) {
    static const int countId = Engine::Shader::PropertyToID("_MetaballCount");
    static const int positionsId = Engine::Shader::PropertyToID("_MetaballCenterPositions");
    static const int sizeId = Engine::Shader::PropertyToID("_MetaballSize");
    static const int sizesId = Engine::Shader::PropertyToID("_MetaballSizes");
    static const int velocitiesId = Engine::Shader::PropertyToID("_MetaballVelocities");
    static const int stretchPerSpeedId = Engine::Shader::PropertyToID("_StretchPerSpeed");
    static const int maxStretchId = Engine::Shader::PropertyToID("_MaxStretch");
    static const int mergeId = Engine::Shader::PropertyToID("_MergeDistance");
    static const int ratesId = Engine::Shader::PropertyToID("_MercuryIsMainRates");
    static const int indicesId = Engine::Shader::PropertyToID("_MetaballMaterialIndices");
    static const int coreId = Engine::Shader::PropertyToID("_CoreMaterialIndex");
    static const int bodiesId = Engine::Shader::PropertyToID("_MetaballBodies");
    static const int bodyCountId = Engine::Shader::PropertyToID("_MetaballBodyCount");

    const Engine::MaterialValue* countValue = m.sheet().Find(countId);
    const int count = std::clamp(countValue ? (countValue->type == Engine::ShaderPropertyType::Float ? int(countValue->f)
                                                                                                    : countValue->i)
                                            : m.GetInt("_MetaballCount"),
                                 0, kCapacity);
    const Engine::MaterialValue* positions = ArrayOf(m, positionsId);
    const Engine::MaterialValue* sizes = ArrayOf(m, sizesId);
    const Engine::MaterialValue* velocities = ArrayOf(m, velocitiesId);
    const Engine::MaterialValue* rates = ArrayOf(m, ratesId);
    const Engine::MaterialValue* indices = ArrayOf(m, indicesId);
    const float ownSize = FloatOf(m, sizeId, "_MetaballSize");
    const float stretchPerSpeed = std::max(FloatOf(m, stretchPerSpeedId, "_StretchPerSpeed"), 0.0f);
    const float maxStretch = std::max(FloatOf(m, maxStretchId, "_MaxStretch"), 1.0f);
    const float k = std::max(FloatOf(m, mergeId, "_MergeDistance"), 1e-4f);
    const float core = FloatOf(m, coreId, "_CoreMaterialIndex");
    // The same bounds as the shader's: the surface budget S = 0.6 k, the exclusion
    // distance X = 1.25 k.
    const float surfaceBudget = 0.6f * k, exclusion = 1.25f * k;

    Engine::Vector4 records[kCapacity * 3];
    for (int i = 0; i < count; ++i) {
        const Engine::Vector4 c = VectorAt(positions, i);
        const float listed = FloatAt(sizes, i);
        const float r = 0.5f * std::max(listed > 0 ? listed : ownSize, 0.0f);
        const Engine::Vector4 v4 = VectorAt(velocities, i);
        const Engine::Vector3 v{v4.x, v4.y, v4.z};
        const float speed = v.Magnitude();
        const float b = std::clamp(1.0f + speed * stretchPerSpeed, 1.0f, maxStretch);
        const Engine::Vector3 axis = speed > 1e-4f ? v / speed : Engine::Vector3{0, 1, 0};
        const float a = 1.0f / std::sqrt(b);  // keeps the volume: a * a * b = 1
        const float rate = std::clamp(FloatAt(rates, i), 0.0f, 1.0f) *
                           (std::fabs(FloatAt(indices, i) - core) < 0.5f ? 1.0f : 0.0f);
        float C = (r + surfaceBudget / a) * b;
        float E = (r + exclusion / a) * b;
        if (std::fabs(c.x) > kHiddenLimit || std::fabs(c.y) > kHiddenLimit || std::fabs(c.z) > kHiddenLimit) C = E = -1.0f;
        records[3 * i] = {c.x, c.y, c.z, r};
        records[3 * i + 1] = {axis.x, axis.y, axis.z, a};
        records[3 * i + 2] = {b, rate, C, E};
    }
    for (int i = count * 3; i < kCapacity * 3; ++i) records[i] = {};
    m.sheet().SetVectorArray(bodiesId, records, size_t(kCapacity) * 3, kCapacity * 3);
    m.sheet().SetInt(bodyCountId, count);
}

bool WorldSpaceRaymarchingPass::PrepareCamera(Engine::RenderingData& data) {
    // One captured reference, so that the visitor is stored without an allocation.
    struct Extent {
        Engine::Matrix4x4 viewProjection;
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        bool any = false, whole = false;
    } e;
    e.viewProjection = data.projection * data.view;
    Engine::ForEachVisibleRenderer(data, _shaderTagId, [&e](Engine::Renderer& renderer, Engine::Material& material) {
        e.any = true;
        BuildBodyRecords(material);
        if (e.whole) return;
        const Engine::Vector3 c = renderer.transform()->position();
        const float R = ProxyRadiusBound(material);
        // The corners of the sphere's box, in normalised device coordinates.
        for (int corner = 0; corner < 8; ++corner) {
            const Engine::Vector3 p = c + Engine::Vector3{corner & 1 ? R : -R, corner & 2 ? R : -R, corner & 4 ? R : -R};
            const Engine::Vector4 h = e.viewProjection * Engine::Vector4(p, 1.0f);
            if (h.w <= 1e-4f) {
                e.whole = true;  // reaches behind the camera: the whole view
                return;
            }
            e.x0 = std::min(e.x0, h.x / h.w), e.x1 = std::max(e.x1, h.x / h.w);
            e.y0 = std::min(e.y0, h.y / h.w), e.y1 = std::max(e.y1, h.y / h.w);
        }
    });
    const bool any = e.any, whole = e.whole;
    const float x0 = e.x0, y0 = e.y0, x1 = e.x1, y1 = e.y1;
    if (!any) return false;
    if (whole) {
        ClearInputRect();
        return true;
    }
    // The contact shadow reads the depth one texel around its pixel: two texels of room.
    const float vx = float(data.viewportX), vy = float(data.viewportY);
    const float vw = float(data.viewportWidth), vh = float(data.viewportHeight);
    const float px0 = std::max(vx + (std::max(x0, -1.0f) + 1.0f) * 0.5f * vw - 2.0f, vx);
    const float py0 = std::max(vy + (std::max(y0, -1.0f) + 1.0f) * 0.5f * vh - 2.0f, vy);
    const float px1 = std::min(vx + (std::min(x1, 1.0f) + 1.0f) * 0.5f * vw + 2.0f, vx + vw);
    const float py1 = std::min(vy + (std::min(y1, 1.0f) + 1.0f) * 0.5f * vh + 2.0f, vy + vh);
    Engine::PixelRect rect;
    if (px0 < px1 && py0 < py1) {
        rect.x = int(std::floor(px0)), rect.y = int(std::floor(py0));
        rect.width = int(std::ceil(px1)) - rect.x, rect.height = int(std::ceil(py1)) - rect.y;
    }
    ConfigureInputRect(rect);
    return true;
}

void WorldSpaceRaymarchingPass::Configure(Engine::CommandBuffer&, const Engine::RenderTextureDescriptor&) {}

void WorldSpaceRaymarchingPass::Execute(Engine::RenderContext& context, Engine::RenderingData& renderingData) {
    PooledBuffer buffer(ProfilerTag);
    Engine::CommandBuffer& cmd = *buffer.cmd;
    {
        Engine::ProfilingScope scope(&cmd, _profilingSampler);
        // Submits the scope's begin marker.
        context.ExecuteCommandBuffer(cmd);
        cmd.Clear();

        Engine::DrawingSettings drawing =
            Engine::CreateDrawingSettings(_shaderTagId, renderingData, Engine::SortingCriteria::CommonOpaque);
        context.DrawRenderers(renderingData, drawing, _filteringSettings);
    }
    // The scope's end marker.
    context.ExecuteCommandBuffer(cmd);
    cmd.Clear();
}

void WorldSpaceRaymarchingPass::FrameCleanup(Engine::CommandBuffer&) {}

}  // namespace Raymarching
