/*
 * Registers the settings types with the reflection system and picks the entry that serves a
 * controller type. Resolution first settles which type counts, then walks the list in order and
 * copies the asset's ray count into the match before handing out a pointer into the list. If
 * nothing matches, the names from ToString go into one log line that shows what was asked for and
 * what the list holds.
 */
#include "liquid/MercurySettings.h"

#include "engine/assets/Template.h"
#include "engine/core/Log.h"

namespace Raymarching {

ENGINE_REGISTER_ENUM(MercuryControllerType, Default, LiquidCat, DefaultAd, LiquidCatAd);

// The switch has no default, so a value cast from outside the list drops to the last line: 7 gives
// "7". A new enumerator needs its own case here, or logs show it as a number.
std::string ToString(MercuryControllerType type) {
    switch (type) {
        case MercuryControllerType::Default: return "Default";
        case MercuryControllerType::LiquidCat: return "LiquidCat";
        case MercuryControllerType::DefaultAd: return "DefaultAd";
        case MercuryControllerType::LiquidCatAd: return "LiquidCatAd";
    }
    return std::to_string(int(type));
}

void MercurySettings::Reflect(Engine::Reflection::TypeBuilder<MercurySettings>& b) {
    // _rayNum is not serialized: the asset's own ray count is written into it.
    b.Field("_mercuryControllerType", &MercurySettings::_mercuryControllerType)
        .Field("_mercuryControllerPlayerTemplate", &MercurySettings::_mercuryControllerPlayerTemplate)
        .Field("_mercuryControllerSubTemplate", &MercurySettings::_mercuryControllerSubTemplate)
        .Field("_mercurySurfaceAsset", &MercurySettings::_mercurySurfaceAsset);
}
ENGINE_REGISTER_STRUCT(MercurySettings);

void MercurySettingsAsset::Reflect(Engine::Reflection::TypeBuilder<MercurySettingsAsset>& b) {
    b.Field("_rayNum", &MercurySettingsAsset::_rayNum)
        .Field("_forceOverrideTypeEnabled", &MercurySettingsAsset::_forceOverrideTypeEnabled)
        .Field("_forceOverrideType", &MercurySettingsAsset::_forceOverrideType)
        .Field("_mercurySettingsInfos", &MercurySettingsAsset::_mercurySettingsInfos);
}
ENGINE_REGISTER_ASSET(MercurySettingsAsset);

MercurySettings* MercurySettingsAsset::ResolveMercurySettings(MercuryControllerType mercuryControllerType) {
    // With the override on, the requested type plays no part, even if only that type has an entry:
    // a request for Default with LiquidCat forced and a list holding just Default ends in nullptr.
    const MercuryControllerType type = _forceOverrideTypeEnabled ? _forceOverrideType : mercuryControllerType;
    for (MercurySettings& entry : _mercurySettingsInfos) {
        if (entry._mercuryControllerType != type) continue;
        // Overwritten at each match, so a count set on the entry itself lasts only until the next
        // resolution: with 16 in the asset, an entry holding 40 comes back with 16.
        entry._rayNum = _rayNum;
        return &entry;
    }
    std::string types;
    for (const MercurySettings& entry : _mercurySettingsInfos)
        types += (types.empty() ? "" : ", ") + ToString(entry._mercuryControllerType);
    const std::string asset = path().empty() ? (name().empty() ? std::string("(unnamed MercurySettingsAsset)") : name())
                                             : "assets/" + path() + ".json";
    Engine::Log::Error("[MercurySettingsAsset.ResolveMercurySettings] " + asset +
                       ": no entry in _mercurySettingsInfos for MercuryControllerType " + ToString(type) +
                       (_forceOverrideTypeEnabled ? " (forced by _forceOverrideType)" : "") + "; entries: " +
                       (types.empty() ? "none" : types));
    return nullptr;
}

}  // namespace Raymarching
