// Quality assets: the render scale sizes the camera target and MSAA multisamples
// it, FXAA smooths it on its way to the screen; all show in the frame's edges. Without a quality of its own a run uses the
// asset root's "Settings/Pipeline" when it has one.
#include <fstream>

#include "tests/engine/render/RenderTestUtil.h"

namespace Engine::RenderTest {
namespace {

class QualityTest : public RenderFixture {
protected:
    // A white quad turned on black: its slanted edges are where sampling shows.
    void BuildScene() {
        MakeCamera({0, 0, -5}, {0, 0, 0});
        GameObject* q = MakeObject("Quad", UnlitMaterial(Color::white), {0, 0, 0}, {2.5f, 2.5f, 1})->gameObject();
        q->transform()->SetEulerAngles({0, 0, 27});
    }
    // Pixels that are neither background nor quad.
    int PartialPixels() const {
        // Quad and background are grey, so the red channel is enough. The margin of 8 levels at
        // both ends keeps nearly black and nearly white pixels out: 8 and 247 do not count, 9 and
        // 246 do.
        int n = 0;
        for (const Color32& p : pixels_) n += p.r > 8 && p.r < 247;
        return n;
    }
};

TEST_F(QualityTest, RenderScaleAndMsaaShapeTheCameraTarget) {
    struct Case {
        float scale;
        int msaa;
        int width, height, samples;
        bool softEdges;
        bool fxaa = false;
        int minimumMsaa = 1;  // the tier's floor under the tuned count
    };
    const Case cases[] = {
        {1.0f, 1, kWidth, kHeight, 1, false},
        {1.0f, 4, kWidth, kHeight, 4, true},
        {1.0f, 2, kWidth, kHeight, 2, true},
        {0.5f, 1, kWidth / 2, kHeight / 2, 1, true},  // upscaled with filtering
        {1.0f, 3, kWidth, kHeight, 1, false},         // unsupported counts fall back to 1
        {1.0f, 1, kWidth, kHeight, 1, true, true},    // anti-aliased on the way to the screen
        {1.0f, 1, kWidth, kHeight, 4, true, false, 4},  // the floor wins over a tuned count of 1
        {1.0f, 4, kWidth, kHeight, 4, true, false, 2},  // and a tuned count above it wins
    };
    BuildScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " msaa " << c.msaa << " fxaa " << c.fxaa
                                        << " minimum msaa " << c.minimumMsaa);
        auto q = std::make_shared<QualityAsset>();
        q->_fxaa = c.fxaa;
        q->SetRenderScale(c.scale);
        q->SetMsaaSampleCount(c.msaa);
        q->_minimumMsaaSampleCount = c.minimumMsaa;
        ForwardRenderer::SetActiveQuality(q);
        Frame();
        EXPECT_EQ(render_->cameraTargetWidth(), c.width);
        EXPECT_EQ(render_->cameraTargetHeight(), c.height);
        EXPECT_EQ(render_->cameraTargetSamples(), c.samples);
        if (c.softEdges) EXPECT_GT(PartialPixels(), 20);
        else EXPECT_EQ(PartialPixels(), 0);
        // The quad's centre is white in every case.
        EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), Color32(255, 255, 255, 255), 0));
    }
}

TEST_F(QualityTest, ShadowResolutionZeroTurnsShadowsOff) {
    Camera* cam = MakeCamera({0, 6, -6}, {0, 0, 0});
    MakeSun({90, 0, 0});  // straight down
    MakeObject("Plane", LitMaterial(Color::white), {0, 0, 0});
    MakeObject("Cube", LitMaterial(Color::white), {0, 1.5f, 0});
    // With a unit cube centred at height 1.5, the underside is at height 1. The line from the
    // camera to the origin is at z -1 there, in front of the cube's face at -0.5, so the shadowed
    // floor is not hidden by the cube.
    const Vector3 shadowed = cam->WorldToScreenPoint({0, 0, 0.0f});
    const Vector3 open = cam->WorldToScreenPoint({2.5f, 0, 0});
    auto q = std::make_shared<QualityAsset>();
    ForwardRenderer::SetActiveQuality(q);
    Frame();
    const int darkWithShadows = PixelAt(shadowed).r;
    const int lit = PixelAt(open).r;
    EXPECT_LT(darkWithShadows + 60, lit) << "the floor under the cube is in its shadow";
    // The active asset is changed in place without being set again, so the next frame has to pick
    // up the new value. The same floor pixel is then compared with the lit level of the first
    // frame.
    q->SetMainLightShadowmapResolution(0);
    Frame();
    EXPECT_NEAR(PixelAt(shadowed).r, lit, 6) << "no shadow map, no shadow";
}

// The camera's target keeps display values (the GL encodes the linear shading as it
// stores it) and the blit copies them out as they are: each shade, dark ones
// included, must reach the screen as it was set, through the anti-aliasing and a
// multisampled resolve too. An unencoded store shows dark shades black, an encoding
// on both sides shows them too bright.
TEST_F(QualityTest, EveryShadeReachesTheScreenAsItsDisplayValue) {
    Camera* cam = MakeCamera({0, 0, -5}, {0, 0, 0});
    auto quadMaterial = UnlitMaterial(Color::white);
    MakeObject("Quad", quadMaterial, {-1.5f, 0, 0}, {3.0f, 8.0f, 1});  // the left half of the view
    const Vector3 quadAt = cam->WorldToScreenPoint({-1.5f, 0, 0});
    const Vector3 backgroundAt = cam->WorldToScreenPoint({1.5f, 0, 0});
    struct Mode {
        bool fxaa;
        int msaa;
    };
    const Mode modes[] = {{false, 1}, {true, 1}, {false, 4}, {true, 4}};
    const int levels[] = {0, 2, 9, 30, 97, 128, 186, 243, 255};
    for (const Mode& mode : modes) {
        auto q = std::make_shared<QualityAsset>();
        q->_fxaa = mode.fxaa;
        q->SetMsaaSampleCount(mode.msaa);
        ForwardRenderer::SetActiveQuality(q);
        for (int level : levels) {
            SCOPED_TRACE(testing::Message() << "fxaa " << mode.fxaa << " msaa " << mode.msaa << " level " << level);
            const float v = float(level) / 255.0f, w = float(255 - level) / 255.0f;
            cam->backgroundColor = Color(v, v, v, 1);
            quadMaterial->SetColor("_BaseColor", Color(w, w, w, 1));
            Frame();
            EXPECT_TRUE(Near(PixelAt(backgroundAt), Color32(uint8_t(level), uint8_t(level), uint8_t(level), 255), 1));
            EXPECT_TRUE(Near(PixelAt(quadAt), Color32(uint8_t(255 - level), uint8_t(255 - level), uint8_t(255 - level), 255), 1));
        }
    }
}

// A global, because the probe is created by name from the pipeline file and the test holds no
// pointer to it.
int g_probeRuns = 0;
class DefaultPipelineProbePass : public RenderPass {
public:
    void Execute(RenderContext&, RenderingData&) override { ++g_probeRuns; }
};
class DefaultPipelineProbe : public RendererFeature {
public:
    void Create() override { pass_ = std::make_unique<DefaultPipelineProbePass>(); }
    void AddRenderPasses(ForwardRenderer& r, RenderingData&) override { r.EnqueuePass(pass_.get()); }

private:
    std::unique_ptr<DefaultPipelineProbePass> pass_;
};
// Registers the type under the name that the pipeline files below list in _rendererFeatures.
ENGINE_RENDERER_FEATURE(DefaultPipelineProbe);

TEST(DefaultPipelineTest, RunsWithoutAQualityUseTheAssetRootsPipeline) {
    struct Case {
        const char* name;
        const char* pipelineFile;  // nullptr: no Settings/Pipeline.json
        bool ownQuality;           // a quality set before the start
        bool probeRuns;
        const char* error;         // expected in the log, or nullptr for none
    };
    const Case cases[] = {
        {"the root's pipeline", R"({"type": "PipelineAsset", "fields": {"_rendererFeatures": ["DefaultPipelineProbe"]}})",
         false, true, nullptr},
        {"no pipeline file", nullptr, false, false, nullptr},
        {"a quality of its own", R"({"type": "PipelineAsset", "fields": {"_rendererFeatures": ["DefaultPipelineProbe"]}})",
         true, false, nullptr},
        {"a malformed file", R"({"type": "PipelineAsset", "fields": {"_rendererFeatures": 7}})", false, false,
         "Pipeline.json"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A root of its own per case: loaded assets stay cached per root and path.
        const std::string root = UniqueTempDir("defaultpipeline" + std::to_string(index++));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root + "/Settings");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the application starts. Without contents the Settings folder exists
        // but stays empty.
        if (c.pipelineFile) std::ofstream(root + "/Settings/Pipeline.json") << c.pipelineFile;
        auto own = std::make_shared<QualityAsset>();
        // Set before Initialize, so that startup finds a quality in place and leaves the root's
        // pipeline unused, although the file exists.
        if (c.ownQuality) ForwardRenderer::SetActiveQuality(own);
        // Created before the application so that errors logged during startup are captured as well
        // as those from the frame.
        ScopedMemoryLog log;
        {
            Application app;
            AppSettings s;
            s.headless = true;
            s.width = s.height = 32;
            s.subsystems = {"RenderSubsystem"};
            s.assetsDir = root;
            std::string error;
            // Startup has to succeed even with the malformed file; that case shows up as a logged
            // error, not as a failed Initialize.
            ASSERT_TRUE(app.Initialize(s, error)) << error;
            app.ResetScene();
            GameObject::Create("Camera")->AddComponent<Camera>();
            g_probeRuns = 0;
            app.RunFrame();
            EXPECT_EQ(g_probeRuns > 0, c.probeRuns);
            if (c.ownQuality) {
                EXPECT_EQ(ForwardRenderer::ActiveQuality(), own);
            }
            const auto errors = log->Messages(LogLevel::Error);
            if (c.error) {
                ASSERT_FALSE(errors.empty());
                EXPECT_NE(errors.front().find(c.error), std::string::npos) << errors.front();
            } else {
                // The streamed message is evaluated just on failure, when the list has an element,
                // so front() is not called on an empty list.
                EXPECT_TRUE(errors.empty()) << errors.front();
            }
            app.Shutdown();
        }
        // Drops the case's own quality so the next case starts without one. ActiveQuality still
        // returns an object afterwards, and its pipeline must be null again.
        ForwardRenderer::SetActiveQuality(nullptr);
        EXPECT_EQ(ForwardRenderer::ActiveQuality()->_pipeline, nullptr) << "the default goes with the run";
        std::filesystem::remove_all(root);
    }
}

}  // namespace
}  // namespace Engine::RenderTest
