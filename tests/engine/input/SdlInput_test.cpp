// Translation of SDL events (as a windowed run receives them) into the input
// snapshot: pixel positions from the bottom-left, buttons, wheel, fingers, keys.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/input/Input.h"
#include "engine/input/InputSubsystem.h"

using namespace Engine;

namespace {

// Size of the window passed with each event. The y flip is measured against kH, so 60 from the top
// becomes 960 - 60 = 900.
constexpr int kW = 540, kH = 960;

struct SdlInputTest : ::testing::Test {
    // The state behind Input is static and outlives a test, so it is cleared on both sides; a key
    // or touch left down would otherwise leak into the next test.
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }
    static void Send(const SDL_Event& e) { TranslateSdlEvent(&e, nullptr, kW, kH); }
};

TEST_F(SdlInputTest, MouseEventsArePixelsFromTheBottomLeft) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 100;
    e.motion.y = 60;  // 60 from the top
    Send(e);
    // SDL_Event is a union: the motion, button and wheel members share storage, so it is cleared
    // before the next type is filled in.
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = 100;
    e.button.y = 60;
    Send(e);
    e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 2;
    Send(e);
    Input::Sample(1.0f / 60);
    EXPECT_EQ(Vector2(Input::mousePosition()), Vector2(100, kH - 60));
    EXPECT_TRUE(Input::GetMouseButtonDown(1)) << "the right button is the secondary one";
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 2));
}

TEST_F(SdlInputTest, FingersBecomeTouchesWithSmallIds) {
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 987654321;
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.75f;
    Send(e);
    Input::Sample(1.0f / 60);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    // SDL gives fingers as fractions of the window from the top left. Here x = 0.25 * 540 = 135
    // and y = (1 - 0.75) * 960 = 240.
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(0.25f * kW, 0.25f * kH));
    e.type = SDL_FINGERMOTION;
    // The event keeps the finger id and y of the press, so this is the same finger moving
    // sideways.
    e.tfinger.x = 0.5f;
    Send(e);
    Input::Sample(1.0f / 60);
    EXPECT_EQ(int(Input::GetTouch(0).phase), int(TouchPhase::Moved));
    e.type = SDL_FINGERUP;
    Send(e);
    Input::Sample(1.0f / 60);
    EXPECT_EQ(int(Input::GetTouch(0).phase), int(TouchPhase::Ended));
    // Ended lasts for one sample; the next one, without any new event, drops the touch.
    Input::Sample(1.0f / 60);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(SdlInputTest, KeysIgnoreRepeatsAndAreReleasedWhenTheFocusGoes) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_a;
    Send(e);
    e.key.keysym.sym = SDLK_LEFT;
    Send(e);
    e.key.repeat = 1;
    e.key.keysym.sym = SDLK_SPACE;
    Send(e);
    Input::Sample(1.0f / 60);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
    EXPECT_TRUE(Input::GetKey(KeyCode::LeftArrow));
    EXPECT_FALSE(Input::GetKey(KeyCode::Space)) << "key repeats are not presses";
    // A and the left arrow are both held, yet the axis stays at -1 and does not add up to -2.
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), -1.0f);
    e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // No SDL_KEYUP is sent for either key: the loss of focus alone must release them, and still
    // report the release through GetKeyUp.
    Send(e);
    Input::Sample(1.0f / 60);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));
    EXPECT_FALSE(Input::anyKey());
}

}  // namespace
