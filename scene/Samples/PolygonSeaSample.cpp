/*
 * Moves the boat in the fixed step and the camera in LateUpdate, once the boat has its position
 * for the frame. Buoys are recycled in the same fixed step, measured against the boat's new z, so
 * a missing boat stops both them and the camera. The sea's colour runs on a separate timer in
 * Update and depends on none of this.
 */
#include "scene/Samples/PolygonSeaSample.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/scene/Transform.h"
#include "scene/PolygonSeaController.h"

namespace Utilities::Samples {

ENGINE_REGISTER_COMPONENT(PolygonSeaSample);

void PolygonSeaSample::Reflect(Engine::Reflection::TypeBuilder<PolygonSeaSample>& b) {
    b.Field("_sea", &PolygonSeaSample::_sea)
        .Field("_boat", &PolygonSeaSample::_boat)
        .Field("_buoys", &PolygonSeaSample::_buoys)
        .Field("_camera", &PolygonSeaSample::_camera)
        .Field("_speed", &PolygonSeaSample::_speed)
        .Field("_buoyRecycleDistance", &PolygonSeaSample::_buoyRecycleDistance)
        .Field("_buoySpan", &PolygonSeaSample::_buoySpan)
        .Field("_seaColors", &PolygonSeaSample::_seaColors)
        .Field("_colorInterval", &PolygonSeaSample::_colorInterval);
}

void PolygonSeaSample::Start() {
    if (PolygonSeaController* sea = _sea.Get(); sea && !_seaColors.empty()) sea->SetBaseColor(_seaColors[0]);
    _colorIndex = 1;
    // Taken once from the scene's own placement, so the distance set up there is the one
    // LateUpdate keeps.
    if (_camera && _boat) _cameraOffsetZ = _camera->position().z - _boat->position().z;
    _nextColorTime = Engine::Time::time() + _colorInterval;
}

void PolygonSeaSample::Update() {
    PolygonSeaController* sea = _sea.Get();
    if (!sea || _seaColors.empty() || Engine::Time::time() < _nextColorTime) return;
    // The index only grows and the remainder wraps it: with three colours the order after Start is
    // 1, 2, 0, 1.
    sea->SetBaseColor(_seaColors[size_t(_colorIndex) % _seaColors.size()]);
    ++_colorIndex;
    _nextColorTime += _colorInterval;
}

void PolygonSeaSample::FixedUpdate() {
    Engine::Transform* boat = _boat.Get();
    if (!boat) return;
    const float t = Engine::Time::time();
    Engine::Vector3 p = boat->position();
    // Only z builds up from step to step. x and y are worked out afresh from the time, so the boat
    // sways about x = 0 and y = 0 wherever it was placed.
    p.z += _speed * Engine::Time::deltaTime();
    // A sway that the sea does not copy: it follows z only.
    p.x = 1.2f * std::sin(t * 0.6f);
    p.y = 0.15f * std::sin(t * 1.9f);
    boat->SetPosition(p);
    boat->SetRotation(Engine::Quaternion::Euler(3.0f * std::sin(t * 1.9f + 1.0f), 8.0f * std::cos(t * 0.6f),
                                                4.0f * std::sin(t * 1.3f)));
    if (Engine::Transform* buoys = _buoys.Get())
        for (int i = 0; i < buoys->childCount(); ++i) {
            Engine::Transform* buoy = buoys->GetChild(i);
            Engine::Vector3 b = buoy->position();
            if (b.z < p.z - _buoyRecycleDistance) {
                // Moving by the whole span, not to a fixed spot, keeps the spacing of the row.
                // With the default values and the boat at z = 100 the limit is 92, so a buoy at
                // 91.5 goes to 151.5.
                b.z += _buoySpan;
                buoy->SetPosition(b);
            }
        }
}

void PolygonSeaSample::LateUpdate() {
    Engine::Transform* cam = _camera.Get();
    Engine::Transform* boat = _boat.Get();
    if (!cam || !boat) return;
    Engine::Vector3 p = cam->position();
    p.z = boat->position().z + _cameraOffsetZ;
    cam->SetPosition(p);
}

}  // namespace Utilities::Samples
