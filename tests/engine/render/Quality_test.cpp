// Quality assets: the render scale sizes the camera target and MSAA multisamples
// it; both show in the frame's edges.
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
    };
    const Case cases[] = {
        {1.0f, 1, kWidth, kHeight, 1, false},
        {1.0f, 4, kWidth, kHeight, 4, true},
        {1.0f, 2, kWidth, kHeight, 2, true},
        {0.5f, 1, kWidth / 2, kHeight / 2, 1, true},  // upscaled with filtering
        {1.0f, 3, kWidth, kHeight, 1, false},         // unsupported counts fall back to 1
    };
    BuildScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " msaa " << c.msaa);
        auto q = std::make_shared<QualityAsset>();
        q->SetRenderScale(c.scale);
        q->SetMsaaSampleCount(c.msaa);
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
    const Vector3 shadowed = cam->WorldToScreenPoint({0, 0, 0.0f});
    const Vector3 open = cam->WorldToScreenPoint({2.5f, 0, 0});
    auto q = std::make_shared<QualityAsset>();
    ForwardRenderer::SetActiveQuality(q);
    Frame();
    const int darkWithShadows = PixelAt(shadowed).r;
    const int lit = PixelAt(open).r;
    EXPECT_LT(darkWithShadows + 60, lit) << "the floor under the cube is in its shadow";
    q->SetMainLightShadowmapResolution(0);
    Frame();
    EXPECT_NEAR(PixelAt(shadowed).r, lit, 6) << "no shadow map, no shadow";
}

}  // namespace
}  // namespace Engine::RenderTest
