/*
 * Takes a broken object from the first push to its removal. Initialize collects the fragments'
 * bodies and renderers and must come first, because SetMaterials and Fracture work on those lists.
 * Fracture starts two timers in the base class, then the variant pushes each body. From then on
 * the variant's Update calls the base Update to advance the timers, and scales the fragments for
 * as long as the scale timer exists.
 */
#include "physics/FracturedObjectController.h"

#include <algorithm>
#include <string>

#include "collections/VectorUtilities.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace Utilities {

ENGINE_REGISTER_COMPONENT(FracturedObjectController);
ENGINE_REGISTER_COMPONENT(FracturedObjectController3D);
ENGINE_REGISTER_COMPONENT(FracturedObjectController2D);

void FracturedObjectController::Reflect(Engine::Reflection::TypeBuilder<FracturedObjectController>& b) {
    b.Field("_autoDestroyDuration", &FracturedObjectController::_autoDestroyDuration)
        .Field("_scaleAnimationCurve", &FracturedObjectController::_scaleAnimationCurve)
        .Field("_scaleAnimationDuration", &FracturedObjectController::_scaleAnimationDuration)
        .Field("_scaleAnimationFromScale", &FracturedObjectController::_scaleAnimationFromScale)
        .Field("_scaleAnimationToScale", &FracturedObjectController::_scaleAnimationToScale);
}

void FracturedObjectController3D::Reflect(Engine::Reflection::TypeBuilder<FracturedObjectController3D>& b) {
    b.Base<FracturedObjectController>()
        .Field("_initialForceMin", &FracturedObjectController3D::_initialForceMin)
        .Field("_initialForceMax", &FracturedObjectController3D::_initialForceMax)
        .Field("_initialForceMode", &FracturedObjectController3D::_initialForceMode);
}

void FracturedObjectController2D::Reflect(Engine::Reflection::TypeBuilder<FracturedObjectController2D>& b) {
    b.Base<FracturedObjectController>()
        .Field("_initialForceMin", &FracturedObjectController2D::_initialForceMin)
        .Field("_initialForceMax", &FracturedObjectController2D::_initialForceMax)
        .Field("_initialForceMode", &FracturedObjectController2D::_initialForceMode);
}

// ---- base ----

float FracturedObjectController::ScaleAnimationRate() const {
    const float r = _scaleAnimationTimer ? _scaleAnimationTimer->Rate() : 0.0f;
    return _scaleAnimationCurve.length() == 0 ? r : _scaleAnimationCurve.Evaluate(r);
}

Engine::Vector3 FracturedObjectController::ScaleAt(float t) const {
    // A curve may overshoot 0..1. With the default scales, 1 to 0, a value of 1.2 would give -0.2
    // and turn the fragment inside out; clamped, it gives 0.
    t = std::clamp(t, 0.0f, 1.0f);
    return _scaleAnimationFromScale + (_scaleAnimationToScale - _scaleAnimationFromScale) * t;
}

void FracturedObjectController::Fracture() {
    // The timers are advanced on the frame clock; they start from the frame's time
    // also when the break comes from a contact inside a fixed step.
    const float now = Engine::Time::frameTime();
    // emplace replaces any running timer, which is what restarts the countdown. The duration is
    // read here, so a value set later waits for the next Fracture.
    _autoDestroyTimer.emplace(_autoDestroyDuration);
    _autoDestroyTimer->Start(now);
    _scaleAnimationTimer.emplace(_scaleAnimationDuration);
    _scaleAnimationTimer->Start(now);
}

void FracturedObjectController::Update() {
    // Destruction is checked first, and its return skips the scale timer. The variants go on
    // reading members after this method returns, so they need Destroy to leave the object alive
    // until then.
    if (_autoDestroyTimer) {
        _autoDestroyTimer->ManualUpdate();
        if (_autoDestroyTimer->IsCompleted()) {
            _autoDestroyTimer->Stop();
            _autoDestroyTimer.reset();
            Engine::Object::Destroy(gameObject());
            return;
        }
    }
    if (_scaleAnimationTimer) {
        _scaleAnimationTimer->ManualUpdate();
        if (_scaleAnimationTimer->IsCompleted()) {
            _scaleAnimationTimer->Stop();
            // Dropping the timer makes the variants skip scaling in this same frame, so the end
            // value itself is not applied. If the frame before had progress 0.75, the default
            // straight shrink stays at 0.25.
            _scaleAnimationTimer.reset();
        }
    }
}

// ---- 3D ----

void FracturedObjectController3D::Initialize() {
    // Clearing first lets Initialize run again without listing a fragment twice, which would
    // double its push.
    _rigidbodies.clear();
    _meshRenderers.clear();
    for (Engine::Rigidbody* body : GetComponentsInChildren<Engine::Rigidbody>()) _rigidbodies.emplace_back(body);
    for (Engine::MeshRenderer* r : GetComponentsInChildren<Engine::MeshRenderer>()) _meshRenderers.emplace_back(r);
    Engine::Log::Info("[FracturedObjectController3D.Initialize] rb count: " + std::to_string(_rigidbodies.size()) +
                      ", mr count: " + std::to_string(_meshRenderers.size()));
}

void FracturedObjectController3D::SetMaterials(std::span<const std::shared_ptr<Engine::Material>> materials) {
    // References that have gone empty are skipped. Each renderer receives its own list, but the
    // materials in it are shared.
    for (auto& r : _meshRenderers)
        if (Engine::MeshRenderer* renderer = r.Get())
            renderer->SetSharedMaterials(std::vector<std::shared_ptr<Engine::Material>>(materials.begin(), materials.end()));
}

void FracturedObjectController3D::Fracture() {
    FracturedObjectController::Fracture();
    for (auto& r : _rigidbodies)
        if (Engine::Rigidbody* body = r.Get())
            body->AddForce(Vector3Utilities::RandomRange(_initialForceMin, _initialForceMax), _initialForceMode);
}

void FracturedObjectController3D::Update() {
    FracturedObjectController::Update();
    if (!_scaleAnimationTimer) return;
    const Engine::Vector3 scale = ScaleAt(ScaleAnimationRate());
    // The condition tests i before decrementing it, so three bodies give 2, 1, 0 and an empty list
    // ends at once despite the unsigned index. The scale is set, not multiplied, so it replaces
    // whatever local scale a fragment had.
    for (size_t i = _rigidbodies.size(); i-- > 0;)
        if (Engine::Rigidbody* body = _rigidbodies[i].Get()) body->transform()->SetLocalScale(scale);
}

// ---- 2D ----

void FracturedObjectController2D::Initialize() {
    _rigidbodies.clear();
    _meshRenderers.clear();
    for (Engine::Rigidbody2D* body : GetComponentsInChildren<Engine::Rigidbody2D>()) _rigidbodies.emplace_back(body);
    for (Engine::MeshRenderer* r : GetComponentsInChildren<Engine::MeshRenderer>()) _meshRenderers.emplace_back(r);
}

void FracturedObjectController2D::SetMaterials(std::span<const std::shared_ptr<Engine::Material>> materials) {
    for (auto& r : _meshRenderers)
        if (Engine::MeshRenderer* renderer = r.Get())
            renderer->SetSharedMaterials(std::vector<std::shared_ptr<Engine::Material>>(materials.begin(), materials.end()));
}

// As in 3D, the timers start even when no body was gathered, so the object is still destroyed on
// time.
void FracturedObjectController2D::Fracture() {
    FracturedObjectController::Fracture();
    for (auto& r : _rigidbodies)
        if (Engine::Rigidbody2D* body = r.Get())
            body->AddForce(Vector2Utilities::RandomRange(_initialForceMin, _initialForceMax), _initialForceMode);
}

void FracturedObjectController2D::Update() {
    FracturedObjectController::Update();
    if (!_scaleAnimationTimer) return;
    // The scale is a full Vector3, so z shrinks along with x and y.
    const Engine::Vector3 scale = ScaleAt(ScaleAnimationRate());
    for (size_t i = _rigidbodies.size(); i-- > 0;)
        if (Engine::Rigidbody2D* body = _rigidbodies[i].Get()) body->transform()->SetLocalScale(scale);
}

}  // namespace Utilities
