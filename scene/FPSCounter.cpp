/*
 * Sums one instantaneous rate per frame and, when the countdown runs out, publishes their mean and
 * begins a new window; until the first window closes the text shows 0.
 */
#include "scene/FPSCounter.h"

#include <string>

#include "engine/core/Time.h"

namespace Utilities {

ENGINE_REGISTER_COMPONENT(FPSCounter);

void FPSCounter::Reflect(Engine::Reflection::TypeBuilder<FPSCounter>& b) {
    b.Field("_fpsText", &FPSCounter::_fpsText)
        .Field("_showFpsText", &FPSCounter::_showFpsText)
        .Field("updateInterval", &FPSCounter::updateInterval);
}

void FPSCounter::Awake() {
    if (Engine::Text* t = _fpsText.Get()) t->SetEnabled(_showFpsText);
}

void FPSCounter::Start() { timeleft = updateInterval; }

void FPSCounter::Update() {
    const float frameTime = Engine::Time::unscaledDeltaTime();
    if (frameTime > 0.0f) {
        timeleft -= frameTime;
        // At clock speed 1, a frame of 0.02 s adds 50.
        accum += Engine::Time::timeScale() / frameTime;
        ++frames;
        if (timeleft <= 0.0f) {
            fps = accum / float(frames);
            // Restarts at the full interval; time overshot by the last frame is not carried over.
            timeleft = updateInterval;
            accum = 0.0f;
            frames = 0;
        }
    }
    fpsInt = int(fps);
    if (Engine::Text* t = _fpsText.Get()) t->SetText("FPS: " + std::to_string(fpsInt));
}

}  // namespace Utilities
