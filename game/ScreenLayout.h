#pragma once
// The layout of the play screen: a band at the top (level label, progress, pause and
// retry) and a band at the bottom (the tilt slider), each inside the screen's safe
// margins, and the play area between them that the stage is framed into.
//
// ScreenBand: on a band's container under the canvas. It pins the band to its edge
// across the canvas's width at `_height` canvas units, moved in by the safe margin of
// that edge. Phones taller than 1.95:1 keep a status bar or a notch at the top and a
// gesture bar at the bottom, wide windows rounded corners at the sides, so those get
// larger margins than ordinary windows.
//
// FitWidth: a centred element as wide as its parent less `_margin` on each side, but
// never wider than `_maxWidth` (the slider travel and the progress bar stay a
// thumb's length on landscape windows).
//
// PlayArea(): the screen rectangle (pixels from the bottom-left corner) between the
// two bands of the active scene; the whole screen when there are no bands.
#include "engine/assets/Reflection.h"
#include "engine/core/Vector.h"
#include "engine/scene/Component.h"
#include "engine/ui/Rect.h"

namespace Game {

struct SafeMargins {
    float top = 0, bottom = 0, side = 0;  // canvas units
};

class ScreenBand : public Engine::Behaviour {
    ENGINE_REFLECTED(ScreenBand)
public:
    void Awake() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    // Places the band for the current canvas size.
    void Apply();

    bool IsTop() const { return _top; }
    float Height() const { return _height; }
    // The band's rectangle on screen, in pixels.
    Engine::Rect ScreenRect() const;

    // The margins for a canvas of this size (canvas units).
    static SafeMargins MarginsFor(Engine::Vector2 canvasSize);
    // The rectangle between the bands of the active scene, in screen pixels.
    static Engine::Rect PlayArea();

    void Set(bool top, float height) {
        _top = top;
        _height = height;
    }

private:
    bool _top = true;
    float _height = 220;  // canvas units, without the margin
};

class FitWidth : public Engine::Behaviour {
    ENGINE_REFLECTED(FitWidth)
public:
    void Awake() override;
    void Update() override;
    void Apply();

private:
    float _maxWidth = 980;  // canvas units
    float _margin = 50;     // canvas units on each side
};

}  // namespace Game
