#pragma once
// A canvas: the root of a tree of UI elements.
//
// A screen-space canvas covers the screen and is drawn after every camera, in
// ascending sortingOrder. It is laid out at a reference resolution (portrait
// 1080 × 1920 by default) scaled to the screen: the scale factor blends the width
// ratio and the height ratio (geometrically) by matchWidthOrHeight (0 width,
// 1 height), and the canvas's root rectangle is the screen size divided by that
// factor. So an element 100 units wide is 50 pixels wide on a 540-pixel screen,
// and world positions under the canvas are screen pixels.
//
// A world-space canvas is placed in the scene like any object; its rectangle is
// its own sizeDelta in world units, and it is drawn by the cameras that see it
// (3D text, labels over objects).
//
// Canvases inside a canvas are part of their root canvas; only root canvases sort.
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/scene/Component.h"
#include "engine/ui/Rect.h"

namespace Engine {

class Graphic;
class RectTransform;
class Scene;

enum class RenderMode { ScreenSpaceOverlay = 0, WorldSpace = 2 };

class Canvas : public Behaviour {
    ENGINE_REFLECTED(Canvas)
public:
    static constexpr float kReferenceWidth = 1080;
    static constexpr float kReferenceHeight = 1920;

    RenderMode renderMode() const { return renderMode_; }
    void SetRenderMode(RenderMode m) { renderMode_ = m; }
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int o) { sortingOrder_ = o; }
    Vector2 referenceResolution() const { return referenceResolution_; }
    void SetReferenceResolution(Vector2 r) { referenceResolution_ = r; }
    float matchWidthOrHeight() const { return match_; }
    void SetMatchWidthOrHeight(float m) { match_ = m; }

    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    // Pixels per canvas unit (1 for world-space canvases).
    float scaleFactor() const;
    RectTransform* rectTransform() const;

    // Lays out the canvas and every element under it (parents first) for a screen
    // of the given size. Root canvases only.
    void UpdateLayout(int screenWidth, int screenHeight);
    // Fits the canvas's own rectangle and scale to a screen of the given size; the
    // elements under it follow only when that changes (their own changes lay them out
    // as they are made).
    void UpdateScale(int screenWidth, int screenHeight);
    // The graphics under this canvas that are drawn, in drawing order (later ones on top):
    // depth-first pre-order over active objects, enabled graphics only.
    std::vector<Graphic*> GraphicsInOrder() const;
    // The same into `out` (its storage reused); with `owners`, the nearest canvas of
    // each graphic (the canvas whose raycaster hits it) at the same place.
    void GraphicsInOrder(std::vector<Graphic*>& out, std::vector<Canvas*>* owners = nullptr) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Root canvases of a scene that are running, in drawing order (sortingOrder, then
    // hierarchy order); world-space ones excluded unless asked for. Read from the
    // canvases that are running, without searching the scene.
    static std::vector<Canvas*> RootCanvases(Scene& scene, bool includeWorldSpace = false);
    // The same into `out` (its storage reused), for callers that ask every frame.
    static void RootCanvases(Scene& scene, bool includeWorldSpace, std::vector<Canvas*>& out);
    // The scale factor for a screen size at a reference resolution.
    static float ScaleFor(int screenWidth, int screenHeight, Vector2 reference, float match);
    // Lays out every root canvas of the active scene and every element under them for
    // the current screen (call it to have everything laid out from scratch).
    static void ForceUpdateCanvases();
    // The UI's once-a-frame update: each root canvas of the active scene fitted to the
    // screen (UpdateScale) and the elements made since the last update laid out. Gives
    // the same layout as ForceUpdateCanvases.
    static void UpdateCanvases();
    // The screen size the canvases are laid out for (the UI subsystem sets it from the
    // platform every frame; 1080 × 1920 until then).
    static void SetScreenSize(int width, int height);
    static Vector2Int screenSize();

private:
    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    int sortingOrder_ = 0;
    Vector2 referenceResolution_{kReferenceWidth, kReferenceHeight};
    float match_ = 0.5f;
    float scale_ = 1.0f;
};

}  // namespace Engine
