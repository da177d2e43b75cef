#pragma once
// --contact-sheet FILE: while the game plays, takes small copies of the screen
// (every --sheet-every seconds of game time, and at every level clear) and, at the
// end of the run, writes them side by side into one PNG, so that a whole headless
// run can be looked at in one picture. Needs drawing (not with --render off). A run
// longer than the sheet holds thins it out as it goes (every second timed copy goes
// and the time between copies doubles), so the sheet always spans the whole run.
#include <string>
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace Game {

class Main;

class ContactSheet : public Engine::Behaviour {
    ENGINE_REFLECTED(ContactSheet)
public:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Writes the sheet now (done once, at the end of the run).
    bool Write(std::string& error);
    int TileCount() const { return int(_tiles.size()); }

private:
    void Capture(bool clear);
    // The sheet is full: makes room by dropping every second timed copy (every
    // second copy when only clears are left).
    void Thin();

    Engine::Ref<Main> _main;
    int _columns = 6;           // tiles per row
    int _downscale = 4;         // a tile is the screen divided by this
    int _maxTiles = 72;
    bool _drawOnlyKept = false;  // --sheet-only
    std::string _file;
    float _every = 4.0f;        // seconds of game time between tiles
    float _nextCapture = 0.5f;
    int _clearedSeen = 0;
    float _clearShotAt = 1e30f;
    bool _written = false;
    int _tileW = 0, _tileH = 0;
    std::vector<std::vector<Engine::Color32>> _tiles;
    std::vector<bool> _tileIsClear;  // per tile: taken at a level clear
    std::vector<float> _tileTimes;   // per tile: seconds of game time
    unsigned long long _frameEndToken = 0;
};

}  // namespace Game
