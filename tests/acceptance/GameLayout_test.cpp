// The layout of the game's interface on phone and desktop windows, read from the
// game's own UI dump (--ui-layout) after real runs: the top band (level label,
// pause, retry, progress) and the bottom band (tilt slider) stay inside the screen
// and its safe margins, apart from each other and from the play area between them;
// the controls of a band do not overlap; every text fits its box; the buttons of
// the title, the level select and the pause menu are on screen and apart; text
// scales with the screen; in play, the camera keeps the liquid and the way ahead
// between the bands.
#include <unistd.h>

#include <future>
#include <map>

#include "GameRun.h"

namespace {

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
    double xMax() const { return x + w; }
    double yMax() const { return y + h; }
    bool Overlaps(const Box& o) const {
        const double e = 0.5;  // shared edges are not overlaps
        return x < o.xMax() - e && o.x < xMax() - e && y < o.yMax() - e && o.y < yMax() - e;
    }
    bool Inside(const Box& o, double slack = 1.0) const {
        return x >= o.x - slack && y >= o.y - slack && xMax() <= o.xMax() + slack && yMax() <= o.yMax() + slack;
    }
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "[" << b.x << ", " << b.y << ", " << b.w << " x " << b.h << "]";
}

struct Element {
    std::string path;
    Box rect;
    bool drawn = false, selectable = false, interactable = false, hasText = false;
    std::string text;
    double textW = 0, textH = 0;
};

struct Layout {
    int width = 0, height = 0;
    std::vector<Element> elements;
    std::string output;
    const Element* Find(const std::string& path) const {
        for (const Element& e : elements)
            if (e.path == path) return &e;
        return nullptr;
    }
    std::vector<const Element*> Under(const std::string& prefix) const {
        std::vector<const Element*> out;
        for (const Element& e : elements)
            if (e.path.rfind(prefix, 0) == 0) out.push_back(&e);
        return out;
    }
};

struct Size {
    int w, h;
};
const Size kSizes[] = {{540, 960}, {1080, 1920}, {1080, 2400}, {1920, 1080}};

std::string SizeName(Size s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

// One run of the game at a window size: the script opens a screen, the dump tells
// where everything is at the end.
Layout Measure(Size size, const std::string& screen, const std::string& script) {
    // Per process: the layout tests may run side by side, each measuring on its own.
    const std::string name = "layout-" + std::to_string(getpid()) + "-" + screen + "-" + SizeName(size);
    const GameRun::fs::path dir = GameRun::FreshDir(name);
    std::string args = "--render off --frames 80 --width " + std::to_string(size.w) + " --height " +
                       std::to_string(size.h) + " --ui-layout " + (dir / "ui.json").string();
    if (!script.empty()) {
        std::ofstream(dir / "menus.input") << script;
        args += " --input " + (dir / "menus.input").string();
    }
    GameRun::Result r = GameRun::Run(name, args, false);
    Layout l;
    l.output = r.output;
    const auto j = nlohmann::json::parse(GameRun::ReadFile(dir / "ui.json"), nullptr, false);
    if (!j.is_object()) return l;
    l.width = j["screen"][0];
    l.height = j["screen"][1];
    for (const auto& e : j["elements"]) {
        Element el;
        el.path = e["path"];
        el.rect = {e["rect"][0], e["rect"][1], e["rect"][2], e["rect"][3]};
        el.drawn = e.value("drawn", false);
        el.selectable = e.contains("selectable");
        el.interactable = e.value("selectable", false);
        if (e.contains("text")) {
            el.hasText = true;
            el.text = e["text"];
            el.textW = e["textSize"][0];
            el.textH = e["textSize"][1];
        }
        l.elements.push_back(el);
    }
    return l;
}

const char* kScripts[][2] = {
    {"title", ""},
    {"play", "5 tap Play\n"},
    {"pause", "5 tap Play\n50 tap Pause\n"},
    {"levels", "5 tap Levels\n"},
};

// Every run at once (each is its own process).
std::map<std::string, Layout> MeasureAll() {
    std::map<std::string, std::future<Layout>> runs;
    for (Size s : kSizes)
        for (auto& [screen, script] : kScripts)
            runs[std::string(screen) + " " + SizeName(s)] =
                std::async(std::launch::async, Measure, s, std::string(screen), std::string(script));
    std::map<std::string, Layout> out;
    for (auto& [key, f] : runs) out[key] = f.get();
    return out;
}

const std::map<std::string, Layout>& Layouts() {
    static const std::map<std::string, Layout> all = MeasureAll();
    return all;
}

// Texts fit their boxes and nothing drawn leaves the screen.
void CheckTextsAndScreen(const Layout& l, const std::string& where) {
    const Box screen{0, 0, double(l.width), double(l.height)};
    for (const Element& e : l.elements) {
        if (!e.drawn && !e.hasText) continue;
        if (e.path.find("/Curtain") != std::string::npos || e.path.find("/Confetti") != std::string::npos) continue;
        if (e.drawn) {  // NOLINT
            EXPECT_TRUE(e.rect.Inside(screen)) << where << ": " << e.path << " " << e.rect << " is off screen";
        }
        if (e.hasText && !e.text.empty()) {
            EXPECT_LE(e.textW, e.rect.w + 1) << where << ": \"" << e.text << "\" is wider than its box " << e.path;
            EXPECT_LE(e.textH, e.rect.h + 1) << where << ": \"" << e.text << "\" is taller than its box " << e.path;
        }
    }
}

TEST(GameLayout, TheBandsKeepToTheirEdgesAndLeaveThePlayAreaFree) {
    for (Size s : kSizes)
        for (const char* screen : {"play", "pause"}) {
            const std::string where = std::string(screen) + " " + SizeName(s);
            const Layout& l = Layouts().at(where);
            ASSERT_GT(l.width, 0) << where << "\n" << l.output;
            ASSERT_EQ(l.width, s.w);
            ASSERT_EQ(l.height, s.h);
            const Element* top = l.Find("Canvas/Top Band");
            const Element* bottom = l.Find("Canvas/Bottom Band");
            ASSERT_TRUE(top && bottom) << where;
            const Box screenBox{0, 0, double(l.width), double(l.height)};
            EXPECT_TRUE(top->rect.Inside(screenBox)) << where << top->rect;
            EXPECT_TRUE(bottom->rect.Inside(screenBox)) << where << bottom->rect;
            EXPECT_FALSE(top->rect.Overlaps(bottom->rect)) << where;
            // Safe margins: clear of the edges, more so on tall phones.
            const double tall = double(s.h) / s.w > 1.95 ? 0.03 * s.h : 0.01 * s.h;
            EXPECT_LE(top->rect.yMax(), s.h - tall) << where;
            EXPECT_GE(bottom->rect.y, (double(s.h) / s.w > 1.95 ? 0.02 * s.h : 0.01 * s.h)) << where;
            // The play area between the bands: most of a portrait screen, a good part of a landscape one.
            const double play = top->rect.y - bottom->rect.yMax();
            EXPECT_GE(play / s.h, s.h > s.w ? 0.6 : 0.4) << where;

            // Every control of a band inside its band; the band's controls apart.
            for (const char* band : {"Canvas/Top Band/", "Canvas/Bottom Band/"}) {
                const Box& bandBox = band[7] == 'T' ? top->rect : bottom->rect;
                for (const Element* e : l.Under(band)) {
                    if (!e->drawn) continue;
                    EXPECT_TRUE(e->rect.Inside(bandBox)) << where << ": " << e->path << " " << e->rect;
                }
            }
            const char* controls[] = {"Canvas/Top Band/Level Number", "Canvas/Top Band/Mute", "Canvas/Top Band/Pause", "Canvas/Top Band/Retry",
                                      "Canvas/Top Band/Progress"};
            for (size_t a = 0; a < 5; ++a)
                for (size_t b = a + 1; b < 5; ++b) {
                    const Element* ea = l.Find(controls[a]);
                    const Element* eb = l.Find(controls[b]);
                    ASSERT_TRUE(ea && eb) << where << controls[a] << controls[b];
                    EXPECT_FALSE(ea->rect.Overlaps(eb->rect)) << where << ": " << ea->path << " and " << eb->path;
                }
            // The slider's handle, where a thumb holds it, stays in the bottom band.
            const Element* handle = l.Find("Canvas/Bottom Band/StageControlsSlider/Handle Slide Area/Handle");
            ASSERT_TRUE(handle) << where;
            EXPECT_TRUE(handle->rect.Inside(bottom->rect)) << where << handle->rect;
            CheckTextsAndScreen(l, where);
        }
}

TEST(GameLayout, MenuButtonsAreOnScreenApartAndTheirTextsFit) {
    const std::map<std::string, std::string> menus = {
        {"title", "Canvas/Screens/Title/"}, {"levels", "Canvas/Screens/LevelSelect/"}, {"pause", "Canvas/Screens/Pause/"}};
    for (Size s : kSizes)
        for (const auto& [screen, prefix] : menus) {
            const std::string where = screen + " " + SizeName(s);
            const Layout& l = Layouts().at(where);
            ASSERT_GT(l.width, 0) << where << "\n" << l.output;
            std::vector<const Element*> buttons;
            for (const Element* e : l.Under(prefix))
                if (e->selectable) buttons.push_back(e);
            EXPECT_GE(buttons.size(), screen == "levels" ? 13u : 2u) << where;
            const Box screenBox{0, 0, double(l.width), double(l.height)};
            for (size_t a = 0; a < buttons.size(); ++a) {
                EXPECT_TRUE(buttons[a]->rect.Inside(screenBox)) << where << ": " << buttons[a]->path << buttons[a]->rect;
                // A thumb's size at least: 40 pixels of a screen whose shorter side is
                // 1080 (the shorter side, because a landscape window is as tall in the hand).
                EXPECT_GE(std::min(buttons[a]->rect.w, buttons[a]->rect.h), 40.0 * std::min(s.w, s.h) / 1080.0 * 0.9)
                    << where << ": " << buttons[a]->path;
                for (size_t b = a + 1; b < buttons.size(); ++b)
                    EXPECT_FALSE(buttons[a]->rect.Overlaps(buttons[b]->rect))
                        << where << ": " << buttons[a]->path << " and " << buttons[b]->path;
            }
            CheckTextsAndScreen(l, where);
        }
}

// The intro card of each shipped level, on the smallest screen: a run that names the
// level plays it at once, so the card is up a moment after the start.
nlohmann::json IntroDump(size_t level) {
    const std::string name = "layout-intro-" + std::to_string(getpid()) + "-" + std::to_string(level);
    const GameRun::fs::path dir = GameRun::FreshDir(name);
    GameRun::Result r = GameRun::Run(name, "--render off --frames 30 --level " + std::to_string(level) +
                                               " --ui-layout " + (dir / "ui.json").string(),
                                     false);
    return nlohmann::json::parse(GameRun::ReadFile(dir / "ui.json"), nullptr, false);
}

TEST(GameLayout, EveryLevelHasANameAndAHintThatFitTheIntroCard) {
    const auto names = GameRun::LevelNames();
    std::vector<std::future<nlohmann::json>> runs;
    for (size_t i = 0; i < names.size(); ++i) runs.push_back(std::async(std::launch::async, IntroDump, i));
    for (size_t i = 0; i < names.size(); ++i) {
        const nlohmann::json j = runs[i].get();
        ASSERT_TRUE(j.is_object()) << names[i];
        int texts = 0;
        for (const auto& e : j["elements"]) {
            const std::string path = e["path"];
            if (path.rfind("Canvas/Screens/Intro/", 0) != 0 || !e.contains("text")) continue;
            const std::string text = e["text"];
            EXPECT_FALSE(text.empty()) << names[i] << ": " << path;
            EXPECT_LE(e["textSize"][0].get<double>(), e["rect"][2].get<double>() + 1) << names[i] << ": " << text;
            EXPECT_LE(e["textSize"][1].get<double>(), e["rect"][3].get<double>() + 1) << names[i] << ": " << text;
            ++texts;
        }
        EXPECT_EQ(texts, 3) << names[i] << ": the intro card (number, name, hint) is not shown";
    }
}

// The level camera during real play, from the run's summary (its "view"): an
// autoplay run through a level at every window size keeps the player's blob and
// the way ahead of it out from under the bands, the blob on screen sideways and
// large on a portrait phone, and leaves no empty screen below the stage after the
// clear. The second level has a division field (the blob shrinks there, so only
// the first one is held to the blob's width).
nlohmann::json ViewOfAutoplay(Size size, int level) {
    const std::string name = "layout-view-" + std::to_string(getpid()) + "-" + std::to_string(level) + "-" + SizeName(size);
    GameRun::Result r = GameRun::Run(name, "--render off --autoplay --seed 1 --level " + std::to_string(level) +
                                               " --levels 1 --seconds 120 --width " + std::to_string(size.w) +
                                               " --height " + std::to_string(size.h));
    nlohmann::json s = r.Summary();
    if (!s.is_object() || s.value("levelsCleared", 0) != 1) return {{"error", r.output}};
    return s["view"];
}

TEST(GameLayout, TheCameraFramesTheLiquidAndTheWayAheadBetweenTheBands) {
    const int levels[] = {0, 2};
    std::map<std::string, std::future<nlohmann::json>> runs;
    for (Size s : kSizes)
        for (int level : levels)
            runs[SizeName(s) + " level " + std::to_string(level)] = std::async(std::launch::async, ViewOfAutoplay, s, level);
    for (Size s : kSizes)
        for (int level : levels) {
            const std::string where = SizeName(s) + " level " + std::to_string(level);
            const nlohmann::json v = runs[where].get();
            ASSERT_FALSE(v.contains("error")) << where << ": the level was not cleared\n" << v["error"].get<std::string>();
            EXPECT_GT(v["frames"].get<int>(), 100) << where;
            // Measured against the real bands, not the whole screen.
            const double playBottom = v["playArea"][1], playHeight = v["playArea"][3];
            EXPECT_GT(playBottom, 0.05 * s.h) << where;
            EXPECT_LT(playBottom + playHeight, 0.95 * s.h) << where;
            EXPECT_LE(v["liquidUnderBands"].get<double>(), 0.5) << where << ": the blob went under a band";
            EXPECT_LE(v["aheadUnderBands"].get<double>(), 0.5) << where << ": the way ahead went under a band";
            EXPECT_LE(v["liquidOffSide"].get<double>(), 0.5) << where << ": the blob left the screen sideways";
            EXPECT_LE(v["emptyBelowAtClear"].get<double>(), 0.01) << where << ": empty screen below the stage at the clear";
            if (level == 0 && s.h > s.w) {
                EXPECT_GE(v["smallestBlobWidth"].get<double>(), 0.095) << where << ": the player's blob is a dot";
            }
        }
}

TEST(GameLayout, TextScalesWithTheScreen) {
    const Element* small = Layouts().at("play 540x960").Find("Canvas/Top Band/Level Number");
    const Element* large = Layouts().at("play 1080x1920").Find("Canvas/Top Band/Level Number");
    ASSERT_TRUE(small && large);
    EXPECT_NEAR(large->textH / small->textH, 2.0, 0.15);
    EXPECT_NEAR(large->rect.h / small->rect.h, 2.0, 0.05);
}

}  // namespace
