#pragma once
// Builders of small UI scenes for the UI tests: a headless application with the
// input and UI subsystems (no rendering), a 540 × 960 screen (canvas scale 0.5
// from the 1080 × 1920 reference), and helpers that make canvases, images,
// buttons and sliders in code.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/app/Application.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/LineGraphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Tween.h"
#include "engine/ui/UISubsystem.h"

namespace uitest {

using namespace Engine;

inline RectTransform* Place(GameObject* go, Vector2 anchoredPosition, Vector2 size, Vector2 anchor = {0.5f, 0.5f},
                            Vector2 pivot = {0.5f, 0.5f}) {
    auto* rt = go->GetComponent<RectTransform>();
    if (!rt) rt = go->AddComponent<RectTransform>();
    rt->SetAnchors(anchor, anchor);
    rt->SetPivot(pivot);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(anchoredPosition);
    return rt;
}

inline GameObject* Child(GameObject* parent, const std::string& name) {
    auto* go = GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    go->AddComponent<RectTransform>();
    return go;
}

inline Canvas* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
    auto* go = GameObject::Create(name);
    auto* c = go->AddComponent<Canvas>();
    c->SetSortingOrder(sortingOrder);
    go->AddComponent<GraphicRaycaster>();
    return c;
}

inline Image* MakeImage(GameObject* parent, const std::string& name, Vector2 pos, Vector2 size,
                        Color color = Color::white) {
    auto* go = Child(parent, name);
    Place(go, pos, size);
    auto* img = go->AddComponent<Image>();
    img->SetColor(color);
    return img;
}

inline Button* MakeButton(GameObject* parent, const std::string& name, Vector2 pos, Vector2 size) {
    Image* img = MakeImage(parent, name, pos, size);
    return img->gameObject()->AddComponent<Button>();
}

// A horizontal slider: background, fill area with a stretching fill, handle slide
// area with a 40-unit handle; `width` canvas units wide with 20-unit margins on the
// slide area (as sliders usually have, so the handle stays inside at the ends).
inline Slider* MakeSlider(GameObject* parent, const std::string& name, Vector2 pos, float width) {
    auto* root = Child(parent, name);
    Place(root, pos, {width, 40});
    auto* bg = Child(root, "Background");
    bg->GetComponent<RectTransform>()->SetAnchors({0, 0}, {1, 1});
    bg->GetComponent<RectTransform>()->SetSizeDelta({0, 0});
    bg->AddComponent<Image>()->SetColor(Color::gray);
    auto* fillArea = Child(root, "Fill Area");
    fillArea->GetComponent<RectTransform>()->SetAnchors({0, 0}, {1, 1});
    fillArea->GetComponent<RectTransform>()->SetSizeDelta({-40, 0});
    auto* fill = Child(fillArea, "Fill");
    fill->GetComponent<RectTransform>()->SetAnchors({0, 0}, {0, 1});
    fill->GetComponent<RectTransform>()->SetSizeDelta({0, 0});
    fill->AddComponent<Image>()->SetColor(Color::green);
    auto* area = Child(root, "Handle Slide Area");
    area->GetComponent<RectTransform>()->SetAnchors({0, 0}, {1, 1});
    area->GetComponent<RectTransform>()->SetSizeDelta({-40, 0});
    auto* handle = Child(area, "Handle");
    handle->GetComponent<RectTransform>()->SetAnchors({0, 0}, {0, 1});
    handle->GetComponent<RectTransform>()->SetSizeDelta({40, 0});
    handle->AddComponent<Image>()->SetColor(Color::white);
    auto* s = root->AddComponent<Slider>();
    s->SetFillRect(fill->GetComponent<RectTransform>());
    s->SetHandleRect(handle->GetComponent<RectTransform>());
    s->SetTargetGraphic(handle->GetComponent<Image>());
    return s;
}

struct UiFixture : ::testing::Test {
    Application app;
    Canvas* canvas = nullptr;

    void SetUp() override {
        Log::SetStderrEnabled(false);
        AppSettings s;
        s.headless = true;
        s.subsystems = {"InputSubsystem", "UISubsystem"};
        s.dataDir = ::testing::TempDir() + "mercury-ui-test";
        s.width = 540;
        s.height = 960;
        std::string error;
        ASSERT_TRUE(app.Initialize(s, error)) << error;
        app.ResetScene();
        Tweens::KillAll();
        canvas = MakeCanvas();
        Canvas::SetScreenSize(540, 960);
        Canvas::ForceUpdateCanvases();
    }
    void TearDown() override {
        ScriptedInput::Stop();
        app.Shutdown();
    }
    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) app.RunFrame();
    }
    // Replays a script (frame 1 is the next frame) and runs `frames` frames.
    void Play(const std::string& script, int frames) {
        auto s = std::make_shared<ScriptedInput>();
        std::string error;
        ASSERT_TRUE(s->LoadText(script, "test-input", error)) << error;
        ScriptedInput::Play(s, Time::frameCount());
        Frames(frames);
    }
    // Screen position (pixels) of an element's pivot.
    static Vector2 ScreenOf(Component* c) { return Vector2(c->transform()->position()); }
};

}  // namespace uitest
