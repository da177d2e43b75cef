#pragma once
// Frame-by-frame audio helpers.
#include <functional>

#include "engine/core/Ref.h"
#include "engine/scene/Sequence.h"

namespace Engine {
class AudioSource;
}

namespace Utilities {

class AudioUtilities {
public:
    using Interpolate = std::function<float(float from, float to, float t)>;

    // A sequence (start it on a behaviour) that fades the source's volume to 0, one step
    // per frame, then pauses it. On its first step it takes the source's volume and the
    // frame count N = floor(duration ÷ this frame's time); it sets the volume on N + 1
    // consecutive frames, to interpolate(start, 0, k ÷ N) for k = 1 … N + 1, then to 0,
    // pausing the source, on the frame after. With the game clock stopped (a frame time
    // of 0) N is infinite: the volume holds and the sequence runs until it is stopped.
    static Engine::Sequence FadeOut(Engine::Ref<Engine::AudioSource> audioSource, float duration,
                                    Interpolate interpolate);

    // t clamped to 0..1, s = 3t² − 2t³; to × s + from × (1 − s).
    static float SmoothStep(float from, float to, float t);
};

}  // namespace Utilities
