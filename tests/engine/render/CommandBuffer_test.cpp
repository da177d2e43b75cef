// Command buffers and render textures: a command buffer draws into a render
// texture, which is then read back and sampled by a material on screen.
#include "engine/render/CommandBuffer.h"
#include "engine/render/Graphics.h"
#include "engine/render/Texture.h"
#include "tests/engine/render/RenderTestUtil.h"

namespace Engine::RenderTest {
namespace {

// Draws into render textures in three ways, by a command buffer, by clearing the active target and
// by a camera, and reads the pixels back. Commands are recorded first and take effect when the
// buffer is executed, in the order they were added. The first test then puts its texture on a quad
// in the scene, so the result is checked on screen too.
class CommandBufferTest : public RenderFixture {};

TEST_F(CommandBufferTest, DrawsIntoARenderTextureThatAMaterialThenShows) {
    auto rt = std::make_shared<RenderTexture>(32, 32, 0, RenderTextureFormat::ARGB32);
    rt->SetName("Target");
    ASSERT_TRUE(rt->Create());
    CommandBuffer cmd("Bake");
    cmd.SetViewProjectionMatrices(Matrix4x4::identity, Matrix4x4::identity);
    cmd.SetRenderTarget(rt.get());
    cmd.ClearRenderTarget(true, true, Color(0, 0, 0, 1));
    // A quad of half the target's size in the middle (clip space -0.5..0.5).
    cmd.DrawMesh(Mesh::Builtin("Quad"), Matrix4x4::identity, UnlitMaterial(Color::green), 0);
    // Matrices, target, clear and draw count as one command each.
    EXPECT_EQ(cmd.commandCount(), 4u);
    Graphics::ExecuteCommandBuffer(cmd);
    Graphics::SetRenderTarget(nullptr);
    const auto px = rt->ReadPixels32();
    ASSERT_EQ(px.size(), 32u * 32u);
    EXPECT_EQ(px[16 * 32 + 16], Color32(0, 255, 0, 255));
    EXPECT_EQ(px[2 * 32 + 2], Color32(0, 0, 0, 255));
    // The quad covers pixels 8 to 23 in both directions, so column 4 of the middle row is still
    // background. Indices are row * 32 + column.
    EXPECT_EQ(px[16 * 32 + 4], Color32(0, 0, 0, 255));

    // The texture on a quad in the scene.
    Camera* cam = MakeCamera({0, 0, -5}, {0, 0, 0}, Color(0, 0, 1, 1));
    auto show = UnlitMaterial(Color::white);
    show->SetTexture("_BaseMap", rt);
    MakeObject("Quad", show, {0, 0, 0}, {3, 3, 1});
    Frame();
    EXPECT_TRUE(Near(PixelAt(cam->WorldToScreenPoint({0, 0, 0})), Color32(0, 255, 0, 255), 1));
    // The 3 x 3 quad reaches 1.5 from the centre and the green part of its texture only 0.75. So
    // 1.3 falls on the black border, and 1.8 misses the quad.
    EXPECT_TRUE(Near(PixelAt(cam->WorldToScreenPoint({-1.3f, -1.3f, 0})), Color32(0, 0, 0, 255), 1));
    EXPECT_TRUE(Near(PixelAt(cam->WorldToScreenPoint({-1.8f, 0, 0})), Color32(0, 0, 255, 255), 1)) << "background";
}

TEST_F(CommandBufferTest, ClearThroughTheActiveTargetAndRelease) {
    auto rt = std::make_shared<RenderTexture>(8, 4, 24, RenderTextureFormat::ARGBHalf);
    ASSERT_TRUE(rt->Create());
    EXPECT_TRUE(rt->IsCreated());
    RenderTexture* previous = RenderTexture::active();
    RenderTexture::SetActive(rt.get());
    Graphics::ClearActive(true, true, Color(1, 0.5f, 0, 1));
    // The active target is shared state, so the previous one is put back before anything else
    // draws.
    RenderTexture::SetActive(previous);
    const auto px = rt->ReadPixels();
    ASSERT_EQ(px.size(), 32u);
    // Half floats hold the linear value of the sRGB colour.
    EXPECT_NEAR(px[5].g, Color(0, 0.5f, 0).linear().g, 1e-3);
    EXPECT_NEAR(px[5].r, 1.0f, 1e-3);
    rt->Release();
    EXPECT_FALSE(rt->IsCreated());
    // Release frees the pixels but not the object, which can still be asked and answers with an
    // empty list.
    EXPECT_TRUE(rt->ReadPixels().empty());
}

TEST_F(CommandBufferTest, CameraWithATargetTextureDrawsIntoIt) {
    // The test doesn't call Create() itself, so the texture has to be ready by the time the camera
    // draws.
    auto rt = std::make_shared<RenderTexture>(16, 16, 24);
    Camera* cam = MakeCamera({0, 0, -5}, {0, 0, 0}, Color(1, 0, 0, 1));
    cam->targetTexture = rt;
    MakeObject("Cube", UnlitMaterial(Color::white), {0, 0, 0});
    Frame();
    const auto px = rt->ReadPixels32();
    ASSERT_EQ(px.size(), 256u);
    EXPECT_EQ(px[8 * 16 + 8], Color32(255, 255, 255, 255));
    EXPECT_EQ(px[0], Color32(255, 0, 0, 255));
    EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), Color32(0, 0, 0, 255), 0)) << "the screen shows no camera";
}

}  // namespace
}  // namespace Engine::RenderTest
