#include "engine/ui/UISubsystem.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/app/Application.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Tween.h"

namespace Engine {

namespace {

CommandLineOption optUiLayout("--ui-layout", "FILE",
                              "write where every UI element of the screen-space canvases is at the end of the run (JSON)");

std::string PathOf(const GameObject* go) {
    std::string path = go->name();
    for (const Transform* t = go->transform()->parent(); t; t = t->parent()) path = t->gameObject()->name() + "/" + path;
    return path;
}

// Every active element under the screen-space root canvases: its path, its rectangle
// on screen (pixels from the bottom-left corner, the bounds of its corners), whether
// a graphic of it is drawn and takes touches, and for texts the text and the size it
// needs in pixels. Layout checks read it (nothing overlaps a band, texts fit).
nlohmann::json LayoutDump(Scene& scene) {
    UISubsystem::LayoutAll();
    nlohmann::json elements = nlohmann::json::array();
    for (Canvas* canvas : Canvas::RootCanvases(scene)) {
        std::vector<const GameObject*> stack{canvas->gameObject()};
        while (!stack.empty()) {
            const GameObject* go = stack.back();
            stack.pop_back();
            if (!go->activeInHierarchy()) continue;
            for (int i = go->transform()->childCount() - 1; i >= 0; --i)
                stack.push_back(go->transform()->GetChild(i)->gameObject());
            const RectTransform* rt = go->GetComponent<RectTransform>();
            if (!rt) continue;
            Vector3 c[4];
            rt->GetWorldCorners(c);
            float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
            for (const Vector3& p : c) {
                x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            }
            nlohmann::json e{{"path", PathOf(go)}, {"rect", {x0, y0, x1 - x0, y1 - y0}}};
            if (const Selectable* sel = go->GetComponent<Selectable>(); sel && sel->enabled())
                e["selectable"] = sel->IsInteractable();
            if (const Graphic* g = go->GetComponent<Graphic>(); g && g->enabled()) {
                e["drawn"] = g->drawColor().a > 0.001f;
                e["raycast"] = g->raycastTarget() && CanvasGroup::BlocksRaycasts(go);
                if (const auto* t = dynamic_cast<const Text*>(g)) {
                    // Canvas units to pixels: the canvas's own scale and every scale below it.
                    const float k = go->transform()->lossyScale().x;
                    e["text"] = t->text();
                    e["textSize"] = {t->preferredWidth() * k, t->preferredHeight() * k};
                }
            }
            elements.push_back(std::move(e));
        }
    }
    const Vector2Int screen = Canvas::screenSize();
    return {{"screen", {screen.x, screen.y}}, {"elements", elements}};
}

// With a null camera the corners are taken as screen coordinates already.
void DrawQuads(const std::vector<UIQuad>& quads, const Camera* worldCamera) {
    for (const UIQuad& q : quads) {
        if (q.color.a <= 0) continue;
        Draw2D::Vertex v[4];
        bool visible = true;
        for (int i = 0; i < 4; ++i) {
            Vector3 p = q.corners[i];
            if (worldCamera) {
                p = worldCamera->WorldToScreenPoint(p);
                // One corner at or before the near plane drops the whole quad; nothing is clipped.
                if (p.z <= worldCamera->nearClipPlane) visible = false;
            }
            v[i].position = Vector2(p);
            v[i].uv = q.uv[i];
            v[i].color = q.color;
        }
        if (visible) Draw2D::DrawQuad(v, q.texture);
    }
}

}  // namespace

bool UISubsystem::Initialize(Application& app, std::string& error) {
    app_ = &app;
    // Written at the end of the run: a path that cannot be written is found out now.
    if (const std::string file = CommandLine::Get("--ui-layout", ""); !file.empty()) {
        const bool existed = std::filesystem::exists(file);
        if (!std::ofstream(file, std::ios::app)) {
            error = "--ui-layout: cannot write " + file + ": " + std::strerror(errno);
            return false;
        }
        std::error_code ec;
        if (!existed) std::filesystem::remove(file, ec);
    }
    return true;
}

void UISubsystem::Shutdown() {
    Tweens::KillAll();
    app_ = nullptr;
}

void UISubsystem::OnSceneUnloading(Scene& scene) {
    if (const std::string file = CommandLine::Get("--ui-layout", ""); !file.empty()) {
        std::ofstream out(file, std::ios::trunc);
        out << LayoutDump(scene).dump(1) << "\n";
        if (!out) Log::Error("[UISubsystem] cannot write the UI layout to " + file);
    }
    EventSystem::current()->Reset();
    // Tweens write through callbacks that may reach into the old scene.
    Tweens::KillAll();
}

void UISubsystem::LayoutAll() { Canvas::UpdateCanvases(); }

void UISubsystem::BeginFrame() {
    // Tweens first: one made during a frame moves from the next frame on, so it ends
    // exactly its duration after it was made.
    Tweens::Update(Time::deltaTime(), Time::unscaledDeltaTime());
    // The size must be set before the layout that uses it, and the events come last so they see
    // this frame's rectangles.
    if (app_) Canvas::SetScreenSize(app_->platform().Width(), app_->platform().Height());
    LayoutAll();
    EventSystem::current()->Process();
}

std::vector<UIQuad> UISubsystem::CollectQuads(const Canvas& canvas) {
    std::vector<UIQuad> quads;
    CollectQuads(canvas, quads);
    return quads;
}

void UISubsystem::CollectQuads(const Canvas& canvas, std::vector<UIQuad>& out) {
    static std::vector<Graphic*> graphics;  // the UI runs on the main thread
    canvas.GraphicsInOrder(graphics);
    for (Graphic* g : graphics) g->Populate(out);
}

void UISubsystem::Render() {
    Scene* scene = Scene::Active();
    if (!scene || !Draw2D::IsActive()) return;
    LayoutAll();
    static std::vector<Canvas*> canvases;  // the UI runs on the main thread
    Canvas::RootCanvases(*scene, true, canvases);
    // One buffer for every canvas of every frame: its storage stays from frame to frame.
    static std::vector<UIQuad> quads;
    auto draw = [](const Canvas& c, const Camera* cam) {
        quads.clear();
        CollectQuads(c, quads);
        DrawQuads(quads, cam);
        quads.clear();  // drops the texture references until the next frame
    };
    if (Camera* cam = Camera::main())
        for (Canvas* c : canvases)
            if (c->renderMode() == RenderMode::WorldSpace) draw(*c, cam);
    for (Canvas* c : canvases)
        if (c->renderMode() == RenderMode::ScreenSpaceOverlay) draw(*c, nullptr);
    Draw2D::Flush();
}

ENGINE_SUBSYSTEM(UISubsystem, 400);

}  // namespace Engine
