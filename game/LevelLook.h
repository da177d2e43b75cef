#pragma once
// The dressing of the levels, apart from their play:
//
// StageFraming (on a level's camera): sets the camera's vertical field of view
// each frame so that the stage's width fills the window's width on the plane of
// the liquid, whatever the window's aspect; a window wider than it is tall gets
// at least _minVisibleHeight world units of height in the play area between the
// interface bands instead (and shows the backdrop beyond the side walls). The
// level's camera controller asks it where the camera stands in height
// (FramedHeight): the followed liquid is drawn at _focusHeight of the play area,
// so the way down ahead of it takes the larger part; the liquid itself never
// comes closer than _keepInside of the play area to its top or bottom edge
// (however fast it falls), and the view never sinks further than _floorMargin
// below the goal's lowest piece, so at a clear the goal sits at the bottom of the
// play area with the stage above it rather than empty sky below.
//
// WorldLook (in the game scene): dresses each level in its world's palette (sky,
// ambient light and reflections, stage, walls, lips, backdrop) when the level
// manager's level changes; pulses the restart zones' glow; gives the player a
// red flash when a restart zone sent it back; stands each level's tower on a
// plinth (drawn only) below its goal; and shows the liquid's joins and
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
    // `playFraction` is the share of the window's height between the bands, which
    // must show at least `minVisibleHeight`.
    static float FieldOfViewFor(float aspect, float distance, float stageWidth, float minVisibleHeight,
                                float playFraction = 1.0f);

    // Fits the lens to the window (as every late update does).
    void FitLens();
    // The world height for the camera at `cameraPosition` (its rotation as it is):
    // `focus` (the smoothed followed point) at _focusHeight of the play area, no
    // lower than the goal allows, and `latest` (where the liquid is now) inside
    // the play area's kept part. Fits the lens first.
    float FramedHeight(Engine::Vector3 cameraPosition, Engine::Vector3 focus, Engine::Vector3 latest);
    // The world y of the lowest piece of the level's goal (its basin), or -infinity
    // when the camera is not in a level with a goal.
    float GoalFloor();
    static float GoalFloorOf(const Level* level);

    void SetCamera(Engine::Camera* camera);

private:
    // The camera height that draws `point` at screen row `row` (pixels from the bottom).
    float HeightShowing(Engine::Vector3 point, float cameraZ, float row) const;

    Engine::Ref<Engine::Camera> _camera;
    float _stageWidth = 10.9f;        // world units shown across (the inner width between the walls)
    float _minVisibleHeight = 13.0f;  // world units shown top to bottom of the play area at least
    float _planeZ = 0.0f;             // world z of the liquid's plane
    float _focusHeight = 0.6f;        // where the followed liquid is drawn, 0 the play area's bottom, 1 its top
    float _keepInside = 0.15f;        // share of the play area at its top and bottom the liquid stays out of
    float _floorMargin = 1.5f;        // world units the view may show below the goal's lowest piece
    bool _floorKnown = false;
    float _floor = 0;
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
    void AddPlinth(Level& level);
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
