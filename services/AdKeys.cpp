/*
 * Registers the two key classes as asset types and picks the key object at run time. The search
 * walks a list of types, creates an instance of each asset type to test its ancestry, and loads
 * the first match from its settings asset. If the load fails the unloaded instance is used, and if
 * nothing matches a plain AdKeys is, so the caller gets a non-null object in each case.
 */
#include "services/AdKeys.h"

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"

namespace Pelor {

ENGINE_REGISTER_ASSET(AdKeys);
ENGINE_REGISTER_ASSET(AdKeysPrototype);

void AdKeys::Reflect(Engine::Reflection::TypeBuilder<AdKeys>&) {}

void AdKeysPrototype::Reflect(Engine::Reflection::TypeBuilder<AdKeysPrototype>& b) {
    // The base contributes no fields, so each string is listed here; a new one needs its own entry
    // to be visible to reflection.
    b.Field("_maxSdkKey", &AdKeysPrototype::_maxSdkKey)
        .Field("_maxInterstitialAdUnitId", &AdKeysPrototype::_maxInterstitialAdUnitId)
        .Field("_maxRewardedAdUnitId", &AdKeysPrototype::_maxRewardedAdUnitId)
        .Field("_maxBannerAdUnitId", &AdKeysPrototype::_maxBannerAdUnitId)
        .Field("_adjustAppToken", &AdKeysPrototype::_adjustAppToken)
        .Field("_adjustEngagementEventToken", &AdKeysPrototype::_adjustEngagementEventToken)
        .Field("_adjustGenericEventToken", &AdKeysPrototype::_adjustGenericEventToken)
        .Field("_adjustLevelEndEventToken", &AdKeysPrototype::_adjustLevelEndEventToken)
        .Field("_adjustLevelLoopEventToken", &AdKeysPrototype::_adjustLevelLoopEventToken)
        .Field("_adjustLevelStartEventToken", &AdKeysPrototype::_adjustLevelStartEventToken)
        .Field("_adjustSessionStartEventToken", &AdKeysPrototype::_adjustSessionStartEventToken);
}

std::shared_ptr<AdKeys> AdKeys::Instantiate() { return InstantiateDerivative(Engine::Reflection::AllTypes()); }

std::shared_ptr<AdKeys> AdKeys::InstantiateDerivative(const std::vector<const Engine::Reflection::TypeInfo*>& types) {
    const Engine::Reflection::TypeInfo& self = Engine::Reflection::TypeInfoOf<AdKeys>();
    for (const Engine::Reflection::TypeInfo* type : types) {
        // AdKeys itself is skipped because its instance would pass the cast below and end the
        // search with a class that has no keys.
        if (!type || type == &self || type->category() != Engine::Reflection::TypeCategory::Asset) continue;
        // A fresh instance tells whether the type derives from AdKeys.
        std::shared_ptr<Engine::ScriptableAsset> probe = type->CreateAsset();
        // The cast also gives null for a null probe, so a type that yields no instance is passed
        // over.
        auto keys = std::dynamic_pointer_cast<AdKeys>(probe);
        if (!keys) continue;
        std::string error;
        auto loaded = std::dynamic_pointer_cast<AdKeys>(
            Engine::Assets::detail::LoadScriptable(type, "Settings/" + type->name(), error));
        if (loaded) return loaded;
        Engine::Log::Error("[AdKeys.Instantiate] " + error + "; " + type->name() + " keeps its defaults");
        // A failed load still ends the search; later derived types are not tried.
        return keys;
    }
    Engine::Log::Error(self.name() + " の派生クラスが見当たりません。");
    return std::make_shared<AdKeys>();
}

}  // namespace Pelor
