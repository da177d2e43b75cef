#pragma once
// The keys of the ad and attribution services. `AdKeys` declares every key as a
// read-only property; the values come from a class derived from it that the
// program finds at run time, so a game supplies its keys by adding one derived
// class and nothing that reads keys changes. The base class answers every key
// as absent.
//
// A derived key class is a settings asset type: its values live in the settings
// asset "Settings/<ClassName>" (e.g. assets/Settings/AdKeysPrototype.json), never
// in code. `AdKeysPrototype` is this game's class: the app token and an empty
// string for every other key.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/Reflection.h"

namespace Pelor {

class AdKeys : public Engine::ScriptableAsset {
    ENGINE_REFLECTED_ASSET(AdKeys)
public:
    using Key = std::optional<std::string>;

    virtual Key MaxSdkKey() const { return std::nullopt; }
    virtual Key MaxInterstitialAdUnitId() const { return std::nullopt; }
    virtual Key MaxRewardedAdUnitId() const { return std::nullopt; }
    virtual Key MaxBannerAdUnitId() const { return std::nullopt; }
    virtual Key AdjustAppToken() const { return std::nullopt; }
    virtual Key AdjustEngagementEventToken() const { return std::nullopt; }
    virtual Key AdjustGenericEventToken() const { return std::nullopt; }
    virtual Key AdjustLevelEndEventToken() const { return std::nullopt; }
    virtual Key AdjustLevelLoopEventToken() const { return std::nullopt; }
    virtual Key AdjustLevelStartEventToken() const { return std::nullopt; }
    virtual Key AdjustSessionStartEventToken() const { return std::nullopt; }

    // The key object to use: the first registered settings asset type derived
    // from AdKeys (registry order: by name), with its values read from
    // "Settings/<ClassName>" (its defaults, and an error naming the file, when
    // that asset cannot be loaded); a base AdKeys, after the error
    // "AdKeys の派生クラスが見当たりません。", when there is none.
    static std::shared_ptr<AdKeys> Instantiate();

    // The search behind Instantiate over a given list of types (tests pass their own).
    static std::shared_ptr<AdKeys> InstantiateDerivative(const std::vector<const Engine::Reflection::TypeInfo*>& types);
};

class AdKeysPrototype : public AdKeys {
    ENGINE_REFLECTED_ASSET(AdKeysPrototype)
public:
    Key MaxSdkKey() const override { return _maxSdkKey; }
    Key MaxInterstitialAdUnitId() const override { return _maxInterstitialAdUnitId; }
    Key MaxRewardedAdUnitId() const override { return _maxRewardedAdUnitId; }
    Key MaxBannerAdUnitId() const override { return _maxBannerAdUnitId; }
    Key AdjustAppToken() const override { return _adjustAppToken; }
    Key AdjustEngagementEventToken() const override { return _adjustEngagementEventToken; }
    Key AdjustGenericEventToken() const override { return _adjustGenericEventToken; }
    Key AdjustLevelEndEventToken() const override { return _adjustLevelEndEventToken; }
    Key AdjustLevelLoopEventToken() const override { return _adjustLevelLoopEventToken; }
    Key AdjustLevelStartEventToken() const override { return _adjustLevelStartEventToken; }
    Key AdjustSessionStartEventToken() const override { return _adjustSessionStartEventToken; }

    std::string _maxSdkKey;
    std::string _maxInterstitialAdUnitId;
    std::string _maxRewardedAdUnitId;
    std::string _maxBannerAdUnitId;
    std::string _adjustAppToken;
    std::string _adjustEngagementEventToken;
    std::string _adjustGenericEventToken;
    std::string _adjustLevelEndEventToken;
    std::string _adjustLevelLoopEventToken;
    std::string _adjustLevelStartEventToken;
    std::string _adjustSessionStartEventToken;
};

}  // namespace Pelor
