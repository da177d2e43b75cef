/*
 * Turns each new press into a digit, pushes it into a fixed-length window and compares that window
 * with the password.
 */
#include "input/HiddenCommand.h"

#include <cmath>

#include "engine/render/Camera.h"
#include "input/ScreenSize.h"

namespace Pelor {

ENGINE_REGISTER_COMPONENT(HiddenCommand);

void HiddenCommand::Reflect(Engine::Reflection::TypeBuilder<HiddenCommand>& b) {
    b.Field("camera", &HiddenCommand::camera)
        .Field("password", &HiddenCommand::password)
        .Field("onMatch", &HiddenCommand::onMatchCalls);
}

// Loading a scene can fill password directly, so the window is sized here; left empty, it would
// block every match.
void HiddenCommand::Awake() { SetPassword(password); }

void HiddenCommand::SetPassword(std::string p) {
    password = std::move(p);
    word.assign(password.size(), ' ');
}

Engine::Camera* HiddenCommand::eventCamera() const {
    if (Engine::Camera* c = camera.Get()) return c;
    return Engine::Camera::main();
}

void HiddenCommand::Raycast(const Engine::PointerEventData& eventData, std::vector<Engine::RaycastResult>&) {
    if (!down && eventData.eligibleForClick) {
        const Utilities::ScreenPixels screen = Utilities::CurrentScreenPixels();
        // Floor matters left of the screen: -0.03 becomes column -1 and is rejected, where a plain
        // cast would give 0. On a 900 x 1500 screen, (700, 600) gives column 2, row 1, digit 6.
        const int column = int(std::floor(eventData.position.x * 3.0f / screen.width));
        const int row = int(std::floor(eventData.position.y * 3.0f / screen.height));
        if (column >= 0 && column <= 2 && row >= 0 && row <= 2 && !word.empty()) {
            word.erase(0, 1);
            word.push_back(char('1' + column + 3 * row));
            if (word == password) {
                if (onMatch) onMatch();
                onMatchCalls.Invoke();
            }
        }
    }
    // Updated for off-grid presses too, so sliding onto the grid mid-press is not a tap.
    down = eventData.eligibleForClick;
}

}  // namespace Pelor
