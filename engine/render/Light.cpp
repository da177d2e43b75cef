/*
 * Keeps the list of enabled lights and the global lighting settings, and picks the main light and
 * the environment cube from them. Lights enter and leave the list as they are enabled and
 * disabled. A RenderEnvironment component carries the settings as reflected fields, and its Apply
 * copies them into the static RenderSettings. The environment cube is cached, so changes to the
 * sky colours show in it only after UpdateEnvironment runs again.
 */
#include "engine/render/Light.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Texture.h"

namespace Engine {

ENGINE_REGISTER_COMPONENT(Light);
ENGINE_REGISTER_ENUM(LightType, Directional, Point, Spot);
ENGINE_REGISTER_ENUM(LightShadows, None, Hard, Soft);
ENGINE_REGISTER_ENUM(AmbientMode, Flat, Gradient, Skybox);
ENGINE_REGISTER_COMPONENT(RenderEnvironment);

// A new setting needs an entry here and a matching copy in Apply to reach RenderSettings.
void RenderEnvironment::Reflect(Reflection::TypeBuilder<RenderEnvironment>& b) {
    b.Field("ambientMode", &RenderEnvironment::ambientMode)
        .Field("ambientSkyColor", &RenderEnvironment::ambientSkyColor)
        .Field("ambientEquatorColor", &RenderEnvironment::ambientEquatorColor)
        .Field("ambientGroundColor", &RenderEnvironment::ambientGroundColor)
        .Field("ambientIntensity", &RenderEnvironment::ambientIntensity)
        .Field("skyTopColor", &RenderEnvironment::skyTopColor)
        .Field("skyHorizonColor", &RenderEnvironment::skyHorizonColor)
        .Field("skyBottomColor", &RenderEnvironment::skyBottomColor)
        .Field("reflectionIntensity", &RenderEnvironment::reflectionIntensity)
        .Field("sun", &RenderEnvironment::sun);
}

void RenderEnvironment::Apply() {
    RenderSettings::ambientMode = ambientMode;
    RenderSettings::ambientSkyColor = ambientSkyColor;
    RenderSettings::ambientEquatorColor = ambientEquatorColor;
    RenderSettings::ambientGroundColor = ambientGroundColor;
    RenderSettings::ambientIntensity = ambientIntensity;
    RenderSettings::skyTopColor = skyTopColor;
    RenderSettings::skyHorizonColor = skyHorizonColor;
    RenderSettings::skyBottomColor = skyBottomColor;
    RenderSettings::reflectionIntensity = reflectionIntensity;
    // An empty sun leaves the one already in RenderSettings in place rather than clearing it.
    if (sun) RenderSettings::sun = sun;
    // Must come last, because the cube is baked from the sky colours copied above.
    RenderSettings::UpdateEnvironment();
}

void Light::Reflect(Reflection::TypeBuilder<Light>& b) {
    b.Field("type", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("shadows", &Light::shadows)
        .Field("shadowStrength", &Light::shadowStrength)
        .Field("shadowBias", &Light::shadowBias)
        .Field("shadowNormalBias", &Light::shadowNormalBias)
        .Field("cullingMask", &Light::cullingMask);
}

namespace {
// A static inside a function is built on first use, so the list exists whenever a light first
// needs it. The pointers do not own the lights; OnDisable has to remove a light before it goes
// away.
std::vector<Light*>& Lights() {
    static std::vector<Light*> l;
    return l;
}
std::shared_ptr<Cubemap> g_environment;
}  // namespace

void Light::OnEnable() {
    auto& l = Lights();
    // The search keeps a light from being listed twice if it is enabled again.
    if (std::find(l.begin(), l.end(), this) == l.end()) l.push_back(this);
}

void Light::OnDisable() {
    auto& l = Lights();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

// An explicitly set sun wins if it is enabled and directional, however dim it is. Otherwise the
// brightest directional light in the list is taken, or null if there is none.
Light* Light::mainLight() {
    if (Light* s = RenderSettings::sun.Get())
        if (s->isActiveAndEnabled() && s->type == LightType::Directional) return s;
    Light* best = nullptr;
    // Starting below 0 lets a light of intensity 0 still be chosen when it is the only one.
    float bestValue = -1;
    for (Light* l : Lights()) {
        if (!l->isActiveAndEnabled() || l->IsDestroyRequested() || l->type != LightType::Directional) continue;
        // Brightness is intensity times the strongest colour channel: 2 * 0.5 = 1.0 loses to 1.2 *
        // 1.0 = 1.2. On a tie the light listed earlier stays.
        const float v = l->intensity * l->color.maxColorComponent();
        if (v > bestValue) best = l, bestValue = v;
    }
    return best;
}

// These starting values are repeated in Reset; change both together.
AmbientMode RenderSettings::ambientMode = AmbientMode::Gradient;
Color RenderSettings::ambientSkyColor{0.54f, 0.60f, 0.70f, 1};
Color RenderSettings::ambientEquatorColor{0.45f, 0.45f, 0.45f, 1};
Color RenderSettings::ambientGroundColor{0.24f, 0.22f, 0.20f, 1};
float RenderSettings::ambientIntensity = 1.0f;
Color RenderSettings::skyTopColor{0.32f, 0.50f, 0.78f, 1};
Color RenderSettings::skyHorizonColor{0.78f, 0.84f, 0.90f, 1};
Color RenderSettings::skyBottomColor{0.30f, 0.29f, 0.28f, 1};
std::shared_ptr<Cubemap> RenderSettings::skyboxCubemap;
std::shared_ptr<Cubemap> RenderSettings::customReflection;
float RenderSettings::reflectionIntensity = 1.0f;
Ref<Light> RenderSettings::sun;

void RenderSettings::Reset() {
    ambientMode = AmbientMode::Gradient;
    ambientSkyColor = {0.54f, 0.60f, 0.70f, 1};
    ambientEquatorColor = {0.45f, 0.45f, 0.45f, 1};
    ambientGroundColor = {0.24f, 0.22f, 0.20f, 1};
    ambientIntensity = 1.0f;
    skyTopColor = {0.32f, 0.50f, 0.78f, 1};
    skyHorizonColor = {0.78f, 0.84f, 0.90f, 1};
    skyBottomColor = {0.30f, 0.29f, 0.28f, 1};
    skyboxCubemap.reset();
    customReflection.reset();
    reflectionIntensity = 1.0f;
    sun = nullptr;
    // Drops the cached cube so that the next environmentCube call builds one from the restored
    // defaults.
    g_environment.reset();
}

// Picks the source in order: custom reflection, then skybox cubemap, then the gradient. The first
// two are shared with the settings, not copied.
void RenderSettings::UpdateEnvironment() {
    if (customReflection) {
        g_environment = customReflection;
        return;
    }
    if (skyboxCubemap) {
        g_environment = skyboxCubemap;
        return;
    }
    // The sky gradient, as the sky pass draws it, baked into a small cube.
    const Color top = skyTopColor.linear(), hor = skyHorizonColor.linear(), bot = skyBottomColor.linear();
    auto cube = std::make_shared<Cubemap>(32);
    cube->SetName("Environment");
    cube->Fill([&](Vector3 d) {
        const float y = d.y;
        // The horizon colour sits at y = 0 and the top or bottom colour is reached at y = 1 or -1.
        // The power makes the blend leave the horizon quickly: y = 0.5 is already about 66% top
        // colour. The lower half uses -y because a fractional power of a negative number is NaN.
        return y >= 0 ? Color::LerpUnclamped(hor, top, std::pow(y, 0.6f)) : Color::LerpUnclamped(hor, bot, std::pow(-y, 0.6f));
    });
    g_environment = cube;
}

std::shared_ptr<Cubemap> RenderSettings::environmentCube() {
    // Builds the cube on first request, so callers get one even if no RenderEnvironment was
    // applied.
    if (!g_environment) UpdateEnvironment();
    return g_environment;
}

}  // namespace Engine
