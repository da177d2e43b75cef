// The ray-marching pass and its shader in headless frames: what the pass draws
// and when, bodies merging into one surface, a hidden body leaving the frame,
// the liquid's depth against opaque walls, an isolated body drawn as its exact
// sphere without marching, and the pipeline asset that lists the feature.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/assets/Assets.h"
#include "engine/render/Pipeline.h"
#include "engine/render/RenderAssets.h"
#include "liquid/MetaballBodyBuilder.h"
#include "liquid/MetaballController.h"
#include "liquid/MetaballManager.h"
#include "liquid/render/WorldSpaceRaymarchingPass.h"
#include "liquid/render/WorldSpaceRaymarchingRendererFeature.h"
#include "tests/engine/render/RenderTestUtil.h"

using namespace Raymarching;
using namespace Engine;
using Engine::RenderTest::Near;

namespace {

const Color32 kBackground(0, 0, 255, 255);

bool IsBackground(Color32 c) { return Near(c, kBackground, 24); }

// A shader whose only pass carries the liquid's tag and paints flat green over
// whatever is there (no depth test), so that the order of drawing shows.
const char* kTaggedOverlayShader = R"({
  "name": "Test/TaggedOverlay",
  "passes": [{
    "tags": {"LightMode": "WorldSpaceRaymarching"},
    "zTest": "Always", "zWrite": false, "cull": "Off",
    "vertexSource": "out vec3 v; void main() { gl_Position = u_ViewProjection * u_Model * vec4(a_Position, 1.0); }",
    "fragmentSource": "out vec4 o; void main() { o = vec4(0.0, 1.0, 0.0, 1.0); }"
  }]
})";

class RaymarchingFrames : public RenderTest::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        Log::SetStderrEnabled(false);
        camera_ = MakeCamera({0, 0, -4}, {0, 0, 0}, Color(0, 0, 1, 1));
        MakeSun({30, 20, 0});
    }

    void AddFeature() {
        auto feature = std::make_unique<WorldSpaceRaymarchingRendererFeature>();
        feature_ = feature.get();
        render_->renderer().AddFeature(std::move(feature));
    }

    // A manager with bodies at the given positions (body scale `scale`: the
    // sphere's diameter), drawn with `material` (nullptr: the asset).
    MetaballManager* Manager(const std::vector<Vector3>& places, float scale = 2.0f,
                             std::shared_ptr<Material> material = nullptr) {
        GameObject* root = GameObject::Create("Metaballs");
        auto* manager = root->AddComponent<MetaballManager>();
        manager->SetMetaballRoot(root);
        for (const Vector3& p : places) {
            MetaballBodyOptions o;
            o.parent = root->transform();
            o.localPosition = p;
            o.initialLocalScale = scale;
            o.material = material;
            BuildMetaballBody(o);
        }
        manager->Initialize();
        managers_.push_back(manager);
        return manager;
    }

    static std::shared_ptr<Material> LiquidMaterial(float mergeDistance) {
        std::string error;
        auto shared = RenderAssets::LoadMaterial("Materials/Metaball", error);
        EXPECT_NE(shared, nullptr) << error;
        auto m = std::make_shared<Material>(*shared);
        m->SetFloat("_MergeDistance", mergeDistance);
        return m;
    }

    // One frame, after every manager's frame step.
    const std::vector<Color32>& LiquidFrame() {
        for (MetaballManager* m : managers_) m->ManualUpdate();
        return Frame();
    }

    Vector3 Screen(Vector3 world) const { return camera_->WorldToScreenPoint(world); }

    // Pixels along the screen segment between two world points.
    std::vector<Color32> Along(Vector3 a, Vector3 b, int samples = 24) const {
        std::vector<Color32> out;
        const Vector3 sa = Screen(a), sb = Screen(b);
        for (int i = 0; i <= samples; ++i) out.push_back(PixelAt(sa + (sb - sa) * (float(i) / samples)));
        return out;
    }

    void ExpectNoErrors() {
        for (const std::string& m : log_->Messages(LogLevel::Error)) ADD_FAILURE() << "error logged: " << m;
    }

    ScopedMemoryLog log_;
    Camera* camera_ = nullptr;
    WorldSpaceRaymarchingRendererFeature* feature_ = nullptr;
    std::vector<MetaballManager*> managers_;
};

TEST(WorldSpaceRaymarchingPassShape, DrawsTheTagAfterTheOpaquesWithEveryRendererAllowed) {
    WorldSpaceRaymarchingPass pass;
    EXPECT_STREQ(WorldSpaceRaymarchingPass::ProfilerTag, "WorldSpaceRaymarchingPass");
    EXPECT_EQ(pass.ProfilingSampler().name(), "WorldSpaceRaymarchingPass");
    EXPECT_EQ(pass.ShaderTagId(), "WorldSpaceRaymarching");
    EXPECT_EQ(pass.renderPassEvent, 300);
    EXPECT_EQ(pass.renderPassEvent, RenderPassEvent::AfterRenderingOpaques);
    const FilteringSettings& f = pass.FilteringSettings();
    EXPECT_EQ(f.renderQueueRange.lowerBound, RenderQueueRange::all().lowerBound);
    EXPECT_EQ(f.renderQueueRange.upperBound, RenderQueueRange::all().upperBound);
    EXPECT_EQ(f.layerMask, -1);
    EXPECT_EQ(f.renderingLayerMask, 0xffffffffu);
    EXPECT_FALSE(f.excludeMotionVectorObjects);

    WorldSpaceRaymarchingRendererFeature feature;
    EXPECT_EQ(feature.CurrentPass(), nullptr);
    feature.Create();
    WorldSpaceRaymarchingPass* first = feature.CurrentPass();
    ASSERT_NE(first, nullptr);
    feature.Create();  // settings changed: a new pass
    EXPECT_NE(feature.CurrentPass(), nullptr);
}

TEST(WorldSpaceRaymarchingPipelineAsset, TheGamesPipelineListsTheFeature) {
    std::string error;
    auto pipeline = Assets::TryLoad<PipelineAsset>("Settings/Pipeline", error);
    ASSERT_NE(pipeline, nullptr) << error;
    ASSERT_EQ(std::count(pipeline->_rendererFeatures.begin(), pipeline->_rendererFeatures.end(),
                         "WorldSpaceRaymarchingRendererFeature"),
              1);
    auto feature = CreateRendererFeature("WorldSpaceRaymarchingRendererFeature");
    EXPECT_NE(dynamic_cast<WorldSpaceRaymarchingRendererFeature*>(feature.get()), nullptr);
}

TEST_F(RaymarchingFrames, OnlyTaggedRenderersAndOnlyAfterTheOpaques) {
    // A red opaque cube, and a quad behind it drawn with an ordinary (unlit green) material.
    MakeObject("Cube", UnlitMaterial(Color(1, 0, 0, 1)), {0, 0, 0}, {2, 2, 0.2f});
    auto quadMaterial = UnlitMaterial(Color(0, 1, 0, 1));
    MakeObject("Quad", quadMaterial, {-0.5f, 0, 1.0f}, {1, 1, 1});
    const Vector3 over = Screen({-0.5f, 0, -0.1f});
    const Vector3 beside = Screen({0.6f, 0.6f, -0.1f});

    // Ordinary renderers only: the frame and its draws are the same with the feature.
    Frame();
    const std::vector<Color32> plain = pixels_;
    const int plainDraws = render_->renderer().lastDrawCalls();
    EXPECT_TRUE(Near(PixelAt(over), Color32(255, 0, 0, 255), 4)) << "the quad is behind the cube";
    AddFeature();
    Frame();
    EXPECT_EQ(pixels_, plain);
    EXPECT_EQ(render_->renderer().lastDrawCalls(), plainDraws);

    // The quad's shader now has only the tagged pass (no depth test): drawn after the
    // opaque cube, it paints over it.
    auto overlay = InlineShader(kTaggedOverlayShader);
    quadMaterial->SetShader(overlay);
    Frame();
    EXPECT_TRUE(Near(PixelAt(over), Color32(0, 255, 0, 255), 4));
    EXPECT_TRUE(Near(PixelAt(beside), Color32(255, 0, 0, 255), 4));

    // Without the feature nobody draws the tagged pass.
    render_->renderer().RemoveFeature(feature_);
    Frame();
    EXPECT_TRUE(Near(PixelAt(over), Color32(255, 0, 0, 255), 4));
    ExpectNoErrors();
}

TEST_F(RaymarchingFrames, OverlappingBodiesMergeIntoOneSurface) {
    AddFeature();
    // Spheres of radius 1 with a 0.2 gap between them: the smooth union (blend
    // radius 0.6, so up to 0.15 of bulge) closes it.
    auto material = LiquidMaterial(0.6f);
    Manager({{-1.1f, 0, 0}, {1.1f, 0, 0}}, 2.0f, material);
    LiquidFrame();
    for (const Color32& c : Along({-1.1f, 0, 0}, {1.1f, 0, 0}))
        EXPECT_FALSE(IsBackground(c)) << "background between merged bodies";
    ExpectNoErrors();
}

TEST_F(RaymarchingFrames, BodiesOfDifferentManagersDoNotMerge) {
    AddFeature();
    auto material = LiquidMaterial(0.6f);
    Manager({{-1.1f, 0, 0}}, 2.0f, material);
    Manager({{1.1f, 0, 0}}, 2.0f, material);
    LiquidFrame();
    EXPECT_FALSE(IsBackground(PixelAt(Screen({-1.1f, 0, 0}))));
    EXPECT_FALSE(IsBackground(PixelAt(Screen({1.1f, 0, 0}))));
    EXPECT_TRUE(IsBackground(PixelAt(Screen({0, 0, 0})))) << "each knows only itself: the gap stays";
}

TEST_F(RaymarchingFrames, HiddenBodyLeavesTheFrameAndTheMerge) {
    AddFeature();
    MetaballManager* m = Manager({{-1.1f, 0, 0}, {1.1f, 0, 0}}, 2.0f, LiquidMaterial(0.6f));
    LiquidFrame();
    ASSERT_FALSE(IsBackground(PixelAt(Screen({1.1f, 0, 0}))));
    m->MetaballControllers()[1]->SetVisibility(false);
    LiquidFrame();
    EXPECT_TRUE(IsBackground(PixelAt(Screen({1.1f, 0, 0}))));
    EXPECT_TRUE(IsBackground(PixelAt(Screen({0.9f, 0.3f, 0}))));
    EXPECT_TRUE(IsBackground(PixelAt(Screen({0.05f, 0, 0})))) << "the bridge went with the hidden body";
    EXPECT_FALSE(IsBackground(PixelAt(Screen({-1.1f, 0, 0}))));
    m->MetaballControllers()[1]->SetVisibility(true);
    LiquidFrame();
    EXPECT_FALSE(IsBackground(PixelAt(Screen({1.1f, 0, 0}))));
}

TEST_F(RaymarchingFrames, LiquidMeetsOpaqueWallsByDepth) {
    AddFeature();
    Manager({{0, 0, 0}}, 2.0f);
    // A red wall behind the body: the liquid is drawn over it, the wall shows around it.
    MeshRenderer* wall = MakeObject("Cube", UnlitMaterial(Color(1, 0, 0, 1)), {0, 0, 1.5f}, {6, 6, 0.2f});
    LiquidFrame();
    const Color32 centre = PixelAt(Screen({0, 0, 0}));
    EXPECT_FALSE(Near(centre, Color32(255, 0, 0, 255), 40));
    EXPECT_FALSE(IsBackground(centre));
    EXPECT_TRUE(Near(PixelAt(Screen({1.4f, 0, 0})), Color32(255, 0, 0, 255), 4));

    // The same wall in front of the body hides it.
    wall->transform()->SetPosition({0, 0, -1.5f});
    LiquidFrame();
    EXPECT_TRUE(Near(PixelAt(Screen({0, 0, 0})), Color32(255, 0, 0, 255), 4));

    // A wall through the body's centre: the front half of the sphere sticks out of it.
    wall->transform()->SetPosition({0, 0, 0});
    LiquidFrame();
    EXPECT_FALSE(Near(PixelAt(Screen({0, 0, 0})), Color32(255, 0, 0, 255), 40));
    EXPECT_TRUE(Near(PixelAt(Screen({1.3f, 0.0f, 0})), Color32(255, 0, 0, 255), 4));
    ExpectNoErrors();
}

TEST_F(RaymarchingFrames, AnIsolatedBodyIsItsExactSphere) {
    AddFeature();
    // Diameter 2 (the body's scale): radius 1 around (0.5, -0.3, 0.4).
    const Vector3 c{0.5f, -0.3f, 0.4f};
    Manager({c}, 2.0f);
    LiquidFrame();
    // The silhouette of a sphere of radius 1 seen from the camera: the tangent
    // rays make the angle asin(r / d) with the line to the centre.
    const Vector3 toCentre = c - camera_->transform()->position();
    const float d = toCentre.Magnitude();
    const float angle = std::asin(1.0f / d);
    const Vector3 side = Vector3::Cross(toCentre, Vector3::up).Normalized();
    const Vector3 dir = toCentre / d;
    auto edgePoint = [&](float a) {
        const Vector3 ray = dir * std::cos(a) + side * std::sin(a);
        return camera_->transform()->position() + ray * d;
    };
    EXPECT_FALSE(IsBackground(PixelAt(Screen(edgePoint(angle * 0.9f)))));
    EXPECT_TRUE(IsBackground(PixelAt(Screen(edgePoint(angle * 1.12f)))));
    EXPECT_FALSE(IsBackground(PixelAt(Screen(edgePoint(-angle * 0.9f)))));
    EXPECT_TRUE(IsBackground(PixelAt(Screen(edgePoint(-angle * 1.12f)))));
}

TEST_F(RaymarchingFrames, AnIsolatedBodyIsNeverMarchedWhileAClusterIs) {
    AddFeature();
    camera_->backgroundColor = Color(0, 0, 0, 1);  // the statistics add up from zero
    auto stats = std::make_shared<Material>(Shader::Find("Shaders/WorldSpaceRaymarchingStats"));
    stats->SetVectorArray("_MetaballVelocities", std::vector<Vector4>(16));
    // A cluster of three touching bodies and one far from them, with the statistics variant.
    Manager({{-1.0f, 0.8f, 0}, {-0.2f, 0.9f, 0}, {-0.6f, 0.2f, 0}, {1.3f, -1.2f, 0}}, 1.0f, stats);
    LiquidFrame();
    // r = steps / 255, g = marched segments, b = analytic hits.
    const Color32 isolated = PixelAt(Screen({1.3f, -1.2f, 0}));
    EXPECT_EQ(isolated.r, 0) << "no marching steps";
    EXPECT_EQ(isolated.g, 0);
    EXPECT_GT(isolated.b, 0) << "solved exactly";
    const Color32 cluster = PixelAt(Screen({-0.6f, 0.55f, 0}));
    EXPECT_GT(cluster.r, 0);
    EXPECT_GT(cluster.g, 0);
    ExpectNoErrors();
}

TEST_F(RaymarchingFrames, AFarBodyHasNoHoles) {
    AddFeature();
    // Far from the camera the exact solve must not lose pixels to rounding.
    camera_->transform()->SetPosition({0, 0, -40});
    camera_->fieldOfView = 8;
    const Vector3 c{0.3f, 0.2f, 0};
    Manager({c}, 2.0f);
    LiquidFrame();
    const Vector3 centre = Screen(c);
    const float radius = (Screen(c + Vector3(1, 0, 0)) - centre).Magnitude();
    ASSERT_GT(radius, 20.0f);
    int holes = 0, inside = 0;
    for (int y = int(centre.y - radius); y <= int(centre.y + radius); ++y)
        for (int x = int(centre.x - radius); x <= int(centre.x + radius); ++x) {
            const float dx = x + 0.5f - centre.x, dy = y + 0.5f - centre.y;
            if (dx * dx + dy * dy > 0.9f * 0.9f * radius * radius) continue;
            ++inside;
            if (IsBackground(Pixel(x, y))) ++holes;
        }
    EXPECT_GT(inside, 1000);
    EXPECT_EQ(holes, 0);
}

// Mercury bodies fed by hand like the mercury manager feeds them: per-body sizes,
// velocities and main rates, and the core and base surfaces.
class MercuryVariantFrames : public RaymarchingFrames {
protected:
    std::vector<MetaballController*> Bodies(const std::vector<Vector3>& places, const std::vector<float>& rates,
                                            const std::vector<Vector4>& velocities) {
        std::string error;
        auto shared = RenderAssets::LoadMaterial("Materials/MetaballMercury", error);
        EXPECT_NE(shared, nullptr) << error;
        std::vector<MetaballController*> bodies;
        std::vector<Vector4> positions;
        std::vector<float> sizes;
        for (const Vector3& p : places) {
            MetaballBodyOptions o;
            o.localPosition = p;
            o.initialLocalScale = 2.0f;
            o.material = shared;
            o.rigidbody = false;
            MetaballController* b = BuildMetaballBody(o);
            b->Initialize();
            bodies.push_back(b);
            positions.push_back(Vector4(p, 0));
            sizes.push_back(b->MetaballSize());
        }
        for (MetaballController* b : bodies) {
            Material& m = *b->CachedMaterial();
            m.SetInt("_MetaballCount", int(bodies.size()));
            m.SetVectorArray("_MetaballCenterPositions", positions);
            m.SetFloat("_MetaballSize", b->MetaballSize());
            m.SetVectorArray("_MetaballVelocities", velocities);
            m.SetFloatArray("_MetaballSizes", sizes);
            m.SetFloatArray("_MercuryIsMainRates", rates);
            m.SetFloat("_MergeDistance", 0.6f);
            // Matte surfaces show their base colours: red core, blue base.
            m.SetColor("_MercuryCoreColor", Color(1, 0, 0, 1));
            m.SetColor("_MercuryBaseColor", Color(0, 0, 1, 1));
            for (const char* k : {"_MercuryCoreMetallic", "_MercuryBaseMetallic", "_MercuryCoreSmoothness",
                                  "_MercuryBaseSmoothness", "_StudioLightIntensity"})
                m.SetFloat(k, 0.0f);
        }
        return bodies;
    }
};

TEST_F(MercuryVariantFrames, MainRatesBlendTheCoreSurfaceIntoTheBase) {
    AddFeature();
    camera_->backgroundColor = Color(0, 0, 0, 1);
    Bodies({{-1.05f, 0, 0}, {1.05f, 0, 0}}, {1.0f, 0.0f}, std::vector<Vector4>(2));
    Frame();
    const Color32 core = PixelAt(Screen({-1.3f, 0.2f, -0.9f}));
    const Color32 base = PixelAt(Screen({1.3f, 0.2f, -0.9f}));
    const Color32 bridge = PixelAt(Screen({0, 0, -0.5f}));
    EXPECT_GT(int(core.r), int(core.b) + 40) << "the main body shows the core surface";
    EXPECT_GT(int(base.b), int(base.r) + 40) << "the attached body shows the base surface";
    EXPECT_GT(bridge.r, 10);
    EXPECT_GT(bridge.b, 10) << "where they merge the two surfaces blend";
    ExpectNoErrors();
}

TEST_F(MercuryVariantFrames, FastBodiesStretchAlongTheirVelocity) {
    AddFeature();
    // One body at rest, one moving fast along x (alone, each is an exact ellipsoid).
    auto bodies = Bodies({{-1.6f, 0, 0}, {1.6f, 0, 0}}, {1.0f, 1.0f}, {{0, 0, 0, 0}, {20, 0, 0, 0}});
    Frame();
    auto extent = [&](Vector3 c, Vector3 dir) {
        float d = 0;
        while (d < 2.0f && !IsBackground(PixelAt(Screen(c + dir * d)))) d += 0.02f;
        return d;
    };
    const float restX = extent({-1.6f, 0, 0}, Vector3::right), restY = extent({-1.6f, 0, 0}, Vector3::up);
    const float fastX = extent({1.6f, 0, 0}, Vector3::right), fastY = extent({1.6f, 0, 0}, Vector3::up);
    EXPECT_NEAR(restX, restY, 0.1f);
    EXPECT_GT(fastX, restX + 0.15f) << "longer along the velocity";
    EXPECT_LT(fastY, restY - 0.05f) << "thinner across it (the volume is kept)";
    ExpectNoErrors();
}

}  // namespace

namespace {

// The records the pass builds on the CPU for the shader: the values the shader
// derived per fragment before (radius, stretch scales, cover and exclusion radii).
TEST(WorldSpaceRaymarchingBodyRecords, HoldEachBodysShapeAndBounds) {
    struct Case {
        const char* name;
        Vector4 position;
        Vector4 velocity;
        float size;  // diameter; 0: the material's own size (1.5)
        float b;     // expected scale along the stretch axis
        bool hidden;
    };
    // Merge distance 0.5, 0.04 stretch per unit of speed, at most 1.35.
    const Case cases[] = {
        {"at rest", {1, 2, 0, 0}, {0, 0, 0, 0}, 1.0f, 1.0f, false},
        {"moving: stretched by its speed", {0, 0, 0, 0}, {0, 5, 0, 0}, 1.0f, 1.2f, false},
        {"fast: the stretch is capped", {0, 0, 0, 0}, {30, 0, 0, 0}, 1.0f, 1.35f, false},
        {"no listed size: the material's", {0, 0, 0, 0}, {0, 0, 0, 0}, 0.0f, 1.0f, false},
        {"hidden", {10000, 10000, 10000, 1}, {0, 0, 0, 0}, 1.0f, 1.0f, true},
    };
    Material m(std::make_shared<Shader>());
    std::vector<Vector4> positions, velocities;
    std::vector<float> sizes;
    for (const Case& c : cases) positions.push_back(c.position), velocities.push_back(c.velocity), sizes.push_back(c.size);
    m.SetInt("_MetaballCount", int(std::size(cases)));
    m.SetVectorArray("_MetaballCenterPositions", positions);
    m.SetVectorArray("_MetaballVelocities", velocities);
    m.SetFloatArray("_MetaballSizes", sizes);
    m.SetFloat("_MetaballSize", 1.5f);
    m.SetFloat("_MergeDistance", 0.5f);
    m.SetFloat("_StretchPerSpeed", 0.04f);
    m.SetFloat("_MaxStretch", 1.35f);
    WorldSpaceRaymarchingPass::BuildBodyRecords(m);
    EXPECT_EQ(m.GetInt("_MetaballBodyCount"), int(std::size(cases)));
    const std::vector<Vector4> records = m.GetVectorArray("_MetaballBodies");
    ASSERT_EQ(records.size(), 48u);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const Vector4 r0 = records[3 * i], r1 = records[3 * i + 1], r2 = records[3 * i + 2];
        const float r = 0.5f * (c.size > 0 ? c.size : 1.5f);
        EXPECT_NEAR(r0.x, c.position.x, 1e-5f);
        EXPECT_NEAR(r0.w, r, 1e-6f);
        const float a = 1.0f / std::sqrt(c.b);
        EXPECT_NEAR(r1.w, a, 1e-5f) << "across the axis the volume is kept";
        EXPECT_NEAR(r2.x, c.b, 1e-5f);
        const float speed = Vector3(c.velocity.x, c.velocity.y, c.velocity.z).Magnitude();
        if (speed > 0) {
            EXPECT_NEAR(r1.x * c.velocity.x + r1.y * c.velocity.y, speed, 1e-4f) << "axis along the velocity";
        }
        if (c.hidden) {
            EXPECT_EQ(r2.z, -1.0f);
            EXPECT_EQ(r2.w, -1.0f);
        } else {
            EXPECT_NEAR(r2.z, (r + 0.6f * 0.5f / a) * c.b, 1e-5f) << "cover radius";
            EXPECT_NEAR(r2.w, (r + 1.25f * 0.5f / a) * c.b, 1e-5f) << "exclusion radius";
        }
    }
    for (size_t i = 3 * std::size(cases); i < records.size(); ++i) EXPECT_EQ(records[i].w, 0.0f) << "unused records";
}

// The pass (and with it the depth copy) only for cameras that see liquid, the copy
// limited to the rectangle the proxies can reach.
TEST_F(RaymarchingFrames, TheDepthCopyOnlyForCamerasThatSeeLiquidAndOnlyAroundIt) {
    AddFeature();
    Frame();
    EXPECT_EQ(render_->renderer().lastDepthCopies(), 0) << "no liquid: no pass, no copy";
    Manager({{1.2f, 0.8f, 0}}, 0.6f);
    LiquidFrame();
    EXPECT_EQ(render_->renderer().lastDepthCopies(), 1);
    WorldSpaceRaymarchingPass* pass = feature_->CurrentPass();
    ASSERT_TRUE(pass->hasInputRect());
    const PixelRect rect = pass->inputRect();
    const Vector3 centre = Screen({1.2f, 0.8f, 0});
    EXPECT_LE(rect.x, centre.x);
    EXPECT_GE(rect.x + rect.width, centre.x);
    EXPECT_LE(rect.y, centre.y);
    EXPECT_GE(rect.y + rect.height, centre.y);
    EXPECT_LT(rect.width * rect.height, camera_->pixelWidth() * camera_->pixelHeight() / 2) << "a small body's part of the view";
    // The body and its shadow's reach lie inside: its edge is in the rectangle.
    const Vector3 edge = Screen({1.2f + 0.3f, 0.8f, 0});
    EXPECT_LT(edge.x, rect.x + rect.width);
    EXPECT_FALSE(IsBackground(PixelAt(centre))) << "the liquid is drawn";
    ExpectNoErrors();
}

}  // namespace
