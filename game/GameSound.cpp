#include "game/GameSound.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/GameEvents.h"
#include "game/SoundSettings.h"
#include "sound/SoundManager.h"

namespace Game {

ENGINE_REGISTER_COMPONENT(GameSound);

void GameSound::Reflect(Engine::Reflection::TypeBuilder<GameSound>& b) {
    b.Field("_soundManager", &GameSound::_soundManager)
        .Field("_soundWrapper", &GameSound::_soundWrapper)
        .Field("_muteButton", &GameSound::_muteButton)
        .Field("_muteLabel", &GameSound::_muteLabel)
        .Field("_muteImage", &GameSound::_muteImage)
        .Field("_earlyMusic", &GameSound::_earlyMusic)
        .Field("_laterMusic", &GameSound::_laterMusic)
        .Field("_laterMusicFromLevel", &GameSound::_laterMusicFromLevel)
        .Field("_musicVolume", &GameSound::_musicVolume)
        .Field("_musicFadeInDuration", &GameSound::_musicFadeInDuration)
        .Field("_musicFadeOutDuration", &GameSound::_musicFadeOutDuration)
        .Field("_levelStartSe", &GameSound::_levelStartSe)
        .Field("_levelClearSe", &GameSound::_levelClearSe)
        .Field("_restartSe", &GameSound::_restartSe)
        .Field("_retrySe", &GameSound::_retrySe)
        .Field("_blobJoinSe", &GameSound::_blobJoinSe)
        .Field("_splitSe", &GameSound::_splitSe)
        .Field("_clickSe", &GameSound::_clickSe)
        .Field("_joinKey", &GameSound::_joinKey)
        .Field("_splitKey", &GameSound::_splitKey);
}

void GameSound::SetReferences(Pelor::SoundManager* soundManager, Utilities::SoundWrapper* soundWrapper) {
    _soundManager = soundManager;
    _soundWrapper = soundWrapper;
}

void GameSound::Awake() {
    using Key = Utilities::SoundWrapper::SoundNames;
    SoundSettings::Load();
    _startedToken = GameEvents::LevelStarted.Subscribe([this](int i) { OnLevelStarted(i); });
    _clearedToken = GameEvents::LevelCleared.Subscribe([this](int i) { OnLevelCleared(i); });
    _restartToken = GameEvents::RestartZoneHit.Subscribe([this] { Play(_restartSe, -2); });
    _retryToken = GameEvents::RetryPressed.Subscribe([this] { Play(_retrySe, -2); });
    _joinedToken = GameEvents::BlobJoined.Subscribe([this](Engine::Vector3) {
        if (auto* w = _soundWrapper.Get()) w->PlaySound(Key(_joinKey));
    });
    _splitToken = GameEvents::MercurySplit.Subscribe([this](Engine::Vector3) {
        if (auto* w = _soundWrapper.Get()) w->PlaySound(Key(_splitKey));
    });
    _settingsToken = SoundSettings::OnChanged.Subscribe([this] { ApplySettings(); });
    if (auto* w = _soundWrapper.Get())
        _acceptedToken = w->OnSoundAccepted.Subscribe([this](Key k) { OnSoundAccepted(k); });
    if (auto* b = _muteButton.Get()) _muteClickToken = b->onClick.Subscribe([] { SoundSettings::ToggleMuted(); });
    if (auto* sm = _soundManager.Get())
        sm->Preload({_earlyMusic, _levelStartSe, _levelClearSe, _restartSe, _retrySe, _blobJoinSe, _splitSe, _clickSe},
                    false);
    ApplySettings();
}

void GameSound::OnDestroy() {
    GameEvents::LevelStarted.Unsubscribe(_startedToken);
    GameEvents::LevelCleared.Unsubscribe(_clearedToken);
    GameEvents::RestartZoneHit.Unsubscribe(_restartToken);
    GameEvents::RetryPressed.Unsubscribe(_retryToken);
    GameEvents::BlobJoined.Unsubscribe(_joinedToken);
    GameEvents::MercurySplit.Unsubscribe(_splitToken);
    SoundSettings::OnChanged.Unsubscribe(_settingsToken);
    if (auto* w = _soundWrapper.Get()) w->OnSoundAccepted.Unsubscribe(_acceptedToken);
    if (auto* b = _muteButton.Get()) b->onClick.Unsubscribe(_muteClickToken);
}

void GameSound::Update() {
    if (Engine::Input::GetKeyDown(Engine::KeyCode::M)) SoundSettings::ToggleMuted();
}

const std::string& GameSound::MusicFor(int levelIndex) const {
    return levelIndex >= _laterMusicFromLevel ? _laterMusic : _earlyMusic;
}

void GameSound::OnLevelStarted(int index) {
    const bool newLevel = index != _currentLevel;
    _currentLevel = index;
    Pelor::SoundManager* sm = _soundManager.Get();
    if (!sm) return;
    // The first piece comes in quickly. A change of piece cross-fades: the new piece
    // starts at once (an overlap as long as the fade-out) and rises while the old one
    // falls. The manager's fades move at a constant speed in decibels from its silence
    // floor (-80 dB), so equal fades would leave both pieces near -40 dB half-way
    // through: a hole of about a second between them. A quick rise under a slow fall
    // keeps the two together within about 8 dB of full level, and the old piece is
    // 20 dB under the new one two seconds in.
    const bool crossFade = sm->BgmPlaying();
    const float fadeIn = crossFade ? _musicFadeInDuration : 0.3f;
    if (crossFade && MusicFor(index) != sm->BgmName())
        Engine::Log::Info("[GameSound] music: " + MusicFor(index) + " for level " + std::to_string(index + 1) +
                          ", cross-faded from " + sm->BgmName());
    sm->PlayBgm(MusicFor(index), 0, true, _musicFadeOutDuration, fadeIn, _musicFadeOutDuration);
    if (index + 1 == _laterMusicFromLevel) sm->Preload(_laterMusic, false);
    if (newLevel) Play(_levelStartSe, -3);
}

void GameSound::OnLevelCleared(int) { Play(_levelClearSe, 0); }

void GameSound::OnSoundAccepted(Utilities::SoundWrapper::SoundNames key) {
    // A little pitch variation keeps repeated drops from sounding mechanical.
    // From the binding's own generator: sound never moves the game's random sequence.
    const float pitch = _random.Range(0.92f, 1.12f);
    if (int(key) == _joinKey) Play(_blobJoinSe, -5, pitch);
    if (int(key) == _splitKey) Play(_splitSe, -3, pitch);
}

void GameSound::Play(const std::string& name, float volume, float pitch) {
    if (Pelor::SoundManager* sm = _soundManager.Get()) sm->PlaySe(name, volume, false, true, pitch);
}

void GameSound::ApplySettings() {
    Pelor::SoundManager* sm = _soundManager.Get();
    if (sm) {
        sm->SetBgmVolume(_musicVolume + Pelor::SoundManager::ToDecibel(SoundSettings::MusicVolume()));
        sm->SetSeVolume(Pelor::SoundManager::ToDecibel(SoundSettings::EffectVolume()));
        const bool muted = SoundSettings::IsMuted();
        if (muted && !sm->Muted()) {
            // Silence now, not only for new requests.
            sm->SetMuted(true);
            sm->StopAll(true);
        } else if (!muted && sm->Muted()) {
            sm->SetMuted(false);
            if (_currentLevel >= 0) sm->PlayBgm(MusicFor(_currentLevel), 0, true, 0, 0.5f);
            Play(_clickSe, -6);
        }
    }
    _muted = SoundSettings::IsMuted();
    UpdateMuteButton();
}

void GameSound::UpdateMuteButton() {
    if (auto* label = _muteLabel.Get()) label->SetText(_muted ? "Muted" : "Sound");
    if (auto* image = _muteImage.Get())
        image->SetColor(_muted ? Engine::Color{0.36f, 0.38f, 0.46f, 1} : Engine::Color{0.30f, 0.62f, 0.86f, 1});
}

}  // namespace Game
