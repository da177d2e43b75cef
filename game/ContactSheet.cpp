/*
 * Samples the screen during a run, keeps the shrunken copies in memory and writes them as one PNG
 * when the run ends. Awake checks the options and hooks the end of the frame; Update decides when
 * Capture runs, and Capture calls Thin when the sheet is full. The frame-end callback calls Write
 * once the run is ending. An empty _file keeps Update idle, and the three tile vectors must stay
 * equal in length and order.
 */
#include "game/ContactSheet.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/app/Application.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/RenderSubsystem.h"
#include "game/Main.h"

namespace Game {

namespace {
Engine::CommandLineOption optSheet("--contact-sheet", "FILE",
                                   "write small copies of the screen taken during the run side by side into FILE (PNG)", "ContactSheet");
Engine::CommandLineOption optSheetOnly("--sheet-only", "",
                                       "with --contact-sheet, draw only the frames the sheet keeps (fast headless runs)", "ContactSheet");
Engine::CommandLineOption optSheetEvery("--sheet-every", "S", "with --contact-sheet, seconds of game time between copies "
                                                              "(default 4; level clears are always taken)", "ContactSheet");
}  // namespace

ENGINE_REGISTER_COMPONENT(ContactSheet);

// Seconds after a clear at which its tile is taken: the badge stands at its peak
// size between 0.2 and 0.3 s after it began (the default pop-up curve).
constexpr float kBadgeDelay = 0.25f;

void ContactSheet::Reflect(Engine::Reflection::TypeBuilder<ContactSheet>& b) {
    b.Field("_main", &ContactSheet::_main)
        .Field("_columns", &ContactSheet::_columns)
        .Field("_downscale", &ContactSheet::_downscale)
        .Field("_maxTiles", &ContactSheet::_maxTiles);
}

void ContactSheet::Awake() {
    _file = Engine::CommandLine::Get("--contact-sheet", "");
    std::string error;
    if (auto s = Engine::CommandLine::GetNumber("--sheet-every", error)) {
        // The negated comparison rejects NaN as well as 0 and negative numbers; isfinite rejects
        // infinity.
        if (!(*s > 0) || !std::isfinite(*s)) error = "--sheet-every expects a number of seconds above 0";
        else _every = float(*s);
    }
    if (error.empty() && !_file.empty()) {
        // A sheet that cannot be written is found out now, not after the whole run.
        const bool existed = std::filesystem::exists(_file);
        // Append mode tests writing without erasing an existing file. A file that the test itself
        // created is removed, so a run that ends without a sheet leaves no empty one behind.
        if (!std::ofstream(_file, std::ios::app)) error = "--contact-sheet: cannot write " + _file + ": " + std::strerror(errno);
        else if (!existed) std::filesystem::remove(_file);
    }
    if (!error.empty()) {
        Engine::Log::UserError(error);
        Engine::Application::Quit(2);
        _file.clear();
        return;
    }
    if (_file.empty()) return;
    _drawOnlyKept = Engine::CommandLine::Has("--sheet-only");
    if (Engine::Application* app = Engine::Application::Current())
        _frameEndToken = app->onFrameEnd.Subscribe([this] {
            Engine::Application* a = Engine::Application::Current();
            const auto& s = a->settings();
            // A negative frame or time limit means that limit is not set. The small tolerance
            // counts a time just short of the limit as reached.
            const bool ending = a->quitRequested() || (s.frames >= 0 && a->framesRun() >= s.frames) ||
                                (s.seconds >= 0 && double(Engine::Time::time()) >= s.seconds - 1e-6);
            if (!ending || _written) return;
            std::string e;
            if (!Write(e)) Engine::Log::Error("[ContactSheet] " + e);
        });
}

void ContactSheet::OnDestroy() {
    // The callback captures this object, so it must not outlive it.
    if (Engine::Application* app = Engine::Application::Current()) app->onFrameEnd.Unsubscribe(_frameEndToken);
}

void ContactSheet::Update() {
    if (_file.empty() || _written) return;
    const Main* main = _main.Get();
    const int cleared = main ? main->Statistics().levelsCleared : 0;
    const float now = Engine::Time::time();
    // A clear is taken a little after it happened, when its badge has popped up.
    if (cleared > _clearedSeen) {
        // Clears close together share one tile, as each moves the time on: a clear at 10.0 s sets
        // 10.25, and another at 10.1 s moves it to 10.35.
        _clearedSeen = cleared;
        _clearShotAt = now + kBadgeDelay;
    }
    if (now >= _clearShotAt) {
        _clearShotAt = std::numeric_limits<float>::infinity();
        // A clear tile also restarts the timed interval. The next time is set before Capture, so
        // if Thin doubles _every there, the longer gap first applies to the copy after next.
        _nextCapture = now + _every;
        Capture(true);
    } else if (now >= _nextCapture) {
        _nextCapture = now + _every;
        Capture(false);
    }
    // A capture reads the frame drawn before it: when the next frame's update will
    // capture, this frame must be drawn.
    if (_drawOnlyKept)
        if (Engine::Application* app = Engine::Application::Current())
            if (auto* render = app->GetSubsystem<Engine::RenderSubsystem>()) {
                render->SetDrawOnRequest(true);
                const float next = now + app->settings().frameDt;
                // Half a frame of margin absorbs rounding in the predicted time. With 0.02 s
                // frames and a capture due at 4.00, now = 3.98 gives 4.01 and requests the draw;
                // now = 3.96 gives 3.99 and does not.
                if (next + 0.5f * app->settings().frameDt >= std::min(_clearShotAt, _nextCapture)) render->RequestDraw();
            }
}

// Clear tiles survive while at least two timed ones remain: for timed, timed, clear, timed, timed,
// the second and fifth go. With fewer timed tiles, every second tile goes whatever its kind, and
// the interval stays as it is.
void ContactSheet::Thin() {
    std::vector<size_t> timed;
    for (size_t i = 0; i < _tiles.size(); ++i)
        if (!_tileIsClear[i]) timed.push_back(i);
    std::vector<bool> drop(_tiles.size(), false);
    if (timed.size() >= 2) {
        for (size_t k = 1; k < timed.size(); k += 2) drop[timed[k]] = true;
        _every *= 2.0f;
    } else {
        for (size_t i = 1; i < _tiles.size(); i += 2) drop[i] = true;
    }
    // Neither loop above drops index 0, so a lone tile must go here; otherwise the loop in Capture
    // would never end with _maxTiles at 1.
    if (_tiles.size() == 1) drop[0] = true;
    size_t kept = 0;
    for (size_t i = 0; i < _tiles.size(); ++i) {
        if (drop[i]) continue;
        // Compacts in place and keeps time order; the test avoids moving a vector onto itself.
        if (kept != i) {
            _tiles[kept] = std::move(_tiles[i]);
            _tileIsClear[kept] = _tileIsClear[i];
            _tileTimes[kept] = _tileTimes[i];
        }
        ++kept;
    }
    _tiles.resize(kept);
    _tileIsClear.resize(kept);
    _tileTimes.resize(kept);
}

void ContactSheet::Capture(bool clear) {
    Engine::Application* app = Engine::Application::Current();
    auto* render = app ? app->GetSubsystem<Engine::RenderSubsystem>() : nullptr;
    // A limit below 1 must return here, since the thinning loop below could never get under it.
    if (!render || _maxTiles < 1) return;
    while (int(_tiles.size()) >= _maxTiles) Thin();
    const int w = render->screenWidth(), h = render->screenHeight();
    const int d = std::max(1, _downscale);
    std::vector<Engine::Color32> screen = render->ReadScreenPixels();
    // The block filter indexes by w and h, so a read of any other size is skipped.
    if (screen.size() != size_t(w) * size_t(h)) return;
    // Integer division leaves out a remainder at the edge: 1918 / 4 gives 479 tile pixels,
    // covering 1916 columns.
    _tileW = w / d;
    _tileH = h / d;
    std::vector<Engine::Color32> tile(size_t(_tileW) * size_t(_tileH));
    // Box filter: each tile pixel is the mean of a d × d block (rows bottom-up as read).
    for (int ty = 0; ty < _tileH; ++ty)
        for (int tx = 0; tx < _tileW; ++tx) {
            unsigned sum[3] = {0, 0, 0};
            for (int y = 0; y < d; ++y)
                for (int x = 0; x < d; ++x) {
                    const Engine::Color32& c = screen[size_t(ty * d + y) * size_t(w) + size_t(tx * d + x)];
                    sum[0] += c.r;
                    sum[1] += c.g;
                    sum[2] += c.b;
                }
            const unsigned n = unsigned(d * d);
            tile[size_t(ty) * size_t(_tileW) + size_t(tx)] =
                Engine::Color32(uint8_t(sum[0] / n), uint8_t(sum[1] / n), uint8_t(sum[2] / n), 255);
        }
    _tiles.push_back(std::move(tile));
    _tileIsClear.push_back(clear);
    _tileTimes.push_back(Engine::Time::time());
}

bool ContactSheet::Write(std::string& error) {
    // Set before anything can fail, so a failed write is not tried again at the next frame end and
    // Update takes no more copies.
    _written = true;
    if (_tiles.empty()) {
        error = _file + ": no frames were taken (is drawing off?)";
        return false;
    }
    // At least one column avoids a division by zero below. Eight tiles with _columns at 6 give 6
    // columns and (8 + 5) / 6 = 2 rows.
    const int cols = std::max(1, std::min(_columns, int(_tiles.size())));
    const int rows = (int(_tiles.size()) + cols - 1) / cols;
    const int gap = 4;
    const int W = cols * _tileW + (cols + 1) * gap, H = rows * _tileH + (rows + 1) * gap;
    // The fill colour remains visible in the gaps and in unused cells of the last row.
    std::vector<Engine::Color32> sheet(size_t(W) * size_t(H), Engine::Color32(20, 22, 28, 255));
    for (size_t i = 0; i < _tiles.size(); ++i) {
        // With 6 columns and 480 × 270 tiles, index 7 falls in column 1, row 1, so cx = 4 + 484 =
        // 488 and cy = 4 + 274 = 278.
        const int cx = gap + int(i % size_t(cols)) * (_tileW + gap);
        const int cy = gap + int(i / size_t(cols)) * (_tileH + gap);
        for (int y = 0; y < _tileH; ++y) {
            // Tiles are bottom-up; the sheet is written top-down.
            const Engine::Color32* src = &_tiles[i][size_t(_tileH - 1 - y) * size_t(_tileW)];
            std::copy(src, src + _tileW, &sheet[size_t(cy + y) * size_t(W) + size_t(cx)]);
        }
    }
    // This stb setting is global, and the copy loop has already flipped the rows, so it is
    // switched off explicitly.
    stbi_flip_vertically_on_write(0);
    if (!stbi_write_png(_file.c_str(), W, H, 4, sheet.data(), W * 4)) {
        error = _file + ": cannot write the PNG file";
        return false;
    }
    char span[64];
    // Front and back are the earliest and latest times because Capture appends and Thin preserves
    // order.
    std::snprintf(span, sizeof span, "%.1f s to %.1f s", double(_tileTimes.front()), double(_tileTimes.back()));
    Engine::Log::Info("[ContactSheet] wrote " + std::to_string(_tiles.size()) + " frames to " + _file + " (" + span +
                      " of game time)");
    std::printf("contact sheet: %s (%zu frames, %s of game time)\n", _file.c_str(), _tiles.size(), span);
    std::fflush(stdout);
    return true;
}

}  // namespace Game
