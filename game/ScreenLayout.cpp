/*
 * Lays out controls for the shape of the window: ScreenBand pins a strip to the top or bottom edge
 * of its parent inside safe margins, and FitWidth centres a control and caps its width. Both are
 * applied again every frame, so they follow a change of size. Enabled bands enter themselves in a
 * shared list, from which PlayArea works out the part of the screen left between them.
 */
#include "game/ScreenLayout.h"

#include <algorithm>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Game {

ENGINE_REGISTER_COMPONENT(ScreenBand);
ENGINE_REGISTER_COMPONENT(FitWidth);
// Bands are placed before anything reads where the controls are this frame.
ENGINE_EXECUTION_ORDER(ScreenBand, -50);
// One place after the bands, so that a FitWidth inside a band measures the width the band was
// given this frame.
ENGINE_EXECUTION_ORDER(FitWidth, -49);

void ScreenBand::Reflect(Engine::Reflection::TypeBuilder<ScreenBand>& b) {
    b.Field("_top", &ScreenBand::_top).Field("_height", &ScreenBand::_height);
}

void FitWidth::Reflect(Engine::Reflection::TypeBuilder<FitWidth>& b) {
    b.Field("_maxWidth", &FitWidth::_maxWidth).Field("_margin", &FitWidth::_margin);
}

namespace {
// Takes the smallest and largest of all four corners, so the result holds for any corner order and
// encloses a rotated rectangle.
Engine::Rect ScreenRectOf(const Engine::RectTransform* rt) {
    Engine::Vector3 c[4];
    rt->GetWorldCorners(c);
    const float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    const float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    return {x0, y0, x1 - x0, y1 - y0};
}
}  // namespace

SafeMargins ScreenBand::MarginsFor(Engine::Vector2 canvasSize) {
    SafeMargins m;
    // At least 1 each, so that a canvas with no size yet does not cause a division by zero.
    const float w = std::max(1.0f, canvasSize.x), h = std::max(1.0f, canvasSize.y);
    // Ordinary windows: a small even margin.
    m.top = m.bottom = m.side = 24;
    // Example: 1080 x 2400 has a ratio of 2.22, giving 84 above, 60 below and 24 at the sides.
    // Turned to 2400 x 1080 it keeps 24 above and below and gets 72 at each side.
    if (h / w > 1.95f) {
        // Tall phones: status bar and camera cut-out above, gesture bar below.
        m.top = 0.035f * h;
        m.bottom = 0.025f * h;
    }
    if (w / h > 1.6f) m.side = 0.03f * w;  // landscape: rounded corners and a camera at the side
    return m;
}

namespace {
// The enabled bands, kept as they are enabled and disabled, so that the play area
// (asked several times a frame by the camera's framing) needs no scene search.
std::vector<ScreenBand*>& EnabledBands() {
    static std::vector<ScreenBand*> bands;
    return bands;
}
}  // namespace

void ScreenBand::Awake() { Apply(); }
void ScreenBand::Update() { Apply(); }
void ScreenBand::OnEnable() { EnabledBands().push_back(this); }
// The list holds plain pointers, so a band has to leave it here or PlayArea would go on reading
// it.
void ScreenBand::OnDisable() { std::erase(EnabledBands(), this); }

void ScreenBand::Apply() {
    auto* rt = gameObject()->GetComponent<Engine::RectTransform>();
    Engine::RectTransform* parent = rt ? rt->parentRect() : nullptr;
    if (!rt || !parent) return;
    const SafeMargins m = MarginsFor(parent->size());
    const float y = _top ? 1.0f : 0.0f;
    // Both anchors lie on one edge and span the parent's width, so the size's x is a difference
    // from that width: a parent 1000 wide with side margins of 24 gives a band of 952. The pivot
    // sits on the same edge, which makes the position the plain margin, negative for a top band
    // because y grows upwards.
    rt->SetAnchors({0, y}, {1, y});
    rt->SetPivot({0.5f, y});
    rt->SetSizeDelta({-2.0f * m.side, _height});
    rt->SetAnchoredPosition({0, _top ? -m.top : m.bottom});
}

Engine::Rect ScreenBand::ScreenRect() const {
    auto* rt = gameObject()->GetComponent<Engine::RectTransform>();
    return rt ? ScreenRectOf(rt) : Engine::Rect{};
}

Engine::Rect ScreenBand::PlayArea() {
    const Engine::Vector2Int screen = Engine::Canvas::screenSize();
    // Starts from the full height, which is the answer when no band is enabled. A bottom band
    // ending at 180 and a top band starting at 2196 leave a height of 2016.
    float bottom = 0, top = float(screen.y);
    const Engine::Scene* scene = Engine::Scene::Active();
    for (const ScreenBand* band : EnabledBands()) {
        // The list is shared by all scenes, so bands outside the active one are passed over.
        if (band->gameObject()->scene() != scene) continue;
        const Engine::Rect r = band->ScreenRect();
        if (band->IsTop())
            top = std::min(top, r.y);
        else
            bottom = std::max(bottom, r.yMax());
    }
    return {0, bottom, float(screen.x), std::max(0.0f, top - bottom)};
}

void FitWidth::Awake() { Apply(); }
void FitWidth::Update() { Apply(); }

void FitWidth::Apply() {
    auto* rt = gameObject()->GetComponent<Engine::RectTransform>();
    Engine::RectTransform* parent = rt ? rt->parentRect() : nullptr;
    if (!rt || !parent) return;
    // With a maximum of 600 and a margin of 20, a parent 1000 wide gives 600 and one 400 wide
    // gives 360. A parent narrower than both margins gives 0, not a negative width.
    const float width = std::max(0.0f, std::min(_maxWidth, parent->size().x - 2.0f * _margin));
    const Engine::Vector2 a = rt->anchorMin();
    // Both x anchors meet at the centre, so the size's x is the width itself. The vertical anchors
    // and height stay as the scene set them.
    rt->SetAnchors({0.5f, a.y}, {0.5f, rt->anchorMax().y});
    rt->SetSizeDelta({width, rt->sizeDelta().y});
}

}  // namespace Game
