#pragma once
// Which mercury a level spawns: a settings asset with one entry per variant
// (MercuryControllerType), each naming the player and sub body templates and the
// liquid surfaces, plus the ray count of the shader. A level's manager resolves
// its variant to one entry when it starts.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Reflection.h"
#include "liquid/MercurySurface.h"

namespace Engine {
class Template;
}

namespace Raymarching {

enum class MercuryControllerType : int32_t {
    Default = 0,
    LiquidCat = 1,
    DefaultAd = 2,
    LiquidCatAd = 3,
};

// The name of a type ("LiquidCat"), or its number for a value outside the list.
std::string ToString(MercuryControllerType type);

// One entry of the settings asset.
struct MercurySettings {
    ENGINE_REFLECTED_STRUCT(MercurySettings)
    MercuryControllerType _mercuryControllerType = MercuryControllerType::Default;
    // Template of the player's body (a MercuryController at its root).
    std::shared_ptr<Engine::Template> _mercuryControllerPlayerTemplate;
    // Template of every other spawned body.
    std::shared_ptr<Engine::Template> _mercuryControllerSubTemplate;
    std::shared_ptr<MercurySurfaceAsset> _mercurySurfaceAsset;
    // Filled in from the asset at every resolution; not stored with the asset.
    int32_t _rayNum = 0;

    MercuryControllerType GetMercuryControllerType() const { return _mercuryControllerType; }
    const std::shared_ptr<Engine::Template>& MercuryControllerPlayerTemplate() const {
        return _mercuryControllerPlayerTemplate;
    }
    const std::shared_ptr<Engine::Template>& MercuryControllerSubTemplate() const {
        return _mercuryControllerSubTemplate;
    }
    const std::shared_ptr<MercurySurfaceAsset>& GetMercurySurfaceAsset() const { return _mercurySurfaceAsset; }
    int RayNum() const { return _rayNum; }
    void SetRayNum(int rayNum) { _rayNum = rayNum; }
};

class MercurySettingsAsset : public Engine::ScriptableAsset {
    ENGINE_REFLECTED_ASSET(MercurySettingsAsset)
public:
    // The entry serving `type` (or the override type when the override is on): the
    // first one of that type in the list, with its RayNum set to the asset's ray
    // count. The entry lives inside the asset and stays valid while the asset lives
    // and its list is not changed. A type without an entry is an authoring error:
    // it is logged naming the asset and the type, and nullptr is returned.
    MercurySettings* ResolveMercurySettings(MercuryControllerType mercuryControllerType);

    int RayNum() const { return _rayNum; }
    void SetRayNum(int rayNum) { _rayNum = rayNum; }
    bool ForceOverrideTypeEnabled() const { return _forceOverrideTypeEnabled; }
    MercuryControllerType ForceOverrideType() const { return _forceOverrideType; }
    void SetForceOverride(bool enabled, MercuryControllerType type) {
        _forceOverrideTypeEnabled = enabled;
        _forceOverrideType = type;
    }
    std::vector<MercurySettings>& MercurySettingsInfos() { return _mercurySettingsInfos; }
    const std::vector<MercurySettings>& MercurySettingsInfos() const { return _mercurySettingsInfos; }

private:
    int32_t _rayNum = 16;  // 0..64: more rays, more precision, more cost
    bool _forceOverrideTypeEnabled = false;
    MercuryControllerType _forceOverrideType = MercuryControllerType::Default;
    std::vector<MercurySettings> _mercurySettingsInfos;
};

}  // namespace Raymarching
