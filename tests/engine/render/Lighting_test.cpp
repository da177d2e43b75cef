// Ambient light from a flat colour or the sky gradient, and environment
// reflections that follow the sky once the environment is refreshed.
#include "engine/render/Texture.h"
#include "tests/engine/render/RenderTestUtil.h"

namespace Engine::RenderTest {
namespace {

// Renders a sphere lit by its surroundings alone and judges the lighting by the colour of single
// pixels. A test places the camera and the sphere, changes the static RenderSettings, then calls
// SpherePixel, which draws a new frame and reads the pixel that a world point projects to. Ambient
// changes show in the next frame, while a change to the sky needs UpdateEnvironment first, called
// directly or by a RenderEnvironment as it wakes. The last test draws nothing and checks which
// light Light::mainLight picks.
class LightingTest : public RenderFixture {
protected:
    // A sphere lit by ambient light only (no sun).
    Color32 SpherePixel(Vector3 surfaceOffset) {
        Frame();
        return PixelAt(cam_->WorldToScreenPoint(surfaceOffset));
    }
    // Null until a test assigns it. SpherePixel dereferences it, so MakeCamera has to come first.
    Camera* cam_ = nullptr;
};

TEST_F(LightingTest, AmbientGradientLightsByTheNormalsHeight) {
    cam_ = MakeCamera({0, 0, -6}, {0, 0, 0});
    auto m = LitMaterial(Color::white);
    m->SetFloat("_Smoothness", 0);
    MakeObject("Sphere", m, {0, 0, 0}, Vector3::one * 3);
    // Without this the sky's reflection would add its own colour to the ambient light being
    // measured.
    RenderSettings::reflectionIntensity = 0;
    RenderSettings::ambientMode = AmbientMode::Gradient;
    RenderSettings::ambientSkyColor = Color(0, 0, 1, 1);
    RenderSettings::ambientEquatorColor = Color(0, 0, 0, 1);
    RenderSettings::ambientGroundColor = Color(1, 0, 0, 1);
    // Seen from z = -6 this point lies on a ray of slope 1.45 / 5.7 = 0.254, just inside the
    // sphere's outline at 0.258. The ray meets the surface where the normal's height is about
    // 0.91. At y = 1.5 the slope would be 0.263 and the ray would miss.
    const Color32 top = SpherePixel({0, 1.45f, -0.3f});
    const Color32 bottom = SpherePixel({0, -1.45f, -0.3f});
    EXPECT_GT(top.b, 150);
    EXPECT_LT(top.r, 10);
    EXPECT_GT(bottom.r, 150);
    EXPECT_LT(bottom.b, 10);
    // Flat mode takes the sky colour for every normal. The ground colour is still red, so a bottom
    // that kept using the gradient would differ from the top.
    RenderSettings::ambientMode = AmbientMode::Flat;
    RenderSettings::ambientSkyColor = Color(0, 1, 0, 1);
    const Color32 flatTop = SpherePixel({0, 1.45f, -0.3f});
    const Color32 flatBottom = SpherePixel({0, -1.45f, -0.3f});
    EXPECT_GT(flatTop.g, 200);
    EXPECT_TRUE(Near(flatTop, flatBottom, 2)) << "a flat ambient is the same everywhere";
}

TEST_F(LightingTest, MetallicSurfacesReflectTheEnvironmentAfterARefresh) {
    cam_ = MakeCamera({0, 0, -6}, {0, 0, 0});
    auto chrome = LitMaterial(Color::white);
    chrome->SetFloat("_Metallic", 1);
    chrome->SetFloat("_Smoothness", 1);
    MakeObject("Sphere", chrome, {0, 0, 0}, Vector3::one * 3);
    RenderSettings::ambientIntensity = 0;
    // Facing the camera, the sphere's middle reflects what lies behind the camera: the horizon.
    RenderSettings::skyTopColor = RenderSettings::skyBottomColor = Color::black;
    RenderSettings::skyHorizonColor = Color(1, 0, 0, 1);
    RenderSettings::UpdateEnvironment();
    const Color32 red = SpherePixel({0, 0, -1.5f});
    EXPECT_GT(red.r, 180);
    EXPECT_LT(red.g, 40);
    RenderSettings::skyHorizonColor = Color(0, 1, 0, 1);
    const Color32 stale = SpherePixel({0, 0, -1.5f});
    EXPECT_TRUE(Near(stale, red, 2)) << "the environment changes only when refreshed";
    RenderSettings::UpdateEnvironment();
    const Color32 green = SpherePixel({0, 0, -1.5f});
    EXPECT_GT(green.g, 180);
    EXPECT_LT(green.r, 40);
    // A custom reflection cube wins over the sky.
    auto cube = std::make_shared<Cubemap>(8);
    cube->Fill([](Vector3) { return Color(0, 0, 1, 1); });
    RenderSettings::customReflection = cube;
    RenderSettings::UpdateEnvironment();
    const Color32 blue = SpherePixel({0, 0, -1.5f});
    EXPECT_GT(blue.b, 180);
    // The sky's horizon is still green here, so a low green value shows that the cube replaced the
    // sky instead of mixing with it.
    EXPECT_LT(blue.g, 40);
}

TEST_F(LightingTest, AnEnvironmentComponentSetsTheScenesLightingWhenItWakes) {
    cam_ = MakeCamera({0, 0, -6}, {0, 0, 0});
    auto chrome = LitMaterial(Color::white);
    chrome->SetFloat("_Metallic", 1);
    chrome->SetFloat("_Smoothness", 1);
    MakeObject("Sphere", chrome, {0, 0, 0}, Vector3::one * 3);
    GameObject* go = GameObject::Create("Environment");
    // Kept inactive while the fields are filled in, because the component applies its values on
    // waking.
    go->SetActive(false);
    auto* env = go->AddComponent<RenderEnvironment>();
    env->ambientIntensity = 0;
    env->skyTopColor = env->skyBottomColor = Color::black;
    env->skyHorizonColor = Color(0, 0, 1, 1);
    go->SetActive(true);  // wakes: applies and refreshes
    EXPECT_EQ(RenderSettings::skyHorizonColor, Color(0, 0, 1, 1));
    const Color32 p = SpherePixel({0, 0, -1.5f});
    EXPECT_GT(p.b, 180);
    EXPECT_LT(p.r, 40);
}

TEST_F(LightingTest, MainLightIsTheSunOrTheBrightestDirectional) {
    Light* dim = MakeSun({10, 0, 0}, 0.5f);
    Light* bright = MakeSun({20, 0, 0}, 2.0f);
    EXPECT_EQ(Light::mainLight(), bright);
    RenderSettings::sun = dim;
    EXPECT_EQ(Light::mainLight(), dim);
    // A disabled sun is passed over, and the choice falls back to the brightest directional light.
    dim->SetEnabled(false);
    EXPECT_EQ(Light::mainLight(), bright);
    // With dim still disabled and bright now a point light, no directional light is left and the
    // result is null.
    bright->type = LightType::Point;
    EXPECT_EQ(Light::mainLight(), nullptr);
}

}  // namespace
}  // namespace Engine::RenderTest
