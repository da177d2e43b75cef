/*
 * Plays the clip configured for a numeric key and drops triggers that come too soon after the last
 * accepted one. PlaySound finds the key's entry, checks its stored time and interval against the
 * game clock, stamps it, then plays and raises the event. Awake has to run before a clip can
 * sound, because it sets the source that PlaySound and SetMuted use.
 */
#include "sound/SoundWrapper.h"

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"

namespace Utilities {

ENGINE_REGISTER_COMPONENT(SoundWrapper);
ENGINE_REGISTER_STRUCT(SoundWrapper::SoundData);
ENGINE_REGISTER_ENUM_VALUES(SoundWrapper::SoundNames);

void SoundWrapper::Reflect(Engine::Reflection::TypeBuilder<SoundWrapper>& b) {
    b.Field("_soundDataList", &SoundWrapper::_soundDataList);
}

void SoundWrapper::SoundData::Reflect(Engine::Reflection::TypeBuilder<SoundData>& b) {
    b.Field("SoundNameKey", &SoundData::SoundNameKey)
        .Field("AudioClip", &SoundData::AudioClip)
        .Field("RandomMinInterval", &SoundData::RandomMinInterval)
        .Field("RandomMaxInterval", &SoundData::RandomMaxInterval)
        .Field("_lastPlayedTime", &SoundData::_lastPlayedTime)
        .Field("_interval", &SoundData::_interval);
}

namespace {
// Sound draws from a generator of its own, so that triggering sounds never moves the
// game's shared random sequence (and so never changes how a run plays).
Engine::Random& SoundRandom() {
    // The fixed seed gives the same sequence of draws in each process. Wrappers share this one
    // generator, so their draws interleave.
    static Engine::Random random(0x50554e44);
    return random;
}
}  // namespace

void SoundWrapper::SoundData::DrawInterval() {
    // Both ends inclusive: Random::Range over floats returns values in [min, max].
    _interval = SoundRandom().Range(RandomMinInterval, RandomMaxInterval);
}

void SoundWrapper::SoundData::Initialize() {
    // Subtracting minus infinity gives an infinite elapsed time, which is not below a finite
    // interval, so the next trigger passes whatever was drawn.
    _lastPlayedTime = -std::numeric_limits<float>::infinity();
    DrawInterval();
}

void SoundWrapper::SoundData::UpdateLastPlayedTime() {
    _lastPlayedTime = Engine::Time::time();
    DrawInterval();
}

void SoundWrapper::Awake() {
    _source = gameObject()->GetComponent<Engine::AudioSource>();
    if (!_source.Get()) {
        auto* s = gameObject()->AddComponent<Engine::AudioSource>();
        s->SetPlayOnAwake(false);
        _source = s;
    }
}

void SoundWrapper::PlaySound(SoundNames key) {
    SoundData* data = nullptr;
    for (auto& d : _soundDataList)
        if (d.SoundNameKey == key) {
            // A pointer rather than a copy, so the new time and interval are kept in the list.
            // With duplicate keys the first entry wins.
            data = &d;
            break;
        }
    if (!data) {
        Engine::Log::Warning("[SoundWrapper.PlaySound] unknown sound name " + std::to_string(int32_t(key)));
        return;
    }
    const float now = Engine::Time::time();
    // With a last time of 10.0 and an interval of 0.75, a trigger at 10.5 is dropped and one at
    // 10.75 is accepted.
    if (now - data->_lastPlayedTime < data->_interval) return;
    // Stamped before the event is raised, so a handler that triggers the same key again meets the
    // new interval.
    data->UpdateLastPlayedTime();
    if (data->AudioClip) {
        if (Engine::AudioSource* s = _source.Get()) {
            // Entries share one source, so the clip is set before each Play.
            s->SetClip(data->AudioClip);
            s->Play();
        }
    }
    OnSoundAccepted.Invoke(key);
}

void SoundWrapper::SetMuted(bool muted) {
    if (Engine::AudioSource* s = _source.Get()) s->SetMute(muted);
}

}  // namespace Utilities
