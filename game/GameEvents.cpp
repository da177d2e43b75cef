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
        [](Raymarching::MercuryController* body, Raymarching::MercuryController*) {
            BlobJoined.Invoke(body->transform()->position());
        });
}

GameEvents::JoinForwarding::~JoinForwarding() { Raymarching::MercuryController::OnAnyAttached().Unsubscribe(token_); }

}  // namespace Game
