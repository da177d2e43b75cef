#pragma once
// The game's sound: listens to the game's events (GameEvents) and the player's sound
// settings (SoundSettings) and plays music and effects through the scene's sound
// manager. The game logic never calls it.
//
//   - Music: the early piece for levels below _laterMusicFromLevel, the later piece
//     from there on, looping. A change of piece cross-fades: the new piece starts at
//     once and rises over _musicFadeInDuration while the old one falls over the longer
//     _musicFadeOutDuration (see OnLevelStarted for why the two differ). A retry or
//     restart of the same level keeps the music going.
//   - Effects: level start (only when a different level begins, not on a reload),
//     level clear, restart zone, retry button, blob joins and splits. Joins and splits
//     go through the sound wrapper's throttle (keys _joinKey and _splitKey), so a
//     cascade of joins is heard as a few drops, not a burst.
//   - Settings: music and effect volumes set the manager's group volumes; mute
//     silences at once (music and effects) and unmuting brings the level's music back.
//     The mute button and the M key toggle mute.
#include <string>

#include "engine/assets/Reflection.h"
#include "engine/core/Event.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "sound/SoundWrapper.h"

namespace Engine {
class Button;
class Image;
class Text;
}  // namespace Engine

namespace Pelor {
class SoundManager;
}

namespace Game {

class GameSound : public Engine::Behaviour {
    ENGINE_REFLECTED(GameSound)
public:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // For scenes built in code (before the component wakes up).
    void SetReferences(Pelor::SoundManager* soundManager, Utilities::SoundWrapper* soundWrapper);

    // The music piece for a level index.
    const std::string& MusicFor(int levelIndex) const;
    int CurrentLevel() const { return _currentLevel; }

private:
    void OnLevelStarted(int index);
    void OnLevelCleared(int index);
    void OnSoundAccepted(Utilities::SoundWrapper::SoundNames key);
    void ApplySettings();
    void Play(const std::string& name, float volume, float pitch = 1);
    void UpdateMuteButton();

    Engine::Ref<Pelor::SoundManager> _soundManager;
    Engine::Ref<Utilities::SoundWrapper> _soundWrapper;
    Engine::Ref<Engine::Button> _muteButton;
    Engine::Ref<Engine::Text> _muteLabel;
    Engine::Ref<Engine::Image> _muteImage;

    std::string _earlyMusic = "MusicEarly";
    std::string _laterMusic = "MusicLater";
    int _laterMusicFromLevel = 6;
    // Music sits below the effects so that every effect is heard over it (dB).
    float _musicVolume = -9;
    // The cross-fade at a change of piece (seconds): the new piece's rise and the old
    // piece's fall.
    float _musicFadeInDuration = 1.0f;
    float _musicFadeOutDuration = 8.0f;

    std::string _levelStartSe = "LevelStart";
    std::string _levelClearSe = "LevelClear";
    std::string _restartSe = "RestartZone";
    std::string _retrySe = "RetryButton";
    std::string _blobJoinSe = "BlobJoin";
    std::string _splitSe = "MercurySplit";
    std::string _clickSe = "UIClick";
    int _joinKey = 1;
    int _splitKey = 2;

    Engine::Random _random{0x534f554e};
    int _currentLevel = -1;
    bool _muted = false;
    Engine::EventToken _startedToken = 0, _clearedToken = 0, _restartToken = 0, _retryToken = 0, _joinedToken = 0,
                       _splitToken = 0, _settingsToken = 0, _acceptedToken = 0, _muteClickToken = 0;
};

}  // namespace Game
