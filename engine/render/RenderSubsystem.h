#pragma once
// The render subsystem (order 300): makes the graphics device (an SDL GL context
// in windowed runs, EGL surfaceless on Mesa in headless ones), draws every camera
// each frame, presents and saves frames (`--record DIR --every N`).
//
// Each frame: cameras draw in depth order into a camera target of screen size ×
// render scale with the active quality's MSAA (cameras with a target texture draw
// into it instead). The target holds 8-bit display (sRGB) values: the GL encodes
// the linear shading as it stores it and blends in linear light; the target is
// then resolved and copied to the screen as stored (through the anti-aliasing when
// the quality asks for it). The UI draws onto the screen afterwards (Draw2D), then
// EndFrame saves and presents.
//
// `--render off` runs without drawing: no GL context is made, Render and EndFrame
// draw, present and save nothing (Draw2D stays inactive, so the UI lays out and
// takes pointer events but draws nothing), while cameras, renderers, materials,
// meshes and textures are made and queried as usual (GPU uploads wait for a
// device that never comes). Graphics::IsRenderingEnabled() tells.
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Subsystem.h"
#include "engine/core/Color.h"

namespace Engine {

class GraphicsDevice;
class ForwardRenderer;
class RenderTexture;

class RenderSubsystem final : public Subsystem {
public:
    RenderSubsystem();
    ~RenderSubsystem() override;
    static RenderSubsystem* Current();

    const char* Name() const override { return "RenderSubsystem"; }
    bool Initialize(Application& app, std::string& error) override;
    void Shutdown() override;
    void OnSceneLoaded(Scene& scene) override;
    void Render() override;
    void EndFrame() override;

    bool headless() const;
    // False with `--render off` (no graphics device, nothing is drawn).
    bool drawingEnabled() const { return device_ != nullptr; }
    int screenWidth() const { return screenW_; }
    int screenHeight() const { return screenH_; }
    // Size and samples of the camera target used by the last frame.
    int cameraTargetWidth() const;
    int cameraTargetHeight() const;
    int cameraTargetSamples() const;
    ForwardRenderer& renderer() { return *renderer_; }

    // The screen image as it is now (after the last frame), bottom row first.
    std::vector<Color32> ReadScreenPixels();
    // Writes the screen image to a PNG file now; false with an error naming the file.
    bool SaveScreenshot(const std::string& file, std::string& error);
    // Saves the image of the current frame once it is finished (at EndFrame).
    void CaptureScreenshot(const std::string& file);
    // Frame saving: every `every`-th frame goes to dir/frame_NNNNNN.png (empty dir: off).
    void SetRecording(const std::string& dir, int every);
    int framesSaved() const { return framesSaved_; }

    // Milliseconds spent in Render + EndFrame over all frames so far (statistics).
    double renderMilliseconds() const { return renderMs_; }
    // Waits for the GL to finish the frame before EndFrame returns (benchmarks).
    void SetFinishEachFrame(bool on) { finish_ = on; }
    // Headless runs that keep only a few frames (a contact sheet) draw just those: with
    // draw-on-request on, Render and EndFrame skip every frame for which RequestDraw()
    // was not called before it. Nothing in the simulation depends on drawing, so the
    // run itself is the same.
    void SetDrawOnRequest(bool on) { drawOnRequest_ = on; }
    void RequestDraw() { drawRequested_ = true; }
    long long framesDrawn() const { return framesDrawn_; }

private:
    void EnsureScreenTarget();
    void ReleaseScreenTarget();
    void ApplyEnvironment();

    Application* app_ = nullptr;
    std::unique_ptr<GraphicsDevice> device_;
    std::unique_ptr<ForwardRenderer> renderer_;
    std::shared_ptr<RenderTexture> cameraTarget_;
    unsigned screenFbo_ = 0, screenColor_ = 0, screenDepth_ = 0;
    int screenW_ = 0, screenH_ = 0, allocW_ = 0, allocH_ = 0;
    std::string recordDir_;
    int recordEvery_ = 1;
    int framesSaved_ = 0;
    long long frameIndex_ = 0;
    std::vector<std::string> pendingShots_;
    double renderMs_ = 0;
    bool finish_ = false;
    bool warnedNoCapture_ = false;
    bool drawOnRequest_ = false;
    bool drawRequested_ = false;
    bool skippingFrame_ = false;
    long long framesDrawn_ = 0;
    std::shared_ptr<class QualityAsset> defaultQuality_;
};

// The screen: size in pixels and density in dots per inch.
class Screen {
public:
    static int width();
    static int height();
    static float dpi();
};

}  // namespace Engine
