#pragma once
// Measures the frame rate and shows it as "FPS: N": the instantaneous rates
// (clock speed ÷ frame time) of the frames of each updateInterval are averaged,
// and N is that average truncated toward zero. The text is rewritten every
// frame, also while hidden (_showFpsText only shows or hides it).
//
// "Frame time" is the real (unscaled) length of the frame, both for the
// interval and for the rate, so at clock speed 0.5 the counter shows half the
// real rate over real half seconds. A frame of zero length is not counted.
//
// The engine drives it: Awake shows or hides the text, Start arms the interval,
// Update counts.
#include "engine/assets/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/ui/Text.h"

namespace Utilities {

class FPSCounter : public Engine::Behaviour {
    ENGINE_REFLECTED(FPSCounter)
public:
    int FPS() const { return fpsInt; }
    void SetText(Engine::Text* t) { _fpsText = t; }

    float updateInterval = 0.5f;
    float accum = 0.0f;
    int frames = 0;
    float timeleft = 0.0f;
    float fps = 0.0f;
    int fpsInt = 0;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    Engine::Ref<Engine::Text> _fpsText;
    bool _showFpsText = true;
};

}  // namespace Utilities
