// A lit cube lands on the pixels the camera's projection predicts, lit from the
// side that faces the light.
#include "tests/engine/render/RenderTestUtil.h"

namespace Engine::RenderTest {
namespace {

class LitCubeTest : public RenderFixture {};

struct CubeCase {
    const char* name;
    Vector3 position;
    float size;
};

TEST_F(LitCubeTest, CubeAppearsWhereTheCameraProjectsIt) {
    const CubeCase cases[] = {{"centre", {0, 0, 0}, 1.0f}, {"up right", {1.2f, 1.5f, 0}, 0.8f},
                              {"low left and far", {-1.0f, -2.0f, 3.0f}, 1.2f}};
    Camera* cam = MakeCamera({0, 0, -6}, {0, 0, 0});
    MakeSun({0, 0, 0});  // shines along +z, onto the faces the camera sees
    for (const CubeCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto red = LitMaterial(Color(0.9f, 0.1f, 0.1f));
        red->SetFloat("_Smoothness", 0.1f);  // no sharp highlight in the middle of the face
        MeshRenderer* cube = MakeObject("Cube", red, c.position, Vector3::one * c.size);
        Frame();
        const Vector3 centre = cam->WorldToScreenPoint(c.position);
        ASSERT_GT(centre.z, 0);
        const Color32 p = PixelAt(centre);
        EXPECT_GT(p.r, 150) << "the lit face is bright red";
        EXPECT_LT(p.g, 80);
        EXPECT_LT(p.b, 80);
        // Just outside the projected silhouette (the front face's corners) the background shows.
        const Vector3 corner = cam->WorldToScreenPoint(c.position + Vector3{c.size, c.size, -c.size} * 0.5f);
        const Vector3 outside = centre + (corner - centre) * 1.35f;
        EXPECT_TRUE(Near(PixelAt(outside), Color32(0, 0, 0, 255), 2));
        Object::DestroyImmediate(cube->gameObject());
    }
}

TEST_F(LitCubeTest, FacesTowardsTheLightAreBrighterThanFacesAway) {
    Camera* cam = MakeCamera({0, 0, -6}, {0, 0, 0});
    MakeSun({0, 0, 0}, 1.0f);
    RenderSettings::ambientIntensity = 0.3f;
    MakeObject("Sphere", LitMaterial(Color::white), {0, 0, 0}, Vector3::one * 3);
    Frame();
    const Color32 centre = PixelAt(cam->WorldToScreenPoint({0, 0, -1.5f}));
    // Turn the light round: it now shines towards the camera and lights the back.
    Light::mainLight()->transform()->SetEulerAngles({0, 180, 0});
    Frame();
    const Color32 back = PixelAt(cam->WorldToScreenPoint({0, 0, -1.5f}));
    EXPECT_GT(int(centre.r), int(back.r) + 80);
    EXPECT_GT(back.r, 5) << "ambient light still reaches the unlit side";
}

}  // namespace
}  // namespace Engine::RenderTest
