/*
 * Draws one camera's frame with forward shading and runs the passes of the renderer features
 * between the built-in stages. RenderCamera first brings the feature list in line with the active
 * quality's pipeline, collects draw items and shadow casters, and lets the features enqueue
 * passes. It then goes through shadows, opaques, sky and transparents, draining the sorted queue
 * up to the matching event before each stage. The shadow map, the depth copy, the quality assets
 * and the current renderer are file-level state shared by every camera, and the frame globals
 * carry matrices and textures to the draws. GL objects remember the context generation they were
 * made in, so they are rebuilt after the context changes.
 */
#include "engine/render/Pipeline.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/GL.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/Profiling.h"
#include "engine/render/RenderInternal.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"

namespace Engine {

ENGINE_REGISTER_ASSET(PipelineAsset);
ENGINE_REGISTER_ASSET(QualityAsset);

void PipelineAsset::Reflect(Reflection::TypeBuilder<PipelineAsset>& b) {
    b.Field("_rendererFeatures", &PipelineAsset::_rendererFeatures);
}

void QualityAsset::Reflect(Reflection::TypeBuilder<QualityAsset>& b) {
    b.Field("_renderScale", &QualityAsset::_renderScale)
        .Field("_msaaSampleCount", &QualityAsset::_msaaSampleCount)
        .Field("_minimumMsaaSampleCount", &QualityAsset::_minimumMsaaSampleCount)
        .Field("_fxaa", &QualityAsset::_fxaa)
        .Field("_mainLightShadowmapResolution", &QualityAsset::_mainLightShadowmapResolution)
        .Field("_supportsMainLightShadows", &QualityAsset::_supportsMainLightShadows)
        .Field("_pipeline", &QualityAsset::_pipeline);
}

void QualityAsset::SetRenderScale(float s) { _renderScale = std::clamp(s, 0.1f, 2.0f); }
// A count other than 2 or 4 falls back to 1 and is not rounded to a neighbour: 8 gives 1, not 4.
void QualityAsset::SetMsaaSampleCount(int n) { _msaaSampleCount = n == 2 || n == 4 ? n : 1; }
// The fields are reflected and may hold values that did not pass through the setter, so each is
// checked before the larger is taken. A count of 8 with a minimum of 2 becomes 1 and 2, which
// gives 2.
int QualityAsset::effectiveMsaaSampleCount() const {
    auto valid = [](int n) { return n == 2 || n == 4 ? n : 1; };
    return std::max(valid(_msaaSampleCount), valid(_minimumMsaaSampleCount));
}

// ---- feature registry ----

namespace {
// The map is a function-local static, built on the first call, so a registration made during
// static initialisation finds it ready whatever order the translation units start in.
std::map<std::string, RendererFeatureFactory>& FeatureRegistry() {
    static std::map<std::string, RendererFeatureFactory> r;
    return r;
}
ForwardRenderer* g_renderer = nullptr;
// The first is the explicitly chosen quality and wins when set; the second is the fallback, which
// ActiveQuality creates on demand.
std::shared_ptr<QualityAsset> g_quality, g_defaultQuality;

// The shadow map of the main light (one, reused by every camera).
struct ShadowMap {
    // A generation that differs from the current context's means that tex and fbo name objects of
    // a context that is gone.
    unsigned tex = 0, fbo = 0, generation = 0;
    int size = 0;
    // Leaves a bound, depth-only framebuffer of s × s texels when it has to build one, but changes
    // no binding when the existing one still fits. Callers therefore bind fbo themselves
    // afterwards.
    void Ensure(int s) {
        if (tex && generation == RenderGL::ContextGeneration() && size == s) return;
        // Names from an older generation are dropped without deleting them, because the same
        // numbers may by now belong to other objects in the new context.
        if (tex && generation == RenderGL::ContextGeneration()) {
            glDeleteTextures(1, &tex);
            glDeleteFramebuffers(1, &fbo);
        }
        size = s;
        generation = RenderGL::ContextGeneration();
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, s, s, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // With comparison on, a shadow sampler returns whether the reference depth is at most the
        // stored one. Linear filtering then blends the results of neighbouring comparisons, not
        // the depths, which softens shadow edges.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
        // There is no colour attachment, so drawing and reading colour are both switched off;
        // desktop GL can otherwise treat the framebuffer as incomplete.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    }
} g_shadow;

// The copy of a camera's depth that passes sample (one, reused by every camera).
// Its format follows the source's depth buffer, as glBlitFramebuffer needs.
struct DepthCopy {
    unsigned tex = 0, fbo = 0, generation = 0;
    int width = 0, height = 0;
    bool stencil = false;
    // Zeroing tex is what makes the next CopyFrom rebuild everything; width, height and stencil
    // may keep their old values, since tex is tested first.
    void Release() {
        if (tex && generation == RenderGL::ContextGeneration() && RenderGL::HasContext()) {
            glDeleteTextures(1, &tex);
            glDeleteFramebuffers(1, &fbo);
        }
        tex = fbo = 0;
    }
    // Copies the depth of `source` (width × height, resolving samples) inside `rect`;
    // 0 when it has no depth.
    unsigned CopyFrom(unsigned source, int w, int h, const PixelRect& rect) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
        GLint type = GL_NONE, depthBits = 0, stencilBits = 0;
        glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        if (type == GL_NONE) return 0;
        glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                              GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
        glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                              GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencilBits);
        // A depth blit needs matching formats, so a source with stencil bits gets a packed depth
        // and stencil texture, and a change in this flag forces a rebuild even at the same size.
        const bool withStencil = stencilBits > 0;
        if (!tex || generation != RenderGL::ContextGeneration() || width != w || height != h ||
            stencil != withStencil) {
            Release();
            generation = RenderGL::ContextGeneration();
            width = w, height = h, stencil = withStencil;
            glGenTextures(1, &tex);
            glBindTexture(GL_TEXTURE_2D, tex);
            if (withStencil)
                glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, w, h, 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, nullptr);
            else
                glTexImage2D(GL_TEXTURE_2D, 0, depthBits > 24 ? GL_DEPTH_COMPONENT32F : GL_DEPTH_COMPONENT24, w, h, 0,
                             GL_DEPTH_COMPONENT, depthBits > 24 ? GL_FLOAT : GL_UNSIGNED_INT, nullptr);
            // Nearest filtering returns depths as they were stored. Averaging across an edge, say
            // 0.2 and 0.8, would report a surface at 0.5 where there is none.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glGenFramebuffers(1, &fbo);
            // Bound for both reading and drawing while it is set up: glReadBuffer acts on
            // the read binding, which must be the copy's, not the source's (a source whose
            // read buffer is NONE resolves no colour: multisampled frames came out black).
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, withStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                   GL_TEXTURE_2D, tex, 0);
            glDrawBuffer(GL_NONE);
            glReadBuffer(GL_NONE);
            // The setup above moved the read binding to the copy, so the source is bound again
            // before the blit reads from it.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
        }
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
        glDepthMask(GL_TRUE);
        // Source and destination corners are the same, as a multisampled source requires, so a
        // texel of the copy lies at the same coordinates as its pixel in the target. Texels
        // outside the rectangle keep whatever they held before.
        const int x1 = rect.x + rect.width, y1 = rect.y + rect.height;
        glBlitFramebuffer(rect.x, rect.y, x1, y1, rect.x, rect.y, x1, y1, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        // The GL calls above bypass RenderCore, so its record of the bound state no longer holds
        // and has to be dropped before the next draw.
        RenderCore::InvalidateStateCache();
        return tex;
    }
} g_depthCopy;

// Frustum planes (inward normals) from a view-projection matrix.
struct Frustum {
    Vector4 planes[6];
    // A point is inside when -w <= x, y, z <= w in clip space. Row 3 plus row 0 dotted with the
    // point gives w + x, which is negative beyond the left side; the other five planes follow the
    // same way. They are not normalised, as only the sign of the result is used.
    explicit Frustum(const Matrix4x4& m) {
        const Vector4 r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
        planes[0] = r3 + r0, planes[1] = r3 - r0, planes[2] = r3 + r1;
        planes[3] = r3 - r1, planes[4] = r3 + r2, planes[5] = r3 - r2;
    }
    // Here d is the plane's value at the box centre and r the most that the extents can add to it.
    // For plane (1, 0, 0, 1), centre x = -3 and extent 1, d + r is -2 + 1 = -1 and the box is
    // rejected; with extent 2 the sum is 0 and it stays. The test is conservative: a box outside
    // near a corner of the frustum can still pass.
    bool Intersects(const Bounds& b) const {
        for (const Vector4& p : planes) {
            const float d = p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w;
            const float r = std::fabs(p.x) * b.extents.x + std::fabs(p.y) * b.extents.y + std::fabs(p.z) * b.extents.z;
            if (d + r < 0) return false;
        }
        return true;
    }
};

bool IsOpaqueQueue(int q) { return q <= RenderQueue::GeometryLast; }

}  // namespace

void RegisterRendererFeature(const std::string& typeName, RendererFeatureFactory factory) {
    // Registering a name again replaces its earlier factory.
    FeatureRegistry()[typeName] = factory;
}

// Returns null for an unregistered name and leaves reporting to the caller. Create has not been
// called on the returned feature yet; SyncFeatures and AddFeature do that.
std::unique_ptr<RendererFeature> CreateRendererFeature(const std::string& typeName) {
    auto it = FeatureRegistry().find(typeName);
    if (it == FeatureRegistry().end()) return nullptr;
    auto f = it->second();
    f->SetName(typeName);
    return f;
}

void ForEachVisibleRenderer(const RenderingData& data, const std::string& lightMode,
                            const std::function<void(Renderer&, Material&)>& visit) {
    if (!data.cull || !data.camera) return;
    // The walk is over draw items, not renderers, so a renderer with several matching items is
    // visited once for each, with that item's material.
    for (const DrawItem& item : data.cull->items) {
        if (!item.renderer || !item.material || !(data.camera->cullingMask & (1 << item.layer))) continue;
        if (item.material->shader() && item.material->shader()->FindPass(lightMode)) visit(*item.renderer, *item.material);
    }
}

DrawingSettings CreateDrawingSettings(const std::string& tag, const RenderingData& data, SortingCriteria sorting) {
    return CreateDrawingSettings(std::vector<std::string>{tag}, data, sorting);
}
DrawingSettings CreateDrawingSettings(const std::vector<std::string>& tags, const RenderingData&, SortingCriteria sorting) {
    DrawingSettings d;
    d.shaderTags = tags;
    d.sorting = sorting;
    return d;
}

// ---- RenderContext ----

void RenderContext::DrawRenderers(const RenderingData& data, const DrawingSettings& drawing,
                                  const FilteringSettings& filtering) {
    if (!data.cull || !data.camera) return;
    FrameProfiler::Begin("DrawRenderers");
    struct Entry {
        const DrawItem* item;
        ShaderPass* pass;
        int queue;
        int tagIndex;
    };
    std::vector<Entry> entries;
    // A layer must be in both masks, so the filter can narrow what the camera shows but cannot add
    // to it.
    const int mask = filtering.layerMask & data.camera->cullingMask;
    for (const DrawItem& item : data.cull->items) {
        if (!(mask & (1 << item.layer))) continue;
        Material* mat = drawing.overrideMaterial ? drawing.overrideMaterial.get() : item.material;
        if (!mat || !mat->shader()) continue;
        // The queue comes from the item's own material even when an override is drawn, so an
        // override changes how the items look but not which of them the range selects.
        const int queue = item.material ? item.material->renderQueue() : mat->renderQueue();
        if (!filtering.renderQueueRange.Contains(queue)) continue;
        // Each tag that finds a pass adds an entry, so one item can be drawn more than once, for
        // example when its shader has both a Forward and an Unlit pass.
        for (size_t t = 0; t < drawing.shaderTags.size(); ++t)
            if (ShaderPass* pass = mat->shader()->FindPass(drawing.shaderTags[t]))
                entries.push_back({&item, pass, queue, int(t)});
    }
    const SortingCriteria s = drawing.sorting;
    // The keys apply from the most to the least significant: sorting order, queue, distance, pass,
    // then tag. The sort is stable, so entries equal in all of them keep the order of the cull
    // results and do not flicker between frames.
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        if (HasFlag(s, SortingCriteria::CanvasOrder) || HasFlag(s, SortingCriteria::SortingLayer))
            if (a.item->sortingOrder != b.item->sortingOrder) return a.item->sortingOrder < b.item->sortingOrder;
        if (HasFlag(s, SortingCriteria::RenderQueue) && a.queue != b.queue) return a.queue < b.queue;
        if (HasFlag(s, SortingCriteria::BackToFront)) {
            if (a.item->distance != b.item->distance) return a.item->distance > b.item->distance;
        } else if (HasFlag(s, SortingCriteria::QuantizedFrontToBack)) {
            // Buckets of a quarter unit keep near-equal depths grouped by material.
            const int da = int(a.item->distance * 4.0f), db = int(b.item->distance * 4.0f);
            if (da != db) return da < db;
        }
        // Comparing pointers gives no meaningful order, but it puts draws with the same pass next
        // to each other, which saves state changes.
        if (HasFlag(s, SortingCriteria::OptimizeStateChanges) && a.pass != b.pass) return a.pass < b.pass;
        return a.tagIndex < b.tagIndex;
    });
    for (const Entry& e : entries) {
        // Works on a copy, because the cull results are shared with later draws and must keep
        // their own material.
        DrawItem item = *e.item;
        if (drawing.overrideMaterial) item.material = drawing.overrideMaterial.get();
        if (RenderCore::Draw(item, e.pass)) {
            CountDraw();
            if (item.renderer) item.renderer->MarkVisible(Time::frameCount() + 1);
        }
    }
    FrameProfiler::End("DrawRenderers");
}

void RenderContext::DrawSkybox(const RenderingData&) { RenderCore::DrawSky(); }

// ---- ForwardRenderer ----

ForwardRenderer::ForwardRenderer() { g_renderer = this; }
// The shadow map and depth copy are shared by the file, not owned by one renderer. Resetting them
// to zero lets another renderer build them afresh on its next use, and the GL names are deleted
// only while their own context is still current.
ForwardRenderer::~ForwardRenderer() {
    if (g_renderer == this) g_renderer = nullptr;
    if (g_shadow.tex && g_shadow.generation == RenderGL::ContextGeneration() && RenderGL::HasContext()) {
        glDeleteTextures(1, &g_shadow.tex);
        glDeleteFramebuffers(1, &g_shadow.fbo);
    }
    g_shadow = ShadowMap{};
    g_depthCopy.Release();
    g_depthCopy = DepthCopy{};
}

ForwardRenderer* ForwardRenderer::Current() { return g_renderer; }

void ForwardRenderer::SetActiveQuality(std::shared_ptr<QualityAsset> quality) { g_quality = std::move(quality); }

void ForwardRenderer::SetDefaultQuality(std::shared_ptr<QualityAsset> quality) { g_defaultQuality = std::move(quality); }

// The result is not null: without an active quality the default is used, and it is created with
// its initial values when none was set.
std::shared_ptr<QualityAsset> ForwardRenderer::ActiveQuality() {
    if (g_quality) return g_quality;
    if (!g_defaultQuality) g_defaultQuality = std::make_shared<QualityAsset>();
    return g_defaultQuality;
}

// Create runs once, before the feature can be asked for passes. The false entry keeps fromAsset_
// parallel to features_ and marks the feature as added by code, so SyncFeatures leaves it in
// place.
void ForwardRenderer::AddFeature(std::unique_ptr<RendererFeature> feature) {
    if (!feature) return;
    feature->Create();
    features_.push_back(std::move(feature));
    fromAsset_.push_back(false);
}

// Erasing destroys the feature, so the caller's pointer is dangling afterwards. Both vectors lose
// the same index to stay parallel; an unknown pointer changes nothing.
void ForwardRenderer::RemoveFeature(RendererFeature* feature) {
    for (size_t i = 0; i < features_.size(); ++i)
        if (features_[i].get() == feature) {
            features_.erase(features_.begin() + long(i));
            fromAsset_.erase(fromAsset_.begin() + long(i));
            return;
        }
}

void ForwardRenderer::SyncFeatures() {
    auto pipeline = ActiveQuality()->_pipeline;
    // Only the pipeline pointer is compared, so editing the feature list of the same asset does
    // not trigger a rebuild. synced_ tells a first call apart from a list already built for a null
    // pipeline.
    if (synced_ && pipeline == builtFrom_) return;
    synced_ = true;
    builtFrom_ = pipeline;
    // Goes backwards, so an erase shifts only elements that have already been looked at.
    for (size_t i = features_.size(); i-- > 0;)
        if (fromAsset_[i]) {
            features_.erase(features_.begin() + long(i));
            fromAsset_.erase(fromAsset_.begin() + long(i));
        }
    if (!pipeline) return;
    // Features from the asset go in front of those added by code, in the asset's order: a list of
    // A and B with X added by code gives A, B, X. An unknown name is logged and does not advance
    // the position.
    size_t at = 0;
    for (const std::string& name : pipeline->_rendererFeatures) {
        auto f = CreateRendererFeature(name);
        if (!f) {
            Log::Error("[ForwardRenderer] " + (pipeline->path().empty() ? std::string("pipeline") : pipeline->path()) +
                       ": no renderer feature type named \"" + name + "\"");
            continue;
        }
        f->Create();
        features_.insert(features_.begin() + long(at), std::move(f));
        fromAsset_.insert(fromAsset_.begin() + long(at), true);
        ++at;
    }
}

// The queue keeps a raw pointer, so the pass must live until its FrameCleanup has run.
// RenderCamera empties the queue before asking the features, so a pass enqueued outside
// AddRenderPasses is lost.
void ForwardRenderer::EnqueuePass(RenderPass* pass) {
    if (pass) queue_.push_back(pass);
}

namespace {

void CollectCull(Camera& camera, const Matrix4x4& viewProjection, CullResults& out, std::vector<DrawItem>& casters) {
    const Frustum frustum(viewProjection);
    const Vector3 camPos = camera.transform()->position();
    const Vector3 camFwd = camera.transform()->forward();
    std::vector<DrawItem> items;
    for (Renderer* r : Renderer::all()) {
        if (!r->isActiveAndEnabled()) continue;
        items.clear();
        r->CollectDraws(camera, items);
        if (items.empty()) continue;
        const Bounds b = r->bounds();
        const bool inView = frustum.Intersects(b) && (camera.cullingMask & (1 << r->gameObject()->layer()));
        for (DrawItem& it : items) {
            it.renderer = r;
            it.layer = r->gameObject()->layer();
            it.sortingOrder = r->sortingOrder;
            it.castShadows = r->castShadows;
            // Points at the block inside the renderer, so the item must not outlive the renderer
            // or the frame.
            it.block = r->HasPropertyBlock() ? &r->propertyBlock() : nullptr;
            // Depth along the view direction, not straight-line distance: an object 10 ahead and
            // 10 to the side gets 10, not 14.1. All items of a renderer share the value of its
            // bounds' centre.
            it.distance = Vector3::Dot(b.center - camPos, camFwd);
            // Casters are taken without the frustum or culling mask test, since an object out of
            // view can still throw its shadow into it.
            if (it.castShadows && it.material && IsOpaqueQueue(it.material->renderQueue())) casters.push_back(it);
            if (inView) out.items.push_back(it);
        }
    }
}

// Renders the main light's shadow map for a camera; fills the shadow globals.
void RenderShadows(Camera& camera, const std::vector<DrawItem>& casters, RenderContext& ctx) {
    FrameGlobals& g = RenderCore::Globals();
    // Cleared first, so that every early return below leaves the camera without a shadow map. The
    // last component becomes 1 only once a map has been drawn.
    g.shadowParams = {0, 0, 0, 0};
    g.shadowTexture = 0;
    Light* light = Light::mainLight();
    auto quality = ForwardRenderer::ActiveQuality();
    const int res = quality->_mainLightShadowmapResolution;
    if (!light || light->shadows == LightShadows::None || !quality->_supportsMainLightShadows || res <= 0 ||
        casters.empty())
        return;
    FrameProfiler::Begin("MainLightShadow");
    const Quaternion rot = light->transform()->rotation();
    // Only the light's rotation is used; its position has no effect on a directional light.
    const Matrix4x4 lightToWorld = Matrix4x4::TRS(Vector3::zero, rot, Vector3::one);
    const Matrix4x4 worldToLight = lightToWorld.Inverse();
    // The part of the view that receives shadows: a sphere around the camera's frustum
    // slice up to the shadow distance, intersected with the casters' box.
    const float shadowDistance = std::min(camera.farClipPlane, 60.0f);
    Bounds casterBox;
    bool first = true;
    for (const DrawItem& c : casters) {
        const Bounds wb = c.renderer ? c.renderer->bounds() : Bounds();
        const Bounds lb = TransformBounds(wb, worldToLight);
        if (first) casterBox = lb, first = false;
        else casterBox.Encapsulate(lb);
    }
    const Vector3 camPos = camera.transform()->position();
    const Vector3 sliceCenter = camPos + camera.transform()->forward() * (shadowDistance * 0.5f);
    const Vector3 c = worldToLight.MultiplyPoint3x4(sliceCenter);
    float radius = shadowDistance * 0.5f;
    if (!camera.orthographic) {
        // The radius reaches the corners of the far side, taking the wider half-extent for both
        // axes. With a 60 degree field of view, aspect 1.5 and distance 60, farHalf is about 52
        // and the radius is sqrt(30² + 2 × 52²), about 79.
        const float t = std::tan(camera.fieldOfView * Mathf::Deg2Rad * 0.5f);
        const float farHalf = shadowDistance * t * std::max(1.0f, camera.aspect());
        radius = std::sqrt(radius * radius + farHalf * farHalf * 2.0f);
    } else {
        radius = std::sqrt(radius * radius + camera.orthographicSize * camera.orthographicSize * (1 + camera.aspect() * camera.aspect()));
    }
    Vector3 lo = Vector3::Max(casterBox.min(), c - Vector3::one * radius);
    Vector3 hi = Vector3::Min(casterBox.max(), c + Vector3::one * radius);
    // Casters and receiving region do not overlap across the light's view, so nothing is drawn;
    // the globals already say that there is no shadow.
    if (lo.x >= hi.x || lo.y >= hi.y) {
        FrameProfiler::End("MainLightShadow");
        return;
    }
    // Snap to whole texels so that the shadows do not crawl as the camera moves.
    const float texel = std::max(hi.x - lo.x, hi.y - lo.y) / float(res);
    // With a texel of 0.02, a left edge of 3.033 moves down to 3.02. The texel comes from the
    // wider side, so the area below is square like the map.
    lo.x = std::floor(lo.x / texel) * texel, lo.y = std::floor(lo.y / texel) * texel;
    hi.x = lo.x + texel * res, hi.y = lo.y + texel * res;
    // The depth range follows the casters and not the sphere, because a caster between the light
    // and the view must not be clipped. The half-unit margins also keep the range from being zero
    // for a flat caster: 5 to 5 becomes 4.5 to 5.5.
    const float zNear = casterBox.min().z - 0.5f, zFar = casterBox.max().z + 0.5f;
    const Matrix4x4 proj = Matrix4x4::Ortho(lo.x, hi.x, lo.y, hi.y, zNear, zFar);
    g_shadow.Ensure(res);
    glBindFramebuffer(GL_FRAMEBUFFER, g_shadow.fbo);
    glViewport(0, 0, res, res);
    RenderCore::Clear(true, false, Color::black);
    const Matrix4x4 savedView = g.view, savedProj = g.projection;
    RenderCore::SetViewProjection(worldToLight, proj);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth away from the light, more on steep slopes, so that a lit surface
    // does not shadow itself through rounding.
    glPolygonOffset(1.5f, 2.0f);
    ShaderPass* depthPass = RenderCore::BuiltinPass(RenderCore::Builtin::ShadowDepth);
    for (const DrawItem& it : casters) {
        ShaderPass* pass = it.material ? it.material->FindPass("ShadowCaster") : nullptr;
        if (RenderCore::Draw(it, pass ? pass : depthPass)) ctx.CountDraw();
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Maps clip coordinates from -1..1 to the 0..1 of texture coordinates and depth: -1 becomes 0,
    // -0.5 becomes 0.25 and 1 becomes 1. The product below applies from right to left, from world
    // to light to clip to texture.
    const Matrix4x4 bias(Vector4{0.5f, 0, 0, 0}, Vector4{0, 0.5f, 0, 0}, Vector4{0, 0, 0.5f, 0},
                         Vector4{0.5f, 0.5f, 0.5f, 1});
    g.shadowMatrix = bias * proj * worldToLight;
    g.shadowParams = {light->shadowStrength, light->shadowBias, light->shadowNormalBias, 1};
    g.shadowTexture = g_shadow.tex;
    // Only the matrices are restored here. The shadow framebuffer and viewport stay bound until
    // RenderCamera's next bindCamera.
    RenderCore::SetViewProjection(savedView, savedProj);
    FrameProfiler::End("MainLightShadow");
}

}  // namespace

void ForwardRenderer::RenderCamera(Camera& camera, unsigned fbo, int width, int height, int samples) {
    FrameProfiler::Begin("Camera");
    SyncFeatures();
    RenderingData data;
    data.camera = &camera;
    data.view = camera.worldToCameraMatrix();
    data.projection = camera.projectionMatrix();
    data.cameraTargetDescriptor = {width, height, samples, true, 24};
    const Vector4 r = camera.rect;
    // The camera's rect is a fraction of the target: x 0.25 and width 0.5 of 1280 pixels give 320
    // and 640. Sizes are kept at 1 or more because bindCamera divides by them.
    data.viewportX = int(std::round(r.x * width));
    data.viewportY = int(std::round(r.y * height));
    data.viewportWidth = std::max(1, int(std::round(r.z * width)));
    data.viewportHeight = std::max(1, int(std::round(r.w * height)));
    CullResults cull;
    std::vector<DrawItem> casters;
    CollectCull(camera, data.projection * data.view, cull, casters);
    // cull is a local, so passes must not keep the rendering data after this call.
    data.cull = &cull;

    RenderContext ctx;
    // Lighting globals.
    FrameGlobals& g = RenderCore::Globals();
    if (Light* light = Light::mainLight()) {
        g.lightDirection = -light->transform()->forward();
        const Color c = light->color.linear() * light->intensity;
        g.lightColor = {c.r, c.g, c.b};
    } else {
        g.lightColor = Vector3::zero;
    }
    g.time = {Time::time(), Time::deltaTime(), std::sin(Time::time()), std::cos(Time::time())};
    // No depth has been copied for this camera yet, so passes that run early see 0 and not another
    // camera's texture.
    g.cameraDepthTexture = 0;
    RenderCore::GlobalsChanged();

    queue_.clear();
    // The loop iterates over features_ itself, so AddRenderPasses must not add or remove features.
    for (auto& f : features_)
        if (f->isActive) f->AddRenderPasses(*this, data);
    // Stability matters: passes with the same event run in the order they were enqueued, which is
    // the order of the features.
    std::stable_sort(queue_.begin(), queue_.end(),
                     [](RenderPass* a, RenderPass* b) { return a->renderPassEvent < b->renderPassEvent; });

    // Run again before each pass and built-in draw stage, since the step before may have left
    // another target, viewport or pair of matrices.
    auto bindCamera = [&] {
        RenderCore::SetDefaultTarget({fbo, width, height});
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(data.viewportX, data.viewportY, data.viewportWidth, data.viewportHeight);
        RenderCore::SetViewProjection(data.view, data.projection);
        g.screenParams = {float(data.viewportWidth), float(data.viewportHeight), 1.0f / data.viewportWidth,
                          1.0f / data.viewportHeight};
        g.projectionParams = {camera.nearClipPlane, camera.farClipPlane, camera.orthographic ? 1.0f : 0.0f, 0};
        RenderCore::GlobalsChanged();
    };
    CommandBuffer configureCmd("Configure");
    size_t next = 0;
    // Runs queued passes with an event strictly below the given one, so callers add 1 to include
    // an event. next only moves forward, so no pass runs twice. What Configure records is executed
    // after the camera is bound and can therefore replace its target.
    auto runPassesBefore = [&](int event) {
        while (next < queue_.size() && queue_[next]->renderPassEvent < event) {
            RenderPass* p = queue_[next++];
            bindCamera();
            configureCmd.Clear();
            p->Configure(configureCmd, data.cameraTargetDescriptor);
            ctx.ExecuteCommandBuffer(configureCmd);
            p->Execute(ctx, data);
        }
    };

    // The camera's target is cleared first; the built-in steps then sit between the
    // events that surround them.
    bindCamera();
    // glClear ignores the viewport but obeys the scissor, so this keeps a camera with a partial
    // rect from wiping the rest of the target.
    glEnable(GL_SCISSOR_TEST);
    glScissor(data.viewportX, data.viewportY, data.viewportWidth, data.viewportHeight);
    switch (camera.clearFlags) {
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor: RenderCore::Clear(true, true, camera.backgroundColor.linear()); break;
        case CameraClearFlags::Depth: RenderCore::Clear(true, false, Color::black); break;
        case CameraClearFlags::Nothing: break;
    }
    // The scissor would also cut off later draws and the depth blit, so it covers the clear alone.
    glDisable(GL_SCISSOR_TEST);
    runPassesBefore(RenderPassEvent::BeforeRenderingShadows + 1);
    RenderShadows(camera, casters, ctx);
    runPassesBefore(RenderPassEvent::BeforeRenderingOpaques + 1);
    bindCamera();
    // The rectangle of the opaque depth that the passes still to come read (the union
    // of theirs).
    bool readsDepth = false;
    // Starts as an inside-out rectangle, so the first real one replaces it. Passes reading x 100
    // to 300, y 50 to 150 and x 250 to 350, y 120 to 220 give x 100 to 350, y 50 to 220, a copy of
    // 250 × 170.
    int x0 = width, y0 = height, x1 = 0, y1 = 0;
    // Starts at next because the passes before it have already run and can no longer read the
    // copy.
    for (size_t i = next; i < queue_.size(); ++i) {
        const RenderPass* p = queue_[i];
        if (p->input() != RenderPassInput::Depth) continue;
        const PixelRect r = p->hasInputRect() ? p->inputRect() : PixelRect{0, 0, width, height};
        if (r.empty()) continue;
        readsDepth = true;
        x0 = std::min(x0, r.x), y0 = std::min(y0, r.y);
        x1 = std::max(x1, r.x + r.width), y1 = std::max(y1, r.y + r.height);
    }
    // Requested rectangles may reach past the target; after the clamp nothing may be left, and
    // then the copy is skipped.
    x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, width), y1 = std::min(y1, height);
    readsDepth = readsDepth && x0 < x1 && y0 < y1;
    const PixelRect depthRect{x0, y0, x1 - x0, y1 - y0};
    const std::vector<std::string> opaqueTags{"Forward", "Unlit"};
    // When the depth is read, the opaques' depth alone is drawn first and copied, and
    // the opaques are shaded after the copy. A copy waits for everything drawn before
    // it to be rasterised; with the shading before it, a CPU rasteriser finishes the
    // stage before the liquid starts, and the few screen tiles the liquid covers then
    // keep most of its threads idle. After the copy both share one batch of work, and
    // the shading skips fragments hidden behind nearer opaques (early depth test).
    // Opaques that may discard fragments (from the alpha-test queue on) would leave
    // depth where they draw no colour: with any of them the copy follows the shading.
    bool prepass = readsDepth;
    if (prepass)
        for (const DrawItem& item : cull.items) {
            Material* mat = item.material;
            if (!mat || !mat->shader() || !(camera.cullingMask & (1 << item.layer))) continue;
            const int queue = mat->renderQueue();
            if (!RenderQueueRange::opaque().Contains(queue) || queue < RenderQueue::AlphaTest) continue;
            if (mat->shader()->FindPass("Forward") || mat->shader()->FindPass("Unlit")) {
                prepass = false;
                break;
            }
        }
    auto copyDepth = [&] {
        FrameProfiler::Begin("CopyDepth");
        // A result of 0 means that the target has no depth; it is not counted, and readers find no
        // texture. CopyFrom leaves its own framebuffer bound for drawing, hence the bindCamera at
        // the end.
        g.cameraDepthTexture = g_depthCopy.CopyFrom(fbo, width, height, depthRect);
        if (g.cameraDepthTexture) ++lastDepthCopies_;
        RenderCore::GlobalsChanged();
        FrameProfiler::End("CopyDepth");
        bindCamera();
    };
    if (prepass) {
        FrameProfiler::Begin("DepthPrepass");
        // Pushed back by two units of depth, so that the shading's own depth (the same
        // positions, maybe rounded another way by its program) always passes LEqual; the
        // copy stays within the millionth of depth that readers allow for the round trip.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(0.0f, 2.0f);
        // Applies the same mask, queue range and tags as the shading below, so both cover the same
        // items. Passes that do not write depth are left out, as they would put surfaces into the
        // copy that the shading leaves out.
        for (const DrawItem& item : cull.items) {
            Material* mat = item.material;
            if (!mat || !mat->shader() || !(camera.cullingMask & (1 << item.layer))) continue;
            if (!RenderQueueRange::opaque().Contains(mat->renderQueue())) continue;
            for (const std::string& tag : opaqueTags)
                if (ShaderPass* pass = mat->shader()->FindPass(tag))
                    if (pass->state().zWrite && RenderCore::DrawDepthOnly(item, *pass)) ctx.CountDraw();
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        FrameProfiler::End("DepthPrepass");
        copyDepth();
    }
    FrameProfiler::Begin("Opaques");
    ctx.DrawRenderers(data, CreateDrawingSettings(opaqueTags, data, SortingCriteria::CommonOpaque),
                      FilteringSettings(RenderQueueRange::opaque()));
    FrameProfiler::End("Opaques");
    // Otherwise the opaque depth is copied now, for the passes still to come that read it.
    if (readsDepth && !prepass) copyDepth();
    runPassesBefore(RenderPassEvent::BeforeRenderingSkybox + 1);
    if (camera.clearFlags == CameraClearFlags::Skybox) {
        bindCamera();
        FrameProfiler::Begin("Sky");
        ctx.DrawSkybox(data);
        FrameProfiler::End("Sky");
    }
    runPassesBefore(RenderPassEvent::BeforeRenderingTransparents + 1);
    bindCamera();
    FrameProfiler::Begin("Transparents");
    ctx.DrawRenderers(data, CreateDrawingSettings(std::vector<std::string>{"Forward", "Unlit"}, data, SortingCriteria::CommonTransparent),
                      FilteringSettings(RenderQueueRange::transparent()));
    FrameProfiler::End("Transparents");
    // A bound above the events in use, which drains whatever is still queued.
    runPassesBefore(1 << 30);
    CommandBuffer cleanup("FrameCleanup");
    // Cleanup waits until every pass has executed, so a pass can still use what an earlier one set
    // up.
    for (RenderPass* p : queue_) p->FrameCleanup(cleanup);
    ctx.ExecuteCommandBuffer(cleanup);
    queue_.clear();
    if (g.cameraDepthTexture) {
        g.cameraDepthTexture = 0;  // the copy belongs to this camera
        RenderCore::GlobalsChanged();
    }
    // Added to and not assigned, so the draws of several cameras sum up.
    lastDrawCalls_ += ctx.drawCalls();
    FrameProfiler::End("Camera");
}

}  // namespace Engine
