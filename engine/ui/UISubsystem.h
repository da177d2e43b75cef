#pragma once
// The UI subsystem (order 400). At the start of each frame, after input: advances
// the tweens, fits every canvas to the screen (Canvas::UpdateCanvases: elements are
// laid out where something changed) and runs the event system. After the cameras:
// updates the canvases again (elements made during the frame) and draws them:
// world-space canvases through the main camera, then the screen-space canvases in
// sorting order.
#include <vector>

#include "engine/app/Subsystem.h"
#include "engine/ui/Graphic.h"

namespace Engine {

class Canvas;

class UISubsystem : public Subsystem {
public:
    const char* Name() const override { return "UISubsystem"; }
    bool Initialize(Application& app, std::string& error) override;
    void OnSceneUnloading(Scene& scene) override;
    void BeginFrame() override;
    void Render() override;
    void Shutdown() override;

    // Lays out every canvas of the active scene for the screen (Canvas::screenSize).
    static void LayoutAll();
    // The quads a root canvas draws this frame, in drawing order (tests read them).
    static std::vector<UIQuad> CollectQuads(const Canvas& canvas);
    // The same appended to `out`.
    static void CollectQuads(const Canvas& canvas, std::vector<UIQuad>& out);

private:
    Application* app_ = nullptr;
};

}  // namespace Engine
