#pragma once
// Lights and the scene's environment. The renderer uses one directional light
// (the main light: RenderSettings::sun when set, else the brightest enabled
// directional light) with a shadow map, plus ambient light and an environment
// reflection cube.
#include <memory>

#include "engine/assets/Reflection.h"
#include "engine/core/Color.h"
#include "engine/scene/Component.h"

namespace Engine {

class Cubemap;
class Material;

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

class Light : public Behaviour {
    ENGINE_REFLECTED(Light)
public:
    LightType type = LightType::Directional;
    Color color = Color::white;  // sRGB
    float intensity = 1.0f;
    LightShadows shadows = LightShadows::Soft;
    float shadowStrength = 1.0f;
    float shadowBias = 0.002f;       // depth bias in shadow-map depth units
    float shadowNormalBias = 0.02f;  // world units along the surface normal
    int cullingMask = -1;

    // The light the renderer uses (see above); nullptr when there is none.
    static Light* mainLight();

    void OnEnable() override;
    void OnDisable() override;
};

enum class AmbientMode { Flat, Gradient, Skybox };

// Scene-wide lighting settings (one set for the process).
class RenderSettings {
public:
    // Ambient light: Flat uses ambientSkyColor; Gradient blends sky, equator and
    // ground colours by the normal's height; Skybox reads the environment cube.
    static AmbientMode ambientMode;
    static Color ambientSkyColor, ambientEquatorColor, ambientGroundColor;  // sRGB
    static float ambientIntensity;
    // The sky drawn behind everything by cameras that clear to the sky: a vertical
    // gradient (top, horizon, bottom), unless a cubemap is given.
    static Color skyTopColor, skyHorizonColor, skyBottomColor;  // sRGB
    static std::shared_ptr<Cubemap> skyboxCubemap;
    // Reflections of metallic surfaces: the custom cube when set, else the sky.
    static std::shared_ptr<Cubemap> customReflection;
    static float reflectionIntensity;
    static Ref<Light> sun;

    // Rebuilds the environment cube from the current sky (or the custom cube); call
    // after changing the sky or the reflection source. Called once at start-up.
    static void UpdateEnvironment();
    // The cube that environment lighting and reflections read.
    static std::shared_ptr<Cubemap> environmentCube();
    // Restores the defaults (tests).
    static void Reset();
};

// Puts a scene's lighting settings into RenderSettings when it wakes (and on
// Apply), then refreshes the environment: scenes set their sky and ambient light
// with one of these.
class RenderEnvironment : public Behaviour {
    ENGINE_REFLECTED(RenderEnvironment)
public:
    AmbientMode ambientMode = AmbientMode::Gradient;
    Color ambientSkyColor{0.54f, 0.60f, 0.70f, 1};
    Color ambientEquatorColor{0.45f, 0.45f, 0.45f, 1};
    Color ambientGroundColor{0.24f, 0.22f, 0.20f, 1};
    float ambientIntensity = 1.0f;
    Color skyTopColor{0.32f, 0.50f, 0.78f, 1};
    Color skyHorizonColor{0.78f, 0.84f, 0.90f, 1};
    Color skyBottomColor{0.30f, 0.29f, 0.28f, 1};
    float reflectionIntensity = 1.0f;
    Ref<Light> sun;

    void Apply();
    void Awake() override { Apply(); }
};

}  // namespace Engine
