#pragma once
// Sets the rendering resolution from the screen's physical density, and after
// each level re-tunes it from the frame rate measured during that level. The
// resolution is a rendering density in dots per inch, turned into the render
// pipeline's render scale; besides it the optimizer steps the MSAA sample count
// and picks which quality tier (render-pipeline settings asset) is active.
// Decisions happen only when the component is created and at level ends, never
// per frame: a level's measurement is a start time and a frame number.
//
// The three level hooks belong to the game's level flow (start, clear, failure).
// Time during which the application is suspended inside a level counts toward
// the level's time while no frames pass, which lowers the measured frame rate;
// it is left in, as the next level measures again.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Time.h"
#include "engine/scene/Component.h"

namespace Engine {
class QualityAsset;
}

namespace Utilities {

class ResolutionOptimizer : public Engine::Behaviour {
    ENGINE_REFLECTED(ResolutionOptimizer)
public:
    struct ResolutionSettings {
        ENGINE_REFLECTED_STRUCT(ResolutionSettings)
        // The quality tiers: from each the main-light shadow-map resolution is read;
        // MSAA sample count and render scale are written into the chosen one.
        std::vector<std::shared_ptr<Engine::QualityAsset>> urpAssets;
        float defaultUrpDpi = 250;  // rendering density requested at start
        int32_t minVmin = 480;      // shortest rendered side, in pixels, at least
    };

    // Captures the screen and applies defaultUrpDpi.
    void Awake() override;

    void OnLevelStart();
    void OnLevelEnd();
    void OnLevelFail();

    // The wall clock the measurement reads (tests give a fake one).
    void SetClock(std::function<Engine::DateTime()> clock) { _clock = std::move(clock); }

    ResolutionSettings resolutionSettings;
    float renderScale = 0;
    Engine::DateTime levelStartTime;
    int32_t levelStartFrame = 0;
    int32_t physicalWidth = 0;
    int32_t physicalHeight = 0;
    float physicalDpi = 0;

    int32_t msaa() const { return _msaa; }
    float urpDpi() const { return _urpDpi; }
    // The tier applied last (nullptr before the first application).
    const std::shared_ptr<Engine::QualityAsset>& appliedAsset() const { return _applied; }

private:
    // Applies a density and a sample count; the density reached, or nothing when
    // there is no tier to apply (the error is logged and nothing changes).
    std::optional<float> UpdateResolution(float dpi, int32_t msaa, int32_t& appliedMsaa);
    void TryChangeResolution(double avgFrameTime);
    void MeasureAndRetune(const char* prefix);
    Engine::DateTime Now() const { return _clock ? _clock() : Engine::DateTime::UtcNow(); }

    int32_t _msaa = 0;
    float _urpDpi = 0;
    std::shared_ptr<Engine::QualityAsset> _applied;
    std::function<Engine::DateTime()> _clock;
};

}  // namespace Utilities
