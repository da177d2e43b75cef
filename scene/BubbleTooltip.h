#pragma once
// A floating text bubble: shown with a text at a point (or on an object), it fades
// along a curve and drifts by an offset along another curve, each over its own
// duration on the fixed-step clock, and hides itself when the fade ends. The drift
// may end before or after the fade; a drift longer than the fade is cut short
// when the bubble hides. While it moves the bubble turns to face the main camera.
#include <memory>
#include <string>
#include <vector>

#include "core/Timer.h"
#include "engine/assets/Reflection.h"
#include "engine/core/AnimationCurve.h"
#include "engine/core/Vector.h"
#include "engine/scene/Component.h"

namespace Engine {
class Text;
class Transform;
}  // namespace Engine

namespace Utilities {

class BubbleTooltip : public Engine::Behaviour {
    ENGINE_REFLECTED(BubbleTooltip)
public:
    // Hides the bubble.
    void Initialize();
    // Shows the bubble with `text` at `position` (world position when _isWorldSpace,
    // else local) and starts its fade and drift.
    void StartAnimation(const std::string& text, Engine::Vector3 position);
    // Shows the bubble on `target`: the drift is relative to the target's position
    // pulled toward the main camera by offsetToCameraRate (0 none, 1 at the camera).
    void StartAnimation(const std::string& text, Engine::Transform* target, float offsetToCameraRate);
    // Shows the bubble with `text` at its anchor: the origin of its parent (local
    // zero, or the parent's world position in world space; the world origin without
    // a parent). The form a scene binds to a button ("StartAnimation" with the text).
    void StartAnimation(const std::string& text);
    // An extra offset while attached to a target (reset by every start).
    void SetOffsetPosition(Engine::Vector3 offset) { _offsetPosition = offset; }

    bool IsAnimating() const { return _fadeAnimationTimer != nullptr; }

    // Advances the fade, then the drift.
    void FixedUpdate() override;

    Engine::Ref<Engine::Text> _textMeshPro;
    bool _isWorldSpace = true;
    bool _useLookAtCamera = true;
    Engine::AnimationCurve _fadeAnimationCurve = Engine::AnimationCurve::Linear(0, 1, 1, 0);
    float _fadeAnimationDuration = 1.0f;
    // Kept for the scene files that set them; the fade follows _fadeAnimationCurve alone.
    float _fadeFromOpacity = 1.0f;
    float _fadeToOpacity = 0.0f;
    Engine::AnimationCurve _moveAnimationCurve = Engine::AnimationCurve::Linear(0, 0, 1, 1);
    float _moveAnimationDuration = 1.0f;
    Engine::Vector3 _moveFromPosition;
    Engine::Vector3 _moveToPosition;

private:
    void Begin(const std::string& text);
    void StopTimers();
    void EndAnimation();
    void ApplyFade(float r);
    void ApplyMove(float r);

    std::unique_ptr<Timer> _fadeAnimationTimer;
    std::unique_ptr<Timer> _moveAnimationTimer;
    // Timers stopped from inside their own callbacks are freed at the next step.
    std::vector<std::unique_ptr<Timer>> _retiredTimers;
    Engine::Vector3 _initialWorldPosition;
    Engine::Vector3 _initialLocalPosition;
    Engine::Ref<Engine::Transform> _targetTransform;
    float _offsetToCameraRate = 0.0f;
    Engine::Vector3 _offsetPosition;
};

}  // namespace Utilities
