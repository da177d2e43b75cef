// The camera's opaque depth as a texture: passes after the opaques that ask for it
// read the window depth of the opaque surfaces (resolved from MSAA), others and
// draws outside the camera read u_HasCameraDepthTexture = 0.
#include "engine/render/CommandBuffer.h"
#include "engine/render/Graphics.h"
#include "engine/render/Texture.h"
#include "tests/engine/render/RenderTestUtil.h"

namespace Engine::RenderTest {
namespace {

// Paints the sampled depth into red with blue 1 when a copy is bound, plain green otherwise.
const char* kDepthProbeShader = R"({
  "name": "Test/DepthProbe",
  "passes": [{"tags": {"LightMode": "DepthProbe"}, "zTest": "Always", "zWrite": false, "cull": "Off",
    "vertexSource": "void main() { gl_Position = u_ViewProjection * (u_Model * vec4(a_Position, 1.0)); }",
    "fragmentSource": "out vec4 o; void main() { if (u_HasCameraDepthTexture != 0) o = vec4(texture(u_CameraDepthTexture, gl_FragCoord.xy * u_ScreenParams.zw).r, 0.0, 1.0, 1.0); else o = vec4(0.0, 1.0, 0.0, 1.0); }"}]
})";

class ProbePass : public RenderPass {
public:
    void Execute(RenderContext& context, RenderingData& data) override {
        context.DrawRenderers(data, CreateDrawingSettings("DepthProbe", data, SortingCriteria::CommonOpaque),
                              FilteringSettings(RenderQueueRange::all()));
    }
};

class ProbeFeature : public RendererFeature {
public:
    // rect: the part of the target the pass reads (width < 0: all of it).
    ProbeFeature(int event, bool asks, PixelRect rect = {0, 0, -1, -1}) : event_(event), asks_(asks), rect_(rect) {}
    void Create() override {
        pass_ = std::make_unique<ProbePass>();
        pass_->renderPassEvent = event_;
        if (asks_) pass_->ConfigureInput(RenderPassInput::Depth);
    }
    void AddRenderPasses(ForwardRenderer& r, RenderingData&) override {
        if (rect_.width >= 0) pass_->ConfigureInputRect(rect_);
        r.EnqueuePass(pass_.get());
    }

private:
    std::unique_ptr<ProbePass> pass_;
    int event_;
    bool asks_;
    PixelRect rect_;
};

class CameraDepthTest : public RenderFixture {
protected:
    // An orthographic camera 10 units before the origin seeing depths 1..21: window
    // depth is (distance - 1) / 20. Opaque quads at distances 10 (left) and 15
    // (right), and the probe quad in front of everything.
    void BuildScene() {
        cam_ = MakeCamera({0, 0, -10}, {0, 0, 0});
        cam_->orthographic = true;
        cam_->orthographicSize = 2;
        cam_->nearClipPlane = 1;
        cam_->farClipPlane = 21;
        MakeObject("Quad", UnlitMaterial(Color::white), {-0.75f, 0, 0}, {1, 1, 1});
        MakeObject("Quad", UnlitMaterial(Color::white), {0.75f, 0, 5}, {1, 1, 1});
        probe_ = std::make_shared<Material>(InlineShader(kDepthProbeShader));
        MakeObject("Quad", probe_, {0, 0, -5}, {10, 10, 1});
    }
    // The depth the probe shows at a world point, or -1 when it saw no copy (green).
    float DepthAt(Vector3 world) {
        const Color32 c = PixelAt(cam_->WorldToScreenPoint(world));
        if (c.g > 128 && c.b < 128) return -1;
        EXPECT_GT(c.b, 250) << "probe pixel";
        return Color(c).linear().r;
    }

    Camera* cam_ = nullptr;
    std::shared_ptr<Material> probe_;
};

TEST_F(CameraDepthTest, PassesAfterTheOpaquesThatAskSeeTheOpaqueDepth) {
    struct Case {
        const char* name;
        int event;
        bool asks;
        int msaa;
        bool sees;
        PixelRect rect = {0, 0, -1, -1};  // the rectangle read (width < 0: all)
    };
    // The near quad covers pixels 8 to 40 across and 48 to 80 up of the 96 x 128 frame.
    const Case cases[] = {
        {"a rectangle around the near quad", RenderPassEvent::AfterRenderingOpaques, true, 1, true, {4, 40, 40, 48}},
        {"an empty rectangle: no copy", RenderPassEvent::AfterRenderingOpaques, true, 1, false, {10, 10, 0, 0}},
        {"after the opaques", RenderPassEvent::AfterRenderingOpaques, true, 1, true},
        {"after the opaques, MSAA 4", RenderPassEvent::AfterRenderingOpaques, true, 4, true},
        {"after the transparents", RenderPassEvent::AfterRenderingTransparents, true, 2, true},
        {"not asked", RenderPassEvent::AfterRenderingOpaques, false, 1, false},
        {"before the opaques", RenderPassEvent::BeforeRenderingOpaques, true, 1, false},
    };
    BuildScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForwardRenderer::ActiveQuality()->SetMsaaSampleCount(c.msaa);
        auto feature = std::make_unique<ProbeFeature>(c.event, c.asks, c.rect);
        RendererFeature* f = feature.get();
        render_->renderer().AddFeature(std::move(feature));
        Frame();
        EXPECT_EQ(render_->renderer().lastDepthCopies(), c.sees ? 1 : 0);
        if (c.sees && c.rect.width >= 0) {
            EXPECT_NEAR(DepthAt({-0.75f, 0, 0}), 9.0f / 20.0f, 0.01f) << "the near quad, inside the rectangle";
        } else if (c.sees) {
            EXPECT_NEAR(DepthAt({-0.75f, 0, 0}), 9.0f / 20.0f, 0.01f) << "the near quad";
            EXPECT_NEAR(DepthAt({0.75f, 0, 5}), 14.0f / 20.0f, 0.01f) << "the far quad";
            EXPECT_NEAR(DepthAt({0, 1.7f, 0}), 1.0f, 0.01f) << "nothing: the far plane";
        } else {
            EXPECT_EQ(DepthAt({0, 1.7f, 0}), -1.0f) << "no copy is bound";  // where no opaque covers the probe
        }
        render_->renderer().RemoveFeature(f);
    }
}

// The copy's first set-up happens with a multisampled camera target bound for reading:
// it must leave that target's read buffer alone, or the target resolves no colour and
// every frame comes out black.
TEST_F(CameraDepthTest, AMultisampledFrameThatCopiesDepthFirstStillShowsItsColour) {
    ForwardRenderer::ActiveQuality()->SetMsaaSampleCount(4);
    BuildScene();
    render_->renderer().AddFeature(std::make_unique<ProbeFeature>(RenderPassEvent::AfterRenderingOpaques, true));
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame == 0 ? "the frame that makes the copy" : "the next frame");
        Frame();
        EXPECT_EQ(render_->renderer().lastDepthCopies(), 1);
        EXPECT_NEAR(DepthAt({-0.75f, 0, 0}), 9.0f / 20.0f, 0.01f) << "the near quad, through the resolved colour";
    }
}

TEST_F(CameraDepthTest, TheCopyBelongsToItsCamera) {
    BuildScene();
    render_->renderer().AddFeature(std::make_unique<ProbeFeature>(RenderPassEvent::AfterRenderingOpaques, true));
    Frame();
    ASSERT_NEAR(DepthAt({-0.75f, 0, 0}), 9.0f / 20.0f, 0.01f);
    // Drawn after the frame, outside any camera, the probe finds no copy.
    RenderTexture rt(4, 4, 0);
    ASSERT_TRUE(rt.Create());
    CommandBuffer cmd("after");
    cmd.SetRenderTarget(&rt);
    cmd.ClearRenderTarget(true, true, Color::black);
    cmd.SetViewProjectionMatrices(Matrix4x4::identity, Matrix4x4::identity);
    cmd.DrawMesh(Mesh::Builtin("Quad"), Matrix4x4::Scale({2, 2, 1}), probe_);
    Graphics::ExecuteCommandBuffer(cmd);
    const auto px = rt.ReadPixels32();
    ASSERT_EQ(px.size(), 16u);
    EXPECT_TRUE(Near(px[5], Color32(0, 255, 0, 255), 1));
}

}  // namespace
}  // namespace Engine::RenderTest
