#pragma once
// The cost-per-install test kit: owns the attribution wrapper and the analytics
// queue, keeps a small saved record (levels ended and play time) under the
// stored-settings key "Pelor.HyperCasual.CpiTestKit.SaveData", and turns the
// game's level starts and ends into analytics and attribution events.
// CpiTestKitLauncher places exactly one kit in the game, kept across scene loads.
//
// Play time: every frame while the kit is started and the application is not
// suspended, the unscaled frame time (capped at the engine's maximum frame
// time, so a frame that follows a stall or a resume counts as one long frame
// at most) is added to totalPlayTime; it is saved with the record at each level
// hook. Paused time never counts.
#include <cstdint>
#include <memory>

#include "engine/assets/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/scene/Component.h"
#include "engine/storage/JsonRecord.h"
#include "services/Analytics.h"

namespace Engine {
class Image;
}

namespace Pelor::HyperCasual {

class AdjustWrapper;

class CpiTestKit : public Engine::Behaviour {
    ENGINE_REFLECTED(CpiTestKit)
public:
    enum class State : int32_t { NotStarted = 0, Ready = 1, Released = 2 };

    struct SaveData {
        double totalPlayTime = 0;  // seconds
        int levelIndex = 0;        // levels ended so far
    };

    static constexpr const char* playerPrefsSaveDataKey = "Pelor.HyperCasual.CpiTestKit.SaveData";

    void Start() override;
    void Update() override;

    void OnLevelStart();
    void OnLevelEnd(bool justLooped = false);
    // Hands the analytics object and the wrapper to the caller, who then drives
    // both; the kit's hooks go on saving the record but send nothing.
    void ReleaseInnerServices(std::unique_ptr<Analytics>& analyticsOut, Engine::Ref<AdjustWrapper>& adjustOut);
    // The application was paused (true) or resumed (false).
    void OnApplicationPause(bool paused);

    State state() const { return _state; }
    const SaveData& saveDataRecord() const { return saveData; }
    // The analytics object while the kit holds it (the game sets its bridge here).
    Analytics* analyticsObject() const { return analytics.get(); }
    AdjustWrapper* adjustWrapper() const;
    void SetAdjust(AdjustWrapper* wrapper);

private:
    void EnsureStarted();
    void Save();

    Engine::Ref<AdjustWrapper> adjust;
    SaveData saveData;
    bool inSuspend = false;
    Engine::DateTime levelStartTime;
    Engine::DateTime suspendStartTime;
    State _state = State::NotStarted;
    std::unique_ptr<Analytics> analytics;
};

ENGINE_JSON_RECORD(CpiTestKit::SaveData, totalPlayTime, levelIndex)

// When it starts: creates the kit template "Pelor/HyperCasual/Prefabs/CpiKit"
// (kept across scene loads) unless an active CpiTestKit exists already.
class CpiTestKitLauncher : public Engine::Behaviour {
    ENGINE_REFLECTED(CpiTestKitLauncher)
public:
    static constexpr const char* PREFAB_PATH = "Pelor/HyperCasual/Prefabs/CpiKit";
    void Start() override;
};

// A level-complete image: hidden when the component starts, then shown and hidden on request.
class LevelComplete : public Engine::Behaviour {
    ENGINE_REFLECTED(LevelComplete)
public:
    void Start() override;
    void Show();
    void Hide();

    Engine::Ref<Engine::Image> image;
};

}  // namespace Pelor::HyperCasual
