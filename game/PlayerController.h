#pragma once
// The level's link to the player's blob (the force-core mercury body): it listens
// to the blob's trigger contacts and raises the two latched outcome flags the
// level reports (goal reached, restart needed). It also offers a pull-line record,
// which nothing fills in the game: the player's only control is the stage tilt.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/scene/Component.h"

namespace Engine {
class Collider;
class Rigidbody;
}  // namespace Engine
namespace Raymarching {
class MercuryController;
}
namespace Utilities {
class InputController;
}

namespace Game {

class StageManager;
class CarrierController;
class ICameraController;

class PlayerController : public Engine::Behaviour {
    ENGINE_REFLECTED(PlayerController)
public:
    struct SelectingInfo {
        SelectingInfo(Game::CarrierController* carrier, Engine::Rigidbody* anchor);
        Engine::Ref<Game::CarrierController> CarrierController;
        Engine::Ref<Engine::Rigidbody> MovableAnchor;
        Engine::Vector3 LineStartOnScreen;
        Engine::Vector3 LineEndOnScreen;
    };

    ~PlayerController() override;

    // Stores the core body and its carrier, builds the layer mask and listens to the
    // core's trigger contacts. The stage manager is not read.
    void Initialize(StageManager* stageManager, Raymarching::MercuryController* mercuryController,
                    CarrierController* carrierController);
    // The level does not call these; they do nothing.
    void ManualUpdate(Utilities::InputController* inputController, ICameraController* cameraController) {}
    void ManualFixedUpdate() {}

    int ConnectedCount() const;
    Raymarching::MercuryController* CoreMercuryController() const { return _coreMercuryController.Get(); }
    CarrierController* CoreMercuryCarrierController() const { return _coreMercuryCarrierController.Get(); }
    bool IsReachedGoal() const { return _isReachedGoal; }
    bool IsNeededRestart() const { return _isNeededRestart; }
    const std::optional<SelectingInfo>& CurrentSelectingInfo() const { return _currentSelectingInfo; }
    uint32_t PhysicsLayerMask() const { return _physicsLayerMask; }

    void SetPhysicsLayerMasks(std::vector<int> layers) { _physicsLayerMasks = std::move(layers); }

    // Every collider the core's trigger collider enters: goal and restart zones set
    // their flags.
    void OnCoreMercuryTriggerEnter(Engine::Collider* other, Engine::Collider* self);

protected:
    void OnDestroy() override;

private:
    std::vector<int> _physicsLayerMasks;
    uint32_t _physicsLayerMask = 0;
    Engine::Ref<Raymarching::MercuryController> _coreMercuryController;
    Engine::Ref<CarrierController> _coreMercuryCarrierController;
    std::optional<SelectingInfo> _currentSelectingInfo;
    bool _isReachedGoal = false;
    bool _isNeededRestart = false;
    Engine::EventToken _enterToken = 0;
};

}  // namespace Game
