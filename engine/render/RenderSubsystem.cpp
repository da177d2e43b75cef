/*
 * Runs the engine's rendering from start-up to shutdown: it makes the graphics device, draws the
 * cameras each frame, puts the result on the screen and saves screenshots or recorded frames.
 * Render draws the cameras into a scaled intermediate target, copies that to the screen and opens
 * 2D drawing; EndFrame closes 2D drawing, saves images and presents. The two must run in that
 * order once per frame, because they share the skip flag, the frame counter and the screen
 * contents. With drawing switched off there is no device, and both only keep their counters and
 * warnings going.
 */
#include "engine/render/RenderSubsystem.h"

#include <stb_image_write.h>

#include <chrono>
#include <filesystem>

#include "engine/app/Application.h"
#include "engine/assets/Assets.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Diagnostics.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Device.h"
#include "engine/render/Draw2D.h"
#include "engine/render/GL.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/Pipeline.h"
#include "engine/render/Profiling.h"
#include "engine/render/RenderInternal.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace Engine {

ENGINE_SUBSYSTEM(RenderSubsystem, 300);

namespace {
CommandLineOption optRecord("--record", "DIR", "save frames as PNG files into DIR (see --every)");
CommandLineOption optEvery("--every", "N", "with --record, save every N-th frame (default 1)");
CommandLineOption optQuality("--quality", "PATH", "quality asset to start with (render scale, MSAA, shadows)");
CommandLineOption optProfile("--profile", "", "log the render profiling scopes every 60 frames");
CommandLineOption optRender("--render", "on|off", "off: simulate without drawing (no cameras, no UI drawing, no capture)");
// Set once the device step of Initialize has succeeded, so it can point to a subsystem that has no
// device because drawing is off.
RenderSubsystem* g_current = nullptr;

// The quality used while the game sets none: the project's pipeline asset when it has one.
std::shared_ptr<QualityAsset> MakeDefaultQuality() {
    auto quality = std::make_shared<QualityAsset>();
    const std::string path = "Settings/Pipeline";
    if (!std::filesystem::is_regular_file(std::filesystem::path(Assets::Root()) / (path + ".json"))) return quality;
    std::string error;
    quality->_pipeline = Assets::TryLoad<PipelineAsset>(path, error);
    if (!quality->_pipeline) Log::Error("[Render] default pipeline: " + error);
    return quality;
}

}  // namespace

namespace Draw2D {
// BeginFrame is called at the end of Render and EndFrame from the subsystem's EndFrame, so 2D
// drawing made in between lands on top of the cameras' image.
void BeginFrame(int width, int height, unsigned fbo);
void EndFrame();
void Release();
}  // namespace Draw2D

RenderSubsystem::RenderSubsystem() = default;
RenderSubsystem::~RenderSubsystem() {
    Shutdown();
    if (g_current == this) g_current = nullptr;
}

RenderSubsystem* RenderSubsystem::Current() { return g_current; }

// False when there is no device at all, so it does not tell whether anything is drawn.
bool RenderSubsystem::headless() const { return device_ && device_->IsHeadless(); }

bool Graphics::IsRenderingEnabled() {
    RenderSubsystem* r = RenderSubsystem::Current();
    return r && r->drawingEnabled();
}

// Bad options stop the start with a message in error. A failure after the device was made leaves
// it in place until Shutdown or the destructor releases it.
bool RenderSubsystem::Initialize(Application& app, std::string& error) {
    app_ = &app;
    const std::string mode = CommandLine::Get("--render", "on");
    if (mode != "on" && mode != "off") {
        error = "--render expects on or off, not \"" + mode + "\"";
        return false;
    }
    const bool drawing = mode == "on";
    if (drawing) {
        if (app.platform().IsHeadless()) device_ = GraphicsDevice::CreateHeadless(error);
        else device_ = GraphicsDevice::CreateWindowed(app.platform().NativeWindow(), error);
        if (!device_) return false;
    }
    g_current = this;
    RenderGL::SetDrawingOff(!drawing);
    if (drawing) {
        glFrontFace(GL_CW);  // the engine winds front faces clockwise
        glDisable(GL_DITHER);
    }
    renderer_ = std::make_unique<ForwardRenderer>();
    // A new context starts with the GL's default state, which a cache filled under an earlier
    // context would not describe.
    RenderCore::InvalidateStateCache();
    defaultQuality_ = MakeDefaultQuality();
    ForwardRenderer::SetDefaultQuality(defaultQuality_);

    std::string optError;
    int every = 1;
    // Checked even when --record is absent, so a bad number is reported in either case.
    if (auto n = CommandLine::GetInt("--every", optError)) {
        if (*n < 1 || *n > 1000000) {
            error = "--every expects a whole number from 1 to 1000000";
            return false;
        }
        every = int(*n);
    }
    if (!optError.empty()) {
        error = optError;
        return false;
    }
    if (auto dir = CommandLine::Get("--record")) {
        // A folder that cannot be written is bad input even when nothing would be saved
        // (then it is only checked, not made).
        if (!PrepareOutputFolder(*dir, "--record", error, drawing)) return false;
        if (!drawing) {
            Log::Warning("[Render] --record saves no frames with --render off");
        } else {
            SetRecording(*dir, every);
        }
    }
    if (auto q = CommandLine::Get("--quality")) {
        std::string qe;
        auto quality = Assets::TryLoad<QualityAsset>(*q, qe);
        if (!quality) {
            error = "--quality: " + qe;
            return false;
        }
        ForwardRenderer::SetActiveQuality(quality);
    }
    // EnsureScreenTarget uses device_ without a test, so a run without drawing has to leave before
    // it.
    if (!drawing) return true;
    EnsureScreenTarget();
    return RenderGL::CheckErrors("device set-up");
}

// GL objects are released before device_ is reset, since deleting them needs the context. Members
// are cleared as they go, so the destructor can call this again after an explicit shutdown.
void RenderSubsystem::Shutdown() {
    if (device_) {
        Draw2D::Release();
        cameraTarget_.reset();
        renderer_.reset();
        ReleaseScreenTarget();
        RenderCore::ReleaseBuiltins();
        device_.reset();
    }
    // With drawing off the renderer exists without a device, and the block above did not run.
    renderer_.reset();
    if (defaultQuality_) {
        ForwardRenderer::SetDefaultQuality(nullptr);  // the next start reads its own asset root
        defaultQuality_.reset();
    }
    if (g_current == this) {
        g_current = nullptr;
        RenderGL::SetDrawingOff(false);
    }
}

void RenderSubsystem::OnSceneLoaded(Scene&) { RenderSettings::UpdateEnvironment(); }

// The lower bound of 1 keeps EndFrame from dividing by zero when it picks the frames to save.
void RenderSubsystem::SetRecording(const std::string& dir, int every) {
    recordDir_ = dir;
    recordEvery_ = std::max(1, every);
}

// The names are forgotten even without a context, and the zeroed size makes EnsureScreenTarget
// allocate again.
void RenderSubsystem::ReleaseScreenTarget() {
    if (screenFbo_ && RenderGL::HasContext()) {
        glDeleteFramebuffers(1, &screenFbo_);
        glDeleteRenderbuffers(1, &screenColor_);
        glDeleteRenderbuffers(1, &screenDepth_);
    }
    screenFbo_ = screenColor_ = screenDepth_ = 0;
    allocW_ = allocH_ = 0;
}

// Called at start-up and for each drawn frame, so a change of size is picked up by the next one.
// Only a headless device needs storage of its own, rebuilt when the size differs from the
// allocated one.
void RenderSubsystem::EnsureScreenTarget() {
    // A platform size of 0 becomes 1, so storage and viewport cover at least one pixel.
    screenW_ = std::max(1, app_->platform().Width());
    screenH_ = std::max(1, app_->platform().Height());
    if (!device_->IsHeadless()) return;  // the window's own framebuffer
    if (screenFbo_ && allocW_ == screenW_ && allocH_ == screenH_) return;
    ReleaseScreenTarget();
    glGenFramebuffers(1, &screenFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, screenFbo_);
    glGenRenderbuffers(1, &screenColor_);
    glBindRenderbuffer(GL_RENDERBUFFER, screenColor_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, screenW_, screenH_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, screenColor_);
    glGenRenderbuffers(1, &screenDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, screenDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, screenW_, screenH_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, screenDepth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("[Render] the off-screen framebuffer of " + std::to_string(screenW_) + "x" +
                   std::to_string(screenH_) + " is incomplete");
    // Recorded even after an incomplete result, so the error is logged once per size and not each
    // frame.
    allocW_ = screenW_, allocH_ = screenH_;
}

// These report the intermediate target after render scaling, not the screen, and give 0 until a
// frame has been drawn.
int RenderSubsystem::cameraTargetWidth() const { return cameraTarget_ ? cameraTarget_->width() : 0; }
int RenderSubsystem::cameraTargetHeight() const { return cameraTarget_ ? cameraTarget_->height() : 0; }
int RenderSubsystem::cameraTargetSamples() const { return cameraTarget_ ? cameraTarget_->antiAliasing() : 0; }

// Copies the scene's settings into the shared globals before the cameras draw, with the ambient
// colours made linear. Without an environment cube the texture is 0 and the mip count 1.
void RenderSubsystem::ApplyEnvironment() {
    FrameGlobals& g = RenderCore::Globals();
    g.ambientMode = int(RenderSettings::ambientMode);
    auto lin = [](Color c) {
        Color l = c.linear();
        return Vector3{l.r, l.g, l.b};
    };
    g.ambientSky = lin(RenderSettings::ambientSkyColor);
    g.ambientEquator = lin(RenderSettings::ambientEquatorColor);
    g.ambientGround = lin(RenderSettings::ambientGroundColor);
    auto env = RenderSettings::environmentCube();
    g.environmentTexture = env ? env->NativeTexture() : 0;
    g.environmentParams = {RenderSettings::reflectionIntensity, env ? float(env->mipCount()) : 1.0f,
                           RenderSettings::ambientIntensity, 0};
    RenderCore::GlobalsChanged();
}

void RenderSubsystem::Render() {
    if (!device_) {
        // Nothing is drawn, so nothing is visible.
        Renderer::SetCurrentFrame(static_cast<unsigned long long>(Time::frameCount()) + 1);
        return;
    }
    // In on-request mode a frame without a request is not drawn. The flag tells EndFrame to skip
    // closing the 2D frame and presenting, since neither was prepared here.
    if (drawOnRequest_ && !drawRequested_) {
        Renderer::SetCurrentFrame(static_cast<unsigned long long>(Time::frameCount()) + 1);
        skippingFrame_ = true;
        return;
    }
    ++framesDrawn_;
    const auto start = std::chrono::steady_clock::now();
    FrameProfiler::Begin("Render");
    EnsureScreenTarget();
    renderer_->ResetStatistics();
    Renderer::SetCurrentFrame(static_cast<unsigned long long>(Time::frameCount()) + 1);
    ApplyEnvironment();

    auto quality = ForwardRenderer::ActiveQuality();
    // The scale applies to each axis and is limited to 0.1 to 2. A 1366 x 768 screen at 0.75 gives
    // 1024.5 x 576, rounded to 1025 x 576; at 0.5 the cameras shade a quarter of the pixels.
    const float scale = std::clamp(quality->_renderScale, 0.1f, 2.0f);
    const int tw = std::max(1, int(std::lround(screenW_ * scale)));
    const int th = std::max(1, int(std::lround(screenH_ * scale)));
    const int samples = quality->effectiveMsaaSampleCount();
    // The target is kept between frames and replaced only when its size or sample count no longer
    // fits or its GL storage is not there.
    if (!cameraTarget_ || cameraTarget_->width() != tw || cameraTarget_->height() != th ||
        cameraTarget_->antiAliasing() != samples || !cameraTarget_->IsCreated()) {
        // Eight bits per channel of display values: the frame is clamped to display
        // colours on its way to the screen and no pass reads the camera's colour, so
        // a float target would only cost every write, blend and read; the GL encodes
        // the linear shading as it stores it and decodes it for blending.
        cameraTarget_ = std::make_shared<RenderTexture>(tw, th, 24, RenderTextureFormat::ARGB32, true);
        cameraTarget_->SetName("CameraTarget");
        cameraTarget_->SetAntiAliasing(samples);
        cameraTarget_->SetFilterMode(FilterMode::Bilinear);
        cameraTarget_->Create();
    }
    bool drewToTarget = false;
    // Linear colour into sRGB targets is encoded as it is written (other formats
    // store it unchanged); the screen takes display values, so this ends before it.
    glEnable(GL_FRAMEBUFFER_SRGB);
    for (Camera* cam : Camera::allCameras()) {
        // A camera with its own texture never reaches the screen copy, and is skipped when that
        // texture has no framebuffer.
        if (cam->targetTexture) {
            RenderTexture* rt = cam->targetTexture.get();
            const unsigned fbo = rt->NativeFramebuffer();
            if (fbo) renderer_->RenderCamera(*cam, fbo, rt->width(), rt->height(), rt->antiAliasing());
            continue;
        }
        const unsigned fbo = cameraTarget_->NativeFramebuffer();
        // Cleared once, before the first camera that draws here; clearing for each camera would
        // wipe the image of those before it.
        if (!drewToTarget) {
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            glViewport(0, 0, tw, th);
            RenderCore::Clear(true, true, Color(0, 0, 0, 1));
        }
        drewToTarget = true;
        renderer_->RenderCamera(*cam, fbo, tw, th, samples);
    }
    // Onto the screen.
    const unsigned tex = drewToTarget ? cameraTarget_->NativeTexture() : 0;  // resolves MSAA, still encoding
    glDisable(GL_FRAMEBUFFER_SRGB);
    const unsigned screen = device_->IsHeadless() ? screenFbo_ : 0;
    glBindFramebuffer(GL_FRAMEBUFFER, screen);
    glViewport(0, 0, screenW_, screenH_);
    if (drewToTarget) {
        RenderCore::BlitTexture(tex, true, quality->_fxaa, cameraTarget_->sRGB());
    } else {
        RenderCore::Clear(true, true, Color(0, 0, 0, 1));
    }
    // From here on, binding no render texture means the screen, which is what 2D drawing and later
    // code in the frame rely on.
    RenderCore::SetDefaultTarget({screen, screenW_, screenH_});
    RenderTexture::SetActive(nullptr);
    Draw2D::BeginFrame(screenW_, screenH_, screen);
    FrameProfiler::End("Render");
    renderMs_ += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    RenderGL::CheckErrors("the frame");
}

// Returns the rows bottom-up, as the GL delivers them, or an empty list without a device.
std::vector<Color32> RenderSubsystem::ReadScreenPixels() {
    std::vector<Color32> out;
    if (!device_) return out;
    const unsigned screen = device_->IsHeadless() ? screenFbo_ : 0;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, screen);
    // In a window the finished image is in the back buffer only until it is presented; after the
    // swap its contents are undefined. EndFrame therefore saves before Present.
    if (!device_->IsHeadless()) glReadBuffer(GL_BACK);
    out.resize(size_t(screenW_) * screenH_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, screenW_, screenH_, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

bool RenderSubsystem::SaveScreenshot(const std::string& file, std::string& error) {
    if (!device_) {
        error = file + (g_current == this ? ": nothing is drawn (--render off)" : ": no graphics device");
        return false;
    }
    const auto px = ReadScreenPixels();
    // This is a global setting of the image library and stays on for later writes.
    stbi_flip_vertically_on_write(1);  // our rows go bottom-up, PNG rows top-down
    if (!stbi_write_png(file.c_str(), screenW_, screenH_, 4, px.data(), screenW_ * 4)) {
        error = file + ": cannot write the PNG file";
        return false;
    }
    return true;
}

// Only queues the name; the file is written at the end of the next drawn frame, after 2D drawing
// is complete. Frames skipped in on-request mode leave the queue as it is.
void RenderSubsystem::CaptureScreenshot(const std::string& file) { pendingShots_.push_back(file); }

void RenderSubsystem::EndFrame() {
    if (!device_) {
        ++frameIndex_;
        // The warning appears once, but the queue is emptied each time so that it cannot grow.
        if (!pendingShots_.empty() && !warnedNoCapture_) {
            Log::Warning("[Render] screenshots save nothing with --render off");
            warnedNoCapture_ = true;
        }
        pendingShots_.clear();
        return;
    }
    // One request covers one frame; it is used up here whether the frame was drawn or not.
    drawRequested_ = false;
    if (skippingFrame_) {
        skippingFrame_ = false;
        ++frameIndex_;
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    Draw2D::EndFrame();
    ++frameIndex_;
    std::string error;
    for (auto& f : pendingShots_)
        if (!SaveScreenshot(f, error)) Log::Error("[Render] " + error);
    pendingShots_.clear();
    // The counter has already been raised, so 1 is taken off to include the first frame. With
    // --every 3, frames 1, 4 and 7 are saved as frame_000001, frame_000004 and frame_000007.
    // Skipped frames count too, so one that falls due is not saved.
    if (!recordDir_.empty() && (frameIndex_ - 1) % recordEvery_ == 0) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06lld.png", frameIndex_);
        const std::string file = (std::filesystem::path(recordDir_) / name).string();
        if (SaveScreenshot(file, error)) ++framesSaved_;
        else Log::Error("[Render] " + error);
    }
    // Waits for the GL to complete its work, so the time added to renderMs_ below includes it and
    // not just the issuing of commands.
    if (finish_) glFinish();
    device_->Present();
    FrameProfiler::EndFrame();
    // Read after the profiler has closed the frame. Nested scopes are indented by two spaces per
    // level.
    if (CommandLine::Has("--profile") && frameIndex_ % 60 == 0) {
        std::string line = "[Render] profile:";
        ENGINE_STRING_CONCAT_WARNINGS_OFF
        for (auto& s : FrameProfiler::LastFrame())
            line += " " + std::string(size_t(s.depth) * 2, ' ') + s.name + "=" + std::to_string(s.milliseconds) + "ms";
        ENGINE_STRING_CONCAT_WARNINGS_ON
        Log::Info(line);
    }
    // Adds to the same total as Render, which leaves out the time the game spends between the two
    // calls.
    renderMs_ += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Gives 0 without a running application, and passes on the platform's own size, which can be 0
// where the render target uses 1.
int Screen::width() {
    Application* app = Application::Current();
    return app ? app->platform().Width() : 0;
}
int Screen::height() {
    Application* app = Application::Current();
    return app ? app->platform().Height() : 0;
}
float Screen::dpi() {
    Application* app = Application::Current();
    return app ? app->platform().Dpi() : 0;
}

}  // namespace Engine
