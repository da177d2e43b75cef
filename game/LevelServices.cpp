/*
 * Passes the start, end and failure of a level on to the kit and the resolution optimizer, both
 * looked up in the scene on each call, so nothing is cached between scenes. Start and end work
 * inside an attribution batch and see to it that the kit's analytics queue has a log bridge; a
 * failure reaches the optimizer alone.
 */
#include "game/LevelServices.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/services/AttributionClient.h"
#include "game/LevelManager.h"
#include "performance/ResolutionOptimizer.h"
#include "services/Analytics.h"
#include "services/CpiTestKit.h"

namespace Game::LevelServices {

namespace {

using Pelor::HyperCasual::Analytics;

class LogBridge : public Pelor::HyperCasual::IFirebaseWrapper {
public:
    // The bridge only writes to the log, so it has nothing to set up and reports ready from the
    // first call.
    bool Initializing() const override { return false; }
    bool Ready() const override { return true; }
    void SendEvent(const Analytics::Event& data) override {
        std::string line = "[Analytics] ";
        switch (data.Type()) {
            case Analytics::EventType::AppOpen: line += "app_open"; break;
            case Analytics::EventType::LevelStart: line += "level_start"; break;
            case Analytics::EventType::LevelEnd: line += "level_end"; break;
            case Analytics::EventType::Custom: line += data.CustomName().value_or(""); break;
        }
        // Each parameter adds " name=value" to the line: an Int parameter with the custom name
        // level_index and the value 0 gives " level_index=0". Without a custom name, LevelName
        // becomes "level_name" and any other type "index".
        for (const Analytics::Param& p : data.Parameters()) {
            line += ' ';
            line += p.CustomName().value_or(p.Type() == Analytics::ParamType::LevelName ? "level_name" : "index");
            line += '=';
            switch (p.GetValueType()) {
                case Analytics::ValueType::Int: line += std::to_string(p.IntValue()); break;
                case Analytics::ValueType::Float: line += Engine::ToString(p.FloatValue()); break;
                case Analytics::ValueType::String: line += p.StringValue(); break;
            }
        }
        Engine::Log::Info(line);
    }
    void SendUserProperty(const Analytics::UserProperty& data) override {
        std::string line = "[Analytics] user_properties";
        for (const auto& [k, v] : data.Pairs) line += " " + k + "=" + v;
        Engine::Log::Info(line);
    }
};

// The kit, with the game's bridge set on its queue.
Pelor::HyperCasual::CpiTestKit* Kit(Engine::Scene* scene) {
    auto* kit = scene ? scene->FindObjectOfType<Pelor::HyperCasual::CpiTestKit>() : nullptr;
    if (!kit) return nullptr;
    return kit;
}

// Keeps a bridge that is already set, so it can be called at every start and end. When the kit has
// no analytics object yet it does nothing, and a later call sets the bridge.
void SetBridge(Pelor::HyperCasual::CpiTestKit* kit) {
    if (Analytics* a = kit->analyticsObject(); a && !a->Firebase()) a->SetFirebase(MakeLogBridge());
}

Utilities::ResolutionOptimizer* Optimizer(Engine::Scene* scene) {
    return scene ? scene->FindObjectOfType<Utilities::ResolutionOptimizer>() : nullptr;
}

}  // namespace

std::shared_ptr<Pelor::HyperCasual::IFirebaseWrapper> MakeLogBridge() { return std::make_shared<LogBridge>(); }

void OnLevelStart(Engine::Scene* scene) {
    if (auto* kit = Kit(scene)) {
        Engine::AttributionBatch batch(Engine::AttributionClient::Instance());
        kit->OnLevelStart();  // starts the kit first when it has not started yet
        // Comes after the kit's start, since the analytics object may not exist before it, and
        // ahead of ManualUpdate, so the queue is updated with the bridge in place.
        SetBridge(kit);
        if (Analytics* a = kit->analyticsObject()) a->ManualUpdate();
    }
    if (auto* optimizer = Optimizer(scene)) optimizer->OnLevelStart();
}

void OnLevelEnd(Engine::Scene* scene, const LevelManager* levels) {
    const int count = levels ? levels->LevelCount() : 0;
    // True for the last level in the list: with 5 levels, index 4 gives 5 % 5 = 0, index 3 gives
    // 4. The count check comes first because it covers both a null manager and a division by zero.
    // The index must still be that of the cleared level, so call this before NextLevel.
    const bool justLooped = count > 0 && (levels->CurrentLevelIndex() + 1) % count == 0;
    if (auto* kit = Kit(scene)) {
        Engine::AttributionBatch batch(Engine::AttributionClient::Instance());
        SetBridge(kit);
        kit->OnLevelEnd(justLooped);
    }
    if (auto* optimizer = Optimizer(scene)) optimizer->OnLevelEnd();
}

void OnLevelFail(Engine::Scene* scene) {
    if (auto* optimizer = Optimizer(scene)) optimizer->OnLevelFail();
}

}  // namespace Game::LevelServices
