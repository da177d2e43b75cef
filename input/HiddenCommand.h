#pragma once
// Screen-input pieces of the makers' own kit.
//
// HiddenCommand recognises a secret sequence of taps on a 3 × 3 grid laid over the
// whole screen and then raises its match callback. The cells read like a phone's
// keypad turned upside down, rows counted from the bottom of the screen:
//     7 8 9
//     4 5 6
//     1 2 3
// `password` is the sequence, one digit 1..9 per tap. The most recent taps form a
// sliding window as long as the password; each tap that lands on the grid slides
// it on and, when it equals the password, the callback runs. Taps before the code
// never need clearing; a tap off the screen changes nothing; an empty password
// never matches.
//
// It takes part in the UI event system as a raycaster module: it watches each
// pointer's click-eligible state (set when a press begins) and counts the change
// from not eligible to eligible as one tap, adding no hits, so it hides nothing
// from other modules. The event system ray-casts before it processes the press, so
// a tap is recognised on the frame after the press, at that frame's position.
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/assets/SceneEvent.h"
#include "engine/ui/EventSystem.h"

namespace Pelor {

class HiddenCommand : public Engine::BaseRaycaster {
    ENGINE_REFLECTED(HiddenCommand)
public:
    // Raised on a match: this callback, then the calls bound in the scene ("onMatch").
    void SetOnMatch(std::function<void()> callback) { onMatch = std::move(callback); }

    // `camera`, else the scene's main camera.
    Engine::Camera* eventCamera() const override;
    void Raycast(const Engine::PointerEventData& eventData, std::vector<Engine::RaycastResult>& results) override;
    void Awake() override;

    // The recent taps (as long as the password, spaces before the first taps).
    const std::string& Word() const { return word; }
    const std::string& Password() const { return password; }
    void SetPassword(std::string p);

    Engine::Ref<Engine::Camera> camera;
    std::string password;
    Engine::SceneEvent onMatchCalls;

private:
    std::function<void()> onMatch;
    std::string word;
    bool down = false;
};

}  // namespace Pelor
