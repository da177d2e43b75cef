#pragma once
// The dressing of the levels, apart from their play:
//
// StageFraming (on a level's camera): sets the camera's vertical field of view
// each frame so that the stage's width fills the window's width on the plane of
// the liquid, whatever the window's aspect; a window wider than it is tall gets
// at least _minVisibleHeight world units of height instead (and shows the
// backdrop beyond the side walls). The camera's position stays the controller's.
//
// WorldLook (in the game scene): dresses each level in its world's palette (sky,
// ambient light and reflections, stage, walls, lips, backdrop) when the level
// manager's level changes; pulses the restart zones' glow; gives the player a
// red flash when a restart zone sent it back; and shows the liquid's joins and
// splits with small splashes of droplets. It listens to the game's events
// (RestartZoneHit, BlobJoined, MercurySplit) and only records them there; the
// effects start in its late update.
#include <memory>
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Color.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/scene/Component.h"

namespace Engine {
class Camera;
class GameObject;
class Material;
class ParticleSystem;
}  // namespace Engine

namespace Game {

class Level;
class LevelManager;
class WorldListAsset;
struct WorldInfo;

class StageFraming : public Engine::Behaviour {
    ENGINE_REFLECTED(StageFraming)
public:
    void LateUpdate() override;
    // The vertical field of view (degrees) that shows `stageWidth` across at
    // `distance` in a window of `aspect` (width / height), or at least
    // `minVisibleHeight` of height.
    static float FieldOfViewFor(float aspect, float distance, float stageWidth, float minVisibleHeight);

private:
    Engine::Ref<Engine::Camera> _camera;
    float _stageWidth = 10.9f;        // world units shown across (the inner width between the walls)
    float _minVisibleHeight = 13.0f;  // world units shown top to bottom at least
    float _planeZ = 0.0f;             // world z of the liquid's plane
};

class WorldLook : public Engine::Behaviour {
    ENGINE_REFLECTED(WorldLook)
public:
    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;

    // The world whose palette is applied (-1 before the first level).
    int AppliedWorld() const { return _appliedWorld; }
    // 1 right after a restart, falling to 0 over _flashSeconds.
    float FlashLevel() const { return _flash; }
    int SplashCount() const { return _splashes; }

    // Puts a world's palette into the lighting settings and the stage materials.
    static void ApplyPalette(const WorldInfo& world);

private:
    void OnLevelChanged(Level& level);
    void Splash(Engine::Vector3 at, Engine::Color color, int count, float speed);
    void UpdateFlash(float dt);

    Engine::Ref<LevelManager> _levelManager;
    std::shared_ptr<WorldListAsset> _worldList;
    float _restartPulsesPerSecond = 1.4f;
    float _flashSeconds = 0.45f;
    Engine::Color _flashColor{1.0f, 0.18f, 0.16f, 0.55f};
    Engine::Color _joinColor{0.92f, 0.95f, 1.0f, 1.0f};
    Engine::Color _splitColor{0.78f, 0.55f, 1.0f, 1.0f};

    Engine::Ref<Level> _level;
    int _appliedWorld = -1;
    bool _restartSeen = false;
    float _flash = 0;
    int _splashes = 0;
    std::vector<Engine::Vector3> _joins, _splits;  // recorded by the events, shown in the late update
    Engine::EventToken _restartToken = 0, _joinToken = 0, _splitToken = 0;
    Engine::Ref<Engine::ParticleSystem> _droplets;
    Engine::Ref<Engine::GameObject> _flashQuad;
    std::shared_ptr<Engine::Material> _flashMaterial;
    std::shared_ptr<Engine::Material> _restartMaterial, _divisionMaterial;
    Engine::Color _restartEmission, _divisionEmission;
};

}  // namespace Game
