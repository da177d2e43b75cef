/*
 * Lets one character run under pointer control until a radial force hits it. Update sends the
 * force through the broadcaster, and the subscription made in Start brings it back to
 * OnRadialForce, so a force sent by other code through Broadcaster() has the same effect. The hit
 * flag is never cleared here: after the first hit, steering and further forces are both ignored.
 */
#include "game/RunningCharacterSample.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "input/InputController.h"
#include "physics/RagdollController.h"

namespace Game {

ENGINE_REGISTER_COMPONENT(RunningCharacterSample);
void RunningCharacterSample::Reflect(Engine::Reflection::TypeBuilder<RunningCharacterSample>& b) {
    using S = RunningCharacterSample;
    b.Base<CharacterController>()
        .Field("_moveSideLimit", &S::_moveSideLimit)
        .Field("_forcePower", &S::_forcePower)
        .Field("_forceRadius", &S::_forceRadius)
        .Field("_forceOffset", &S::_forceOffset)
        .Field("_upwardsModifier", &S::_upwardsModifier)
        .Field("_forceDamage", &S::_forceDamage)
        .Field("_forceAtSeconds", &S::_forceAtSeconds);
}

void RunningCharacterSample::Start() {
    // The pointer snapshot of this sample (the game's own lives with its root component).
    if (!_inputController) _inputController = Engine::Ref<Utilities::InputController>(gameObject()->AddComponent<Utilities::InputController>());
    Prepare(_character.Get());
    // The callback captures this, so the token is kept for OnDestroy to end the subscription
    // before the object goes.
    token_ = broadcaster_.OnReceivedRadialForce.Subscribe([this](const RadialForceData& d) { OnRadialForce(d); });
}

void RunningCharacterSample::OnDestroy() { broadcaster_.OnReceivedRadialForce.Unsubscribe(token_); }

void RunningCharacterSample::Update() {
    Character* character = _character.Get();
    Utilities::InputController* input = _inputController.Get();
    if (!character) return;
    if (input) input->ManualUpdate();
    // Moves before the blast is placed, so the blast's origin follows from this frame's position.
    if (!hit_ && input) character->Move(*input, _moveSideLimit);
    elapsed_ += Engine::Time::deltaTime();
    // A setting of 0 turns the timer off. With 3, the force goes off in the first frame in which
    // the summed frame times reach 3 seconds.
    const bool timed = _forceAtSeconds > 0 && elapsed_ >= _forceAtSeconds;
    if (!hit_ && (timed || Engine::Input::GetKeyDown(Engine::KeyCode::Space))) {
        RadialForceData data;
        data.ForcePower = _forcePower;
        data.ForceRadius = _forceRadius;
        // With the default offset, a character at (0, 0, 5) gets the blast at (1.2, 0.4, 5.6).
        data.ForceOrigin = character->transform()->position() + _forceOffset;
        // A change of velocity: light limbs and the heavy trunk fly together.
        data.ForceMode = Engine::ForceMode::VelocityChange;
        data.Damage = _forceDamage;
        data.UpwardsModifier = _upwardsModifier;
        broadcaster_.SendRadialForce(data);
    }
}

void RunningCharacterSample::OnRadialForce(const RadialForceData& data) {
    Character* character = _character.Get();
    if (!character || hit_) return;
    // Set before the calls below, so that another force arriving while they run is turned away by
    // the check above.
    hit_ = true;
    Utilities::DamageData damage;
    damage.Damage = data.Damage;
    damage.HitPosition = data.ForceOrigin;
    character->AnyDamage(damage);
    character->StopMove();
    // The run is stopped and the ragdoll switched on before the loop pushes the bones; otherwise
    // the push would meet a character still in its running state.
    character->EnabledRagdoll(true, false);
    // Every bone of the ragdoll takes the push.
    if (auto* ragdoll = character->GetRagdollController())
        for (const auto& body : ragdoll->Rigidbodies())
            if (body) body->AddExplosionForce(data.ForcePower, data.ForceOrigin, data.ForceRadius, data.UpwardsModifier, data.ForceMode);
}

}  // namespace Game
