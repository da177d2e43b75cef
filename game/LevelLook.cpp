#include "game/LevelLook.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "game/GameEvents.h"
#include "game/Level.h"
#include "game/LevelManager.h"
#include "game/ScreenLayout.h"
#include "game/WorldList.h"

namespace Game {

ENGINE_REGISTER_COMPONENT(StageFraming);
ENGINE_REGISTER_COMPONENT(WorldLook);
// After the level's own late step (the camera is placed) and every frame update.
ENGINE_EXECUTION_ORDER(WorldLook, 200);

void StageFraming::Reflect(Engine::Reflection::TypeBuilder<StageFraming>& b) {
    b.Field("_camera", &StageFraming::_camera)
        .Field("_stageWidth", &StageFraming::_stageWidth)
        .Field("_minVisibleHeight", &StageFraming::_minVisibleHeight)
        .Field("_planeZ", &StageFraming::_planeZ)
        .Field("_focusHeight", &StageFraming::_focusHeight)
        .Field("_keepInside", &StageFraming::_keepInside)
        .Field("_floorMargin", &StageFraming::_floorMargin);
}

void WorldLook::Reflect(Engine::Reflection::TypeBuilder<WorldLook>& b) {
    b.Field("_levelManager", &WorldLook::_levelManager)
        .Field("_worldList", &WorldLook::_worldList)
        .Field("_restartPulsesPerSecond", &WorldLook::_restartPulsesPerSecond)
        .Field("_flashSeconds", &WorldLook::_flashSeconds)
        .Field("_flashColor", &WorldLook::_flashColor)
        .Field("_joinColor", &WorldLook::_joinColor)
        .Field("_splitColor", &WorldLook::_splitColor);
}

// ---- StageFraming ----

float StageFraming::FieldOfViewFor(float aspect, float distance, float stageWidth, float minVisibleHeight,
                                   float playFraction) {
    aspect = std::max(aspect, 1e-3f);
    distance = std::max(distance, 1e-3f);
    playFraction = std::clamp(playFraction, 0.1f, 1.0f);
    const float height = std::max(stageWidth / aspect, minVisibleHeight / playFraction);
    return 2.0f * std::atan(0.5f * height / distance) * Engine::Mathf::Rad2Deg;
}

void StageFraming::LateUpdate() { FitLens(); }

void StageFraming::SetCamera(Engine::Camera* camera) { _camera = camera; }

void StageFraming::FitLens() {
    Engine::Camera* camera = _camera.Get();
    if (!camera || camera->orthographic) return;
    const float distance = std::fabs(_planeZ - camera->transform()->position().z);
    const Engine::Rect play = ScreenBand::PlayArea();
    const float screenHeight = float(std::max(1, camera->pixelHeight()));
    const float fraction = play.height > 0 ? play.height / screenHeight : 1.0f;
    camera->fieldOfView = FieldOfViewFor(camera->aspect(), distance, _stageWidth, _minVisibleHeight, fraction);
}

float StageFraming::HeightShowing(Engine::Vector3 point, float cameraZ, float row) const {
    // The slope (world y per unit of world z) of the ray through that row; it depends
    // on the lens and the rotation only, so the camera's height follows directly.
    // `row` is in the interface's screen pixels (the bands' units); the level camera
    // fills the screen, so its viewport height is the row's share of the screen. This
    // holds also where the camera has no drawing surface of its own size (no window).
    const Engine::Camera* camera = _camera.Get();
    const float screenHeight = float(Engine::Canvas::screenSize().y);
    const float viewportY = screenHeight > 0.0f ? row / screenHeight : 0.5f;
    const Engine::Vector3 through = camera->ViewportToWorldPoint({0.5f, viewportY, 1.0f});
    const Engine::Vector3 direction = through - camera->transform()->position();
    const float slope = std::fabs(direction.z) > 1e-6f ? direction.y / direction.z : 0.0f;
    return point.y - (point.z - cameraZ) * slope;
}

float StageFraming::GoalFloorOf(const Level* level) {
    float floor = -std::numeric_limits<float>::infinity();
    const Engine::Transform* anchor = level ? level->GoalAnchor() : nullptr;
    const Engine::Transform* goal = anchor ? anchor->parent() : nullptr;
    if (!goal) return floor;
    // The goal's pieces (basin, zone, flag) hang under the anchor's parent; the goal
    // does not tilt with the stage, so its lowest point is known once the level is built.
    bool any = false;
    for (const Engine::Renderer* r : goal->gameObject()->GetComponentsInChildren<Engine::Renderer>()) {
        const float y = r->bounds().min().y;
        floor = any ? std::min(floor, y) : y;
        any = true;
    }
    return any ? floor : anchor->position().y;
}

float StageFraming::GoalFloor() {
    if (!_floorKnown) {
        _floorKnown = true;
        _floor = GoalFloorOf(GetComponentInParent<Level>());
    }
    return _floor;
}

float StageFraming::FramedHeight(Engine::Vector3 cameraPosition, Engine::Vector3 focus, Engine::Vector3 latest) {
    Engine::Camera* camera = _camera.Get();
    if (!camera || camera->orthographic) return cameraPosition.y;
    FitLens();
    const Engine::Rect play = ScreenBand::PlayArea();
    if (play.height <= 1.0f) return cameraPosition.y;
    const float z = cameraPosition.z;
    float y = HeightShowing(focus, z, play.y + std::clamp(_focusHeight, 0.0f, 1.0f) * play.height);
    const float floor = GoalFloor();
    if (std::isfinite(floor)) y = std::max(y, HeightShowing({0, floor - _floorMargin, _planeZ}, z, play.y));
    // The liquid stays in view whatever the smoothing: a hard limit on either side.
    const float keep = std::clamp(_keepInside, 0.0f, 0.45f) * play.height;
    const float lowest = HeightShowing(latest, z, play.yMax() - keep);   // liquid at the kept top edge
    const float highest = HeightShowing(latest, z, play.y + keep);       // liquid at the kept bottom edge
    return std::clamp(y, std::min(lowest, highest), std::max(lowest, highest));
}

// ---- WorldLook ----

namespace {

std::shared_ptr<Engine::Material> GameMaterial(const char* name) {
    std::string error;
    auto m = Engine::RenderAssets::LoadMaterial(std::string("Materials/Game/") + name, error);
    if (!m) Engine::Log::Warning("[WorldLook] " + error);
    return m;
}

Engine::Color Mix(Engine::Color a, Engine::Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Engine::Color Scale(Engine::Color c, float s) { return {c.r * s, c.g * s, c.b * s, c.a}; }

}  // namespace

void WorldLook::ApplyPalette(const WorldInfo& w) {
    using Engine::RenderSettings;
    const Engine::Color white{1, 1, 1, 1};
    // The liquid reflects the sky: a bright horizon band between the world's sky above
    // and a dark ground below gives the chrome the contrast of polished metal.
    // Softened towards white, so the player's gold stays gold in every world.
    RenderSettings::skyTopColor = Mix(w._skyTop, white, 0.35f);
    RenderSettings::skyHorizonColor = Mix(w._skyBottom, white, 0.7f);
    RenderSettings::skyBottomColor = Scale(w._wallColor, 0.7f);
    RenderSettings::ambientMode = Engine::AmbientMode::Gradient;
    RenderSettings::ambientSkyColor = Mix(w._skyTop, white, 0.35f);
    RenderSettings::ambientEquatorColor = Mix(w._skyBottom, white, 0.2f);
    RenderSettings::ambientGroundColor = Scale(w._stageColor, 0.6f);
    RenderSettings::ambientIntensity = 1.0f;
    RenderSettings::reflectionIntensity = 1.0f;
    RenderSettings::UpdateEnvironment();

    auto color = [](const char* material, const char* property, Engine::Color c) {
        if (auto m = GameMaterial(material)) m->SetColor(property, c);
    };
    color("Floor", "_BaseColor", w._stageColor);
    color("Floor", "_EdgeColor", Mix(w._stageColor, white, 0.6f));
    color("Stair", "_BaseColor", Mix(w._stageColor, white, 0.22f));
    color("Stair", "_EdgeColor", Mix(w._stageColor, white, 0.7f));
    color("Pillar", "_BaseColor", Mix(w._stageColor, white, 0.3f));
    color("Wall", "_BaseColor", w._wallColor);
    color("Wall", "_EdgeColor", Mix(w._wallColor, white, 0.5f));
    color("Lip", "_BaseColor", w._accentColor);
    color("Lip", "_EdgeColor", Mix(w._accentColor, white, 0.6f));
    color("Flag", "_BaseColor", w._accentColor);
    // The panel right behind the stage is a deeper tone of the world, so the bright
    // liquid and the lit stage stand out against it; the far backdrop is the sky.
    const Engine::Color panelShape = Mix(w._skyBottom, white, 0.3f);
    color("Back", "_TopColor", Mix(w._wallColor, w._skyTop, 0.5f));
    color("Back", "_BottomColor", Mix(w._wallColor, w._skyBottom, 0.4f));
    color("Back", "_ShapeColor", Engine::Color(panelShape.r, panelShape.g, panelShape.b, 0.12f));
    color("FarBack", "_TopColor", w._skyTop);
    color("FarBack", "_BottomColor", w._skyBottom);
    color("FarBack", "_ShapeColor", Engine::Color(w._shapeColor.r, w._shapeColor.g, w._shapeColor.b, 0.45f));
}

void WorldLook::OnDestroy() {
    GameEvents::RestartZoneHit.Unsubscribe(_restartToken);
    GameEvents::BlobJoined.Unsubscribe(_joinToken);
    GameEvents::MercurySplit.Unsubscribe(_splitToken);
}

void WorldLook::Awake() {
    // The lists are bounded: a frame rarely sees more than a few joins, and a burst of
    // them (a reload) shows as one splash per blob at most.
    _restartToken = GameEvents::RestartZoneHit.Subscribe([this] { _restartSeen = true; });
    _joinToken = GameEvents::BlobJoined.Subscribe([this](Engine::Vector3 at) {
        if (_joins.size() < 16) _joins.push_back(at);
    });
    _splitToken = GameEvents::MercurySplit.Subscribe([this](Engine::Vector3 at) {
        if (_splits.size() < 16) _splits.push_back(at);
    });
    _restartMaterial = GameMaterial("Restart");
    _divisionMaterial = GameMaterial("Division");
    if (_restartMaterial) _restartEmission = _restartMaterial->GetColor("_EmissionColor");
    if (_divisionMaterial) _divisionEmission = _divisionMaterial->GetColor("_EmissionColor");

    // The droplets of joins and splits: one system of the scene, in world space.
    Engine::GameObject* go = Engine::GameObject::Create("Droplets");
    go->transform()->SetParent(transform(), false);
    Engine::ParticleSystem* ps = go->AddComponent<Engine::ParticleSystem>();
    ps->Stop(Engine::ParticleSystemStopBehavior::StopEmittingAndClear);
    ps->looping = false;
    ps->emissionEnabled = false;
    ps->simulationSpace = Engine::ParticleSystemSimulationSpace::World;
    ps->startLifetime = 0.45f;
    ps->startSize = 0.16f;
    ps->gravityModifier = 0.6f;
    ps->maxParticles = 160;
    ps->randomSeed = 1811;  // the same run gives the same droplets
    ps->sizeOverLifetimeEnabled = true;
    ps->sizeOverLifetime = Engine::AnimationCurve::Linear(0, 1, 1, 0);
    auto* r = go->AddComponent<Engine::ParticleSystemRenderer>();
    std::string error;
    if (auto m = Engine::RenderAssets::LoadMaterial("Materials/Game/Droplet", error)) r->SetSharedMaterial(m);
    else Engine::Log::Warning("[WorldLook] " + error);
    r->castShadows = false;
    ps->Play();
    _droplets = ps;

    if (auto shader = Engine::Shader::Find("Shaders/UnlitOverlay")) {
        _flashMaterial = std::make_shared<Engine::Material>(shader);
        _flashMaterial->SetColor("_BaseColor", Engine::Color(_flashColor.r, _flashColor.g, _flashColor.b, 0));
    }
}

void WorldLook::OnLevelChanged(Level& level) {
    if (_worldList)
        if (const WorldInfo* w = _worldList->WorldForLevel(_levelManager->CurrentLevelIndex())) {
            const int index = _worldList->WorldOfLevel(_levelManager->CurrentLevelIndex());
            if (index != _appliedWorld) {
                ApplyPalette(*w);
                _appliedWorld = index;
            }
        }
    AddPlinth(level);
    // The flash is a quad just in front of the new level's camera.
    if (_restartSeen) _flash = 1.0f;
    _restartSeen = false;
    _flashQuad = nullptr;
    Engine::Camera* camera = Engine::Camera::main();
    if (camera && _flashMaterial) {
        Engine::GameObject* quad = Engine::GameObject::Create("RestartFlash");
        quad->transform()->SetParent(camera->transform(), false);
        const float z = camera->nearClipPlane + 0.05f;
        quad->transform()->SetLocalPosition({0, 0, z});
        quad->transform()->SetLocalScale({z * 6.0f, z * 6.0f, 1});  // wider than any view at that distance
        quad->AddComponent<Engine::MeshFilter>()->sharedMesh = Engine::Mesh::Builtin("Quad");
        auto* r = quad->AddComponent<Engine::MeshRenderer>();
        r->SetSharedMaterial(_flashMaterial);
        r->castShadows = false;
        r->receiveShadows = false;
        _flashQuad = quad;
    }
}

void WorldLook::AddPlinth(Level& level) {
    // The tower of a level stands on a plinth: below the goal's basin the view shows
    // the stage's foundation (under the slider band and after a clear) instead of
    // empty sky. Only drawn: it has no collider, the play is untouched.
    const float top = StageFraming::GoalFloorOf(&level);
    if (!std::isfinite(top)) return;
    float x0 = 0, x1 = 0, z0 = -1.3f, z1 = 1.45f;
    bool any = false;
    for (const Engine::Renderer* r : level.gameObject()->GetComponentsInChildren<Engine::Renderer>()) {
        const Engine::Bounds b = r->bounds();
        // The frame's tall pieces on the liquid's plane (walls, back panel, glass).
        if (b.size().y < 10.0f || std::fabs(b.center.z) > 3.0f || b.size().x > 40.0f) continue;
        x0 = any ? std::min(x0, b.min().x) : b.min().x;
        x1 = any ? std::max(x1, b.max().x) : b.max().x;
        z0 = std::min(z0, b.min().z);
        z1 = std::max(z1, b.max().z);
        any = true;
    }
    if (!any) {
        x0 = -6.5f;
        x1 = 6.5f;
    }
    auto piece = [&](const char* name, const char* material, float y0, float y1, float grow) {
        Engine::GameObject* go = Engine::GameObject::Create(name);
        go->transform()->SetParent(level.transform(), false);
        go->transform()->SetPosition({0.5f * (x0 + x1), 0.5f * (y0 + y1), 0.5f * (z0 + z1)});
        go->transform()->SetLocalScale({x1 - x0 + grow, y1 - y0, z1 - z0 + grow});
        go->AddComponent<Engine::MeshFilter>()->sharedMesh = Engine::Mesh::Builtin("Cube");
        auto* r = go->AddComponent<Engine::MeshRenderer>();
        if (auto m = GameMaterial(material)) r->SetSharedMaterial(m);
        r->castShadows = false;
    };
    piece("Plinth", "Wall", top - 40.0f, top, 0.0f);
    piece("PlinthLip", "Lip", top - 0.45f, top, 0.3f);
}

void WorldLook::Splash(Engine::Vector3 at, Engine::Color color, int count, float speed) {
    Engine::ParticleSystem* ps = _droplets.Get();
    if (!ps) return;
    ++_splashes;
    // A ring of droplets in the liquid's plane, thrown up and out.
    for (int i = 0; i < count; ++i) {
        const float a = (float(i) + 0.5f) / float(count) * 2.0f * Engine::Mathf::PI;
        Engine::ParticleSystem::EmitParams p;
        p.hasPosition = true;
        p.position = at + Engine::Vector3{std::cos(a) * 0.35f, std::sin(a) * 0.35f, -0.45f};
        p.hasVelocity = true;
        p.velocity = Engine::Vector3{std::cos(a), std::sin(a) + 0.8f, 0} * speed;
        p.hasColor = true;
        p.startColor = color;
        p.startSize = 0.1f + 0.06f * float(i % 3);
        ps->Emit(p, 1);
    }
}

void WorldLook::UpdateFlash(float dt) {
    if (_flash > 0) _flash = std::max(0.0f, _flash - dt / std::max(_flashSeconds, 1e-3f));
    if (_flashMaterial) {
        const float a = _flashColor.a * _flash * _flash;
        _flashMaterial->SetColor("_BaseColor", Engine::Color(_flashColor.r, _flashColor.g, _flashColor.b, a));
    }
    if (Engine::GameObject* q = _flashQuad.Get()) q->SetActive(_flash > 0);
}

void WorldLook::LateUpdate() {
    LevelManager* lm = _levelManager.Get();
    Level* level = lm ? lm->CurrentLevel() : nullptr;
    if (level && level != _level.Get()) {
        _level = level;
        OnLevelChanged(*level);
    }
    for (const Engine::Vector3& at : _joins) Splash(at, _joinColor, 8, 2.2f);
    for (const Engine::Vector3& at : _splits) Splash(at, _splitColor, 12, 3.2f);
    _joins.clear();
    _splits.clear();
    const float dt = Engine::Time::unscaledDeltaTime();
    UpdateFlash(dt);
    // The restart zones glow and pulse; the division fields breathe slower.
    const float t = Engine::Time::time();
    const float beat = 0.5f + 0.5f * std::sin(t * _restartPulsesPerSecond * 2.0f * Engine::Mathf::PI);
    if (_restartMaterial) {
        _restartMaterial->SetColor("_EmissionColor", Scale(_restartEmission, 0.6f + 0.9f * beat));
        _restartMaterial->SetFloat("_Pulse", beat * 0.5f);
    }
    if (_divisionMaterial) _divisionMaterial->SetFloat("_Pulse", 0.15f + 0.15f * std::sin(t * 1.3f));
}

}  // namespace Game
