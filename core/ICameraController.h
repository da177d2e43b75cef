#pragma once
// What a level needs of a camera controller. It sits here, below the game and the
// liquid, because cameras of both (the level camera, the metaball follow camera)
// implement it.
#include "engine/core/Vector.h"

namespace Engine {
class Camera;
class Transform;
}  // namespace Engine

namespace Game {

class ICameraController {
public:
    virtual ~ICameraController() = default;
    // The camera the game treats as its main camera.
    virtual Engine::Camera* Camera() const = 0;
    virtual void Initialize(Engine::Transform* parent, Engine::Vector3 targetPosition) = 0;
    virtual void ManualFixedUpdate(Engine::Vector3 targetPosition) = 0;
    virtual void ManualLateUpdate() = 0;
};

}  // namespace Game
