#pragma once
// Drives the PolygonSea sample: the boat sails along +z (with a gentle sway),
// the buoys it has passed are moved on ahead of it so the voyage never ends, and
// the camera keeps its distance behind it, and every _colorInterval seconds the sea is given the next colour of _seaColors,
// which it cross-fades to. The sea itself only follows the boat's z.
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace Utilities {
class PolygonSeaController;
}

namespace Utilities::Samples {

class PolygonSeaSample : public Engine::Behaviour {
    ENGINE_REFLECTED(PolygonSeaSample)
protected:
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;

private:
    Engine::Ref<PolygonSeaController> _sea;
    Engine::Ref<Engine::Transform> _boat;
    Engine::Ref<Engine::Transform> _buoys;  // parent of the buoys
    Engine::Ref<Engine::Transform> _camera;  // keeps its offset from the boat along z
    float _speed = 6.0f;                     // metres a second
    float _buoyRecycleDistance = 8.0f;       // behind the boat
    float _buoySpan = 60.0f;                 // length of the buoy row
    std::vector<Engine::Color> _seaColors;
    float _colorInterval = 2.0f;
    int _colorIndex = 0;
    float _nextColorTime = 0.0f;
    float _cameraOffsetZ = 0.0f;
};

}  // namespace Utilities::Samples
