#pragma once
// The run around the game: the command-line options of a play session and its
// end-of-run summary.
//
//   --level N        start at level N as if it were saved
//   --levels N       end the run once N levels were cleared (and the next one loaded)
//   --summary FILE   write the summary as JSON (it is always printed at the end)
//   --autoplay       let the built-in player play (see Autoplay)
//   --hold-slider V  keep the tilt slider at V through the UI path, whatever happens
//                    (level design checks: no level may be cleared that way)
//
// The summary counts levels cleared, restarts (restart zones), retries (retry
// presses acted on), frames, seconds of game time and the largest stage tilt seen
// (degrees either way), and lists every cleared level
// with the seconds it took from Playing to Completed. Its "view" tells how the
// level camera framed the play (measured at every frame's end while a level is
// played or just cleared, in screen pixels against the play area between the
// interface bands): how far the player's drawn blob and the way ahead of it (two
// world units below the blob) ever reached under the bands, how far the blob went
// past the screen's sides, the blob's smallest
// drawn width as a share of the screen's width, and the largest share of the
// screen's height left below the level's lowest piece after a clear.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "game/GameState.h"

namespace Engine {
class Renderer;
}

namespace Game {

class Main;
class Level;

class GameSession : public Engine::Behaviour {
    ENGINE_REFLECTED(GameSession)
public:
    struct LevelRecord {
        int index = 0;
        std::string name;
        float seconds = 0;     // Playing to Completed, game time
        float timeLimit = 0;   // the level's own limit for the built-in player
        int restarts = 0;
        int retries = 0;
    };

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The summary as JSON text (compact, one line).
    std::string SummaryJson() const;
    // Prints the summary and writes --summary FILE (once per run).
    void Finish();
    const std::vector<LevelRecord>& ClearedLevels() const { return _cleared; }

private:
    void OnSwitchedState(GameState previous, GameState current);
    void OnFrameEnd();

    Engine::Ref<Main> _main;
    std::vector<LevelRecord> _cleared;
    LevelRecord _current;
    float _playingSince = 0;
    int _restartsAtStart = 0;
    int _retriesAtStart = 0;
    int _stopAfterLevels = -1;
    float _maxTilt = 0;  // the largest stage angle seen at a frame's end, degrees either way
    struct ViewRecord {
        int frames = 0;                // frames measured
        float liquidUnderBands = 0;    // pixels of the blob under the top or the bottom band
        float liquidOffSide = 0;       // pixels of the blob past the screen's left or right edge
        float aheadUnderBands = 0;     // pixels
        float smallestBlobWidth = 1e9f;  // share of the screen's width
        float emptyBelowAtClear = 0;   // share of the screen's height
        float playArea[4] = {0, 0, 0, 0};  // the last one measured against
    } _view;
    std::vector<const Engine::Renderer*> _renderers;  // MeasureView's list of the level's renderers
    void MeasureView(Level& level, bool cleared);
    std::string _summaryFile;
    // Where a --level run without --data-dir keeps its copy of the stored settings.
    std::filesystem::path _copyDirectory;
    bool _finished = false;
    bool _rejected = false;
    bool _showProgress = false;  // --progress

    void PlayOnACopyOfTheStoredSettings();
    Engine::EventToken _frameEndToken = 0;
    Engine::EventToken _stateToken = 0;
};

}  // namespace Game
