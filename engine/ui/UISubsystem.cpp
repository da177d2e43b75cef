/*
 * Turns the active scene's canvases into screen quads and keeps their layout, tweens and input in
 * step with the frame. BeginFrame moves and lays out the elements before input is processed.
 * Render lays them out again, flattens each canvas into a quad list through CollectQuads and
 * passes it to Draw2D. The application pointer set in Initialize is needed only for the screen
 * size.
 */
#include "engine/ui/UISubsystem.h"

#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Tween.h"

namespace Engine {

namespace {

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

bool UISubsystem::Initialize(Application& app, std::string&) {
    app_ = &app;
    return true;
}

void UISubsystem::Shutdown() {
    Tweens::KillAll();
    app_ = nullptr;
}

void UISubsystem::OnSceneUnloading(Scene&) {
    EventSystem::current()->Reset();
    // Tweens write through callbacks that may reach into the old scene.
    Tweens::KillAll();
}

void UISubsystem::LayoutAll() { Canvas::ForceUpdateCanvases(); }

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
    // Each graphic adds to the same list, so the canvas order becomes the drawing order.
    for (Graphic* g : canvas.GraphicsInOrder()) g->Populate(quads);
    return quads;
}

void UISubsystem::Render() {
    Scene* scene = Scene::Active();
    if (!scene || !Draw2D::IsActive()) return;
    LayoutAll();
    const auto canvases = Canvas::RootCanvases(*scene, true);
    // Without a main camera the world-space canvases are skipped, but the overlays are still
    // drawn.
    if (Camera* cam = Camera::main())
        for (Canvas* c : canvases)
            if (c->renderMode() == RenderMode::WorldSpace) DrawQuads(CollectQuads(*c), cam);
    for (Canvas* c : canvases)
        if (c->renderMode() == RenderMode::ScreenSpaceOverlay) DrawQuads(CollectQuads(*c), nullptr);
    Draw2D::Flush();
}

ENGINE_SUBSYSTEM(UISubsystem, 400);

}  // namespace Engine
