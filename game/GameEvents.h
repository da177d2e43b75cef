#pragma once
// What happens in play, raised for whoever wants to react to it (sound, visual
// feedback, statistics). The game logic only raises these; it never calls into the
// listeners. Handlers run on the main thread, inside the fixed step or the physics
// report that caused them, so they should only record or start things.
//
//     auto token = Game::GameEvents::LevelCleared.Subscribe([](int index) { ... });
//     ... Game::GameEvents::LevelCleared.Unsubscribe(token);  // when the listener goes
//
// Subscribers unsubscribe themselves when they are destroyed (the lists outlive every
// scene).
#include "engine/core/Event.h"
#include "engine/core/Vector.h"

namespace Game {

struct GameEvents {
    // `Playing` was entered for the level at this index of the level list (after each
    // load: the first level, the next one, a retry and a restart alike).
    static Engine::Event<int> LevelStarted;
    // `Completed` was entered for the level at this index (the player reached the goal).
    static Engine::Event<int> LevelCleared;
    // The player's blob touched a restart zone; the level is reloaded in the next step.
    static Engine::Event<> RestartZoneHit;
    // The retry button was pressed while playing; the level is reloaded in the next step.
    static Engine::Event<> RetryPressed;
    // A blob hung itself on another one (the liquid grew a connection), at the joining
    // blob's world position.
    static Engine::Event<Engine::Vector3> BlobJoined;
    // A division zone pulled a joined blob off the liquid, at that blob's world position.
    static Engine::Event<Engine::Vector3> MercurySplit;

    // Forwards the liquid's join reports to BlobJoined while the returned token lives
    // (the root component holds it for the life of the game scene), and starts the
    // joined blobs' wobble.
    class JoinForwarding {
    public:
        JoinForwarding();
        ~JoinForwarding();
        JoinForwarding(const JoinForwarding&) = delete;
        JoinForwarding& operator=(const JoinForwarding&) = delete;

    private:
        Engine::EventToken token_ = 0;
    };
};

}  // namespace Game
