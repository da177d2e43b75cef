#pragma once
// One pointer snapshot per frame: whether the single pointer went down, is held,
// went up or is up; where it is in screen pixels, in normalised screen units and
// in centred units; how far it moved since the previous frame and since it went
// down; and the unit directions and +-1 axes of that motion. No tap, swipe or
// pinch recognition, no thresholds, no multi-touch: readers apply their own.
//
// The pointer is the first touch (touch path) or the primary mouse button
// (mouse path, the editor path). Each update takes the mouse path when a mouse
// is present (windowed desktop runs, scripted runs that drive the mouse) and
// the platform reports no touch; otherwise the touch path. Headless runs whose
// script drives the pointer as a touch take the touch path.
//
// Positions are pixels from the bottom-left corner, x right, y up; W and H, the
// screen size, are read from the platform at every update. The owner calls
// ManualUpdate() once at the very beginning of every frame; everyone else only
// reads. The cycle over frames is up -> pressed (one update) -> held (zero or
// more) -> released (one update) -> up. A cancelled touch counts as up.
//
// It is declared as a raycaster module of the UI event system, whose ray cast
// finds nothing and whose camera is never set. The owner creates it as a plain
// object on no scene object, so it is never enabled and takes no part in UI
// event dispatch.
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/ui/EventSystem.h"

namespace Utilities {

class InputController : public Engine::BaseRaycaster {
public:
    InputController() = default;

    // Samples the pointer and derives the whole snapshot. Allocates nothing.
    void ManualUpdate();

    // Went down this frame.
    bool IsPressed() const { return _isPressed; }
    // Is down this frame.
    bool IsDown() const { return _isDown; }
    // Is down and did not go down this frame (held, moving or not).
    bool IsMove() const { return _isMove; }
    // Went up this frame (never on the first update).
    bool IsReleased() const { return _isReleased; }
    // Is up this frame; after an update exactly one of IsDown and IsUp is true.
    bool IsUp() const { return _isUp; }

    // InputPosition of the frame on which the pointer went down.
    Engine::Vector3 PressedPosition() const { return _pressedPosition; }
    // InputPosition before this frame's sampling; refreshed on held frames only.
    Engine::Vector3 BeforeInputPosition() const { return _beforeInputPosition; }
    // The last sampled position (z is 0); kept on frames that sample nothing.
    Engine::Vector3 InputPosition() const { return _inputPosition; }
    // On held frames the motion since the previous frame; zero otherwise.
    Engine::Vector3 DeltaInputPosition() const { return _deltaInputPosition; }
    // (DeltaInputPosition.x / W, DeltaInputPosition.y / H, 0).
    Engine::Vector3 DeltaInputPositionNormalizedScreen() const { return _deltaInputPositionNormalizedScreen; }
    // (x / W, y / H, z) of the last sampled position; (0.5, 0.5, 0.5) before any.
    Engine::Vector3 NormalizedInputPosition() const { return _normalizedInputPosition; }
    // (x / W * 2 - 1, y / H * 2 - 1, z): 0 at the screen centre.
    Engine::Vector3 NormalizedCentroidInputPosition() const { return _normalizedCentroidInputPosition; }
    // On held frames InputPosition - PressedPosition; zero otherwise.
    Engine::Vector3 DiffPressedInputPosition() const { return _diffPressedInputPosition; }
    // (DiffPressedInputPosition.x / W, DiffPressedInputPosition.y / H, 0).
    Engine::Vector3 DiffPressedInputPositionNormalizedScreen() const { return _diffPressedInputPositionNormalizedScreen; }
    // On held frames DiffPressedInputPosition normalised; zero otherwise.
    Engine::Vector3 Direction() const { return _direction; }
    // DeltaInputPosition normalised on held frames; kept on all other frames.
    Engine::Vector3 DeltaDirection() const { return _deltaDirection; }
    // On held frames +1 when Direction.y >= 0, else -1; 0 otherwise.
    float InputForwardAxis() const { return _inputForwardAxis; }
    // On held frames +1 when Direction.x >= 0, else -1; 0 otherwise.
    float InputRightAxis() const { return _inputRightAxis; }

    // The UI event system's camera of this raycaster: never set, so none.
    Engine::Camera* eventCamera() const override { return _attachedCamera.Get(); }
    // Adds no results.
    void Raycast(const Engine::PointerEventData& eventData, std::vector<Engine::RaycastResult>& results) override {}

private:
    // True when this update samples the mouse rather than the first touch.
    static bool IsEditorRun();
    void UpdateEditor();
    void UpdateTouch();
    void UpdateInputPosition(Engine::Vector3 p);
    void UpdateState();
    void AfterUpdateInputPosition();

    bool _isPressed = false;
    bool _isDown = false;
    bool _isMove = false;
    bool _isReleased = false;
    bool _isUp = false;
    Engine::Vector3 _pressedPosition;
    Engine::Vector3 _beforeInputPosition;
    Engine::Vector3 _inputPosition;
    Engine::Vector3 _deltaInputPosition;
    Engine::Vector3 _deltaInputPositionNormalizedScreen;
    Engine::Vector3 _normalizedInputPosition{0.5f, 0.5f, 0.5f};
    Engine::Vector3 _normalizedCentroidInputPosition;
    Engine::Vector3 _diffPressedInputPosition;
    Engine::Vector3 _diffPressedInputPositionNormalizedScreen;
    Engine::Vector3 _direction;
    Engine::Vector3 _deltaDirection;
    float _inputForwardAxis = 0.0f;
    float _inputRightAxis = 0.0f;

    bool PrevIsDown = false;
    bool PrevIsUp = false;
    bool _isUpdateOnce = false;
    Engine::Ref<Engine::Camera> _attachedCamera;
};

}  // namespace Utilities
