#pragma once
// The screens around play, drawn as UI over the running game (the game's states and
// their order are Main's and stay as they are):
//
//   title         the game's name, Play (with the level it continues at) and Levels;
//                 the level runs behind it, the play bands are hidden and the
//                 backdrop takes every touch, so nothing is played by accident
//   level select  the worlds with their levels: cleared ones marked with their best
//                 time, the next one to play highlighted, the ones beyond the reached
//                 level locked; a tap plays the level (Main::PlayLevel)
//   pause         Resume, Retry, Sound (on/off, SoundSettings), Levels; the game's clock
//                 stands still while it is open
//   intro card    the level's number, name and hint for a moment after each new level
//                 starts (it takes no touches)
//   transition    a curtain in the next world's colour that closes at the end of the
//                 result hold and opens once the next level is loaded
//   celebration   confetti, "Cleared!" and the time (with the best one) at a clear
//
// Back (Escape, the gamepad's Back, Android's back) closes the topmost menu: the
// level select goes back to where it was opened from, the pause menu resumes. With
// no menu open, Back is not taken (the controls then quit), so the title and play
// quit on Back like a phone game's first screen.
//
// Runs that name what to play (--autoplay, --hold-slider, --level N) start playing at
// once without the title; every other start shows it. Opening, browsing and closing
// menus writes nothing: the save ("SAVE_DATA_KEY") is written only when a level
// loads, and the level records (LevelRecords) only at a clear.
//
// Every animation here runs on the unscaled clock, so menus move while the game's
// clock is stopped; the curtain and the confetti follow the result hold, which is
// game time.
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Color.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/scene/Component.h"
#include "game/GameState.h"
#include "game/LevelRecords.h"

namespace Engine {
class Button;
class CanvasGroup;
class GameObject;
class Image;
class RectTransform;
class Sprite;
class Text;
class Texture2D;
}  // namespace Engine

namespace Game {

class Main;
class UIManager;
class WorldListAsset;

class GameScreens : public Engine::Behaviour {
    ENGINE_REFLECTED(GameScreens)
public:
    enum class Screen { None = 0, Title, LevelSelect, Pause };

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The topmost open menu (None while playing).
    Screen Current() const { return _stack.empty() ? Screen::None : _stack.back(); }
    bool IsMenuOpen() const { return !_stack.empty(); }
    // Closes the topmost menu; false when none is open (Back is then not taken).
    bool Back();

    void OpenTitle();
    void OpenLevelSelect();
    // Pause only while a level is being played.
    bool OpenPause();
    void Resume();
    // Play from the title: closes it (the level behind it goes on).
    void Play();
    // Retry from the pause menu: resumes and presses the retry button.
    void RetryFromPause();
    // A level chosen in the level select (index into the level list). Chosen while the
    // level behind is not yet playing, it is played as soon as it is.
    void ChooseLevel(int levelIndex);

    bool IsIntroShown() const;
    float CurtainAlpha() const;
    const LevelRecords& Records() const { return _records; }
    // The text on the title's Play button ("Level 4 - Red Alert").
    std::string NextLevelLine() const;

    // For scenes built in code.
    void SetReferences(Main* main, UIManager* ui, Engine::RectTransform* canvas);

private:
    struct Confetti {
        Engine::Ref<Engine::Image> image;
        Engine::Vector2 position, velocity;
        float spin = 0, angle = 0;
    };
    struct LevelButton {
        Engine::Ref<Engine::Button> button;
        Engine::Ref<Engine::Image> image;
        Engine::Ref<Engine::Text> number;
        Engine::Ref<Engine::Text> detail;
    };

    void Build();
    void BuildTitle(Engine::RectTransform* root);
    void BuildLevelSelect(Engine::RectTransform* root);
    void BuildPause(Engine::RectTransform* root);
    void BuildIntro(Engine::RectTransform* root);
    void BuildCelebration(Engine::RectTransform* root);
    void Show(Screen screen);
    void RefreshVisibility();
    void RefreshTitle();
    void RefreshLevelSelect();
    void FitColumns();
    // Lays the level select's world blocks out for the window's shape (see the .cpp).
    void ArrangeLevelSelect();
    void FitColumn(Engine::RectTransform* column);
    void ShowIntro();
    void StartCelebration(float seconds, bool best);
    void UpdateCelebration(float dt);
    void UpdateCurtain();
    void OnSwitchedState(GameState previous, GameState current);
    void OnLevelLoaded();
    int LevelCount() const;
    int CurrentLevelIndex() const;
    int SavedIndex() const;
    std::string LevelTitle(int levelIndex) const;
    Engine::Color AccentFor(int levelIndex) const;
    Engine::Color SkyFor(int levelIndex) const;

    // Scene settings.
    Engine::Ref<Main> _main;
    Engine::Ref<UIManager> _uiManager;
    Engine::Ref<Engine::RectTransform> _canvas;
    Engine::Ref<Engine::GameObject> _topBand;
    Engine::Ref<Engine::GameObject> _bottomBand;
    Engine::Ref<Engine::Button> _pauseButton;
    std::shared_ptr<WorldListAsset> _worldList;
    float _introSeconds = 2.2f;       // the intro card's whole time on screen
    float _curtainCloseSeconds = 0.35f;  // the curtain closes over the end of the result hold
    float _curtainOpenSeconds = 0.45f;   // and opens over this long once the next level is loaded

    // Built in code.
    Engine::Ref<Engine::GameObject> _titleScreen, _levelSelectScreen, _pauseScreen;
    Engine::Ref<Engine::Text> _titlePlayDetail, _soundLabel;
    std::vector<LevelButton> _levelButtons;
    std::vector<Engine::Ref<Engine::RectTransform>> _worldBlocks;
    int _levelSelectWide = -1;  // the arrangement in place: 1 side by side, 0 stacked, -1 none yet
    Engine::Ref<Engine::RectTransform> _levelColumn, _titleColumn, _pauseCard;
    Engine::Ref<Engine::CanvasGroup> _introGroup;
    Engine::Ref<Engine::RectTransform> _introRect;
    Engine::Ref<Engine::Text> _introNumber, _introName, _introHint;
    Engine::Ref<Engine::Image> _curtain;
    Engine::Ref<Engine::GameObject> _celebration;
    Engine::Ref<Engine::Text> _celebrationTitle, _celebrationTime;
    std::vector<Confetti> _confetti;
    std::map<std::tuple<int, int, int>, std::shared_ptr<Engine::Sprite>> _sprites;

    std::vector<Screen> _stack;
    Screen _levelSelectFrom = Screen::None;
    Screen _shown = Screen::None;
    LevelRecords _records;
    int _pendingLevel = -1;
    bool _introPending = false;
    float _introAge = 1e9f;
    float _celebrationAge = 1e9f;
    float _completedAt = -1.0f;   // game time the last clear was entered (curtain)
    float _curtainOpenAge = 1e9f;  // unscaled seconds since the curtain began to open
    bool _curtainClosing = false;
    // Seconds of play on the current attempt (Playing, no menu open), for best times.
    float _attemptSeconds = 0;
    int _attemptLevel = -1;
    int _restartsSeen = 0;
    bool _paused = false;
    Engine::EventToken _stateToken = 0, _loadedToken = 0, _pauseToken = 0;
};

}  // namespace Game
