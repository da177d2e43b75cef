/*
 * Loads the saved record on demand, then lets each level hook report to the attribution wrapper,
 * queue an analytics event and save. Every entry point that needs the record goes through
 * EnsureStarted, so a hook may arrive before Start. Update adds up play time and drives both
 * services until ReleaseInnerServices gives them away. The launcher at the end brings the kit into
 * a scene that has none, and LevelComplete is a separate image switch.
 */
#include "services/CpiTestKit.h"

#include <algorithm>

#include "core/SaveData.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/services/AttributionClient.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/Graphic.h"
#include "services/AdjustWrapper.h"

namespace Pelor::HyperCasual {

ENGINE_REGISTER_COMPONENT(CpiTestKit);
ENGINE_REGISTER_COMPONENT(CpiTestKitLauncher);
ENGINE_REGISTER_COMPONENT(LevelComplete);
ENGINE_REGISTER_ENUM(CpiTestKit::State, NotStarted, Ready, Released);

void CpiTestKit::Reflect(Engine::Reflection::TypeBuilder<CpiTestKit>& b) { b.Field("adjust", &CpiTestKit::adjust); }

void CpiTestKit::Start() { EnsureStarted(); }

AdjustWrapper* CpiTestKit::adjustWrapper() const { return adjust.Get(); }

void CpiTestKit::SetAdjust(AdjustWrapper* wrapper) { adjust = wrapper; }

void CpiTestKit::EnsureStarted() {
    // Start and the hooks may call this in either order; the first call does the work. Released
    // also returns here, so services that were handed over are never created again.
    if (_state != State::NotStarted) return;
    // The records of one hook reach the outbox file in one write.
    Engine::AttributionBatch batch(Engine::AttributionClient::Instance());
    const std::string text = Engine::StoredSettings::Instance().GetString(playerPrefsSaveDataKey);
    Engine::Log::Info("[CpiTestKit.Start] save data: " + text);
    Engine::JsonRecordResult<SaveData> parsed = Engine::JsonRecord::FromJson<SaveData>(text);
    if (parsed.IsError()) {
        Engine::Log::Error(std::string("[CpiTestKit.Start] exception: ") + playerPrefsSaveDataKey + ": " + parsed.error);
        // The text is kept under a backup key: a fresh record replaces it at the next save.
        SaveDataWrapper::SaveDataDetail::KeepUnreadable(playerPrefsSaveDataKey, text, parsed.error);
    }
    // A start without a parsed record counts as a first open: the play time and level index begin
    // at 0 and the first-open event is queued.
    const bool firstOpen = !parsed.HasRecord();
    saveData = firstOpen ? SaveData{} : *parsed.record;
    _state = State::Ready;
    // The analytics object gets the wrapper held at this moment. A wrapper given to SetAdjust
    // later reaches the kit's own calls but not this object.
    analytics = std::make_unique<Analytics>(adjust.Get());
    analytics->Initialize(firstOpen);
    if (AdjustWrapper* a = adjust.Get()) a->ManualStart();
}

void CpiTestKit::Update() {
    // Released still counts, so play time goes on growing after the services are handed over. Both
    // pointers below are null by then, which leaves driving them to the new owner.
    if (_state != State::NotStarted && !inSuspend)
        saveData.totalPlayTime += std::min(Engine::Time::unscaledDeltaTime(), Engine::Time::maximumDeltaTime());
    if (AdjustWrapper* a = adjust.Get()) a->ManualUpdate();
    if (analytics) analytics->ManualUpdate();
}

void CpiTestKit::OnLevelStart() {
    // Opened before EnsureStarted so that the events of a late start fall within the same batch as
    // the level event.
    Engine::AttributionBatch batch(Engine::AttributionClient::Instance());
    EnsureStarted();
    if (AdjustWrapper* a = adjust.Get()) a->OnLevelStart();
    if (analytics)
        analytics->AddEvent(Analytics::EventType::LevelStart,
                            {Analytics::Param("level_index", int64_t(saveData.levelIndex)),
                             Analytics::Param("total_play_time", saveData.totalPlayTime)});
    levelStartTime = Engine::DateTime::UtcNow();
    Save();
}

void CpiTestKit::OnLevelEnd(bool justLooped) {
    Engine::AttributionBatch batch(Engine::AttributionClient::Instance());
    EnsureStarted();
    if (AdjustWrapper* a = adjust.Get()) a->OnLevelEnd(justLooped);
    if (analytics)
        analytics->AddEvent(Analytics::EventType::LevelEnd,
                            {Analytics::Param("level_index", int64_t(saveData.levelIndex)),
                             Analytics::Param("total_play_time", saveData.totalPlayTime)});
    // Raised after the event is built, so a level's start and end carry the same index: with 4
    // stored, both send 4 and the record is saved with 5.
    saveData.levelIndex += 1;
    Save();
}

void CpiTestKit::Save() {
    Engine::StoredSettings& settings = Engine::StoredSettings::Instance();
    settings.SetString(playerPrefsSaveDataKey, Engine::JsonRecord::ToJson(saveData));
    // The level hooks call this as a level ends and the next one loads: the write goes
    // to the settings' background writer (in order, waited for at exit), so the frame
    // never waits for the disk.
    settings.SaveInBackground();
}

void CpiTestKit::ReleaseInnerServices(std::unique_ptr<Analytics>& analyticsOut, Engine::Ref<AdjustWrapper>& adjustOut) {
    // Starting first means that a caller who comes before Start still receives a working analytics
    // object. A second call hands over null for both.
    EnsureStarted();
    analyticsOut = std::move(analytics);
    adjustOut = adjust;
    analytics.reset();
    adjust = nullptr;
    _state = State::Released;
}

// A resume that follows no pause is ignored. While inSuspend is set, Update adds no play time even
// if frames still run.
void CpiTestKit::OnApplicationPause(bool paused) {
    if (paused) {
        inSuspend = true;
        suspendStartTime = Engine::DateTime::UtcNow();
    } else if (inSuspend) {
        inSuspend = false;
        levelStartTime = levelStartTime.AddSeconds(Engine::DateTime::UtcNow().SecondsSince(suspendStartTime));
    }
}

void CpiTestKitLauncher::Reflect(Engine::Reflection::TypeBuilder<CpiTestKitLauncher>&) {}

void CpiTestKitLauncher::Start() {
    Engine::Scene* scene = this->scene();
    // A second kit would keep its own copy of the record and save it under the same key,
    // overwriting the counts of the first.
    if (!scene || scene->FindObjectOfType<CpiTestKit>()) return;
    Engine::GameObject* made = Engine::Instantiate(PREFAB_PATH);
    if (!made) return;  // Instantiate has logged why
    Engine::DontDestroyOnLoad(made);
}

void LevelComplete::Reflect(Engine::Reflection::TypeBuilder<LevelComplete>& b) { b.Field("image", &LevelComplete::image); }

void LevelComplete::Start() {
    // The image alone is switched off, not its object, so Show needs no more than SetEnabled to
    // bring it back.
    if (Engine::Image* i = image.Get()) i->SetEnabled(false);
}

void LevelComplete::Show() {
    if (Engine::Image* i = image.Get()) i->SetEnabled(true);
}

void LevelComplete::Hide() {
    if (Engine::Image* i = image.Get()) i->SetEnabled(false);
}

}  // namespace Pelor::HyperCasual
