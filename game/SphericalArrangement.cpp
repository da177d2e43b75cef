/*
 * Moves a target over a sphere: each fixed step the controller lets its listed behaviours change
 * the angles, then converts angles and radius into a position and an outward-facing rotation.
 * Awake links a behaviour to the controller on its object but does not list it; that takes
 * AddBehaviour or the reflected list, and an unlisted behaviour is never stepped by the
 * controller. The linear updater adds to the angles, while the ping-pong updater sets them from
 * timer callbacks. Angles are kept in degrees and become radians just before the trigonometry.
 */
#include "game/SphericalArrangement.h"

#include <algorithm>
#include <cmath>

#include "collections/MathUtilities.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"
#include "engine/scene/GameObject.h"

namespace Utilities {

ENGINE_REGISTER_COMPONENT(SphericalArrangementController);
ENGINE_REGISTER_COMPONENT(SphericalArrangementBehaviours);
ENGINE_REGISTER_COMPONENT(SphericalArrangementLinearUpdater);
ENGINE_REGISTER_COMPONENT(SphericalArrangementPingPongUpdater);

void SphericalArrangementController::Reflect(Engine::Reflection::TypeBuilder<SphericalArrangementController>& b) {
    b.Field("_targetTransform", &SphericalArrangementController::_targetTransform)
        .Field("_polar", &SphericalArrangementController::_polar)
        .Field("_elevation", &SphericalArrangementController::_elevation)
        .Field("_radius", &SphericalArrangementController::_radius)
        .Field("_enabledAutoUpdateTransform", &SphericalArrangementController::_enabledAutoUpdateTransform)
        .Field("_sphericalArrangementBehaviours", &SphericalArrangementController::_sphericalArrangementBehaviours);
}

void SphericalArrangementBehaviours::Reflect(Engine::Reflection::TypeBuilder<SphericalArrangementBehaviours>&) {}

void SphericalArrangementLinearUpdater::Reflect(Engine::Reflection::TypeBuilder<SphericalArrangementLinearUpdater>& b) {
    b.Field("_movePolarSpeed", &SphericalArrangementLinearUpdater::_movePolarSpeed)
        .Field("_moveElevationSpeed", &SphericalArrangementLinearUpdater::_moveElevationSpeed)
        .Field("_orbitLineRenderer", &SphericalArrangementLinearUpdater::_orbitLineRenderer)
        .Field("_orbitLineMaxPositions", &SphericalArrangementLinearUpdater::_orbitLineMaxPositions)
        .Field("_orbitLineStepMultiplier", &SphericalArrangementLinearUpdater::_orbitLineStepMultiplier);
}

void SphericalArrangementPingPongUpdater::Reflect(
    Engine::Reflection::TypeBuilder<SphericalArrangementPingPongUpdater>& b) {
    using U = SphericalArrangementPingPongUpdater;
    b.Field("_movePolarRange", &U::_movePolarRange)
        .Field("_polarPingPongAnimationCurve", &U::_polarPingPongAnimationCurve)
        .Field("_polarPingPongPeriod", &U::_polarPingPongPeriod)
        .Field("_initialPolarOffset", &U::_initialPolarOffset)
        .Field("_moveElevationRange", &U::_moveElevationRange)
        .Field("_elevationPingPongAnimationCurve", &U::_elevationPingPongAnimationCurve)
        .Field("_elevationPingPongPeriod", &U::_elevationPingPongPeriod)
        .Field("_initialElevationOffset", &U::_initialElevationOffset)
        .Field("_orbitLineRenderer", &U::_orbitLineRenderer)
        .Field("_orbitLineMaxPositions", &U::_orbitLineMaxPositions)
        .Field("_orbitLineStepMultiplier", &U::_orbitLineStepMultiplier);
}

namespace {
constexpr float kDegToRad = 0.017453292f;

// A curve without keys counts as the identity, so a swing set up without one
// still goes there and back.
float EvaluateOrIdentity(const Engine::AnimationCurve& curve, float x) {
    return curve.length() == 0 ? x : curve.Evaluate(x);
}
}  // namespace

// ---- controller ----

void SphericalArrangementController::AddBehaviour(SphericalArrangementBehaviours* b) {
    // Duplicates are not filtered: a linear updater listed twice is stepped twice and turns at
    // double speed.
    _sphericalArrangementBehaviours.emplace_back(b);
}

// Y is up. Polar 0 points along +X and a quarter turn along +Z; near elevation ±90 degrees the
// cosine shrinks towards 0, so the polar angle hardly moves the point.
Engine::Vector3 SphericalArrangementController::SphericalToCartesian(float radius, float polar, float elevation) {
    const float c = std::cos(elevation);
    return {radius * c * std::cos(polar), radius * std::sin(elevation), radius * c * std::sin(polar)};
}

std::vector<Engine::Vector3> SphericalArrangementController::GetOrbitPositions(float fromPolar, float toPolar,
                                                                               float deltaPolar, float fromElevation,
                                                                               float toElevation, float deltaElevation,
                                                                               int orbitLineMaxCount, bool) const {
    // Equal ends are ambiguous, so the step decides: positive means a full turn, otherwise the
    // angle is held fixed.
    const bool polarFull = fromPolar == toPolar && deltaPolar > 0.0f;
    const bool polarFixed = fromPolar == toPolar && deltaPolar <= 0.0f;
    // The span is measured in the rising direction across the 0/360 seam: from 350 to 10 gives
    // fmod(-340 + 360, 360) = 20 degrees. Ends exactly one turn apart give 0.
    const float polarSpan = polarFull ? 360.0f : std::fmod(toPolar - fromPolar + 360.0f, 360.0f);
    const bool elevationFull = fromElevation == toElevation && deltaElevation > 0.0f;
    const bool elevationFixed = fromElevation == toElevation && deltaElevation <= 0.0f;
    const float elevationSpan = elevationFull ? 360.0f : std::fmod(toElevation - fromElevation + 360.0f, 360.0f);

    std::vector<Engine::Vector3> points;
    float d = 0.0f, e = 0.0f;
    for (;;) {
        points.push_back(SphericalToCartesian(_radius, (fromPolar + d) * kDegToRad, (fromElevation + e) * kDegToRad));
        // This limit is also what ends the loop when a step of 0 can't cover its span.
        if (int(points.size()) >= orbitLineMaxCount) break;
        bool complete;
        // If just one angle makes a full turn, it alone decides the end and the other keeps
        // advancing meanwhile. In the remaining cases both spans must be covered: two full turns
        // with steps of 5 and 2 degrees run until the slower one reaches 360, by which time the
        // faster has gone 900.
        if (polarFull && !elevationFull) complete = d >= polarSpan;
        else if (elevationFull && !polarFull) complete = e >= elevationSpan;
        else complete = d >= polarSpan && e >= elevationSpan;
        if (complete) break;
        if (!polarFixed) d += deltaPolar;
        if (!elevationFixed) e += deltaElevation;
    }
    return points;
}

void SphericalArrangementController::UpdateTransform() {
    const Engine::Vector3 p = SphericalToCartesian(_radius, _polar * kDegToRad, _elevation * kDegToRad);
    // A second point 0.01 degrees higher gives the direction of rising elevation, used as up.
    // Unlike a fixed world up, it stays at right angles to the outward direction at the poles and
    // carries the orientation smoothly over them; past 90 degrees it points downwards.
    const Engine::Vector3 q = SphericalToCartesian(_radius, _polar * kDegToRad, (_elevation + 0.01f) * kDegToRad);
    const Engine::Vector3 dq = q - p;
    // The two points lie about radius × 0.000175 apart, so below a radius of roughly 0.057 the
    // difference is too short to normalise. Up is then zero and the rotation is built from the
    // outward direction alone.
    const Engine::Vector3 up = dq.Magnitude() > 0.00001f ? dq.Normalized() : Engine::Vector3::zero;
    Engine::Quaternion rotation = Engine::Quaternion::identity;
    // Forward out from the centre, up toward rising elevation; at the centre itself
    // (radius 0) there is no outward direction and the rotation stays the identity.
    if (p.SqrMagnitude() > 1e-12f)
        rotation = up.SqrMagnitude() > 0.0f ? Engine::Quaternion::LookRotation(p, up) : Engine::Quaternion::LookRotation(p);
    if (Engine::Transform* t = _targetTransform.Get()) t->SetPositionAndRotation(p, rotation);
}

void SphericalArrangementController::OnValidate() {
    for (auto& b : _sphericalArrangementBehaviours)
        if (SphericalArrangementBehaviours* behaviour = b.Get()) behaviour->UpdateOrbitLine();
    UpdateTransform();
}

void SphericalArrangementController::Start() { OnValidate(); }

void SphericalArrangementController::FixedUpdate() {
    // Behaviours run before the placement so that the target shows this step's angles. List order
    // matters: a ping-pong updater overwrites what a linear one before it added, while a linear
    // one after it shifts the angle just set.
    for (auto& b : _sphericalArrangementBehaviours)
        if (SphericalArrangementBehaviours* behaviour = b.Get()) behaviour->ManualFixedUpdate();
    if (_enabledAutoUpdateTransform) UpdateTransform();
}

// ---- behaviours ----

void SphericalArrangementBehaviours::Awake() {
    // An existing controller is looked for first, so several updaters on one object drive the same
    // angles.
    SphericalArrangementController* c = GetComponent<SphericalArrangementController>();
    if (!c) c = gameObject()->AddComponent<SphericalArrangementController>();
    _sphericalArrangementController = c;
}

void SphericalArrangementLinearUpdater::ManualFixedUpdate() {
    SphericalArrangementController* c = Controller();
    if (!c) return;
    // The angles are not wrapped at 360; sine and cosine repeat, so the placement doesn't need it.
    // Negative speeds turn the other way.
    c->AddPolar(_movePolarSpeed);
    c->AddElevation(_moveElevationSpeed);
}

void SphericalArrangementLinearUpdater::UpdateOrbitLine() {
    Engine::LineRenderer* line = _orbitLineRenderer.Get();
    // The controller is looked up on the object instead of through the link set in Awake, so the
    // line can be drawn before this component has awoken.
    SphericalArrangementController* c = GetComponent<SphericalArrangementController>();
    if (!line || !c) return;
    // Equal ends ask for a full turn. The absolute value matters because a negative step would
    // count as standing still. A speed of 0.5 with multiplier 5 gives steps of 2.5 degrees, so 145
    // points, the last one closing the circle.
    line->SetPositions(c->GetOrbitPositions(c->Polar(), c->Polar(), std::fabs(_movePolarSpeed) * _orbitLineStepMultiplier,
                                            c->Elevation(), c->Elevation(),
                                            _orbitLineStepMultiplier * std::fabs(_moveElevationSpeed),
                                            _orbitLineMaxPositions, true));
}

float SphericalArrangementLinearUpdater::TurnSeconds(float fixedDt) const {
    float slowest = 0.0f;
    // Zero speeds are skipped so that a still angle neither counts as the slowest nor causes a
    // division by zero. Speeds 0.5 and 2 on a 0.02 s step give 360 / 0.5 × 0.02 = 14.4 seconds.
    for (float speed : {std::fabs(_movePolarSpeed), std::fabs(_moveElevationSpeed)})
        if (speed > 0.0f) slowest = slowest > 0.0f ? std::min(slowest, speed) : speed;
    return slowest > 0.0f ? 360.0f / slowest * fixedDt : 0.0f;
}

float SphericalArrangementPingPongUpdater::CycleSeconds() const {
    float cycle = 0.0f;
    // A swing with range 0 is left out whatever its period: polar range 30 with period 4 and
    // elevation range 0 with period 9 give 4.
    if (_movePolarRange != 0.0f) cycle = std::max(cycle, _polarPingPongPeriod);
    if (_moveElevationRange != 0.0f) cycle = std::max(cycle, _elevationPingPongPeriod);
    return cycle;
}

void SphericalArrangementPingPongUpdater::Setup(Swing polar, Swing elevation) {
    // Awake builds the timers from the periods, which is why this has to come first; ranges,
    // offsets and curves are read at every timer update.
    _movePolarRange = polar.range;
    _polarPingPongPeriod = polar.period;
    _initialPolarOffset = polar.initialOffset;
    _polarPingPongAnimationCurve = std::move(polar.curve);
    _moveElevationRange = elevation.range;
    _elevationPingPongPeriod = elevation.period;
    _initialElevationOffset = elevation.initialOffset;
    _elevationPingPongAnimationCurve = std::move(elevation.curve);
}

void SphericalArrangementPingPongUpdater::Awake() {
    // The base must run first: it finds or adds the controller that is used below without a null
    // check.
    SphericalArrangementBehaviours::Awake();
    SphericalArrangementController* c = Controller();
    // These angles stay the origin of both swings. Each update is computed from them and not from
    // the previous angle, so rounding doesn't build up over many cycles.
    _initialPolar = c->Polar();
    _initialElevation = c->Elevation();
    _polarPingPongTimer.emplace(_polarPingPongPeriod);
    _polarPingPongTimer->EnabledLoop(true);
    // The callback holds this component's address, and the timer is a member of it, so the
    // component must stay at the same address while the timer is in use.
    _polarPingPongTimer->OnUpdate.Subscribe([this](float r) { OnPolarTimer(r); });
    _elevationPingPongTimer.emplace(_elevationPingPongPeriod);
    _elevationPingPongTimer->EnabledLoop(true);
    _elevationPingPongTimer->OnUpdate.Subscribe([this](float r) { OnElevationTimer(r); });
    _polarPingPongTimer->Start();
    _elevationPingPongTimer->Start();
}

void SphericalArrangementPingPongUpdater::ManualFixedUpdate() {
    // The timers don't exist until Awake has run, and a step before that does nothing. The angles
    // themselves are set in the OnUpdate handlers.
    if (_polarPingPongTimer) _polarPingPongTimer->ManualFixedUpdate();
    if (_elevationPingPongTimer) _elevationPingPongTimer->ManualFixedUpdate();
}

void SphericalArrangementPingPongUpdater::OnPolarTimer(float r) {
    SphericalArrangementController* c = Controller();
    if (!c) return;
    // r is used as a fraction of the period. The sum is wrapped into one cycle and then folded, so
    // x climbs from 0 to 0.5 and comes back. With offset 0.75, r = 0.1 gives a = 0.85 and x =
    // 0.15. For offsets of 0 or more, the curve is therefore read only between 0 and 0.5.
    const float a = std::fmod(_initialPolarOffset + r, 1.0f);
    const float x = a <= 0.5f ? a : 1.0f - a;
    const float curve = EvaluateOrIdentity(_polarPingPongAnimationCurve, x);
    c->SetPolar(_initialPolar + MathUtilities::TableCurve(curve, 0.0f, 0.5f, 0.5f, 1.0f) * _movePolarRange);
}

// The elevation swing takes its phase from _initialElevationOffset the way the polar
// swing does from its own offset (0, the default, is no phase), so that two
// arrangements can swing up and down out of step.
void SphericalArrangementPingPongUpdater::OnElevationTimer(float r) {
    SphericalArrangementController* c = Controller();
    if (!c) return;
    // The phase is wrapped but not folded as in the polar handler, so the curve is read across the
    // whole cycle and one curve can shape the two swings differently. Offset 0.5 with r = 0.75
    // gives phase 0.25.
    const float phase = std::fmod(_initialElevationOffset + r, 1.0f);
    const float curve = EvaluateOrIdentity(_elevationPingPongAnimationCurve, phase);
    c->SetElevation(_initialElevation + MathUtilities::TableCurve(curve, 0.0f, 0.5f, 0.5f, 1.0f) * _moveElevationRange);
}

void SphericalArrangementPingPongUpdater::UpdateOrbitLine() {
    Engine::LineRenderer* line = _orbitLineRenderer.Get();
    SphericalArrangementController* c = GetComponent<SphericalArrangementController>();
    if (!line || !c) return;
    const float s = _orbitLineStepMultiplier;
    const float polar = c->Polar(), elevation = c->Elevation();
    // The step is the multiplier divided by the range, so a wider swing is drawn with finer steps:
    // with multiplier 5, range 10 gives 0.5 degrees and range 20 gives 0.25. Range 0 avoids the
    // division and yields equal ends with step 0, which holds that angle still.
    line->SetPositions(c->GetOrbitPositions(polar, polar + _movePolarRange,
                                            s * (_movePolarRange > 0.0f ? 1.0f / _movePolarRange : 0.0f), elevation,
                                            elevation + _moveElevationRange,
                                            s * (_moveElevationRange > 0.0f ? 1.0f / _moveElevationRange : 0.0f),
                                            _orbitLineMaxPositions, false));
}

}  // namespace Utilities
