// The scripted input commands of the UI. "tap NAME" taps the named button.
// "slider NAME VALUE": drags the named slider's handle
// to the value with ordinary pointer events (press on the handle, a few moves,
// release at the value), so a scripted run goes through the event system and the
// slider exactly like a finger would.
#include <cmath>

#include "engine/core/Format.h"
#include "engine/input/ScriptedInput.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace Engine {

namespace {

// Frames of movement between the press and the release.
constexpr int kDragSteps = 5;

Slider* FindSlider(const std::string& name) {
    Scene* scene = Scene::Active();
    if (!scene) return nullptr;
    for (Slider* s : scene->FindObjectsOfType<Slider>())
        if (s->gameObject()->name() == name && s->isActiveAndEnabled()) return s;
    return nullptr;
}

void Pointer(std::vector<ScriptedEvent>& out, int frame, const char* what, Vector2 p) {
    std::string w = what;
    if (w == "down") {
        out.push_back({frame, InputEvent::MouseMove(p)});
        out.push_back({frame, InputEvent::MouseDown(0, p)});
        out.push_back({frame, InputEvent::TouchAt(0, TouchPhase::Began, p)});
    } else if (w == "move") {
        out.push_back({frame, InputEvent::MouseMove(p)});
        out.push_back({frame, InputEvent::TouchAt(0, TouchPhase::Moved, p)});
    } else {
        out.push_back({frame, InputEvent::MouseUp(0, p)});
        out.push_back({frame, InputEvent::TouchAt(0, TouchPhase::Ended, p)});
    }
}

const bool kRegistered = [] {
    ScriptedInput::Command c;
    c.check = [](const ScriptedInput::Args& a, std::string& error) {
        float v = 0;
        if (a.size() != 2) {
            error = "expected slider NAME VALUE";
            return false;
        }
        if (!ParseFloat(a[1], v) || !std::isfinite(v)) {
            error = "expected a number for VALUE, got \"" + a[1] + "\"";
            return false;
        }
        return true;
    };
    c.expand = [](const ScriptedInput::Args& a, std::vector<ScriptedEvent>& out, std::string& error) {
        float value = 0;
        ParseFloat(a[1], value);
        Slider* s = FindSlider(a[0]);
        if (!s) {
            error = "no active slider named \"" + a[0] + "\"";
            return false;
        }
        // Where the slider's elements are this frame.
        Canvas::ForceUpdateCanvases();
        Vector2 from, to;
        if (!s->HandlePointForValue(s->value(), from) || !s->HandlePointForValue(value, to)) {
            error = "the slider \"" + a[0] + "\" has no handle or fill to drag";
            return false;
        }
        if (RectTransform* h = s->handleRect()) from = Vector2(h->transform()->position());
        Pointer(out, 0, "down", from);
        for (int i = 1; i <= kDragSteps; ++i)
            Pointer(out, i, "move", Vector2::Lerp(from, to, float(i) / float(kDragSteps)));
        Pointer(out, kDragSteps + 1, "up", to);
        return true;
    };
    ScriptedInput::RegisterCommand("slider", c);

    // "tap NAME": a finger pressed on the centre of the named active button and lifted
    // on the next frame, wherever the layout put the button on this screen. The name
    // is the rest of the line, spaces included ("tap Level 4").
    ScriptedInput::Command tap;
    tap.check = [](const ScriptedInput::Args& a, std::string& error) {
        if (a.empty()) {
            error = "expected tap NAME";
            return false;
        }
        return true;
    };
    tap.expand = [](const ScriptedInput::Args& a, std::vector<ScriptedEvent>& out, std::string& error) {
        std::string name = a[0];
        for (size_t i = 1; i < a.size(); ++i) name += " " + a[i];
        Scene* scene = Scene::Active();
        Button* button = nullptr;
        if (scene)
            for (Button* b : scene->FindObjectsOfType<Button>())
                if (b->gameObject()->name() == name && b->isActiveAndEnabled()) button = b;
        RectTransform* rect = button ? button->gameObject()->GetComponent<RectTransform>() : nullptr;
        if (!rect) {
            error = "no active button named \"" + name + "\"";
            return false;
        }
        Canvas::ForceUpdateCanvases();
        Vector3 c[4];
        rect->GetWorldCorners(c);
        const Vector2 at((c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f);
        Pointer(out, 0, "down", at);
        Pointer(out, 1, "up", at);
        return true;
    };
    ScriptedInput::RegisterCommand("tap", tap);
    return true;
}();

}  // namespace

}  // namespace Engine
