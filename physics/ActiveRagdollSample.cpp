/*
 * Runs a ragdoll through a small scripted show. Start pairs the joints with the twin's bones and
 * brings up the controller; Update then adds up frame time and sets off two one-time events, by
 * key or by clock. Both events work through the controller's joint list, so they depend on Start
 * having got as far as Initialize. Blast undoes the hold that Start puts on the figure.
 */
#include "physics/ActiveRagdollSample.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "physics/ActiveRagdollController.h"

namespace ActiveRagdoll {

ENGINE_REGISTER_COMPONENT(ActiveRagdollSample);
void ActiveRagdollSample::Reflect(Engine::Reflection::TypeBuilder<ActiveRagdollSample>& b) {
    using S = ActiveRagdollSample;
    b.Field("_controller", &S::_controller)
        .Field("_twinRoot", &S::_twinRoot)
        .Field("_breakJointName", &S::_breakJointName)
        .Field("_breakAtSeconds", &S::_breakAtSeconds)
        .Field("_forcePower", &S::_forcePower)
        .Field("_forceRadius", &S::_forceRadius)
        .Field("_forceOffset", &S::_forceOffset)
        .Field("_upwardsModifier", &S::_upwardsModifier)
        .Field("_forceAtSeconds", &S::_forceAtSeconds)
        .Field("_holdRootInPlace", &S::_holdRootInPlace);
}

namespace {
// Depth-first search that tests t itself before its children, so the first exact match in child
// order wins. It must not be given null, and returns null if nothing matches.
Engine::Transform* FindByName(Engine::Transform* t, const std::string& name) {
    if (t->gameObject()->name() == name) return t;
    for (int i = 0; i < t->childCount(); ++i)
        if (Engine::Transform* f = FindByName(t->GetChild(i), name)) return f;
    return nullptr;
}
}  // namespace

void ActiveRagdollSample::Start() {
    ActiveRagdollController* controller = _controller.Get();
    Engine::Transform* twin = _twinRoot.Get();
    if (!controller || !twin) {
        Engine::Log::Error("[ActiveRagdollSample.Start] " + gameObject()->name() + ": controller or twin not set");
        return;
    }
    // The joints are looked up from the controller's object because its own list is empty until
    // Initialize. A joint with no namesake in the twin keeps the target it had.
    for (ActiveRagdollJoint* joint : controller->gameObject()->GetComponentsInChildren<ActiveRagdollJoint>())
        if (Engine::Transform* bone = FindByName(twin, joint->gameObject()->name())) joint->Setup(bone);
    // Initialize has to come first: Setup walks the list it fills.
    controller->Initialize();
    controller->Setup();
    // This must follow Setup, which frees the root's linear axes and would undo the lock.
    if (_holdRootInPlace)
        for (const auto& joint : controller->ActiveRagdollJoints())
            if (joint) {
                // Gravity goes off for all listed bodies, not just the one that is held.
                if (Engine::Rigidbody* body = joint->GetRigidbody()) body->SetUseGravity(false);
                Engine::ConfigurableJoint* j = joint->GetConfigurableJoint();
                if (j && joint->gameObject()->name() == "Hips") {
                    j->SetXMotion(Engine::ConfigurableJointMotion::Locked);
                    j->SetYMotion(Engine::ConfigurableJointMotion::Locked);
                    j->SetZMotion(Engine::ConfigurableJointMotion::Locked);
                }
            }
}

void ActiveRagdollSample::Update() {
    elapsed_ += Engine::Time::deltaTime();
    // With _breakAtSeconds at 2, a frame that takes elapsed_ from 1.99 to 2.01 tears the joint
    // off. After that torn_ blocks both the key and the clock.
    if (!torn_ && (Engine::Input::GetKeyDown(Engine::KeyCode::B) || (_breakAtSeconds > 0 && elapsed_ >= _breakAtSeconds)))
        TearOffJoint();
    if (!blasted_ && (Engine::Input::GetKeyDown(Engine::KeyCode::Space) || (_forceAtSeconds > 0 && elapsed_ >= _forceAtSeconds)))
        Blast();
}

void ActiveRagdollSample::TearOffJoint() {
    // Set before the controller is checked, so a failed try is not repeated every frame.
    torn_ = true;
    ActiveRagdollController* controller = _controller.Get();
    if (!controller) return;
    controller->BreakJoint(_breakJointName);
    // What came off falls.
    for (const auto& joint : controller->ActiveRagdollJoints())
        if (joint && joint->IsBroken())
            if (Engine::Rigidbody* body = joint->GetRigidbody()) body->SetUseGravity(true);
}

void ActiveRagdollSample::Blast() {
    blasted_ = true;
    ActiveRagdollController* controller = _controller.Get();
    if (!controller) return;
    Engine::Rigidbody* spine = controller->SpineRigidbody();
    // The offset is added along world axes and does not turn with the figure. With the spine at
    // (0, 1, 0) and the default offset, the blast goes off at (0.6, 1, 0.8), 1 unit from the spine
    // and well inside the default radius of 3.
    const Engine::Vector3 origin = (spine ? spine->position() : controller->transform()->position()) + _forceOffset;
    for (const auto& joint : controller->ActiveRagdollJoints())
        if (joint) joint->AddExplosionForce(_forcePower, origin, _forceRadius, _upwardsModifier, Engine::ForceMode::VelocityChange);
    // Knocked out: the joints stop following the twin and the body goes limp.
    for (const auto& joint : controller->ActiveRagdollJoints())
        if (joint) joint->SetEnabledUpdate(false);
    // Fields not set here take the struct's defaults, so drag goes to 1 and the break limits to
    // infinity whatever the controller had assigned. If the controller's runtime setup is on, its
    // next physics step puts its own settings back.
    ActiveRagdollJointAttributes limp;
    limp.AngularXDrivePositionSpring = limp.AngularYZDrivePositionSpring = 20;
    limp.RigidbodyMass = 4;
    for (const auto& joint : controller->ActiveRagdollJoints())
        if (joint) {
            // Passing true for the hips frees the linear axes that Start locked. For a joint
            // already torn off this changes only the weight, but its body still gets gravity
            // below.
            joint->AssignAttributes(limp, joint->gameObject()->name() == "Hips");
            if (Engine::Rigidbody* body = joint->GetRigidbody()) body->SetUseGravity(true);
        }
}

}  // namespace ActiveRagdoll
