#pragma once
// The platform's screen size in pixels, read afresh at every call; the headless
// default size when no application runs (tools, some tests).
#include "engine/app/Application.h"

namespace Utilities {

struct ScreenPixels {
    float width;
    float height;
};

inline ScreenPixels CurrentScreenPixels() {
    if (Engine::Application* app = Engine::Application::Current())
        return {static_cast<float>(app->platform().Width()), static_cast<float>(app->platform().Height())};
    static const Engine::AppSettings defaults;
    return {static_cast<float>(defaults.width), static_cast<float>(defaults.height)};
}

}  // namespace Utilities
