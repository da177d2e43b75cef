// The game in a real X window (an Xvfb server): the mouse drags the tilt slider,
// R retries, Escape quits. The log, the summary and two screenshots of the window
// (before and during the drag) show that the stage tilted, the retry counted and
// the game ended with status 0. And without any display the game says so and stops
// with status 2 instead of running invisibly.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>

#include "GameRun.h"
#include "engine/core/Diagnostics.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool HaveTool(const std::string& name) { return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0; }

// A child process started with posix_spawnp; killed (by its own id) if still running
// when the handle goes.
struct Child {
    pid_t pid = -1;
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& out) {
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        std::vector<std::string> envText;
        for (char** e = environ; *e; ++e) {
            std::string v = *e;
            bool replaced = false;
            for (const std::string& n : env) replaced = replaced || v.rfind(n.substr(0, n.find('=') + 1), 0) == 0;
            if (!replaced) envText.push_back(v);
        }
        for (const std::string& n : env) envText.push_back(n);
        std::vector<char*> envp;
        for (std::string& v : envText) envp.push_back(v.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        const int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0) pid = -1;
        return rc == 0;
    }
    // The exit status, or nothing if it did not end within the time.
    std::optional<int> Wait(std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            int st = 0;
            if (waitpid(pid, &st, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
            }
            std::this_thread::sleep_for(50ms);
        }
        return std::nullopt;
    }
};

std::string Output(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

// An X window dump (xwd, ZPixmap, 24 or 32 bits a pixel) read into RGB.
struct Shot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    bool Read(const fs::path& file) {
        const std::string d = GameRun::ReadFile(file);
        auto u32 = [&](size_t i) {
            return uint32_t(uint8_t(d[i])) << 24 | uint32_t(uint8_t(d[i + 1])) << 16 | uint32_t(uint8_t(d[i + 2])) << 8 |
                   uint32_t(uint8_t(d[i + 3]));
        };
        if (d.size() < 100) return false;
        const uint32_t headerSize = u32(0), format = u32(8), w = u32(16), h = u32(20), byteOrder = u32(28),
                       bpp = u32(44), stride = u32(48), ncolors = u32(76);
        if (format != 2 || (bpp != 32 && bpp != 24)) return false;
        const size_t start = headerSize + size_t(ncolors) * 12;
        if (d.size() < start + size_t(stride) * h) return false;
        width = int(w);
        height = int(h);
        rgb.resize(size_t(w) * h * 3);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const uint8_t* p = reinterpret_cast<const uint8_t*>(d.data()) + start + size_t(y) * stride + x * (bpp / 8);
                // Masks ff0000 / ff00 / ff: least significant byte first is B, G, R.
                const uint8_t r = byteOrder == 0 ? p[2] : p[bpp == 32 ? 1 : 0];
                const uint8_t g = p[byteOrder == 0 ? 1 : (bpp == 32 ? 2 : 1)];
                const uint8_t b = byteOrder == 0 ? p[0] : p[bpp == 32 ? 3 : 2];
                uint8_t* o = &rgb[(size_t(y) * w + x) * 3];
                o[0] = r, o[1] = g, o[2] = b;
            }
        return true;
    }
    // Mean absolute difference per channel over a rectangle (top-left origin).
    double Difference(const Shot& other, int x0, int y0, int w, int h) const {
        double sum = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                for (int c = 0; c < 3; ++c) {
                    const size_t i = (size_t(y) * width + x) * 3 + c;
                    sum += std::abs(int(rgb[i]) - int(other.rgb[i]));
                }
        return sum / (double(w) * h * 3);
    }
    // How many distinct grey levels (luma / 8) the rectangle holds: a drawn frame has many.
    int Levels(int x0, int y0, int w, int h) const {
        std::vector<bool> seen(32);
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
                const int l = (p[0] * 3 + p[1] * 6 + p[2]) / 10 / 8;
                if (!seen[size_t(l)]) seen[size_t(l)] = true, ++n;
            }
        return n;
    }
};

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(100ms);
    }
    return done();
}

bool LogHas(const fs::path& log, const std::string& text) {
    return GameRun::ReadFile(log).find(text) != std::string::npos;
}

TEST(GameWindow, DragRetryAndQuitInARealXWindow) {
    for (const char* tool : {"Xvfb", "xdotool", "xwd"})
        ASSERT_TRUE(HaveTool(tool)) << tool << " is missing: scripts/setup-deps.sh installs xvfb, xdotool and x11-apps";
    const fs::path dir = GameRun::FreshDir("window");

    // A display number nobody uses.
    int display = 90;
    while (display < 200 && fs::exists("/tmp/.X11-unix/X" + std::to_string(display))) ++display;
    ENGINE_STRING_CONCAT_WARNINGS_OFF
    const std::string name = ":" + std::to_string(display);
    ENGINE_STRING_CONCAT_WARNINGS_ON
    Child xvfb;
    ASSERT_TRUE(xvfb.Start({"Xvfb", name, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {}, dir / "xvfb.txt"));
    ASSERT_TRUE(WaitFor([&] { return fs::exists("/tmp/.X11-unix/X" + std::to_string(display)); }, 10s))
        << GameRun::ReadFile(dir / "xvfb.txt");
    setenv("DISPLAY", name.c_str(), 1);

    const fs::path log = dir / "log.txt";
    Child game;
    ASSERT_TRUE(game.Start({std::string(MERCURY_BINARY_DIR) + "/mercury", "--level", "0", "--data-dir",
                            (dir / "data").string(), "--log", log.string(), "--summary",
                            (dir / "summary.json").string(), "--seconds", "120"},
                           {"DISPLAY=" + name, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"}, dir / "out.txt"));
    std::string window;
    ASSERT_TRUE(WaitFor(
        [&] {
            window = Output("xdotool search --name '^Mercury$' 2>/dev/null | head -n 1");
            while (!window.empty() && (window.back() == '\n' || window.back() == ' ')) window.pop_back();
            return !window.empty() && LogHas(log, "[Main] change state - on enter: playing state");
        },
        60s))
        << GameRun::ReadFile(dir / "out.txt");

    // Where the window is, and where the tilt slider's handle sits in it: the canvas is
    // laid out from a 1080 x 1920 reference, the slider's centre 111 units above the
    // bottom band's foot (24 units of margin) at the middle of the width.
    int wx = 0, wy = 0, ww = 0, wh = 0;
    {
        const std::string g = Output("xdotool getwindowgeometry --shell " + window);
        auto num = [&](const std::string& key) {
            const auto at = g.find(key + "=");
            return at == std::string::npos ? 0 : std::atoi(g.c_str() + at + key.size() + 1);
        };
        wx = num("X"), wy = num("Y"), ww = num("WIDTH"), wh = num("HEIGHT");
    }
    ASSERT_GT(ww, 100) << window;
    ASSERT_GT(wh, 100) << window;
    const double scale = std::sqrt(ww / 1080.0 * wh / 1920.0);
    const int handleX = ww / 2, handleY = int(wh - (24 + 125 - 14) * scale);

    // The play area between the bands, where the stage is drawn.
    const int top = wy + int(300 * scale), height = int(wh - 600 * scale);
    // Screenshots are taken until they show what is waited for (a slow machine draws
    // its first frames late), within a generous limit.
    auto shoot = [&](const char* name, Shot& shot) {
        return std::system(("xwd -root -silent > " + (dir / name).string()).c_str()) == 0 && shot.Read(dir / name) &&
               wx + ww <= shot.width && wy + wh <= shot.height;
    };
    // The still stage, once the window shows a drawn frame.
    Shot before;
    ASSERT_TRUE(WaitFor([&] { return shoot("before.xwd", before) && before.Levels(wx, top, ww, height) > 6; }, 60s))
        << "the window shows no drawn frame\n" << GameRun::ReadFile(dir / "out.txt");
    // Past the level's intro card, so that what changes next is the stage.
    std::this_thread::sleep_for(3000ms);
    ASSERT_TRUE(shoot("before.xwd", before));

    // Press on the handle and drag it most of the way to the right, holding it there.
    const std::string w = " --window " + window + " ";
    ASSERT_EQ(std::system(("xdotool mousemove" + w + std::to_string(handleX) + " " + std::to_string(handleY) +
                           " mousedown 1")
                              .c_str()),
              0);
    for (int i = 1; i <= 8; ++i) {
        std::this_thread::sleep_for(120ms);
        std::system(("xdotool mousemove" + w + std::to_string(handleX + i * int(ww * 0.05)) + " " +
                     std::to_string(handleY))
                        .c_str());
    }
    // Held there, the stage tilts: the play area changes on screen.
    Shot during;
    const bool moved = WaitFor(
        [&] { return shoot("during.xwd", during) && during.Difference(before, wx, top, ww, height) > 2.0; }, 60s);
    std::system("xdotool mouseup 1");
    std::this_thread::sleep_for(500ms);

    // R retries, Escape (no menu open) quits.
    std::system(("xdotool key" + w + "r").c_str());
    ASSERT_TRUE(WaitFor([&] { return LogHas(log, "[Main.OnClickRetryLevelButton]"); }, 30s))
        << GameRun::ReadFile(dir / "out.txt");
    std::this_thread::sleep_for(500ms);
    std::system(("xdotool key" + w + "Escape").c_str());
    const std::optional<int> status = game.Wait(60s);
    ASSERT_TRUE(status.has_value()) << "the game did not quit on Escape\n" << GameRun::ReadFile(dir / "out.txt");
    EXPECT_EQ(*status, 0) << GameRun::ReadFile(dir / "out.txt");

    // The log and the summary: one retry, the quit, a tilted stage.
    int retries = 0;
    bool quit = false;
    GameRun::Result r;
    r.dir = dir;
    for (const std::string& m : r.Log()) {
        retries += m == "[Main.OnClickRetryLevelButton]";
        quit = quit || m == "[GameControls] quit";
    }
    EXPECT_EQ(retries, 1);
    EXPECT_TRUE(quit);
    const auto summary = r.Summary();
    ASSERT_TRUE(summary.is_object()) << GameRun::ReadFile(dir / "out.txt");
    EXPECT_EQ(summary["retries"], 1);
    EXPECT_GT(summary["maxTiltDegrees"].get<double>(), 10.0) << summary.dump();

    // The screenshots: the play area between the bands changed while the stage was tilted.
    EXPECT_TRUE(moved) << "the stage did not move on screen";
    EXPECT_GT(during.Levels(wx, top, ww, height), 6) << "the window shows no drawn frame";
}

TEST(GameWindow, WithoutADisplayTheGameSaysSoAndStopsWithStatusTwo) {
    const fs::path dir = GameRun::FreshDir("no-display");
    // Without XDG_RUNTIME_DIR too, as on a bare CI machine: no driver library may add
    // a complaint of its own to the one line.
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR " +
                            std::string(MERCURY_BINARY_DIR) + "/mercury --quiet --frames 5 --data-dir " +
                            (dir / "data").string() + " 2>&1; echo \"status $?\"";
    const std::string out = Output(cmd);
    EXPECT_EQ(out.rfind("mercury: no display", 0), 0u) << out;
    EXPECT_NE(out.find("use --headless"), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << "one line and the status:\n" << out;
    EXPECT_NE(out.find("status 2"), std::string::npos) << out;
}

}  // namespace
