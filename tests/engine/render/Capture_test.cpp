// Frame capture and the 2D drawing the UI uses.
#include <stb_image.h>

#include <filesystem>

#include "engine/render/Draw2D.h"
#include "engine/render/Texture.h"
#include "tests/engine/render/RenderTestUtil.h"

namespace Engine::RenderTest {
namespace {


// Checks what ends up in image files and on screen. The capture tests run frames with recording or
// a screenshot request set, then look for the PNG files in a temporary directory and decode one of
// them. The Draw2D tests draw rectangles and textures over a finished camera image, in the
// interval between Render and EndFrame when drawing is active, and compare single pixels.
class CaptureTest : public RenderFixture {
protected:
    std::string dir_ = UniqueTempDir("capture");
    void SetUp() override {
        RenderFixture::SetUp();
        // Clears what an interrupted run may have left, since old frames would satisfy the checks
        // for existing files.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        RenderFixture::TearDown();
        std::filesystem::remove_all(dir_);
    }
};

TEST_F(CaptureTest, RecordingSavesEveryNthFrameAsPng) {
    MakeCamera({0, 0, -5}, {0, 0, 0}, Color(1, 0, 0, 1));
    MakeObject("Quad", UnlitMaterial(Color::white), {0, 1.0f, 0}, {1, 1, 1});
    render_->SetRecording(dir_, 2);
    for (int i = 0; i < 5; ++i) app_.RunFrame();
    // With an interval of 2, the first frame is saved and then every second one: 1, 3 and 5 out of
    // five, numbered from 1.
    EXPECT_EQ(render_->framesSaved(), 3);
    for (const char* name : {"frame_000001.png", "frame_000003.png", "frame_000005.png"})
        EXPECT_TRUE(std::filesystem::exists(dir_ + "/" + name)) << name;
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/frame_000002.png"));
    int w = 0, h = 0, n = 0;
    // The final 4 asks for four channels whatever the file holds, which the offsets below rely on.
    unsigned char* img = stbi_load((dir_ + "/frame_000005.png").c_str(), &w, &h, &n, 4);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    // PNG rows run top-down: the white quad above the centre is in the upper half.
    const unsigned char* upper = img + (size_t(kHeight / 2 - 20) * kWidth + kWidth / 2) * 4;
    const unsigned char* corner = img + (size_t(2) * kWidth + 2) * 4;
    EXPECT_EQ(upper[0], 255);
    // Green tells the white quad from the red background, as both have red at 255.
    EXPECT_EQ(upper[1], 255);
    EXPECT_EQ(corner[0], 255);
    EXPECT_EQ(corner[1], 0);
    stbi_image_free(img);
}

TEST_F(CaptureTest, ScreenshotOfTheCurrentFrame) {
    MakeCamera({0, 0, -5}, {0, 0, 0}, Color(0, 0, 1, 1));
    // Only asks for the picture; the file is expected once the next frame has run.
    render_->CaptureScreenshot(dir_ + "/shot.png");
    app_.RunFrame();
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/shot.png"));
    std::string error;
    EXPECT_FALSE(render_->SaveScreenshot("/nonexistent-dir/x.png", error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
}

// Draw2D runs between the cameras and the end of the frame: the UI subsystem's slot.
class Draw2DTest : public RenderFixture {
protected:
    void DrawAfterCameras(const std::function<void()>& draw) {
        Draw2D::Flush();
        app_.RunFrame();  // cameras and end of frame; Draw2D is inactive afterwards
        EXPECT_FALSE(Draw2D::IsActive());
        // Re-open a 2D frame on the finished image, the way the UI subsystem sees it.
        render_->Render();
        ASSERT_TRUE(Draw2D::IsActive());
        draw();
        // Closes the 2D frame before the pixels are read, so checks belong after this helper and
        // not inside the draw callback.
        render_->EndFrame();
        pixels_ = render_->ReadScreenPixels();
    }
};

TEST_F(Draw2DTest, QuadsTexturesAndScissorInPixels) {
    MakeCamera({0, 0, -5}, {0, 0, 0}, Color::black);
    auto tex = Draw2D::CreateTexture(2, 1, {Color32(255, 0, 0, 255), Color32(0, 0, 255, 255)}, false);
    DrawAfterCameras([&] {
        Draw2D::DrawRect(10, 10, 20, 20, Color(0, 1, 0, 1));
        Draw2D::DrawRect(10, 40, 20, 20, Color(1, 1, 1, 0.5f));  // half over black
        // Two texels stretched over 40 pixels have their centres at x = 60 and 80. The checks at
        // 55 and 85 lie beyond these, away from the seam at 70.
        Draw2D::DrawTexture(50, 10, 40, 20, tex);
        Draw2D::SetScissor(0, 80, 48, 48);
        // Larger than the scissor on two sides: the scissor keeps x 0 to 47 and y 80 to 127, so
        // (70, 100) fails on x and (20, 75) on y.
        Draw2D::DrawRect(0, 70, 96, 58, Color(1, 1, 0, 1));
        Draw2D::ClearScissor();
    });
    EXPECT_TRUE(Near(Pixel(20, 20), Color32(0, 255, 0, 255), 0));
    EXPECT_TRUE(Near(Pixel(5, 5), Color32(0, 0, 0, 255), 0));
    // Half of 255 is 128 when display values are blended; blending in linear space would give
    // about 188.
    EXPECT_TRUE(Near(Pixel(20, 50), Color32(128, 128, 128, 255), 1)) << "straight alpha, display values";
    EXPECT_TRUE(Near(Pixel(55, 20), Color32(255, 0, 0, 255), 0)) << "left texel";
    EXPECT_TRUE(Near(Pixel(85, 20), Color32(0, 0, 255, 255), 0)) << "right texel";
    EXPECT_TRUE(Near(Pixel(20, 100), Color32(255, 255, 0, 255), 0)) << "inside the scissor";
    EXPECT_TRUE(Near(Pixel(70, 100), Color32(0, 0, 0, 255), 0)) << "outside the scissor";
    EXPECT_TRUE(Near(Pixel(20, 75), Color32(0, 0, 0, 255), 0)) << "below the scissor";
}

TEST_F(Draw2DTest, CallsOutsideTheFrameAreIgnored) {
    EXPECT_FALSE(Draw2D::IsActive());
    Draw2D::DrawRect(0, 0, 10, 10, Color::white);  // nothing to draw on: no effect, no crash
    MakeCamera({0, 0, -5}, {0, 0, 0}, Color::black);
    Frame();
    // The pixel lies inside the rectangle drawn earlier, so it also shows that the call wasn't
    // kept for this frame.
    EXPECT_TRUE(Near(Pixel(5, 5), Color32(0, 0, 0, 255), 0));
}

}  // namespace
}  // namespace Engine::RenderTest
