// Renderer features and pass tags: a shader with only a custom tag is drawn by
// the pass that asks for that tag and by nothing else, at the pass's event, with
// the depth of the opaque geometry in place.
#include "engine/render/CommandBuffer.h"
#include "engine/render/Profiling.h"
#include "tests/engine/render/RenderTestUtil.h"

namespace Engine::RenderTest {
namespace {

// Adds pure green onto what is below; tests depth without writing it.
const char* kCustomTagShader = R"({
  "name": "Test/CustomTag",
  "passes": [{"tags": {"LightMode": "TestCustom"}, "blend": "Additive", "zWrite": false, "zTest": "LEqual",
    "vertexSource": "void main() { gl_Position = u_ViewProjection * (u_Model * vec4(a_Position, 1.0)); }",
    "fragmentSource": "out vec4 o_Color; void main() { o_Color = vec4(0.0, 1.0, 0.0, 1.0); }"}]
})";

// Draws the renderers whose shader has a pass tagged TestCustom, over the whole render queue
// range, and counts its runs. The counter lets a test tell a pass that ran but found nothing to
// draw from one that did not run.
class TagPass : public RenderPass {
public:
    ProfilingSampler sampler{"TagPass"};
    int executed = 0;
    void Execute(RenderContext& context, RenderingData& data) override {
        ++executed;
        CommandBuffer* cmd = CommandBufferPool::Get("TagPass");
        {
            ProfilingScope scope(cmd, sampler);
            // Executing and clearing the buffer here submits whatever the scope recorded on entry
            // ahead of the draw. Without the Clear, the execute at the end would submit the same
            // commands a second time.
            context.ExecuteCommandBuffer(*cmd);
            cmd->Clear();
            DrawingSettings drawing = CreateDrawingSettings("TestCustom", data, SortingCriteria::CommonOpaque);
            context.DrawRenderers(data, drawing, FilteringSettings(RenderQueueRange::all()));
        }
        // The inner block has closed, so the scope's destructor has run. What it recorded on exit
        // must be submitted before the buffer returns to the pool.
        context.ExecuteCommandBuffer(*cmd);
        CommandBufferPool::Release(cmd);
    }
};

class TagFeature : public RendererFeature {
public:
    explicit TagFeature(int event) : event_(event) {}
    // The event is set here and not in the constructor because the pass does not exist until now.
    // The pointer stays null until Create has run, so tests read the counter after a frame.
    void Create() override {
        pass = std::make_unique<TagPass>();
        pass->renderPassEvent = event_;
    }
    // The renderer gets a raw pointer while the feature keeps ownership, so the feature has to
    // outlive the frame that runs the pass.
    void AddRenderPasses(ForwardRenderer& renderer, RenderingData&) override { renderer.EnqueuePass(pass.get()); }
    std::unique_ptr<TagPass> pass;

private:
    int event_;
};

class PipelineTest : public RenderFixture {
protected:
    // An opaque red cube at the origin and a custom-tag quad, both facing the camera.
    void BuildScene(float quadZ) {
        // The camera looks along +z, so a smaller z is nearer. With unit meshes the cube's front
        // face is at z -0.5, and the quad, scaled by 2 around x 0.5, spans x -0.5 to 1.5. A quadZ
        // of -1 therefore puts it in front of the cube and 1 behind it.
        cam_ = MakeCamera({0, 0, -5}, {0, 0, 0});
        MakeObject("Cube", UnlitMaterial(Color::red), {0, 0, 0});
        customShader_ = InlineShader(kCustomTagShader);
        MakeObject("Quad", std::make_shared<Material>(customShader_), {0.5f, 0, quadZ}, {2, 2, 1});
    }
    // Reads the pixel a world point projects to, so cam_ must be set and a frame rendered first.
    Color32 At(Vector3 world) { return PixelAt(cam_->WorldToScreenPoint(world)); }

    Camera* cam_ = nullptr;
    std::shared_ptr<Shader> customShader_;
};

TEST_F(PipelineTest, CustomTagIsNotDrawnByTheBuiltInPasses) {
    BuildScene(-1.0f);
    Frame();
    // The quad would cover this point on the cube's front face too, so a stray draw would turn it
    // yellow. The next point has nothing but the quad, and a stray draw there would show green on
    // black.
    EXPECT_TRUE(Near(At({0, 0, -0.5f}), Color32(255, 0, 0, 255), 1)) << "only the cube shows";
    EXPECT_TRUE(Near(At({1.3f, 0, -1.0f}), Color32(0, 0, 0, 255), 1)) << "the quad alone is not drawn";
}

TEST_F(PipelineTest, PassRunsAtItsEventRelativeToTheOpaques) {
    struct Case {
        int event;
        Color32 onCube;  // where the quad (in front, no depth write) covers the cube
    };
    // After the opaques the quad adds green onto red; before them the cube, drawn
    // later and passing the depth test, paints over it.
    const Case cases[] = {{RenderPassEvent::AfterRenderingOpaques, Color32(255, 255, 0, 255)},
                          {RenderPassEvent::BeforeRenderingOpaques, Color32(255, 0, 0, 255)}};
    BuildScene(-1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        auto feature = std::make_unique<TagFeature>(c.event);
        // The renderer takes the feature over on the next line; this raw pointer keeps the counter
        // reachable until the feature is removed.
        TagFeature* f = feature.get();
        render_->renderer().AddFeature(std::move(feature));
        Frame();
        EXPECT_EQ(f->pass->executed, 1);
        EXPECT_TRUE(Near(At({0, 0, -0.5f}), c.onCube, 1));
        EXPECT_TRUE(Near(At({1.3f, 0, -1.0f}), Color32(0, 255, 0, 255), 1)) << "beside the cube: green on black";
        // Without the removal the first case's feature would still add green after the opaques in
        // the second case, and the cube would be yellow instead of red. This is the last use of f.
        render_->renderer().RemoveFeature(f);
    }
}

TEST_F(PipelineTest, CustomPassHonoursTheOpaqueDepth) {
    BuildScene(1.0f);  // the quad is behind the cube
    auto feature = std::make_unique<TagFeature>(RenderPassEvent::AfterRenderingOpaques);
    render_->renderer().AddFeature(std::move(feature));
    Frame();
    EXPECT_TRUE(Near(At({0, 0, -0.5f}), Color32(255, 0, 0, 255), 1)) << "hidden behind the cube";
    // The line of sight to this point passes the cube's front plane at x 1.05, y 0.675 (three
    // quarters of the way from z -5 to 1), outside its half size of 0.5.
    EXPECT_TRUE(Near(At({1.4f, 0.9f, 1.0f}), Color32(0, 255, 0, 255), 1)) << "visible beside it";
}

TEST_F(PipelineTest, FeatureWithoutMatchingShadersChangesNothing) {
    cam_ = MakeCamera({0, 2, -6}, {0, 0, 0});
    MakeSun({40, 20, 0});
    MakeObject("Sphere", LitMaterial(Color(0.2f, 0.5f, 0.9f)), {0, 0, 0}, Vector3::one * 2);
    MakeObject("Cube", LitMaterial(Color::white), {1.5f, -0.5f, 1}, Vector3::one);
    const std::vector<Color32> without = Frame();
    auto feature = std::make_unique<TagFeature>(RenderPassEvent::AfterRenderingOpaques);
    TagFeature* f = feature.get();
    render_->renderer().AddFeature(std::move(feature));
    const std::vector<Color32> with = Frame();
    // Proves that the pass ran, so equal images mean it found nothing to draw.
    EXPECT_EQ(f->pass->executed, 1);
    // Must stop the test on a mismatch, because the loop indexes both images by the size of one.
    ASSERT_EQ(without.size(), with.size());
    size_t differing = 0;
    for (size_t i = 0; i < with.size(); ++i) differing += with[i] != without[i];
    EXPECT_EQ(differing, 0u);
}

TEST_F(PipelineTest, FeaturesComeFromTheActiveQualitysPipelineAsset) {
    RegisterRendererFeature("PipelineTestFeature", [] {
        // Spelling out the base type makes the lambda return a unique_ptr to RendererFeature;
        // make_unique would have it deduced as one to TagFeature.
        return std::unique_ptr<RendererFeature>(new TagFeature(RenderPassEvent::AfterRenderingOpaques));
    });
    BuildScene(-1.0f);
    auto pipeline = std::make_shared<PipelineAsset>();
    pipeline->_rendererFeatures = {"PipelineTestFeature"};
    auto quality = std::make_shared<QualityAsset>();
    quality->_pipeline = pipeline;
    ForwardRenderer::SetActiveQuality(quality);
    Frame();
    ASSERT_EQ(render_->renderer().features().size(), 1u);
    EXPECT_EQ(render_->renderer().features()[0]->name(), "PipelineTestFeature");
    EXPECT_TRUE(Near(At({0, 0, -0.5f}), Color32(255, 255, 0, 255), 1));
    // Back to a quality without a pipeline: the asset's features go.
    ForwardRenderer::SetActiveQuality(std::make_shared<QualityAsset>());
    Frame();
    EXPECT_TRUE(render_->renderer().features().empty());
    EXPECT_TRUE(Near(At({0, 0, -0.5f}), Color32(255, 0, 0, 255), 1));
}

TEST_F(PipelineTest, UnknownFeatureNameIsReported) {
    ScopedMemoryLog log;
    auto pipeline = std::make_shared<PipelineAsset>();
    pipeline->_rendererFeatures = {"NoSuchFeature"};
    auto quality = std::make_shared<QualityAsset>();
    quality->_pipeline = pipeline;
    ForwardRenderer::SetActiveQuality(quality);
    MakeCamera({0, 0, -5}, {0, 0, 0});
    Frame();
    EXPECT_TRUE(log->Contains("no renderer feature type named \"NoSuchFeature\""));
}

TEST_F(PipelineTest, ProfilingScopesOfTheFrameAreListed) {
    BuildScene(-1.0f);
    render_->renderer().AddFeature(std::make_unique<TagFeature>(RenderPassEvent::AfterRenderingOpaques));
    Frame();
    std::vector<std::string> names;
    for (auto& s : FrameProfiler::LastFrame()) names.push_back(s.name);
    for (const char* expected : {"Render", "Camera", "Opaques", "TagPass", "Transparents"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    // Nesting: the pass's scope lies inside the camera's.
    int camDepth = -1, passDepth = -1;
    // If TagPass is missing, passDepth stays -1 and the check fails. A missing Camera is caught by
    // the name list above.
    for (auto& s : FrameProfiler::LastFrame()) {
        if (s.name == "Camera") camDepth = s.depth;
        if (s.name == "TagPass") passDepth = s.depth;
    }
    EXPECT_GT(passDepth, camDepth);
}

}  // namespace
}  // namespace Engine::RenderTest
