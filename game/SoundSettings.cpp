/*
 * Keeps one settings record for the whole process beside a mute flag that lasts for this run, and
 * joins the two when asked whether sound is off. Load fills both without notifying anyone. A
 * setter first compares the request with the value in force, and only a difference reaches Store,
 * which saves the whole record and then raises OnChanged.
 */
#include "game/SoundSettings.h"

#include <algorithm>
#include <cmath>

#include "core/SaveData.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Log.h"

namespace Game {

namespace {

Engine::CommandLineOption optMute("--mute", "", "play without sound (the stored sound setting is kept)", "GameSound");

SoundSettingsModel& State() {
    static SoundSettingsModel model;
    return model;
}
// --mute: muted for this run whatever is stored; the stored choice is only written
// when the player changes a setting.
bool& RunMuted() {
    static bool muted = false;
    return muted;
}

float ClampVolume(float v, const char* member) {
    if (std::isfinite(v) && v >= 0 && v <= 1) return v;
    // NaN and both infinities become full volume; finite values go to the nearer end, so -0.2
    // gives 0 and 1.5 gives 1.
    const float clamped = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
    Engine::Log::Warning(std::string("[SoundSettings.Load] \"") + SoundSettings::SETTINGS_KEY + "\" /" + member +
                         ": " + std::to_string(v) + " is outside 0..1; using " + std::to_string(clamped));
    return clamped;
}

}  // namespace

Engine::Event<> SoundSettings::OnChanged;

void SoundSettings::Load() {
    SoundSettingsModel model;
    if (!SaveDataWrapper::SaveDataUtilities<SoundSettingsModel>::TryLoad(SETTINGS_KEY, model)) model = {};
    model.musicVolume = ClampVolume(model.musicVolume, "musicVolume");
    model.effectVolume = ClampVolume(model.effectVolume, "effectVolume");
    State() = model;
    RunMuted() = Engine::CommandLine::Has("--mute");
}

bool SoundSettings::IsMuted() { return RunMuted() || !State().soundOn; }

void SoundSettings::SetMuted(bool muted) {
    // The comparison uses the effective state: under --mute, a request to mute returns here and
    // leaves the stored choice alone, while a request to unmute ends the run mute and saves.
    if (muted == IsMuted()) return;
    RunMuted() = false;  // the player's choice from now on
    State().soundOn = !muted;
    Store();
}

void SoundSettings::ToggleMuted() { SetMuted(!IsMuted()); }

float SoundSettings::MusicVolume() { return State().musicVolume; }
float SoundSettings::EffectVolume() { return State().effectVolume; }

void SoundSettings::SetMusicVolume(float volume) {
    // A non-finite request turns into the current volume, so the next line returns without a save
    // or an event.
    volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : State().musicVolume;
    if (volume == State().musicVolume) return;
    State().musicVolume = volume;
    Store();
}

void SoundSettings::SetEffectVolume(float volume) {
    volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : State().effectVolume;
    if (volume == State().effectVolume) return;
    State().effectVolume = volume;
    Store();
}

const SoundSettingsModel& SoundSettings::Model() { return State(); }

void SoundSettings::Store() {
    SaveDataWrapper::SaveDataUtilities<SoundSettingsModel>::Save(SETTINGS_KEY, State());
    OnChanged.Invoke();
}

}  // namespace Game
