#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/scene/Scene.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

ENGINE_REGISTER_COMPONENT(Canvas);
ENGINE_REGISTER_ENUM_VALUES(RenderMode, {"ScreenSpaceOverlay", 0}, {"WorldSpace", 2});

void Canvas::Reflect(Reflection::TypeBuilder<Canvas>& b) {
    b.Field("renderMode", &Canvas::renderMode_)
        .Field("sortingOrder", &Canvas::sortingOrder_)
        .Field("referenceResolution", &Canvas::referenceResolution_)
        .Field("matchWidthOrHeight", &Canvas::match_);
}

void Canvas::Awake() {
    if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

RectTransform* Canvas::rectTransform() const { return GetComponent<RectTransform>(); }

bool Canvas::isRootCanvas() const {
    // The search starts at the parent, since starting here would find this canvas itself.
    Transform* p = transform()->parent();
    return !p || !p->gameObject()->GetComponentInParent<Canvas>(true);
}

Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    // There is no early exit: the last match is the outermost one, so with canvas C inside B
    // inside A, C gets A rather than B.
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<Canvas>()) root = c;
    return root;
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    return root->renderMode_ == RenderMode::WorldSpace ? 1.0f : root->scale_;
}

float Canvas::ScaleFor(int w, int h, Vector2 reference, float match) {
    if (w <= 0 || h <= 0 || reference.x <= 0 || reference.y <= 0) return 1.0f;
    // Blending the logarithms keeps a screen twice as wide and half as high at scale 1 for match 0.5.
    const float lw = std::log2(float(w) / reference.x);
    const float lh = std::log2(float(h) / reference.y);
    const float m = std::clamp(match, 0.0f, 1.0f);
    // For 540 × 1920 against 1080 × 1920, lw is -1 and lh is 0: match 0 gives 0.5, match 1 gives 1
    // and match 0.5 gives 2^-0.5, about 0.71.
    return std::exp2(lw + (lh - lw) * m);
}

void Canvas::UpdateScale(int w, int h) {
    RectTransform* rt = rectTransform();
    if (!rt) {
        Awake();
        rt = rectTransform();
    }
    if (renderMode_ == RenderMode::ScreenSpaceOverlay && isRootCanvas()) {
        scale_ = ScaleFor(w, h, referenceResolution_, match_);
        rt->SetDrivenByCanvas(true);
        // Each setter lays out the elements below when its value changes.
        rt->SetAnchors(Vector2::zero, Vector2::zero);
        rt->SetPivot({0.5f, 0.5f});
        rt->SetSizeDelta({float(w) / scale_, float(h) / scale_});
        // Only real changes touch the transform: each one dirties the whole tree below it.
        Transform* t = transform();
        const Vector3 centre(float(w) / 2, float(h) / 2, 0), scale(scale_, scale_, 1);
        if (!Vector3::ExactlyEqual(t->position(), centre)) t->SetPosition(centre);
        if (!(t->rotation() == Quaternion::identity)) t->SetRotation(Quaternion::identity);
        if (!Vector3::ExactlyEqual(t->localScale(), scale)) t->SetLocalScale(scale);
    } else {
        scale_ = 1;
    }
}

void Canvas::UpdateLayout(int w, int h) {
    UpdateScale(w, h);
    // Every element, parents first (inactive ones too, so they are in place when shown).
    gameObject()->VisitPreOrder(true, [](const GameObject* go) {
        if (auto* r = go->GetComponent<RectTransform>()) r->ApplyLayout();
        return true;
    });
}

namespace {
// Depth-first pre-order over active objects: each enabled graphic with the nearest
// canvas at or above it.
void CollectGraphics(const GameObject* go, Canvas* nearest, std::vector<Graphic*>& out, std::vector<Canvas*>* owners) {
    if (!go->activeInHierarchy()) return;
    const auto& behaviours = go->behaviours();
    for (Behaviour* b : behaviours)
        if (auto* c = dynamic_cast<Canvas*>(b)) {
            nearest = c;
            break;
        }
    for (Behaviour* b : behaviours)
        if (auto* g = dynamic_cast<Graphic*>(b); g && g->isActiveAndEnabled()) {
            out.push_back(g);
            if (owners) owners->push_back(nearest);
        }
    const Transform* t = go->transform();
    for (int i = 0; i < t->childCount(); ++i) CollectGraphics(t->GetChild(i)->gameObject(), nearest, out, owners);
}

std::vector<Ref<Canvas>>& Running() {
    static std::vector<Ref<Canvas>> running;  // the UI runs on the main thread
    return running;
}

// Whether `a` comes before `b` in a depth-first pre-order walk of the scene.
bool HierarchyBefore(const Transform* a, const Transform* b) {
    auto depth = [](const Transform* t) {
        int d = 0;
        for (; t->parent(); t = t->parent()) ++d;
        return d;
    };
    int da = depth(a), db = depth(b);
    const Transform *x = a, *y = b;
    while (da > db) x = x->parent(), --da;
    while (db > da) y = y->parent(), --db;
    if (x == y) return a != b && x == a;  // an ancestor comes first
    while (x->parent() != y->parent()) x = x->parent(), y = y->parent();
    return x->GetSiblingIndex() < y->GetSiblingIndex();
}
}  // namespace

void Canvas::OnEnable() {
    auto& r = Running();
    EraseRef(r, this);
    r.emplace_back(this);
}

void Canvas::OnDisable() {
    EraseRef(Running(), this);
}

std::vector<Graphic*> Canvas::GraphicsInOrder() const {
    std::vector<Graphic*> out;
    GraphicsInOrder(out);
    return out;
}

void Canvas::GraphicsInOrder(std::vector<Graphic*>& out, std::vector<Canvas*>* owners) const {
    out.clear();
    if (owners) owners->clear();
    CollectGraphics(gameObject(), const_cast<Canvas*>(this), out, owners);
}

std::vector<Canvas*> Canvas::RootCanvases(Scene& scene, bool includeWorldSpace) {
    std::vector<Canvas*> out;
    RootCanvases(scene, includeWorldSpace, out);
    return out;
}

void Canvas::RootCanvases(Scene& scene, bool includeWorldSpace, std::vector<Canvas*>& out) {
    out.clear();
    for (const Ref<Canvas>& r : Running())
        if (Canvas* c = r.Get(); c && c->scene() == &scene && c->isActiveAndEnabled() && c->isRootCanvas() &&
                                 (includeWorldSpace || c->renderMode() == RenderMode::ScreenSpaceOverlay))
            out.push_back(c);
    // By sortingOrder, then hierarchy order: an insertion sort, without the temporary
    // buffer a library stable sort takes (a scene has few canvases).
    auto before = [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder() != b->sortingOrder()) return a->sortingOrder() < b->sortingOrder();
        return HierarchyBefore(a->transform(), b->transform());
    };
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && before(out[j], out[j - 1]); --j) std::swap(out[j - 1], out[j]);
}

namespace {
Vector2Int& Screen() {
    static Vector2Int size{int(Canvas::kReferenceWidth), int(Canvas::kReferenceHeight)};
    return size;
}
}  // namespace

void Canvas::SetScreenSize(int w, int h) {
    // A size with a non-positive side is dropped and the previous one stays, so
    // ForceUpdateCanvases passes on positive sizes only.
    if (w > 0 && h > 0) Screen() = {w, h};
}

Vector2Int Canvas::screenSize() { return Screen(); }

namespace {
// `update` on every running root canvas of the active scene, for the current screen,
// then the layout of the elements made since the last update.
void UpdateRootCanvases(void (Canvas::*update)(int, int)) {
    Scene* scene = Scene::Active();
    if (!scene) return;
    static std::vector<Canvas*> canvases;  // the UI runs on the main thread
    Canvas::RootCanvases(*scene, true, canvases);
    const Vector2Int screen = Canvas::screenSize();
    for (Canvas* c : canvases) (c->*update)(screen.x, screen.y);
    RectTransform::LayoutPending();
}
}  // namespace

void Canvas::ForceUpdateCanvases() { UpdateRootCanvases(&Canvas::UpdateLayout); }

void Canvas::UpdateCanvases() { UpdateRootCanvases(&Canvas::UpdateScale); }

}  // namespace Engine
