#pragma once
// The configurable render pipeline. Every camera is drawn by the forward
// renderer in this order of events:
//
//   0 BeforeRendering, 50/100 around the main light's shadow map,
//   250 BeforeRenderingOpaques, [opaque geometry], 300 AfterRenderingOpaques,
//   350 BeforeRenderingSkybox, [sky], 400 AfterRenderingSkybox,
//   450 BeforeRenderingTransparents, [transparent geometry], 500 AfterRenderingTransparents,
//   550/600 around post-processing, 1000 AfterRendering; the UI comes after the cameras.
//
// Renderer features (listed by type name in the active quality asset's pipeline
// asset, or added in code) enqueue render passes for every camera; a pass runs at
// its renderPassEvent, after the built-in steps of lower events and after passes
// of lower events (passes of equal events keep their order). The built-in opaque
// and transparent steps draw the pass tags "Forward" and "Unlit" only. A pass that
// calls ConfigureInput(RenderPassInput::Depth) samples the opaque depth as
// u_CameraDepthTexture (see Shader.h). When a camera has such a pass, its opaque
// geometry's depth is first drawn alone (no colour) and copied, and the opaque
// geometry is shaded after the copy, so that a copy never separates the shading
// from the passes that follow it (on a CPU rasteriser a copy waits for all work
// drawn before it); with opaques of the alpha-test queue or later the copy follows
// the shading instead.
//
//     class MyPass : public RenderPass {
//         void Execute(RenderContext& context, RenderingData& data) override {
//             DrawingSettings drawing = CreateDrawingSettings("MyTag", data, SortingCriteria::CommonOpaque);
//             FilteringSettings filtering(RenderQueueRange::all());
//             context.DrawRenderers(data, drawing, filtering);
//         }
//     };
//     class MyFeature : public RendererFeature {
//         void Create() override { pass_ = std::make_unique<MyPass>(); pass_->renderPassEvent = 300; }
//         void AddRenderPasses(ForwardRenderer& r, RenderingData&) override { r.EnqueuePass(pass_.get()); }
//     };
//     ENGINE_RENDERER_FEATURE(MyFeature);
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Color.h"
#include "engine/core/Matrix4x4.h"

namespace Engine {

class Camera;
class CommandBuffer;
class Material;
class Renderer;
class RenderTexture;

namespace RenderPassEvent {
constexpr int BeforeRendering = 0;
constexpr int BeforeRenderingShadows = 50;
constexpr int AfterRenderingShadows = 100;
constexpr int BeforeRenderingPrePasses = 150;
constexpr int AfterRenderingPrePasses = 200;
constexpr int BeforeRenderingOpaques = 250;
constexpr int AfterRenderingOpaques = 300;
constexpr int BeforeRenderingSkybox = 350;
constexpr int AfterRenderingSkybox = 400;
constexpr int BeforeRenderingTransparents = 450;
constexpr int AfterRenderingTransparents = 500;
constexpr int BeforeRenderingPostProcessing = 550;
constexpr int AfterRenderingPostProcessing = 600;
constexpr int AfterRendering = 1000;
}  // namespace RenderPassEvent

struct RenderQueueRange {
    int lowerBound = 0, upperBound = 5000;
    static RenderQueueRange all() { return {0, 5000}; }
    static RenderQueueRange opaque() { return {0, 2500}; }
    static RenderQueueRange transparent() { return {2501, 5000}; }
    bool Contains(int q) const { return q >= lowerBound && q <= upperBound; }
};

struct FilteringSettings {
    RenderQueueRange renderQueueRange = RenderQueueRange::all();
    int layerMask = -1;
    unsigned renderingLayerMask = 0xffffffffu;
    bool excludeMotionVectorObjects = false;
    FilteringSettings() = default;
    explicit FilteringSettings(RenderQueueRange range, int layers = -1, unsigned renderingLayers = 0xffffffffu,
                               bool excludeMotionVectors = false)
        : renderQueueRange(range), layerMask(layers), renderingLayerMask(renderingLayers),
          excludeMotionVectorObjects(excludeMotionVectors) {}
};

// Sort keys, combined as flags.
enum class SortingCriteria : int {
    None = 0,
    SortingLayer = 1,
    RenderQueue = 2,
    BackToFront = 4,
    QuantizedFrontToBack = 8,
    OptimizeStateChanges = 16,
    CanvasOrder = 32,
    CommonOpaque = SortingLayer | RenderQueue | QuantizedFrontToBack | OptimizeStateChanges | CanvasOrder,
    CommonTransparent = SortingLayer | RenderQueue | BackToFront | OptimizeStateChanges,
};
constexpr bool HasFlag(SortingCriteria s, SortingCriteria f) { return (int(s) & int(f)) != 0; }

struct DrawingSettings {
    std::vector<std::string> shaderTags;  // "LightMode" tags drawn, in order
    SortingCriteria sorting = SortingCriteria::CommonOpaque;
    std::shared_ptr<Material> overrideMaterial;  // draws every renderer with this instead
};

struct RenderTextureDescriptor {
    int width = 0, height = 0;
    int msaaSamples = 1;
    bool hdr = true;
    int depthBufferBits = 24;
};

// What a pass knows about the camera being drawn.
struct RenderingData {
    Camera* camera = nullptr;
    Matrix4x4 view, projection;
    RenderTextureDescriptor cameraTargetDescriptor;
    int viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;
    // Internal: the culled draws of this camera.
    struct CullResults* cull = nullptr;
};

DrawingSettings CreateDrawingSettings(const std::string& shaderTag, const RenderingData& data, SortingCriteria sorting);
DrawingSettings CreateDrawingSettings(const std::vector<std::string>& shaderTags, const RenderingData& data,
                                      SortingCriteria sorting);

// Where passes submit their work.
class RenderContext {
public:
    // Draws the camera's visible renderers that pass the filter, each with every pass
    // of its material whose tag is listed, in the drawing settings' order.
    void DrawRenderers(const RenderingData& data, const DrawingSettings& drawing, const FilteringSettings& filtering);
    // Runs the buffer's commands now (the buffer keeps them; Clear it to reuse).
    void ExecuteCommandBuffer(CommandBuffer& cmd);
    void DrawSkybox(const RenderingData& data);
    // Draws submitted (for statistics and tests).
    int drawCalls() const { return drawCalls_; }
    void CountDraw() { ++drawCalls_; }

private:
    int drawCalls_ = 0;
};

// A rectangle of pixels, from the lower left corner of a target.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

// Calls `visit` with each of the camera's visible renderers (in cull order) and the
// material it draws, for every draw whose material has a pass tagged `lightMode`.
void ForEachVisibleRenderer(const RenderingData& data, const std::string& lightMode,
                            const std::function<void(Renderer&, Material&)>& visit);

// What a pass reads of the camera besides its colour and depth attachments.
enum class RenderPassInput {
    None = 0,
    // A copy of the camera's depth after the opaques (resolved when multisampled),
    // sampled as u_CameraDepthTexture by passes that run after the opaques.
    Depth = 1,
};

class RenderPass {
public:
    virtual ~RenderPass() = default;
    int renderPassEvent = RenderPassEvent::AfterRenderingOpaques;
    // Asks for an input; set it before the pass is enqueued (when it is made, or in
    // the feature's AddRenderPasses). The depth copy is made once per camera, after
    // the opaque geometry, when an enqueued pass of a later event asks for it, and
    // stays bound for the rest of that camera (passes that draw their own depth into
    // the camera's buffer do not change it).
    void ConfigureInput(RenderPassInput input) { input_ = input; }
    RenderPassInput input() const { return input_; }
    // The part of the camera's target (pixels from its lower left corner) whose copied
    // depth the pass reads; set it for each camera in the feature's AddRenderPasses.
    // The copy covers the union of the rectangles of the passes that read it (all of
    // the target when one of them sets none), and is left out when all are empty.
    // Outside the rectangle the copy's texels are undefined.
    void ConfigureInputRect(PixelRect rect) { inputRect_ = rect, hasInputRect_ = true; }
    void ClearInputRect() { hasInputRect_ = false; }
    bool hasInputRect() const { return hasInputRect_; }
    const PixelRect& inputRect() const { return inputRect_; }
    // Before Execute, with the camera target's description; passes without a target
    // of their own leave it empty and draw into the camera's colour and depth.
    virtual void Configure(CommandBuffer& cmd, const RenderTextureDescriptor& cameraTextureDescriptor) {}
    virtual void Execute(RenderContext& context, RenderingData& data) = 0;
    // After the camera is drawn.
    virtual void FrameCleanup(CommandBuffer& cmd) {}

private:
    RenderPassInput input_ = RenderPassInput::None;
    PixelRect inputRect_;
    bool hasInputRect_ = false;
};

class ForwardRenderer;

class RendererFeature {
public:
    virtual ~RendererFeature() = default;
    // Called once when the pipeline makes the feature (and again when its settings change).
    virtual void Create() = 0;
    // Called for every camera: enqueue passes with renderer.EnqueuePass.
    virtual void AddRenderPasses(ForwardRenderer& renderer, RenderingData& data) = 0;
    bool isActive = true;
    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }

private:
    std::string name_;
};

using RendererFeatureFactory = std::unique_ptr<RendererFeature> (*)();
void RegisterRendererFeature(const std::string& typeName, RendererFeatureFactory factory);
std::unique_ptr<RendererFeature> CreateRendererFeature(const std::string& typeName);

#define ENGINE_RENDERER_FEATURE(Type)                                                             \
    static const bool ENGINE_CONCAT(engine_renderer_feature_, __LINE__) = [] {                    \
        ::Engine::RegisterRendererFeature(#Type, [] {                                             \
            return std::unique_ptr<::Engine::RendererFeature>(new Type());                        \
        });                                                                                       \
        return true;                                                                              \
    }()

// The renderer configuration: the features, by registered type name.
// File (settings asset): {"type": "PipelineAsset", "fields": {"_rendererFeatures": ["WorldSpaceRaymarchingRendererFeature"]}}
class PipelineAsset : public ScriptableAsset {
    ENGINE_REFLECTED_ASSET(PipelineAsset)
public:
    std::vector<std::string> _rendererFeatures;
};

// A quality tier: render scale, MSAA samples (1, 2 or 4), fast approximate
// anti-aliasing of the frame as it goes to the screen (_fxaa) and the main light's
// shadow-map resolution, with the renderer configuration it uses. One is active
// at a time (ForwardRenderer::SetActiveQuality). _minimumMsaaSampleCount is the
// tier's floor under the sample count that run-time tuning steps (the resolution
// optimizer sets _msaaSampleCount from the measured frame rate, starting at 1): the
// frame is drawn with the larger of the two, so a tier can keep its edges smooth
// while tuning may still raise the count.
// File: {"type": "QualityAsset", "fields": {"_renderScale": 1, "_msaaSampleCount": 1,
//        "_mainLightShadowmapResolution": 2048, "_pipeline": "Settings/RenderPipeline"}}
class QualityAsset : public ScriptableAsset {
    ENGINE_REFLECTED_ASSET(QualityAsset)
public:
    float renderScale() const { return _renderScale; }
    void SetRenderScale(float s);  // clamped to [0.1, 2]
    int msaaSampleCount() const { return _msaaSampleCount; }
    void SetMsaaSampleCount(int n);  // 1, 2 or 4; other values become 1
    // The samples a frame is drawn with: the larger of the two counts (1, 2 or 4).
    int effectiveMsaaSampleCount() const;
    int mainLightShadowmapResolution() const { return _mainLightShadowmapResolution; }
    void SetMainLightShadowmapResolution(int r) { _mainLightShadowmapResolution = r; }

    float _renderScale = 1.0f;
    int _msaaSampleCount = 1;
    int _minimumMsaaSampleCount = 1;
    bool _fxaa = false;
    int _mainLightShadowmapResolution = 2048;
    bool _supportsMainLightShadows = true;
    std::shared_ptr<PipelineAsset> _pipeline;
};

// Draws cameras: shadows, opaques, features' passes, sky, transparents.
class ForwardRenderer {
public:
    ForwardRenderer();
    ~ForwardRenderer();

    // The renderer of the running application (nullptr without a graphics device).
    static ForwardRenderer* Current();

    // nullptr goes back to the default quality.
    static void SetActiveQuality(std::shared_ptr<QualityAsset> quality);
    // The quality set with SetActiveQuality, else the default one.
    static std::shared_ptr<QualityAsset> ActiveQuality();
    // The quality used while none is set. The render subsystem makes one when it
    // starts: its pipeline is the asset "Settings/Pipeline" when that file exists
    // under the asset root (none otherwise). Without one, a bare quality is made.
    static void SetDefaultQuality(std::shared_ptr<QualityAsset> quality);

    // Features made from the active quality's pipeline asset, plus those added in code.
    void AddFeature(std::unique_ptr<RendererFeature> feature);
    void RemoveFeature(RendererFeature* feature);
    const std::vector<std::unique_ptr<RendererFeature>>& features() const { return features_; }

    // Called by features from AddRenderPasses.
    void EnqueuePass(RenderPass* pass);

    // Internal: draws one camera into its target.
    void RenderCamera(Camera& camera, unsigned fbo, int targetWidth, int targetHeight, int samples);
    // Internal: the features listed by the active quality's pipeline, rebuilt when it changes.
    void SyncFeatures();
    // Draw calls since the last ResetStatistics (the render subsystem resets it every frame).
    int lastDrawCalls() const { return lastDrawCalls_; }
    // Camera depth copies made since the last ResetStatistics.
    int lastDepthCopies() const { return lastDepthCopies_; }
    void ResetStatistics() { lastDrawCalls_ = lastDepthCopies_ = 0; }

private:
    std::vector<std::unique_ptr<RendererFeature>> features_;
    std::vector<bool> fromAsset_;
    std::vector<RenderPass*> queue_;
    std::shared_ptr<PipelineAsset> builtFrom_;
    bool synced_ = false;
    int lastDrawCalls_ = 0;
    int lastDepthCopies_ = 0;
};

}  // namespace Engine
