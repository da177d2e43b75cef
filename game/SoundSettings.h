#pragma once
// The player's sound settings: sound on or off, music volume and effect volume
// (linear, 0 to 1), kept as JSON in the stored settings under "Mercury.SoundSettings",
// e.g. {"soundOn":true,"musicVolume":0.8,"effectVolume":1}.
//
// Load() reads them once at start (the game's sound binding calls it); every change
// through the setters is stored at once and raised as OnChanged, so any control (the
// mute button, the M key, a pause menu) can change them and the sound follows.
// `--mute` silences one run without touching the stored choice.
//
// Stored text that is not valid JSON or has a member of the wrong type is kept under
// a backup key ("Mercury.SoundSettings.corrupt") with a warning, and the defaults are
// used; a volume outside 0..1 is clamped with a warning naming the member. Main thread.
#include <string>

#include "engine/core/Event.h"
#include "engine/storage/JsonRecord.h"

namespace Game {

struct SoundSettingsModel {
    bool soundOn = true;
    float musicVolume = 0.8f;
    float effectVolume = 1.0f;
};
ENGINE_JSON_RECORD(SoundSettingsModel, soundOn, musicVolume, effectVolume)

class SoundSettings {
public:
    static constexpr const char* SETTINGS_KEY = "Mercury.SoundSettings";

    // Reads the stored settings (defaults when there are none) and applies `--mute`.
    static void Load();

    static bool IsMuted();
    static void SetMuted(bool muted);
    static void ToggleMuted();
    static float MusicVolume();
    static void SetMusicVolume(float volume);
    static float EffectVolume();
    static void SetEffectVolume(float volume);

    static const SoundSettingsModel& Model();
    // Raised after every change (not by Load).
    static Engine::Event<> OnChanged;

private:
    static void Store();
};

}  // namespace Game
