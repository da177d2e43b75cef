/*
 * Fades a source by stepping its volume once per frame, with the curve supplied by the caller.
 */
#include "sound/AudioUtilities.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"

namespace Utilities {

float AudioUtilities::SmoothStep(float from, float to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // At t = 0.25 this is 0.0625 × 2.5 = 0.15625, so a fade from 1 to 0 stands at 0.84375.
    const float s = t * t * (3.0f - 2.0f * t);
    return to * s + from * (1.0f - s);
}

Engine::Sequence AudioUtilities::FadeOut(Engine::Ref<Engine::AudioSource> audioSource, float duration,
                                         Interpolate interpolate) {
    Engine::AudioSource* source = audioSource.Get();
    if (!source) co_return;
    const float startVolume = source->volume();
    // Double: a frame time of 0 gives an infinite count, which holds the start volume.
    const double frameCount = std::floor(double(duration) / double(Engine::Time::deltaTime()));
    double elapsed = 0;
    while (elapsed <= frameCount) {
        elapsed += 1;
        // Fetched again on each step because the source may be destroyed between frames.
        source = audioSource.Get();
        if (!source) co_return;
        // With N = 4 the fifth step passes 1.25, which SmoothStep clamps to 1.
        source->SetVolume(interpolate(startVolume, 0.0f, float(elapsed / frameCount)));
        co_await Engine::NextFrame();
    }
    if ((source = audioSource.Get())) {
        source->SetVolume(0);
        source->Pause();
    }
}

}  // namespace Utilities
