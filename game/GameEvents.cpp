#include "game/GameEvents.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "liquid/MercuryController.h"

namespace Game {

Engine::Event<int> GameEvents::LevelStarted;
Engine::Event<int> GameEvents::LevelCleared;
Engine::Event<> GameEvents::RestartZoneHit;
Engine::Event<> GameEvents::RetryPressed;
Engine::Event<Engine::Vector3> GameEvents::BlobJoined;
Engine::Event<Engine::Vector3> GameEvents::MercurySplit;

GameEvents::JoinForwarding::JoinForwarding() {
    token_ = Raymarching::MercuryController::OnAnyAttached().Subscribe(
        [](Raymarching::MercuryController* body, Raymarching::MercuryController* parent) {
            // The look of the join: the arriving blob is drawn slurped towards the one it
            // joined and both swell and wobble (drawn only; the joint is the physics).
            body->KickWobble(0.18f);
            if (parent) {
                parent->KickWobble(0.1f);
                body->KickStretch((parent->transform()->position() - body->transform()->position()) * 0.25f);
            }
            BlobJoined.Invoke(body->transform()->position());
        });
}

GameEvents::JoinForwarding::~JoinForwarding() { Raymarching::MercuryController::OnAnyAttached().Unsubscribe(token_); }

}  // namespace Game
