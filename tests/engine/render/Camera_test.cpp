// Cameras: world-to-screen and back, rays through pixels, viewports, the main
// camera and the drawing order of several cameras.
#include "tests/engine/render/RenderTestUtil.h"

namespace Engine::RenderTest {
namespace {

class CameraTest : public RenderFixture {};

TEST_F(CameraTest, ScreenAndWorldConversionsAreInverse) {
    struct Case {
        const char* name;
        bool orthographic;
        Vector4 rect;
    };
    const Case cases[] = {{"perspective", false, {0, 0, 1, 1}}, {"orthographic", true, {0, 0, 1, 1}},
                          {"half viewport", false, {0.5f, 0.25f, 0.5f, 0.5f}}};
    const Vector3 points[] = {{0, 0, 0}, {1.5f, -0.7f, 2}, {-2, 1, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Camera* cam = MakeCamera({1, 2, -8}, {0, 0, 0});
        cam->orthographic = c.orthographic;
        cam->rect = c.rect;
        for (Vector3 p : points) {
            const Vector3 s = cam->WorldToScreenPoint(p);
            EXPECT_TRUE((cam->ScreenToWorldPoint(s) - p).Magnitude() < 1e-3f);
            const Ray r = cam->ScreenPointToRay(s);
            // The ray passes through the point.
            const Vector3 toP = p - r.origin;
            EXPECT_LT((toP - r.direction * Vector3::Dot(toP, r.direction)).Magnitude(), 1e-3f);
        }
        Object::DestroyImmediate(cam->gameObject());
    }
}

TEST_F(CameraTest, KnownProjections) {
    Camera* cam = MakeCamera({0, 0, -10}, {0, 0, 0});
    cam->fieldOfView = 90;
    // The centre of the view is the centre of the screen; a point at 45° up sits on the top edge.
    Vector3 s = cam->WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(s.x, kWidth / 2.0f, 1e-3f);
    EXPECT_NEAR(s.y, kHeight / 2.0f, 1e-3f);
    EXPECT_NEAR(s.z, 10, 1e-4f);
    s = cam->WorldToScreenPoint({0, 10, 0});
    EXPECT_NEAR(s.y, float(kHeight), 1e-2f);
    // x right on screen is +x in the world (left-handed, looking along +z).
    EXPECT_GT(cam->WorldToScreenPoint({1, 0, 0}).x, kWidth / 2.0f);
    cam->orthographic = true;
    cam->orthographicSize = 4;
    EXPECT_NEAR(cam->WorldToScreenPoint({0, 4, 3}).y, float(kHeight), 1e-2f);
    EXPECT_NEAR(cam->WorldToViewportPoint({0, -4, 3}).y, 0.0f, 1e-4f);
}

TEST_F(CameraTest, MainCameraIsTheTaggedOne) {
    Camera* untagged = MakeCamera({0, 0, -5}, {0, 0, 0});
    untagged->gameObject()->SetTag("Untagged");
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* main = MakeCamera({0, 0, -5}, {0, 0, 0});
    EXPECT_EQ(Camera::main(), main);
    main->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, CamerasDrawInDepthOrderIntoTheirViewports) {
    // The second camera (depth 1) draws over the right half without clearing colour.
    Camera* back = MakeCamera({0, 0, -5}, {0, 0, 0}, Color(0, 0, 1, 1));
    MakeObject("Cube", UnlitMaterial(Color::red), {0, 0, 0}, {6, 6, 1});
    Camera* front = MakeCamera({0, 0, -5}, {0, 0, 0}, Color(0, 1, 0, 1));
    front->depth = 1;
    front->rect = {0.5f, 0, 0.5f, 1};
    front->cullingMask = 1 << 5;  // draws nothing of layer 0
    back->depth = 0;
    Frame();
    EXPECT_TRUE(Near(Pixel(kWidth / 4, kHeight / 2), Color32(255, 0, 0, 255), 0)) << "left: the back camera's cube";
    EXPECT_TRUE(Near(Pixel(kWidth * 3 / 4, kHeight / 2), Color32(0, 255, 0, 255), 0)) << "right: cleared by the front camera";
    front->depth = -1;  // now the back camera draws last and covers everything
    Frame();
    EXPECT_TRUE(Near(Pixel(kWidth * 3 / 4, kHeight / 2), Color32(255, 0, 0, 255), 0));
}

TEST_F(CameraTest, CullingMaskSelectsLayers) {
    Camera* cam = MakeCamera({0, 0, -5}, {0, 0, 0});
    MeshRenderer* r = MakeObject("Cube", UnlitMaterial(Color::white), {0, 0, 0});
    r->gameObject()->SetLayer(3);
    cam->cullingMask = ~(1 << 3);
    Frame();
    EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), Color32(0, 0, 0, 255), 0));
    EXPECT_FALSE(r->isVisible());
    cam->cullingMask = 1 << 3;
    Frame();
    EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), Color32(255, 255, 255, 255), 0));
    EXPECT_TRUE(r->isVisible());
}

}  // namespace
}  // namespace Engine::RenderTest
