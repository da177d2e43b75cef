/*
 * Turns a slider value into the rotation of physics bodies. Each fixed step the value becomes an
 * angle in degrees, a chaser smooths that angle, and each controller then blends its body towards
 * it, so the motion is smoothed twice. Initialize() has to run first: it fills the controller list
 * and marks each controller ready, and an unmarked controller ignores its steps. The validation
 * methods and the pillar's Awake() deal with placement and visibility and take no part in the
 * tilt.
 */
#include "game/StageManager.h"

#include <algorithm>

#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"

namespace Game {

ENGINE_REGISTER_COMPONENT(StageManager);
ENGINE_REGISTER_COMPONENT(StageController);
ENGINE_REGISTER_COMPONENT(StairsController);
ENGINE_REGISTER_COMPONENT(PillarController);
ENGINE_REGISTER_COMPONENT(ObstacleObject);
ENGINE_REGISTER_COMPONENT(PhysicsRoot);

void StageManager::Reflect(Engine::Reflection::TypeBuilder<StageManager>& b) {
    b.Field("_angleLimit", &StageManager::_angleLimit)
        .Field("_angleChaserDeltaMultiplier", &StageManager::_angleChaserDeltaMultiplier)
        .Field("_rotationSlerpRate", &StageManager::_rotationSlerpRate)
        .Field("_stageControllers", &StageManager::_stageControllers);
}

void StageController::Reflect(Engine::Reflection::TypeBuilder<StageController>& b) {
    b.Field("_anchorRigidbody", &StageController::_anchorRigidbody)
        .Field("_leftSideAnchor", &StageController::_leftSideAnchor)
        .Field("_rightSideAnchor", &StageController::_rightSideAnchor)
        .Field("_leftSideWall", &StageController::_leftSideWall)
        .Field("_rightSideWall", &StageController::_rightSideWall)
        .Field("_auotModifyOnValidateEnabled", &StageController::_auotModifyOnValidateEnabled)
        .Field("_leftSideWallVisibility", &StageController::_leftSideWallVisibility)
        .Field("_rightSideWallVisibility", &StageController::_rightSideWallVisibility)
        .Field("_leftSideWallSize", &StageController::_leftSideWallSize)
        .Field("_rightSideWallSize", &StageController::_rightSideWallSize);
}

void StairsController::Reflect(Engine::Reflection::TypeBuilder<StairsController>& b) {
    b.Field("_stairsRoot", &StairsController::_stairsRoot).Field("_stairsCount", &StairsController::_stairsCount);
}

void PillarController::Reflect(Engine::Reflection::TypeBuilder<PillarController>& b) {
    b.Field("_meshRenderer", &PillarController::_meshRenderer)
        .Field("_visibleOnAwake", &PillarController::_visibleOnAwake);
}

void ObstacleObject::Reflect(Engine::Reflection::TypeBuilder<ObstacleObject>&) {}
void PhysicsRoot::Reflect(Engine::Reflection::TypeBuilder<PhysicsRoot>&) {}

// ---- StageManager ----

float StageManager::TargetAngle(float sliderValue, float angleLimit) {
    // With a limit of 45, a slider value of 0 gives -45, 0.5 gives 0 and 0.75 gives 22.5.
    const float s = std::clamp(sliderValue, 0.0f, 1.0f);
    return s * 2.0f * angleLimit - angleLimit;
}

void StageManager::Initialize() {
    // The list is rebuilt from the hierarchy, so entries loaded through the reflected field are
    // dropped and a second call leaves no duplicates. A controller added below this object later
    // is not stepped until the next call.
    _stageControllers.clear();
    for (StageController* c : gameObject()->GetComponentsInChildren<StageController>()) _stageControllers.push_back(c);
    for (auto& c : _stageControllers)
        if (StageController* sc = c.Get()) sc->Initialize();
    _angleChaser = Utilities::TargetValueChaserV1(0.0f, 0.005f, 0.0f);
    _angleChaser.SetWithFixedDeltaTime(true);
}

void StageManager::ManualFixedUpdate(float sliderValue) {
    _angleChaser.SetTargetValue(TargetAngle(sliderValue, _angleLimit));
    // Copied in each step, so a changed setting acts from the next one. Target and multiplier go
    // in before Update(), otherwise the step would still chase the previous slider value.
    _angleChaser.SetDeltaMultiplier(_angleChaserDeltaMultiplier);
    _angleChaser.Update();
    const float rotationAngle = _angleChaser.GetCurrentValue();
    for (auto& c : _stageControllers)
        if (StageController* sc = c.Get()) sc->ManualFixedUpdate(rotationAngle, _rotationSlerpRate);
}

// ---- StageController ----

void StageController::Initialize() {
    // An anchor that is already set is kept; the search only fills an empty one.
    if (!_anchorRigidbody) _anchorRigidbody = gameObject()->GetComponentInChildren<Engine::Rigidbody>();
    if (Engine::Rigidbody* body = _anchorRigidbody.Get()) {
        body->SetIsKinematic(true);
        body->SetUseGravity(false);
    }
    // Set even when no body was found, which is why ManualFixedUpdate() checks the body
    // separately.
    _isInitialized = true;
}

void StageController::ManualFixedUpdate(float rotationAngle, float rotationSlerpRate) {
    if (!_isInitialized) return;
    Engine::Rigidbody* body = _anchorRigidbody.Get();
    if (!body) return;
    // The sign is flipped: a slider above 0.5 gives a positive angle and so a negative Z rotation.
    const Engine::Quaternion target = Engine::Quaternion::Euler(0.0f, 0.0f, -rotationAngle);
    const Engine::Quaternion current = body->rotation();
    // The blend starts from the body's present rotation, so each step closes a share of the
    // remaining gap: at a rate of 0.1, a gap of 10 degrees shrinks to 9, then to 8.1. The rate is
    // per step and not scaled by time, so a different fixed step length changes the turning speed.
    const Engine::Quaternion r = Engine::Quaternion::Slerp(current, target, rotationSlerpRate);
    // A body already at its rotation is left alone (the move would change nothing).
    if (Engine::Quaternion::ExactlyEqual(r, current)) return;
    body->MoveRotation(r);
}

void StageController::OnValidate() {
    if (_auotModifyOnValidateEnabled) {
        // Placement needs both anchor and wall, while the visibility lines below need only the
        // wall. The size is written as a local scale, so a scaled parent still affects the final
        // size.
        auto place = [](Engine::Transform* anchor, Engine::Transform* wall, Engine::Vector3 size) {
            if (!anchor || !wall) return;
            wall->SetPosition(anchor->position());
            wall->SetLocalScale(size);
        };
        place(_leftSideAnchor.Get(), _leftSideWall.Get(), _leftSideWallSize);
        if (Engine::Transform* w = _leftSideWall.Get()) w->gameObject()->SetActive(_leftSideWallVisibility);
        place(_rightSideAnchor.Get(), _rightSideWall.Get(), _rightSideWallSize);
        if (Engine::Transform* w = _rightSideWall.Get()) w->gameObject()->SetActive(_rightSideWallVisibility);
    }
}

// ---- StairsController ----

void StairsController::OnValidate() {
    Engine::GameObject* root = _stairsRoot.Get();
    if (!root) return;
    Engine::Transform* t = root->transform();
    // A count of 3 shows children 0 to 2. Zero or less hides them all, and a count beyond the last
    // child shows them all.
    for (int i = 0; i < t->childCount(); ++i) t->GetChild(i)->gameObject()->SetActive(i < _stairsCount);
}

// ---- PillarController ----

void PillarController::Awake() {
    // Only the renderer is switched; deactivating the whole object would take its collider out of
    // the physics too.
    if (Engine::MeshRenderer* r = _meshRenderer.Get()) r->SetEnabled(_visibleOnAwake);
}

}  // namespace Game
