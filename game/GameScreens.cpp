/*
 * Builds the menus, the level intro, the clear celebration and the curtain between levels in code,
 * and runs them. The open menus form a stack: the menu methods change it and call
 * RefreshVisibility, which derives from it the active screen, the play bands and the stopped
 * clock. State machine and level load events time the attempt, record clears and set flags and
 * ages, which Update turns into loads, fades and motion frame by frame. Awake has to build the
 * screens before the stack is first shown, and Start subscribes once Main's state machine exists.
 */
#include "game/GameScreens.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

#include "engine/core/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/Level.h"
#include "game/LevelManager.h"
#include "game/Main.h"
#include "game/SceneExtras.h"
#include "game/SoundSettings.h"
#include "game/UIManager.h"
#include "game/WorldList.h"

namespace Game {

ENGINE_REGISTER_COMPONENT(GameScreens);
// After Main (whose Start makes the state machine) and before the session's summary.
ENGINE_EXECUTION_ORDER(GameScreens, 50);

void GameScreens::Reflect(Engine::Reflection::TypeBuilder<GameScreens>& b) {
    b.Field("_main", &GameScreens::_main)
        .Field("_uiManager", &GameScreens::_uiManager)
        .Field("_canvas", &GameScreens::_canvas)
        .Field("_topBand", &GameScreens::_topBand)
        .Field("_bottomBand", &GameScreens::_bottomBand)
        .Field("_pauseButton", &GameScreens::_pauseButton)
        .Field("_worldList", &GameScreens::_worldList)
        .Field("_introSeconds", &GameScreens::_introSeconds)
        .Field("_curtainCloseSeconds", &GameScreens::_curtainCloseSeconds)
        .Field("_curtainOpenSeconds", &GameScreens::_curtainOpenSeconds);
}

namespace {

using Engine::Color;
using Engine::Vector2;

const Color kInk{0.06f, 0.07f, 0.11f, 1};
const Color kPaper{0.97f, 0.97f, 1.0f, 1};
const Color kMuted{0.72f, 0.76f, 0.86f, 1};
const Color kLocked{0.20f, 0.22f, 0.30f, 1};

// The shapes made while the screens are built, shared per size; the screens own them
// (they go with the scene, while the renderer that uploaded them still runs).
using SpriteCache = std::map<std::tuple<int, int, int>, std::shared_ptr<Engine::Sprite>>;
// Points at the component's own cache while Build runs and is null at other times.
SpriteCache* g_sprites = nullptr;

// A white rounded rectangle of w × h texels with corner radius r (soft one-texel
// edge), tinted by the image colour.
std::shared_ptr<Engine::Sprite> RoundedSprite(int w, int h, int r) {
    // Outside Build the cache is this local one, so the sprite is made for this call and not
    // shared.
    SpriteCache local;
    SpriteCache& cache = g_sprites ? *g_sprites : local;
    w = std::max(2, w);
    h = std::max(2, h);
    // A radius of at most half the shorter side keeps r <= w - r and r <= h - r, which std::clamp
    // needs of its bounds below.
    r = std::clamp(r, 0, std::min(w, h) / 2);
    // The slot is a reference into the map, so filling it at the end also stores the sprite for
    // the next request of the same size.
    auto& slot = cache[{w, h, r}];
    if (slot) return slot;
    auto tex = std::make_shared<Engine::Texture2D>(w, h, true, false);
    std::vector<Engine::Color32> px(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Distance outside the rounded rectangle, from the nearest corner centre.
            const float cx = std::clamp(x + 0.5f, float(r), float(w - r));
            const float cy = std::clamp(y + 0.5f, float(r), float(h - r));
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) - float(r);
            // The edge itself (d = 0) gets half alpha, and half a texel either way reaches 1 or 0.
            // For w = h = 10 and r = 4, texel (0, 0) lies 4.95 from its corner centre, so d is
            // 0.95 and alpha 0; texel (0, 5) has d = -0.5 and alpha 1.
            const float a = std::clamp(0.5f - d, 0.0f, 1.0f);
            px[size_t(y) * size_t(w) + size_t(x)] = Engine::Color32(255, 255, 255, uint8_t(std::lround(a * 255)));
        }
    tex->SetPixels32(px);
    tex->Apply();
    slot = Engine::Sprite::Create(tex);
    return slot;
}

// Makes a child rectangle in the parent's scene. Anchors are fractions of the parent. Where they
// coincide, size is the rectangle's own size; where they lie apart, size is added to the span
// between them, so {-40, 0} leaves the child 40 units narrower than that span.
Engine::RectTransform* Node(Engine::RectTransform* parent, const std::string& name, Vector2 anchorMin,
                            Vector2 anchorMax, Vector2 pivot, Vector2 position, Vector2 size) {
    Engine::GameObject* go = Engine::GameObject::Create(name, parent->gameObject()->scene());
    go->transform()->SetParent(parent->transform(), false);
    auto* rt = go->AddComponent<Engine::RectTransform>();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetPivot(pivot);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(position);
    return rt;
}

// A rectangle that fills its parent.
Engine::RectTransform* Fill(Engine::RectTransform* parent, const std::string& name) {
    return Node(parent, name, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
}

// Adds a tinted image to a rectangle. A radius of 0 leaves it without a sprite, as a plain block.
// With a radius, the shape is made from the rectangle's size at this moment, so the size must be
// set before the call. takesTouches decides whether the image stops a tap or lets it through to
// what lies beneath.
Engine::Image* Panel(Engine::RectTransform* rt, Color color, float radius, bool takesTouches) {
    auto* img = rt->gameObject()->AddComponent<Engine::Image>();
    img->SetColor(color);
    img->SetRaycastTarget(takesTouches);
    if (radius > 0) {
        // Half the size in canvas units is sharp enough for a soft shape, and the
        // canvas scales uniformly, so the corners stay round on every screen.
        const Vector2 s = rt->size();
        // The Play face of 620 x 190 units with radius 44 becomes a 310 x 95 texel sprite with
        // radius 22.
        img->SetSprite(RoundedSprite(int(s.x * 0.5f), int(s.y * 0.5f), int(radius * 0.5f)));
    }
    return img;
}

// The text sits on a child of its own that fills the parent and ignores touches, so a tap on the
// words lands on the button face behind them.
Engine::Text* Label(Engine::RectTransform* parent, const std::string& name, const std::string& text, int size,
                    Color color, Engine::TextAnchor align = Engine::TextAnchor::MiddleCenter) {
    auto* t = Fill(parent, name)->gameObject()->AddComponent<Engine::Text>();
    t->SetText(text);
    t->SetFontSize(size);
    t->SetColor(color);
    t->SetAlignment(align);
    t->SetRaycastTarget(false);
    return t;
}

// Builds a button with two children in a fixed order: the shadow as child 0 and the face as child
// 1. BuildTitle and BuildPause fetch the face with GetChild(1) to put their own labels on it, so a
// child added before the face would break them. An empty text leaves the face without a label.
Engine::Button* MakeButton(Engine::RectTransform* parent, const std::string& name, Vector2 position, Vector2 size,
                           Color color, const std::string& text, int fontSize, Color textColor) {
    auto* rt = Node(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    // A soft shadow under the face.
    auto* shadow = Node(rt, "Shadow", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, -8}, {0, 0});
    Panel(shadow, {0, 0, 0, 0.28f}, size.y * 0.5f, false);
    auto* face = Fill(rt, "Face");
    Engine::Image* img = Panel(face, color, std::min(size.y * 0.5f, 44.0f), true);
    auto* button = rt->gameObject()->AddComponent<Engine::Button>();
    button->SetTargetGraphic(img);
    if (!text.empty()) Label(face, "Label", text, fontSize, textColor);
    return button;
}

// Formats with one decimal, so 12.34 reads "12.3 s".
std::string Seconds(float s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f s", double(s));
    return buf;
}

// Eases from 0 to 1 with a flat start and end: 0.25 gives about 0.16 and 0.5 gives 0.5. Input
// outside 0..1 is clamped, and the fades below rely on that when they pass ages that are negative
// or long past.
float Smooth(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3 - 2 * x);
}

}  // namespace

// Awake builds under the canvas, so these have to be set before it runs.
void GameScreens::SetReferences(Main* main, UIManager* ui, Engine::RectTransform* canvas) {
    _main = main;
    _uiManager = ui;
    _canvas = canvas;
}

void GameScreens::Awake() {
    _records = LevelRecords::Load();
    Build();
    // A run that says what to play plays it at once.
    const bool named = Engine::CommandLine::Has("--autoplay") || Engine::CommandLine::Has("--hold-slider") ||
                       Engine::CommandLine::Has("--level");
    if (!named) OpenTitle();
    // Build leaves the three menu screens active. In a run that skips the title the stack is
    // empty, and this call is what hides them.
    RefreshVisibility();
}

// Connects the screens to the game's events. The tokens are kept because the handlers capture this
// and have to be removed in OnDestroy.
void GameScreens::Start() {
    Main* main = _main.Get();
    if (!main || !main->StateMachine()) {
        Engine::Log::Error("[GameScreens] " + gameObject()->name() + ": _main is not set or has not started");
        return;
    }
    _stateToken = main->StateMachine()->OnSwitchedState.Subscribe(
        [this](GameState previous, GameState current) { OnSwitchedState(previous, current); });
    _loadedToken = main->OnLevelLoaded.Subscribe([this] { OnLevelLoaded(); });
    if (Engine::Button* pause = _pauseButton.Get()) _pauseToken = pause->onClick.Subscribe([this] { OpenPause(); });
    // The baseline against which OnSwitchedState tells a restart zone's reload from a new attempt.
    _restartsSeen = main->Statistics().restarts;
}

void GameScreens::OnDestroy() {
    // The time scale is global, so a scene destroyed while paused would leave the next one
    // standing still.
    if (_paused) Engine::Time::SetTimeScale(1);
    if (Main* main = _main.Get()) {
        if (main->StateMachine()) main->StateMachine()->OnSwitchedState.Unsubscribe(_stateToken);
        main->OnLevelLoaded.Unsubscribe(_loadedToken);
    }
    if (Engine::Button* pause = _pauseButton.Get()) pause->onClick.Unsubscribe(_pauseToken);
}

// ---- building ----

void GameScreens::Build() {
    Engine::RectTransform* canvas = _canvas.Get();
    if (!canvas) {
        Engine::Log::Error("[GameScreens] " + gameObject()->name() + ": _canvas is not set");
        return;
    }
    g_sprites = &_sprites;
    // Last under the canvas: drawn over the play bands and hit first.
    Engine::RectTransform* root = Fill(canvas, "Screens");
    BuildIntro(root);
    BuildCelebration(root);
    auto* curtain = Fill(root, "Curtain");
    // Starts transparent and lets touches through; UpdateCurtain sets its colour and alpha in each
    // frame.
    _curtain = Panel(curtain, {0, 0, 0, 0}, 0, false);
    BuildTitle(root);
    BuildLevelSelect(root);
    BuildPause(root);
    // The pointer is dropped so that it can't outlive the component whose cache it points at.
    g_sprites = nullptr;
}

// Builds the title: a veil that stops touches from reaching the play controls, and a centred
// column that FitColumn scales as a whole.
void GameScreens::BuildTitle(Engine::RectTransform* root) {
    auto* screen = Fill(root, "Title");
    _titleScreen = screen->gameObject();
    // The level shows through the veil.
    Panel(Fill(screen, "Veil"), {0.03f, 0.04f, 0.09f, 0.45f}, 0, true);
    // One column, shrunk to fit short (landscape) windows.
    auto* column = Node(screen, "Column", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 1180});
    _titleColumn = column;
    auto* head = Node(column, "Heading", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, 0}, {900, 360});
    Panel(Node(head, "Glow", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), {0.04f, 0.05f, 0.1f, 0.55f}, 90, false);
    auto* name = Node(head, "Name", {0, 0.4f}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    Label(name, "Text", "MERCURY", 150, kPaper);
    auto* tag = Node(head, "Tagline", {0, 0}, {1, 0.4f}, {0.5f, 0.5f}, {0, 20}, {0, 0});
    Label(tag, "Text", "tilt the world, guide the drop", 46, kMuted);

    // Made without a text because its face carries two lines: the word on the upper part and the
    // next level's name below it, filled in by RefreshTitle.
    Engine::Button* play = MakeButton(column, "Play", {0, -260}, {620, 190}, {1.0f, 0.78f, 0.25f, 1}, "", 0, kInk);
    auto* face = play->transform()->GetChild(1)->gameObject()->GetComponent<Engine::RectTransform>();
    Label(Node(face, "Label", {0, 0.42f}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), "Text", "Play", 84, kInk);
    _titlePlayDetail = Label(Node(face, "Detail", {0, 0}, {1, 0.42f}, {0.5f, 0.5f}, {0, 12}, {-40, 0}), "Text", "",
                             38, {0.25f, 0.18f, 0.05f, 1});
    play->onClick.Subscribe([this] { Play(); });
    Engine::Button* levels =
        MakeButton(column, "Levels", {0, -480}, {460, 120}, {0.16f, 0.19f, 0.28f, 0.95f}, "Levels", 54, kPaper);
    levels->onClick.Subscribe([this] { OpenLevelSelect(); });
}

namespace {
// The level select's grid: buttons of `kCell` units with `kGap` between them, four to
// a row in each world's block, the block's name above its grid.
constexpr float kCell = 170, kGap = 34, kRowGap = 40, kWorldHead = 70, kHeaderHeight = 130;
constexpr int kPerRow = 4;
// Four cells and three gaps: 4 * 170 + 3 * 34 = 782 units. In a column of 900 that leaves 59 on
// either side, the value of kColumnMargin.
constexpr float kBlockWidth = kPerRow * kCell + (kPerRow - 1) * kGap;
constexpr float kColumnMargin = 59;   // around the blocks, where the Back button starts
constexpr float kBlockSpacing = 90;   // between blocks side by side
}  // namespace

// Makes one button per level, grouped by world. The level count is read here and the grid is not
// rebuilt later, so the level list has to be known when Awake runs. Colours, lock state and
// details are left to RefreshLevelSelect.
void GameScreens::BuildLevelSelect(Engine::RectTransform* root) {
    auto* screen = Fill(root, "LevelSelect");
    _levelSelectScreen = screen->gameObject();
    Panel(Fill(screen, "Backdrop"), {0.05f, 0.06f, 0.11f, 0.94f}, 0, true);
    // A centred column: the header, then one block per world. ArrangeLevelSelect stacks
    // the blocks on a tall window and puts them side by side on a wide one.
    const int count = std::max(1, LevelCount());
    // Without a world list all levels go into one block headed "Levels".
    const int worlds = _worldList ? std::max(1, _worldList->WorldCount()) : 1;
    auto* column = Node(screen, "Column", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 900});
    _levelColumn = column;
    auto* header = Node(column, "Header", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, kHeaderHeight});
    Label(Node(header, "Title", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), "Text", "Levels", 72, kPaper);
    Engine::Button* back = nullptr;
    {
        auto* rt = Node(header, "Back", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {kColumnMargin, 0}, {190, 96});
        Engine::Image* img = Panel(Fill(rt, "Face"), {0.16f, 0.19f, 0.28f, 1}, 44, true);
        back = rt->gameObject()->AddComponent<Engine::Button>();
        back->SetTargetGraphic(img);
        Label(rt->transform()->GetChild(0)->gameObject()->GetComponent<Engine::RectTransform>(), "Label", "Back", 44,
              kPaper);
    }
    back->onClick.Subscribe([this] { Back(); });

    // Indexed by level across all worlds, so that RefreshLevelSelect can walk the buttons without
    // knowing the blocks.
    _levelButtons.assign(size_t(count), LevelButton{});
    _worldBlocks.clear();
    for (int w = 0; w < worlds; ++w) {
        const int first = _worldList ? _worldList->FirstLevelOf(w) : 0;
        // A world ends where the next one starts, and the last one at the end of the level list.
        const int next = (_worldList && w + 1 < worlds) ? _worldList->FirstLevelOf(w + 1) : count;
        const WorldInfo* info = _worldList && _worldList->WorldCount() > 0 ? &_worldList->_worlds[size_t(w)] : nullptr;
        // Rounds up to whole rows: 9 levels give (9 + 3) / 4 = 3 rows. A world without levels in
        // the list still gets the height of one row.
        const int rows = std::max(1, (std::max(0, std::min(next, count) - first) + kPerRow - 1) / kPerRow);
        // Three rows need 70 + 3 * (170 + 34) = 682 units.
        const float blockHeight = kWorldHead + rows * (kCell + kGap);
        auto* block = Node(column, "World " + std::to_string(w + 1), {0, 1}, {0, 1}, {0, 1}, {0, 0},
                           {kBlockWidth, blockHeight});
        _worldBlocks.emplace_back(block);
        // The world's name over the first button of its grid.
        auto* head = Node(block, "Heading", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, kWorldHead});
        Label(head, "Name", info ? info->_name : std::string("Levels"), 50, info ? info->_accentColor : kPaper,
              Engine::TextAnchor::MiddleLeft);
        for (int i = first; i < std::min(next, count); ++i) {
            const int col = (i - first) % kPerRow, row = (i - first) / kPerRow;
            // The button's pivot is the middle of its top edge, so x is the centre of the cell:
            // column 1 gives 204 + 85 = 289. The y below is the top edge, measured down from the
            // block's top: row 1 gives -70 - 204 - 17 = -291.
            const float x = col * (kCell + kGap) + kCell * 0.5f;
            const float y = -kWorldHead - row * (kCell + kGap) - kGap * 0.5f;
            auto* rt = Node(block, "Level " + std::to_string(i + 1), {0, 1}, {0, 1}, {0.5f, 1}, {x, y}, {kCell, kCell});
            LevelButton& lb = _levelButtons[size_t(i)];
            lb.image = Panel(rt, kPaper, 40, true);
            lb.button = rt->gameObject()->AddComponent<Engine::Button>();
            lb.button->SetTargetGraphic(lb.image.Get());
            lb.number = Label(Node(rt, "Number", {0, 0.3f}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), "Text",
                              std::to_string(i + 1), 70, kInk);
            lb.detail = Label(Node(rt, "Detail", {0, 0.04f}, {1, 0.34f}, {0.5f, 0.5f}, {0, 0}, {-10, 0}), "Text", "",
                              30, kInk);
            // The index is captured by value, since the loop variable is gone by the time of the
            // click.
            lb.button->onClick.Subscribe([this, i] { ChooseLevel(i); });
        }
    }
    // Matches neither layout, so the call below can't take its early return and places the new
    // blocks.
    _levelSelectWide = -1;
    ArrangeLevelSelect();
}

// Places the world blocks and sizes the column around them. FitColumns calls it in each frame, so
// it returns early until the window changes between tall and wide.
void GameScreens::ArrangeLevelSelect() {
    Engine::RectTransform* column = _levelColumn.Get();
    Engine::RectTransform* canvas = _canvas.Get();
    if (!column) return;
    // Side by side when the window is wider than tall: three blocks stacked would be
    // shrunk to buttons too small for a thumb on a landscape screen.
    const int wide = canvas && canvas->size().x > canvas->size().y ? 1 : 0;
    if (wide == _levelSelectWide) return;
    _levelSelectWide = wide;
    // In the tall layout height grows block by block: three blocks of 682 end at 130 + 3 * (40 +
    // 682) = 2296. In the wide one x advances instead and height is that of the tallest block.
    float width = 900, height = kHeaderHeight, x = kColumnMargin;
    for (const auto& ref : _worldBlocks) {
        Engine::RectTransform* block = ref.Get();
        if (!block) continue;
        const float h = block->sizeDelta().y;
        if (wide) {
            block->SetAnchoredPosition({x, -kHeaderHeight - kRowGap});
            x += kBlockWidth + kBlockSpacing;
            height = std::max(height, kHeaderHeight + kRowGap + h);
        } else {
            block->SetAnchoredPosition({(900 - kBlockWidth) * 0.5f, -height - kRowGap});
            height += kRowGap + h;
        }
    }
    // Takes off the spacing after the last block and adds the right margin: three blocks bring x
    // to 59 + 3 * 872 = 2675, so the width is 2675 - 90 + 59 = 2644.
    if (wide) width = std::max(900.0f, x - kBlockSpacing + kColumnMargin);
    column->SetSizeDelta({width, height});
}

// Builds the pause card. Its Levels button puts the level select on top of the pause screen in the
// stack, so the clock stays stopped there and Back returns to this card.
void GameScreens::BuildPause(Engine::RectTransform* root) {
    auto* screen = Fill(root, "Pause");
    _pauseScreen = screen->gameObject();
    Panel(Fill(screen, "Veil"), {0.02f, 0.03f, 0.07f, 0.62f}, 0, true);
    auto* card = Node(screen, "Card", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {700, 880});
    _pauseCard = card;
    Panel(card, {0.10f, 0.12f, 0.19f, 0.97f}, 70, true);
    Label(Node(card, "Title", {0, 1}, {1, 1}, {0.5f, 1}, {0, -40}, {0, 110}), "Text", "Paused", 76, kPaper);
    MakeButton(card, "Resume", {0, 210}, {520, 130}, {1.0f, 0.78f, 0.25f, 1}, "Resume", 60, kInk)
        ->onClick.Subscribe([this] { Resume(); });
    MakeButton(card, "Restart", {0, 50}, {520, 120}, {0.86f, 0.3f, 0.36f, 1}, "Retry", 54, kPaper)
        ->onClick.Subscribe([this] { RetryFromPause(); });
    // The game's sound setting (stored, shared with the top band's Sound button and M).
    Engine::Button* sound =
        MakeButton(card, "Sound", {0, -110}, {520, 120}, {0.3f, 0.62f, 0.86f, 1}, "", 54, kPaper);
    // Left empty here; Update writes the sound state into it in each frame, so it also follows a
    // change made by another control.
    _soundLabel = Label(sound->transform()->GetChild(1)->gameObject()->GetComponent<Engine::RectTransform>(), "Label",
                        "", 54, kPaper);
    sound->onClick.Subscribe([] { SoundSettings::ToggleMuted(); });
    MakeButton(card, "Levels", {0, -270}, {520, 120}, {0.20f, 0.24f, 0.35f, 1}, "Levels", 54, kPaper)
        ->onClick.Subscribe([this] { OpenLevelSelect(); });
}

void GameScreens::BuildIntro(Engine::RectTransform* root) {
    // Just under the top band, over the upper part of the stage for a moment.
    auto* card = Node(root, "Intro", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -300}, {900, 300});
    _introRect = card;
    _introGroup = card->gameObject()->AddComponent<Engine::CanvasGroup>();
    _introGroup->SetAlpha(0);
    // The card lies over the stage, so it must not catch touches meant for what is below it.
    _introGroup->SetBlocksRaycasts(false);
    _introGroup->SetInteractable(false);
    Panel(card, {0.05f, 0.06f, 0.11f, 0.78f}, 60, false);
    _introNumber = Label(Node(card, "Number", {0, 0.76f}, {1, 1}, {0.5f, 0.5f}, {0, -8}, {0, 0}), "Text", "", 40,
                         {1.0f, 0.78f, 0.25f, 1});
    _introName = Label(Node(card, "Name", {0, 0.40f}, {1, 0.76f}, {0.5f, 0.5f}, {0, 0}, {0, 0}), "Text", "", 72, kPaper);
    _introHint = Label(Node(card, "Hint", {0, 0.03f}, {1, 0.40f}, {0.5f, 0.5f}, {0, 0}, {-60, 0}), "Text", "", 38,
                       kMuted);
    card->gameObject()->SetActive(false);
}

// Builds the words and 48 confetti pieces once; StartCelebration throws the same pieces again for
// each clear.
void GameScreens::BuildCelebration(Engine::RectTransform* root) {
    auto* group = Fill(root, "Celebration");
    _celebration = group->gameObject();
    // Around the completed badge (the canvas centre, 120 units up).
    _celebrationTitle = Label(Node(group, "Cleared", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 400}, {640, 150}),
                              "Text", "Cleared!", 110, kPaper);
    _celebrationTime = Label(Node(group, "Time", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -210}, {640, 80}),
                             "Text", "", 48, kPaper);
    for (int i = 0; i < 48; ++i) {
        auto* rt = Node(group, "Confetti", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {18, 34});
        Confetti c;
        c.image = Panel(rt, kPaper, 0, false);
        _confetti.push_back(c);
    }
    group->gameObject()->SetActive(false);
}

// ---- menus ----

void GameScreens::Show(Screen screen) {
    // A second request for the screen already on top is ignored, so one Back is enough to leave
    // it.
    if (!_stack.empty() && _stack.back() == screen) return;
    _stack.push_back(screen);
    RefreshVisibility();
}

// The title goes to the bottom of an empty stack, since Play and RefreshVisibility recognise it by
// looking at the front.
void GameScreens::OpenTitle() {
    _stack.clear();
    Show(Screen::Title);
}

void GameScreens::OpenLevelSelect() {
    if (Current() == Screen::LevelSelect) return;
    // Remembered before Show changes the top, so that Back knows whether the list was opened from
    // play.
    _levelSelectFrom = Current();
    Show(Screen::LevelSelect);
}

// Opens the pause menu during play with no other menu open. The result tells GameControls::Update
// whether to stop handling input for this frame.
bool GameScreens::OpenPause() {
    Main* main = _main.Get();
    if (IsMenuOpen() || !main || main->CurrentState() != GameState::Playing) return false;
    Show(Screen::Pause);
    return true;
}

// Removes the pause screen and a level select above it. RefreshVisibility then finds no pause in
// the stack and starts the clock again.
void GameScreens::Resume() {
    _stack.erase(std::remove(_stack.begin(), _stack.end(), Screen::Pause), _stack.end());
    _stack.erase(std::remove(_stack.begin(), _stack.end(), Screen::LevelSelect), _stack.end());
    RefreshVisibility();
}

void GameScreens::Play() {
    // Has to be read before the stack is cleared.
    const bool fromTitle = !_stack.empty() && _stack.front() == Screen::Title;
    _stack.clear();
    RefreshVisibility();
    // The level behind the title was loaded before anyone looked at it: introduce it now.
    if (fromTitle) _introPending = true;
}

// Closes the menu first, so the clock runs again before the retry is raised. The retry goes
// through the button's click, as the R key does, so its listeners hear it too.
void GameScreens::RetryFromPause() {
    Resume();
    if (UIManager* ui = _uiManager.Get()) {
        if (Engine::Button* button = ui->RetryButton())
            button->onClick.Invoke();
        else
            ui->OnClickRetryButton();
    }
}

// Accepts a level and leaves the loading to Update, which passes it to Main once the state is
// Playing. An index outside the list or beyond the reached level is ignored: with 4 reached, 0 to
// 4 are accepted and 5 is not.
void GameScreens::ChooseLevel(int levelIndex) {
    if (levelIndex < 0 || levelIndex >= LevelCount()) return;
    if (levelIndex > _records.Reached(SavedIndex(), LevelCount())) return;  // locked
    _stack.clear();
    RefreshVisibility();
    _pendingLevel = levelIndex;
    // Drops an intro still waiting for the old level, which would otherwise appear before the
    // chosen one is loaded.
    _introPending = false;
    _attemptLevel = -1;  // a chosen level is introduced, even the one that was playing
}

// Closes the top screen and reveals the one below it. False means there was nothing to close, and
// GameControls::Update then quits.
bool GameScreens::Back() {
    if (_stack.empty()) return false;
    const Screen top = _stack.back();
    if (top == Screen::Title) return false;  // the first screen: Back quits
    _stack.pop_back();
    if (top == Screen::LevelSelect && _levelSelectFrom == Screen::None) _stack.clear();
    RefreshVisibility();
    return true;
}

namespace {
const char* ScreenName(GameScreens::Screen s) {
    switch (s) {
        case GameScreens::Screen::None: return "play";
        case GameScreens::Screen::Title: return "title";
        case GameScreens::Screen::LevelSelect: return "level select";
        case GameScreens::Screen::Pause: return "pause";
    }
    return "?";
}
}  // namespace

// Brings the objects, the bands and the clock in line with the stack, so each change of the stack
// has to be followed by this call. The top entry picks the active screen, while the bands and the
// clock depend on what lies beneath. With pause under level select, the list shows and the clock
// stands; with title under level select, the bands stay hidden and the clock runs.
void GameScreens::RefreshVisibility() {
    const Screen top = Current();
    if (top != _shown) {
        Engine::Log::Info(std::string("[GameScreens] screen: ") + ScreenName(top));
        _shown = top;
    }
    const bool titleOpen = !_stack.empty() && _stack.front() == Screen::Title;
    if (auto* go = _titleScreen.Get()) go->SetActive(top == Screen::Title);
    if (auto* go = _levelSelectScreen.Get()) go->SetActive(top == Screen::LevelSelect);
    if (auto* go = _pauseScreen.Get()) go->SetActive(top == Screen::Pause);
    if (top == Screen::Title) RefreshTitle();
    if (top == Screen::LevelSelect) RefreshLevelSelect();
    // The play bands stay off the title (the title shows the level, not the controls).
    for (Engine::GameObject* band : {_topBand.Get(), _bottomBand.Get()})
        if (band) band->SetActive(!titleOpen);
    // The game's clock stands still while a paused menu is open.
    const bool pause = std::find(_stack.begin(), _stack.end(), Screen::Pause) != _stack.end();
    // The time scale is written on a change alone, so a refresh between other screens leaves it as
    // it is.
    if (pause != _paused) {
        _paused = pause;
        Engine::Time::SetTimeScale(pause ? 0.0f : 1.0f);
    }
}

void GameScreens::RefreshTitle() {
    if (Engine::Text* t = _titlePlayDetail.Get()) t->SetText(NextLevelLine());
}

void GameScreens::FitColumns() {
    // Comes first because it may change the level column's size, which FitColumn reads to find the
    // scale.
    ArrangeLevelSelect();
    FitColumn(_titleColumn.Get());
    FitColumn(_levelColumn.Get());
    FitColumn(_pauseCard.Get());
}

void GameScreens::FitColumn(Engine::RectTransform* column) {
    // The whole column on screen, with a margin, on any window: shrink it to fit.
    Engine::RectTransform* canvas = _canvas.Get();
    if (!column || !canvas) return;
    // The column is centred, so this leaves 30 units at each side and 40 above and below.
    const Vector2 room = canvas->size() - Vector2(60, 80);
    const Vector2 need = column->sizeDelta();
    // The tighter direction decides. On a canvas of 1920 x 1080 the title column of 900 x 1180 has
    // room for 1860 / 900 = 2.07 across and 1000 / 1180 = 0.85 down, so it is drawn at 0.85.
    // Columns are not enlarged beyond 1, nor shrunk below 0.3.
    const float k = std::clamp(std::min(room.x / need.x, room.y / need.y), 0.3f, 1.0f);
    // Set only when it changes: this runs every frame, and a set scale marks the whole
    // column as moved.
    Engine::Transform* t = column->transform();
    const Engine::Vector3 was = t->localScale();
    if (was.x != k || was.y != k || was.z != 1.0f) t->SetLocalScale({k, k, 1});
}

// Recolours the buttons from the records when the level select comes to the top. Locked takes
// precedence over cleared, and the current level reads "next" in place of "play" unless it has
// been cleared.
void GameScreens::RefreshLevelSelect() {
    const int reached = _records.Reached(SavedIndex(), LevelCount());
    const int current = CurrentLevelIndex();
    for (int i = 0; i < int(_levelButtons.size()); ++i) {
        LevelButton& lb = _levelButtons[size_t(i)];
        Engine::Image* img = lb.image.Get();
        Engine::Button* button = lb.button.Get();
        if (!img || !button) continue;
        const bool locked = i > reached;
        const bool cleared = _records.IsCleared(i);
        const Color accent = AccentFor(i);
        button->SetInteractable(!locked);
        Color face = kPaper, ink = kInk;
        std::string detail;
        if (locked) {
            face = kLocked;
            ink = {0.45f, 0.48f, 0.58f, 1};
            detail = "locked";
        } else if (cleared) {
            face = accent;
            // A cleared level without a stored time shows the word instead of "0.0 s".
            const float best = _records.BestSeconds(i);
            detail = best > 0 ? Seconds(best) : std::string("cleared");
        } else {
            detail = "play";
        }
        if (i == current && !locked) detail = cleared ? detail : std::string("next");
        img->SetColor(face);
        if (Engine::Text* t = lb.number.Get()) t->SetColor(ink);
        if (Engine::Text* t = lb.detail.Get()) {
            t->SetText(detail);
            t->SetColor({ink.r, ink.g, ink.b, 0.8f});
        }
    }
}

// ---- play ----

void GameScreens::Update() {
    // Unscaled, so the intro and the opening curtain keep their pace whatever the time scale is.
    const float dt = Engine::Time::unscaledDeltaTime();
    Main* main = _main.Get();
    const GameState state = main ? main->CurrentState() : GameState::None;

    if (_pendingLevel >= 0 && main && state == GameState::Playing) {
        // The request is kept until PlayLevel accepts it, so a refusal is tried again in the next
        // frame.
        if (main->PlayLevel(_pendingLevel)) _pendingLevel = -1;
    }
    if (Engine::Button* pause = _pauseButton.Get()) pause->SetInteractable(state == GameState::Playing && !IsMenuOpen());
    // Uses the scaled clock and skips frames with a menu open, so time spent in menus does not
    // count towards the record.
    if (state == GameState::Playing && !IsMenuOpen()) _attemptSeconds += Engine::Time::deltaTime();

    // An intro that falls due under a menu waits here until the menu closes.
    if (_introPending && !IsMenuOpen() && state == GameState::Playing) {
        _introPending = false;
        ShowIntro();
    }
    if (Engine::RectTransform* card = _introRect.Get()) {
        // The age stands still under a menu, so a card hidden halfway goes on from there
        // afterwards.
        _introAge += IsMenuOpen() ? 0.0f : dt;
        const float fadeIn = 0.25f, fadeOut = 0.45f;
        // The smaller of the two ramps wins: at age 0.125 the fade-in gives Smooth(0.5) = 0.5, and
        // the last 0.45 s bring the alpha back to 0.
        const float a = std::min(Smooth(_introAge / fadeIn), Smooth((_introSeconds - _introAge) / fadeOut));
        const bool shown = _introAge < _introSeconds && !IsMenuOpen();
        // A hidden card stays as it was hidden until it is shown again, and then its
        // alpha and place are set in the same frame.
        const bool wasShown = card->gameObject()->activeSelf();
        card->gameObject()->SetActive(shown);
        if (shown || wasShown) {
            if (Engine::CanvasGroup* g = _introGroup.Get()) g->SetAlpha(shown ? a : 0.0f);
            // A small rise as it comes in.
            card->SetAnchoredPosition({0, -300.0f - 30.0f * (1.0f - Smooth(_introAge / fadeIn))});
        }
    }
    FitColumns();
    if (Current() == Screen::Title) RefreshTitle();
    if (Engine::Text* t = _soundLabel.Get()) t->SetText(SoundSettings::IsMuted() ? "Sound: off" : "Sound: on");
    UpdateCelebration(Engine::Time::deltaTime());
    UpdateCurtain();
    // Advanced after the curtain is drawn, so the first frame after a load still shows it fully
    // closed.
    _curtainOpenAge += dt;
}

// Fills the card for the current level and rewinds its age; the code that follows the call in
// Update then makes it visible in the same frame.
void GameScreens::ShowIntro() {
    const int index = CurrentLevelIndex();
    LevelManager* lm = _main ? _main->GetLevelManager() : nullptr;
    Level* level = lm ? lm->CurrentLevel() : nullptr;
    const std::string name = level ? level->LevelName() : std::string();
    const std::string hint = level ? level->LevelHint() : std::string();
    if (Engine::Text* t = _introNumber.Get()) {
        std::string world;
        if (_worldList && _worldList->WorldCount() > 0) world = _worldList->WorldForLevel(index)->_name + "  -  ";
        t->SetText(world + LevelNumberLabel::LabelFor(index));
        t->SetColor(AccentFor(index));
    }
    // A level without a name shows its number label here as well.
    if (Engine::Text* t = _introName.Get()) t->SetText(name.empty() ? LevelNumberLabel::LabelFor(index) : name);
    if (Engine::Text* t = _introHint.Get()) t->SetText(hint);
    _introAge = 0;
}

// Follows one attempt through its states: Loading decides whether the time starts again, Playing
// decides whether to introduce the level, and Completed records the time and starts the
// celebration and the curtain.
void GameScreens::OnSwitchedState(GameState, GameState current) {
    Main* main = _main.Get();
    if (!main) return;
    const int index = CurrentLevelIndex();
    if (current == GameState::Loading) {
        // A restart zone sends the player back within the same attempt; anything else
        // (a retry, a new level) starts a new one.
        const int restarts = main->Statistics().restarts;
        // An unchanged count means that no restart zone caused this load. If it went from 2 to 3,
        // the seconds so far are kept and the attempt goes on.
        if (restarts == _restartsSeen) _attemptSeconds = 0;
        _restartsSeen = restarts;
        _celebrationAge = 1e9f;
        if (auto* go = _celebration.Get()) go->SetActive(false);
    } else if (current == GameState::Playing) {
        // A retry or restart enters Playing with the same index, so the intro is not repeated.
        if (index != _attemptLevel) {
            _attemptLevel = index;
            _attemptSeconds = 0;
            if (!IsMenuOpen()) _introPending = true;
        }
    } else if (current == GameState::Completed) {
        // Recorded before the celebration starts, because the celebration reads the best time from
        // the same records.
        const bool best = _records.RecordClear(index, _attemptSeconds, LevelCount());
        Engine::Log::Info("[GameScreens] cleared level " + std::to_string(index) + " in " + Seconds(_attemptSeconds) +
                          (best ? " (best)" : ""));
        StartCelebration(_attemptSeconds, best);
        _completedAt = Engine::Time::time();
        _curtainClosing = true;
        // Matches no level, so the next one played is introduced even if it is the one just
        // cleared.
        _attemptLevel = -1;
    }
}

// Opens the curtain if a completed level had closed it. Other reloads, such as a retry, leave it
// as it is.
void GameScreens::OnLevelLoaded() {
    if (_curtainClosing) {
        _curtainClosing = false;
        _curtainOpenAge = 0;
    }
}

void GameScreens::StartCelebration(float seconds, bool best) {
    Engine::GameObject* group = _celebration.Get();
    if (!group) return;
    group->SetActive(true);
    _celebrationAge = 0;
    // Portrait: the words above and below the badge. Landscape has no height to spare
    // between the bands but room at the sides: the words go left and right of it.
    const Engine::RectTransform* canvas = _canvas.Get();
    const bool wide = canvas && canvas->size().x > canvas->size().y;
    // The text fills a parent node, and it is that node which holds the position, so the parent is
    // moved.
    if (Engine::Text* t = _celebrationTitle.Get())
        t->rectTransform()->parentRect()->SetAnchoredPosition(wide ? Vector2(-560, 120) : Vector2(0, 400));
    if (Engine::Text* t = _celebrationTime.Get())
        t->rectTransform()->parentRect()->SetAnchoredPosition(wide ? Vector2(560, 120) : Vector2(0, -210));
    const int index = CurrentLevelIndex();
    const Color accent = AccentFor(index);
    if (Engine::Text* t = _celebrationTime.Get()) {
        const float previous = _records.BestSeconds(index);
        // Without a new best the records still hold the standing one, giving for example "14.0 s
        // best 12.3 s".
        t->SetText(best ? "New best  " + Seconds(seconds) : Seconds(seconds) + "   best " + Seconds(previous));
    }
    const Color palette[] = {accent, kPaper, {0.40f, 0.90f, 1.0f, 1}, {0.98f, 0.45f, 0.55f, 1}, {0.55f, 0.95f, 0.50f, 1}};
    // Seeded from the level index, so a level gets the same burst each time: index 2 gives 2 *
    // 7919 + 13 = 15851.
    Engine::Random rng(index * 7919 + 13);
    for (size_t i = 0; i < _confetti.size(); ++i) {
        Confetti& c = _confetti[i];
        c.position = {0, 120};
        // An upward fan in degrees, turned into radians for the sine and cosine; 90 would be
        // straight up.
        const float angle = rng.Range(20.0f, 160.0f) * 0.017453292f;
        const float speed = rng.Range(900.0f, 1900.0f);
        c.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        c.spin = rng.Range(-720.0f, 720.0f);
        c.angle = rng.Range(0.0f, 360.0f);
        // The 5 is the number of palette entries and has to change with them.
        if (Engine::Image* img = c.image.Get()) img->SetColor(palette[i % 5]);
    }
}

// Animates the words and the confetti. It is given scaled time, so a stopped clock freezes the
// pieces in the air.
void GameScreens::UpdateCelebration(float dt) {
    Engine::GameObject* group = _celebration.Get();
    if (!group || !group->activeSelf()) return;
    _celebrationAge += dt;
    // Stays at 1 until 1.6 s, passes 0.5 at 1.9 s and reaches 0 at 2.2 s. It applies to the
    // confetti alone; the words stay until the next Loading hides the group.
    const float fade = 1.0f - Smooth((_celebrationAge - 1.6f) / 0.6f);
    // Over the first quarter second the title goes from clear to opaque and from 0.6 of its size
    // to full size.
    const float pop = Smooth(_celebrationAge / 0.25f);
    if (Engine::Text* t = _celebrationTitle.Get()) {
        t->SetColor({kPaper.r, kPaper.g, kPaper.b, pop});
        t->transform()->SetLocalScale({0.6f + 0.4f * pop, 0.6f + 0.4f * pop, 1});
    }
    if (Engine::Text* t = _celebrationTime.Get()) t->SetColor({kPaper.r, kPaper.g, kPaper.b, Smooth((_celebrationAge - 0.3f) / 0.3f)});
    for (Confetti& c : _confetti) {
        c.velocity.y -= 2600.0f * dt;                       // gravity, canvas units/s²
        // The exponential makes the drag follow elapsed time and not the number of frames: a frame
        // of 1/60 s keeps about 98% of the speed.
        c.velocity = c.velocity * std::exp(-1.2f * dt);     // air drag
        c.position = c.position + c.velocity * dt;
        c.angle += c.spin * dt;
        Engine::Image* img = c.image.Get();
        if (!img) continue;
        auto* rt = img->rectTransform();
        rt->SetAnchoredPosition(c.position);
        img->transform()->SetLocalRotation(Engine::Quaternion::Euler({0, 0, c.angle}));
        Color col = img->color();
        col.a = std::clamp(fade, 0.0f, 1.0f);
        img->SetColor(col);
    }
}

void GameScreens::UpdateCurtain() {
    Engine::Image* curtain = _curtain.Get();
    if (!curtain) return;
    // While closing it takes the sky of the following level, so the colour already suits what it
    // will open on. The index wraps at the end: after level 11 of 12 comes 12 % 12 = 0. The lower
    // bound of 1 avoids a remainder by zero when there are no levels.
    curtain->SetColor(SkyFor((CurrentLevelIndex() + (_curtainClosing ? 1 : 0)) % std::max(1, LevelCount())));
    Color c = curtain->color();
    // SkyFor's colour brings its own alpha, so the curtain's alpha has to be set after it.
    c.a = CurtainAlpha();
    curtain->SetColor(c);
}

float GameScreens::CurtainAlpha() const {
    if (_curtainClosing) {
        const float hold = _uiManager ? _uiManager->KeepCompletedLevelDuration() : 2.5f;
        const float t = Engine::Time::time() - _completedAt;
        return Smooth((t - (hold - _curtainCloseSeconds)) / std::max(0.01f, _curtainCloseSeconds));
    }
    return 1.0f - Smooth(_curtainOpenAge / std::max(0.01f, _curtainOpenSeconds));
}

bool GameScreens::IsIntroShown() const { return _introAge < _introSeconds && !IsMenuOpen(); }

// ---- level facts ----

int GameScreens::LevelCount() const {
    LevelManager* lm = _main ? _main->GetLevelManager() : nullptr;
    return lm ? lm->LevelCount() : 0;
}

int GameScreens::CurrentLevelIndex() const {
    LevelManager* lm = _main ? _main->GetLevelManager() : nullptr;
    return lm ? lm->CurrentLevelIndex() : 0;
}

// Falls back to 0 without save data, so the unlock checks then rest on the clear records and the
// first level.
int GameScreens::SavedIndex() const {
    Main* main = _main.Get();
    return main && main->SaveData() ? main->SaveData()->SaveDataModel().LevelIndex : 0;
}

std::string GameScreens::LevelTitle(int levelIndex) const {
    std::string line = LevelNumberLabel::LabelFor(levelIndex);
    LevelManager* lm = _main ? _main->GetLevelManager() : nullptr;
    Level* level = lm ? lm->CurrentLevel() : nullptr;
    // The name comes from the loaded level object, so any other index gets its number label alone.
    if (level && lm->CurrentLevelIndex() == levelIndex && !level->LevelName().empty())
        line += "  -  " + level->LevelName();
    return line;
}

std::string GameScreens::NextLevelLine() const { return LevelTitle(CurrentLevelIndex()); }

Color GameScreens::AccentFor(int levelIndex) const {
    const WorldInfo* w = _worldList ? _worldList->WorldForLevel(levelIndex) : nullptr;
    return w ? w->_accentColor : Color{1.0f, 0.78f, 0.25f, 1};
}

Color GameScreens::SkyFor(int levelIndex) const {
    const WorldInfo* w = _worldList ? _worldList->WorldForLevel(levelIndex) : nullptr;
    return w ? w->_skyTop : Color{0.2f, 0.25f, 0.4f, 1};
}

}  // namespace Game
