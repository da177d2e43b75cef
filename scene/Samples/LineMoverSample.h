#pragma once
// Drives the LineMover sample: press and drag on the floor to draw a path (the
// line grows with evenly spaced points under the finger), release to send the
// ball along it. The ball rolls along the moving point, faces its direction,
// and on arrival turns green and logs "[LineMoverSample] arrived at (x, y, z)".
// The next press clears the old path.
#include "engine/assets/Reflection.h"
#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"

namespace Utilities {
class LineMover;
}

namespace Utilities::Samples {

class LineMoverSample : public Engine::Behaviour {
    ENGINE_REFLECTED(LineMoverSample)
protected:
    void Update() override;
    void LateUpdate() override;

private:
    void Tint(Engine::Color c);

    Engine::Ref<LineMover> _mover;
    Engine::Ref<Engine::Transform> _follower;
    Engine::Ref<Engine::MeshRenderer> _followerRenderer;
    float _drawHeight = 0.05f;    // the floor's height plus a little, so the line lies on it
    float _followerLift = 0.35f;  // the ball's radius
    Engine::Color _idleColor{0.9f, 0.9f, 0.92f, 1};
    Engine::Color _movingColor{1.0f, 0.55f, 0.15f, 1};
    Engine::Color _arrivedColor{0.3f, 0.85f, 0.4f, 1};
    bool _drawing = false;
    bool _wasArrived = false;
    float _rolled = 0.0f;  // degrees the ball has rolled
};

}  // namespace Utilities::Samples
