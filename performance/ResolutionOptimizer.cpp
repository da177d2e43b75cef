/*
 * Turns a requested density into a render scale, writes it with an MSAA count into one quality
 * asset, and steps one of the two after a level. Awake captures the screen values UpdateResolution
 * divides by, so it has to run first. OnLevelStart stores a time and frame number, from which the
 * end and fail hooks average the frame time for TryChangeResolution. The density and sample count
 * kept between levels are those really applied, not those asked for.
 */
#include "performance/ResolutionOptimizer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/render/Pipeline.h"
#include "engine/render/RenderSubsystem.h"

namespace Utilities {

ENGINE_REGISTER_COMPONENT(ResolutionOptimizer);
ENGINE_REGISTER_STRUCT(ResolutionOptimizer::ResolutionSettings);

void ResolutionOptimizer::ResolutionSettings::Reflect(Engine::Reflection::TypeBuilder<ResolutionSettings>& b) {
    b.Field("urpAssets", &ResolutionSettings::urpAssets)
        .Field("defaultUrpDpi", &ResolutionSettings::defaultUrpDpi)
        .Field("minVmin", &ResolutionSettings::minVmin);
}

void ResolutionOptimizer::Reflect(Engine::Reflection::TypeBuilder<ResolutionOptimizer>& b) {
    b.Field("resolutionSettings", &ResolutionOptimizer::resolutionSettings);
}

using Engine::ToString;

void ResolutionOptimizer::Awake() {
    physicalWidth = Engine::Screen::width();
    physicalHeight = Engine::Screen::height();
    physicalDpi = Engine::Screen::dpi();
    int32_t applied = 0;
    // _msaa is still 0 at first, which UpdateResolution turns into 1. Without a tier _urpDpi stays
    // 0, and scaling 0 by 1.1 or 0.9 gives 0 again, so later level ends change nothing.
    std::optional<float> d = UpdateResolution(resolutionSettings.defaultUrpDpi, _msaa, applied);
    if (!d) return;
    Engine::Log::Info("[SystemService.Awake] default urp dpi: " + ToString(resolutionSettings.defaultUrpDpi));
    Engine::Log::Info("[SystemService.Awake] actual new dpi: " + ToString(*d));
    _urpDpi = *d;
    _msaa = applied;
}

std::optional<float> ResolutionOptimizer::UpdateResolution(float dpi, int32_t msaa, int32_t& appliedMsaa) {
    const float W = float(physicalWidth), H = float(physicalHeight), P = physicalDpi;
    const float D = std::sqrt(W * W + H * H);
    const float T = D / P * dpi;
    // The diagonals cancel, leaving dpi / P: 250 on a 400 dpi screen gives 0.625.
    renderScale = T / D;
    float w = renderScale * W, h = renderScale * H;
    const float minVmin = float(resolutionSettings.minVmin);
    // Raises the scale until the shorter side reaches minVmin, keeping the aspect ratio; a square
    // takes the second branch. 1080x2400 at scale 0.4 would be 432 wide, so a minimum of 480 makes
    // the scale 0.444.
    if (w < h && w < minVmin) {
        renderScale = minVmin / W;
        w = minVmin;
        h = renderScale * H;
    } else if (w >= h && h < minVmin) {
        renderScale = minVmin / H;
        h = minVmin;
        w = renderScale * W;
    }
    Engine::Log::Info("[SystemService.UpdateResolution] diagonal resolution: " + ToString(T) +
                      ", original diagonal resolution: " + ToString(D) + ", render scale: " + ToString(renderScale) +
                      ", will render scale: " + ToString(std::min(renderScale, 1.0f)));
    // The cap comes after the minimum and wins over it on a screen whose own shorter side is below
    // minVmin.
    renderScale = std::min(renderScale, 1.0f);
    const float L = std::max(w, h);

    const auto& assets = resolutionSettings.urpAssets;
    int chosen = -1, largest = -1;
    for (int i = 0; i < int(assets.size()); ++i) {
        if (!assets[size_t(i)]) continue;
        const int R = assets[size_t(i)]->mainLightShadowmapResolution();
        // Takes the smallest shadow map strictly larger than L, the first one on a tie. With 1024,
        // 2048 and 4096, L = 1500 picks 2048, while L = 5000 leaves chosen at -1 and the largest
        // is used.
        if (float(R) > L && (chosen < 0 || R < assets[size_t(chosen)]->mainLightShadowmapResolution())) chosen = i;
        if (largest < 0 || R > assets[size_t(largest)]->mainLightShadowmapResolution()) largest = i;
    }
    if (largest < 0) {
        // No tier at all: the current pipeline settings stay in force.
        Engine::Log::Error("解像度がありえない: " + ToString(L));
        return std::nullopt;
    }
    const int loggedIndex = chosen;
    const std::shared_ptr<Engine::QualityAsset>& asset = assets[size_t(chosen >= 0 ? chosen : largest)];
    const int R = asset->mainLightShadowmapResolution();
    Engine::Log::Info("SetReso: physicalDpi=" + ToString(P) + " settingDpi=" + ToString(dpi) + " " +
                      std::to_string(physicalWidth) + "x" + std::to_string(physicalHeight) +
                      " scale=" + ToString(renderScale) + " shadow=" + std::to_string(R) + " msaa=" +
                      std::to_string(msaa) + " index=" + std::to_string(loggedIndex));
    appliedMsaa = (msaa == 1 || msaa == 2 || msaa == 4) ? msaa : 1;
    asset->SetMsaaSampleCount(appliedMsaa);
    asset->SetRenderScale(renderScale);
    Engine::ForwardRenderer::SetActiveQuality(asset);
    _applied = asset;
    Engine::Log::Info("[SystemService.UpdateResolution] physical dpi: " + ToString(P) + ", render scale: " +
                      ToString(renderScale) + ", actual new dpi: " + ToString(P * renderScale));
    return P * renderScale;
}

void ResolutionOptimizer::OnLevelStart() {
    levelStartTime = Now();
    levelStartFrame = int32_t(Engine::Time::frameCount());
}

void ResolutionOptimizer::OnLevelEnd() { MeasureAndRetune("LevelEnd: t="); }

void ResolutionOptimizer::OnLevelFail() { MeasureAndRetune("LevelFail: t="); }

void ResolutionOptimizer::MeasureAndRetune(const char* prefix) {
    const double t = Now().SecondsSince(levelStartTime);
    // 30 s over 1500 frames average 20 ms, which TryChangeResolution reads as 50 fps.
    const int64_t frames = Engine::Time::frameCount() - levelStartFrame;
    // No frame passed: the average is infinite (fps 0), also when no time passed.
    const double avgFrameTime = frames > 0 ? t * 1000.0 / double(frames) : std::numeric_limits<double>::infinity();
    Engine::Log::Info(std::string(prefix) + Engine::Fixed(t, 3) + " avgFrameTime=" + Engine::Fixed(avgFrameTime, 2));
    TryChangeResolution(avgFrameTime);
}

// Moves one setting by one step. Fast levels raise density before MSAA; slow ones halve MSAA down
// to 1 before density drops, and that only under 24 fps. With MSAA at 1, 24 to 55 fps changes
// nothing.
void ResolutionOptimizer::TryChangeResolution(double avgFrameTime) {
    const double fps = 1000.0 / avgFrameTime;
    float newDpi = _urpDpi;
    int32_t newMsaa = _msaa;
    if (fps > 55.0) {
        // The step may overshoot, as 380 to 418 on a 400 dpi screen; the scale cap brings the
        // stored density back to 400, so the next fast level turns to MSAA.
        if (_urpDpi < Engine::Screen::dpi()) newDpi = _urpDpi * 1.1f;
        else if (_msaa == 1 || _msaa == 2) newMsaa = _msaa * 2;
    } else {
        if (_msaa == 4 || _msaa == 2) newMsaa = _msaa / 2;
        else if (fps < 24.0) newDpi = _urpDpi * 0.9f;
    }
    Engine::Log::Info("TryChangeReso: " + Engine::Fixed(fps, 2) + " dpi: " + ToString(_urpDpi) + " -> " +
                      ToString(newDpi) + " msaa: " + std::to_string(_msaa) + " -> " + std::to_string(newMsaa));
    if (newDpi != _urpDpi || newMsaa != _msaa) {
        int32_t applied = 0;
        std::optional<float> d = UpdateResolution(newDpi, newMsaa, applied);
        if (!d) return;
        // Storing the density reached keeps repeated slow levels from drifting below what minVmin
        // allows.
        _urpDpi = *d;
        _msaa = applied;
    }
}

}  // namespace Utilities
