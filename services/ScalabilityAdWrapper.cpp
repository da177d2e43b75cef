/*
 * Starts the attribution client once and turns game moments into token events. Start, the level
 * hooks and SendAdjustEvent all lead to RunStart, which acts on the first call alone, so they may
 * come in any order. Update sends the engagement event from an accumulated timer.
 */
#include "services/ScalabilityAdWrapper.h"

#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/services/AttributionClient.h"

namespace Pelor {

ENGINE_REGISTER_COMPONENT(ScalabilityAdWrapper);
ENGINE_REGISTER_ENUM(ScalabilityAdWrapper::State, NotStarted, SdkInitializing, SdkInitialized, Error);

void ScalabilityAdWrapper::Reflect(Engine::Reflection::TypeBuilder<ScalabilityAdWrapper>& b) {
    b.Field("engagementEventInterval", &ScalabilityAdWrapper::engagementEventInterval);
}

void ScalabilityAdWrapper::Start() { RunStart(); }

void ScalabilityAdWrapper::EnsureStarted() { RunStart(); }

void ScalabilityAdWrapper::RunStart() {
    if (_state != State::NotStarted) return;
    // Must leave NotStarted before the session event is sent: SendAdjustEvent calls RunStart in
    // that state, and the two would call each other without end.
    _state = State::SdkInitializing;
    adKeys = AdKeys::Instantiate();
    HyperCasual::StartAttributionClient(this, *adKeys);
    SendAdjustEvent(adKeys->AdjustSessionStartEventToken());
    _state = State::SdkInitialized;
}

void ScalabilityAdWrapper::SendAdjustEvent(const AdKeys::Key& token) {
    if (_state == State::NotStarted) RunStart();
    if (!token || token->empty()) return;
    Engine::AttributionClient::Instance().TrackEvent(Engine::AttributionEvent(*token));
}

void ScalabilityAdWrapper::OnLevelStart() {
    EnsureStarted();
    SendAdjustEvent(adKeys->AdjustLevelStartEventToken());
}

void ScalabilityAdWrapper::OnLevelEnd(bool justLooped) {
    EnsureStarted();
    SendAdjustEvent(adKeys->AdjustLevelEndEventToken());
    // A loop is reported in addition to the level end, after it.
    if (justLooped) SendAdjustEvent(adKeys->AdjustLevelLoopEventToken());
}

void ScalabilityAdWrapper::Update() {
    time += Engine::Time::deltaTime();
    if (time >= engagementEventInterval) {
        // Before the start there are no keys yet, so this tick runs the start and sends no
        // engagement event itself.
        SendAdjustEvent(adKeys ? adKeys->AdjustEngagementEventToken() : std::nullopt);
        // Subtracting keeps the remainder, so ticks do not drift: 30.01 s leaves 0.01 s. At most
        // one tick goes out per frame; 65 s sends now and again on the next frame.
        time -= engagementEventInterval;
    }
}

void ScalabilityAdWrapper::OnAttributionChanged(const Engine::AttributionData& attribution) {
    _attribution = AttributionInfo(attribution);
    Engine::Log::Info(_attribution->ToString());
}

}  // namespace Pelor

namespace Pelor::HyperCasual {

ENGINE_REGISTER_COMPONENT(ScalabilityAdWrapperLauncher);

void ScalabilityAdWrapperLauncher::Reflect(Engine::Reflection::TypeBuilder<ScalabilityAdWrapperLauncher>&) {}

void ScalabilityAdWrapperLauncher::Start() {
    Engine::Scene* scene = this->scene();
    if (!scene || scene->FindObjectOfType<ScalabilityAdWrapper>()) return;
    Engine::GameObject* made = Engine::Instantiate(PREFAB_PATH);
    if (!made) return;  // Instantiate has logged why
    Engine::DontDestroyOnLoad(made);
}

}  // namespace Pelor::HyperCasual
