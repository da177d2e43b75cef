/*
 * Turns command-line options into a measured run of the game and sums it up at the end. Awake
 * checks the options and, for --level, writes the wanted index as a save that Main's start-up then
 * picks up, so it has to run before that load. From Start on, state changes open and close one
 * record per level, while each frame end updates tilt and view measurements and tests whether the
 * run is ending. Both paths feed the same fields, which Finish prints and writes as JSON at most
 * once.
 */
#include "game/GameSession.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/SaveData.h"
#include "engine/app/Application.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/storage/StoredSettings.h"
#include "game/Level.h"
#include "game/LevelManager.h"
#include "game/Main.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/ScreenLayout.h"
#include "game/StageManager.h"
#include "liquid/MercuryController.h"
#include "liquid/MercuryManager.h"

namespace Game {

namespace {
Engine::CommandLineOption optLevel("--level", "N", "start at level N as if it were saved", "GameSession");
Engine::CommandLineOption optProgress("--progress", "", "print a line on stderr as each level is cleared", "GameSession");
Engine::CommandLineOption optLevels("--levels", "N", "end the run once N levels were cleared", "GameSession");
Engine::CommandLineOption optSummary("--summary", "FILE",
                                     "write the run's summary (levels cleared, restarts, retries, frames, seconds) as JSON", "GameSession");

// A bad option value: the run ends before its first frame with status 2.
void Reject(const std::string& message, bool& rejected) {
    // Quit asks the application to stop but the caller carries on, so callers must return after a
    // rejection. The flag also keeps Finish from reporting on the run.
    Engine::Log::UserError(message);
    Engine::Application::Quit(2);
    rejected = true;
}
}  // namespace

ENGINE_REGISTER_COMPONENT(GameSession);
// After Main, whose Start creates the state machine this one listens to.
ENGINE_EXECUTION_ORDER(GameSession, 100);

void GameSession::Reflect(Engine::Reflection::TypeBuilder<GameSession>& b) { b.Field("_main", &GameSession::_main); }

// Options are handled one after another and the first bad one returns, leaving later ones unread.
// The frame-end subscription comes last, so a rejected run is never measured.
void GameSession::Awake() {
    std::string error;
    if (auto level = Engine::CommandLine::GetInt("--level", error)) {
        // A missing level manager or an empty list gives a count of 0, which turns the upper check
        // off and refuses only negative indices. With 12 levels, 11 is the last index accepted and
        // 12 is refused.
        const LevelManager* lm = _main ? _main->GetLevelManager() : nullptr;
        const int count = lm ? lm->LevelCount() : 0;
        if (*level < 0 || (count > 0 && *level >= count)) {
            Reject("--level expects a level index from 0 to " + std::to_string(std::max(0, count - 1)) + " (the list has " +
                       std::to_string(count) + " levels), not " + std::to_string(*level),
                   _rejected);
            return;
        }
        // A developer option must not cost the player progress: without --data-dir the
        // run plays on a copy of the stored settings, and the real file stays as it is.
        if (!Engine::CommandLine::Has("--data-dir")) {
            // Has to come before the save below, which would otherwise land in the player's own
            // settings. If no copy could be made, nothing is saved at all.
            PlayOnACopyOfTheStoredSettings();
            if (_rejected) return;
        }
        // As if it were saved: Main's start-up then loads it like any saved index.
        SaveDataWrapper::SaveDataModel model;
        model.LevelIndex = int(*level);
        if (LevelManager* manager = _main ? _main->GetLevelManager() : nullptr) manager->MarkSaveOfThisList();
        SaveDataWrapper::SaveDataUtilities<SaveDataWrapper::SaveDataModel>::Save(
            SaveDataWrapper::SaveData<SaveDataWrapper::SaveDataModel>::SAVE_DATA_KEY, model);
    } else if (!error.empty()) {
        // No value together with an error text means the option was given but could not be read.
        // No value and no error means it was not given, which is fine.
        Reject(error, _rejected);
        return;
    }
    if (auto n = Engine::CommandLine::GetInt("--levels", error)) {
        // Checked before the cast to int below, so a large value is refused instead of being cut
        // down. Zero is refused too, because a _stopAfterLevels of 0 stands for no limit in the
        // tests further down.
        if (*n < 1 || *n > std::numeric_limits<int>::max()) {
            Reject("--levels expects a number of levels from 1 to " + std::to_string(std::numeric_limits<int>::max()),
                   _rejected);
            return;
        }
        _stopAfterLevels = int(*n);
    } else if (!error.empty()) {
        Reject(error, _rejected);
        return;
    }
    _showProgress = Engine::CommandLine::Has("--progress");
    _summaryFile = Engine::CommandLine::Get("--summary", "");
    if (!_summaryFile.empty()) {
        // Found out now, not after the whole run: a summary that cannot be written is a bad path.
        const bool existed = std::filesystem::exists(_summaryFile);
        // Append mode leaves the contents of an existing file alone but creates a missing one,
        // which is why its existence is looked up first.
        std::ofstream probe(_summaryFile, std::ios::app);
        if (!probe) {
            Reject("--summary: cannot write " + _summaryFile + ": " + std::strerror(errno), _rejected);
            return;
        }
        probe.close();
        // Removes the empty file the probe has just made, so a run that ends without a summary
        // does not leave one behind.
        if (!existed) std::filesystem::remove(_summaryFile);
    }
    if (Engine::Application* app = Engine::Application::Current())
        _frameEndToken = app->onFrameEnd.Subscribe([this] { OnFrameEnd(); });
}

namespace {
// Copies of the stored settings made by this process. The application saves the
// settings once more after the scene is gone, into the copy: the folders are removed
// again when the process exits.
std::vector<std::filesystem::path>& CopiesToRemove() {
    static std::vector<std::filesystem::path> copies;
    return copies;
}
void RemoveCopies() {
    std::error_code ec;
    for (const auto& dir : CopiesToRemove()) std::filesystem::remove_all(dir, ec);
}
}  // namespace

// Moves this run's settings into a temporary folder. The real path is read first, then the folder
// is made, the file copied and the settings switched over; a failure to make the folder rejects
// the run before anything is switched.
void GameSession::PlayOnACopyOfTheStoredSettings() {
    namespace fs = std::filesystem;
    Engine::StoredSettings& settings = Engine::StoredSettings::Instance();
    const fs::path real = settings.FilePath();
    std::error_code ec;
    // A folder of its own (mkdtemp: a new name, made by this process alone, so a name
    // planted in the shared temporary folder is never used or removed).
    std::string pattern = (fs::temp_directory_path(ec) / "mercury-level-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X characters in this very buffer, so afterwards
    // pattern holds the real folder path.
    if (!::mkdtemp(pattern.data())) {
        Reject(std::string("--level without --data-dir: cannot make a folder for a copy of the stored settings in ") +
                   fs::temp_directory_path(ec).string() + ": " + std::strerror(errno),
               _rejected);
        return;
    }
    _copyDirectory = pattern;
    // The call to empty() also constructs the static vector before atexit registers the handler.
    // Exit work runs in reverse order, so RemoveCopies still finds the vector alive. The test
    // keeps the registration to one per process.
    if (CopiesToRemove().empty()) std::atexit(RemoveCopies);
    CopiesToRemove().push_back(_copyDirectory);
    // A player without a settings file has nothing to copy, and the run starts from an empty
    // folder.
    if (fs::is_regular_file(real, ec)) fs::copy_file(real, _copyDirectory / real.filename(), ec);
    settings.SetDirectory(_copyDirectory);
    Engine::Log::Info("[GameSession] --level without --data-dir: playing on a copy of the stored settings in " +
                      _copyDirectory.string() + "; the saved progress stays as it is");
}

void GameSession::Start() {
    Main* main = _main.Get();
    // Without the state machine no clear is recorded. The frame-end check and the summary do not
    // depend on this subscription and go on.
    if (!main || !main->StateMachine()) {
        Engine::Log::Error("[GameSession] " + gameObject()->name() + ": _main is not set or has not started");
        return;
    }
    _stateToken = main->StateMachine()->OnSwitchedState.Subscribe(
        [this](GameState previous, GameState current) { OnSwitchedState(previous, current); });
}

// Finish comes first because it still reads Main's statistics. It does nothing if the last frame
// end has already reported.
void GameSession::OnDestroy() {
    Finish();
    if (!_copyDirectory.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(_copyDirectory, ec);
    }
    if (Engine::Application* app = Engine::Application::Current()) app->onFrameEnd.Unsubscribe(_frameEndToken);
    if (Main* main = _main.Get())
        if (main->StateMachine()) main->StateMachine()->OnSwitchedState.Unsubscribe(_stateToken);
}

// Playing opens a level's record, Completed fills in its results and stores it, and Loading
// decides whether enough levels were cleared.
void GameSession::OnSwitchedState(GameState, GameState current) {
    Main* main = _main.Get();
    if (!main) return;
    const PlayStatistics& stats = main->Statistics();
    if (current == GameState::Playing) {
        LevelManager* lm = main->GetLevelManager();
        Level* level = lm ? lm->CurrentLevel() : nullptr;
        const int index = lm ? lm->CurrentLevelIndex() : 0;
        // A reload of the same level keeps counting on the same record.
        if (_current.name.empty() || _current.index != index || !level || level->gameObject()->name() != _current.name) {
            // An empty name means no record is open, as at the start and after each clear. A
            // restart or retry of the same level therefore keeps its start time and counts, while
            // playing a cleared level again gets a new record.
            _current = LevelRecord{};
            _current.index = index;
            _current.name = level ? level->gameObject()->name() : std::string();
            _current.timeLimit = level ? level->TimeLimit() : 0.0f;
            // The statistics count over the whole run, so the level's share is the difference at
            // the clear: 5 restarts here and 7 then give 2.
            _restartsAtStart = stats.restarts;
            _retriesAtStart = stats.retries;
            _playingSince = Engine::Time::time();
        }
    } else if (current == GameState::Completed) {
        // Runs from the first Playing of this record, so failed attempts are included. First
        // played at 40 s and cleared at 65 s gives 25 s, even with a retry in between.
        _current.seconds = Engine::Time::time() - _playingSince;
        _current.restarts = stats.restarts - _restartsAtStart;
        _current.retries = stats.retries - _retriesAtStart;
        _cleared.push_back(_current);
        Engine::Log::Info("[GameSession] cleared level " + std::to_string(_current.index) + " (" + _current.name +
                          ") in " + Engine::ToString(_current.seconds) + " s");
        if (_showProgress) {
            // For long unattended runs: one line a level on stderr, whatever the log level.
            const std::string of = _stopAfterLevels > 0 ? " of " + std::to_string(_stopAfterLevels) : "";
            std::fprintf(stderr, "mercury: %d%s levels cleared (%s in %.1f s of game time)\n",
                         int(_cleared.size()), of.c_str(), _current.name.c_str(), double(_current.seconds));
            std::fflush(stderr);
        }
        // Closes the record, so the next Playing opens a fresh one even for the same index and
        // name.
        _current.name.clear();
    } else if (current == GameState::Loading) {
        // Tested at the load after a clear, when the Completed branch has already stored that
        // level. OnFrameEnd then sees the quit request and writes the summary.
        if (_stopAfterLevels > 0 && stats.levelsCleared >= _stopAfterLevels) Engine::Application::Quit(0);
    }
}

// Measures first and tests for the end afterwards, so the run's last frame is part of the summary.
void GameSession::OnFrameEnd() {
    Engine::Application* app = Engine::Application::Current();
    if (!app) return;
    if (Main* main = _main.Get()) {
        LevelManager* lm = main->GetLevelManager();
        Level* level = lm ? lm->CurrentLevel() : nullptr;
        // Keeps the largest tilt to either side: angles of -12 and 9 leave 12.
        if (StageManager* stage = level ? level->GetStageManager() : nullptr)
            _maxTilt = std::max(_maxTilt, std::fabs(stage->CurrentAngle()));
        const GameState state = main->CurrentState();
        if (level && (state == GameState::Playing || state == GameState::Completed))
            MeasureView(*level, state == GameState::Completed);
    }
    const auto& s = app->settings();
    // A negative limit means none. The small margin absorbs rounding in the clock, so 9.9999995 s
    // counts as having reached 10 s.
    const bool outOfTime = s.seconds >= 0 && double(Engine::Time::time()) >= s.seconds - 1e-6;
    const bool ending = app->quitRequested() || (s.frames >= 0 && app->framesRun() >= s.frames) || outOfTime;
    if (!ending) return;
    // A run asked to clear a number of levels that runs out of time first did not do
    // what it was asked: it says so and ends with status 1 (the summary still tells how far it got).
    const Main* main = _main.Get();
    const int cleared = main ? main->Statistics().levelsCleared : 0;
    // A quit that was already requested keeps its own status. Only the time limit leads to status
    // 1 here; reaching the frame limit does not. For example, 3 of 5 levels at the time limit ends
    // with 1.
    if (outOfTime && !app->quitRequested() && _stopAfterLevels > 0 && cleared < _stopAfterLevels) {
        // One line, on stderr and in the log file alike.
        Engine::Log::UserError("the run reached its --seconds limit (" + Engine::ToString(float(s.seconds)) +
                               " s of game time) with " + std::to_string(cleared) + " of " +
                               std::to_string(_stopAfterLevels) + " levels cleared");
        Engine::Application::Quit(1);
    }
    // Can be reached on more than one frame while the application winds down; _finished keeps the
    // summary to one.
    Finish();
}

// Projects the liquid's core onto the screen and keeps the worst values seen over the run, in
// pixels or as shares of the screen. The play area is the exception: it is overwritten and shows
// the last measured frame.
void GameSession::MeasureView(Level& level, bool cleared) {
    const Engine::Camera* camera = Engine::Camera::main();
    Raymarching::MercuryManager* mercury = level.GetMercuryManager();
    const Raymarching::MercuryController* core = mercury ? mercury->PlayerMercuryController() : nullptr;
    // The width is a divisor further down, so a camera without a usable size is skipped before the
    // frame is counted.
    if (!camera || !core || camera->pixelWidth() <= 0) return;
    const Engine::Rect play = ScreenBand::PlayArea();
    // How far a disc reaches under the bands, and past the screen's sides.
    auto under = [&](Engine::Vector2 p, float radius) {
        // Takes the larger overhang past the two edges, or 0 when the disc is inside. With play.y
        // at 100, a disc at height 110 with radius 30 reaches down to 80 and gives 20.
        return std::max({0.0f, play.y - (p.y - radius), (p.y + radius) - play.yMax()});
    };
    auto offSide = [&](Engine::Vector2 p, float radius) {
        return std::max({0.0f, play.x - (p.x - radius), (p.x + radius) - play.xMax()});
    };
    const Engine::Vector3 centre = core->WorldPosition();
    const Engine::Vector3 c = camera->WorldToScreenPoint(centre);
    // The blob's sphere (its body's scale: what it is drawn as at rest, without the wobble).
    const float worldRadius = 0.5f * std::fabs(core->transform()->lossyScale().x);
    // The pixel radius comes from projecting a second point one radius to the side. A scale of 2
    // gives a world radius of 1; if the centre lands at x 400 and this point at 460, the radius is
    // 60 pixels.
    const Engine::Vector3 edge = camera->WorldToScreenPoint(centre + Engine::Vector3(worldRadius, 0, 0));
    const float radius = std::fabs(edge.x - c.x);
    // A point two world units below the core. It is tested with radius 0, so it tells whether that
    // spot itself is hidden.
    const Engine::Vector3 ahead = camera->WorldToScreenPoint(centre + Engine::Vector3(0, -2.0f, 0));
    ++_view.frames;
    _view.playArea[0] = play.x;
    _view.playArea[1] = play.y;
    _view.playArea[2] = play.width;
    _view.playArea[3] = play.height;
    _view.liquidUnderBands = std::max(_view.liquidUnderBands, under({c.x, c.y}, radius));
    _view.liquidOffSide = std::max(_view.liquidOffSide, offSide({c.x, c.y}, radius));
    _view.aheadUnderBands = std::max(_view.aheadUnderBands, under({ahead.x, ahead.y}, 0));
    // The diameter as a share of the screen's width: a radius of 60 on 800 pixels gives 0.15.
    _view.smallestBlobWidth = std::min(_view.smallestBlobWidth, 2.0f * radius / float(camera->pixelWidth()));
    if (cleared) {
        // The level's lowest drawn piece on the play's plane (the far sky behind it aside).
        float lowest = std::numeric_limits<float>::infinity();
        _renderers.clear();  // kept from frame to frame for its storage
        level.gameObject()->GetComponentsInChildren(_renderers);
        for (const Engine::Renderer* r : _renderers) {
            const Engine::Bounds b = r->bounds();
            // Judged by the centre of the bounds, so a large piece centred near the plane counts
            // even if it reaches further back.
            if (std::fabs(b.center.z) < 5.0f) lowest = std::min(lowest, b.min().y);
        }
        // Stays infinite when no renderer lies near the plane, and there is then nothing to
        // measure.
        if (std::isfinite(lowest)) {
            // Heights count from the bottom of the screen, so this is the empty strip below the
            // level. Row 300 of 1200 gives 0.25, and a level reaching past the lower edge gives 0.
            const float row = camera->WorldToScreenPoint({centre.x, lowest, 0}).y;
            _view.emptyBelowAtClear =
                std::max(_view.emptyBelowAtClear, std::clamp(row / float(camera->pixelHeight()), 0.0f, 1.0f));
        }
    }
}

// Totals come from Main's statistics and are zero without a Main.
std::string GameSession::SummaryJson() const {
    nlohmann::json j;
    const Main* main = _main.Get();
    const PlayStatistics stats = main ? main->Statistics() : PlayStatistics{};
    j["levelsCleared"] = stats.levelsCleared;
    j["restarts"] = stats.restarts;
    j["retries"] = stats.retries;
    j["failures"] = stats.failures;
    j["frames"] = Engine::Time::frameCount();
    j["seconds"] = Engine::Time::time();
    const LevelManager* lm = main ? main->GetLevelManager() : nullptr;
    j["levelIndex"] = lm ? lm->CurrentLevelIndex() : 0;
    j["levelCount"] = lm ? lm->LevelCount() : 0;
    j["maxTiltDegrees"] = _maxTilt;
    nlohmann::json levels = nlohmann::json::array();
    // Lists cleared levels only. Restarts on a level still in progress appear in the totals above
    // but not here, so the two need not add up.
    for (const LevelRecord& r : _cleared)
        levels.push_back({{"index", r.index},
                          {"name", r.name},
                          {"seconds", r.seconds},
                          {"timeLimit", r.timeLimit},
                          {"restarts", r.restarts},
                          {"retries", r.retries}});
    j["levels"] = levels;
    // The smallest width is written as 0 when no frame was measured, since the running minimum has
    // then not met a real value.
    j["view"] = {{"frames", _view.frames},
                 {"playArea", {_view.playArea[0], _view.playArea[1], _view.playArea[2], _view.playArea[3]}},
                 {"liquidUnderBands", _view.liquidUnderBands},
                 {"liquidOffSide", _view.liquidOffSide},
                 {"aheadUnderBands", _view.aheadUnderBands},
                 {"smallestBlobWidth", _view.frames > 0 ? _view.smallestBlobWidth : 0.0f},
                 {"emptyBelowAtClear", _view.emptyBelowAtClear}};
    return j.dump();
}

void GameSession::Finish() {
    // A run stopped by a bad option has nothing to sum up.
    if (_finished || _rejected) return;
    // Also stays silent when status 2 was set somewhere other than in this component's own option
    // checks.
    if (const Engine::Application* app = Engine::Application::Current(); app && app->exitCode() == 2) return;
    // Set before the output, so a summary that fails to write is not tried again from OnDestroy.
    _finished = true;
    const Main* main = _main.Get();
    const PlayStatistics stats = main ? main->Statistics() : PlayStatistics{};
    const std::string line = "[GameSession] summary - levels cleared: " + std::to_string(stats.levelsCleared) +
                             ", restarts: " + std::to_string(stats.restarts) +
                             ", retries: " + std::to_string(stats.retries) +
                             ", frames: " + std::to_string(Engine::Time::frameCount()) +
                             ", seconds: " + Engine::ToString(Engine::Time::time()) +
                             ", max tilt: " + Engine::ToString(_maxTilt);
    Engine::Log::Info(line);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    if (_summaryFile.empty()) return;
    // Replaces whatever an earlier run left in the file, unlike the probe in Awake, which kept it.
    std::ofstream out(_summaryFile, std::ios::trunc);
    out << SummaryJson() << "\n";
    if (!out) Engine::Log::Error("[GameSession] cannot write the summary to " + _summaryFile);
}

}  // namespace Game
