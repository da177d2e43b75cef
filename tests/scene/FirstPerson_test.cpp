// The frame-rate counter's average over its interval (and its clock-speed
// scaling), and the first-person controller's turn, tilt limit, movement and
// cursor lock.
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/input/Input.h"
#include "engine/ui/Text.h"
#include "scene/FPSController.h"
#include "scene/FPSCounter.h"
#include "tests/scene/SceneTestScene.h"

namespace SceneTest {
namespace {

using Engine::Quaternion;
using Engine::Vector3;
using Utilities::FPSController;
using Utilities::FPSCounter;

// Feeds frames of chosen length and queued input to a frame-rate counter and a first-person
// controller, and checks the text, angles, positions and cursor state that come out. The counter
// tests run whole averaging intervals, with one parameter set for each rate and clock speed. The
// controller tests run one frame first so that the component starts, then queue input events,
// which take effect in the next Frame. The tilt limit is also tested alone by passing rotations
// directly to ClampRotation.
struct CounterCase {
    std::string name;
    float frameTime;
    float timeScale;
    std::vector<std::string> allowed;  // the text after one second
};
class Counter : public SceneFixture, public ::testing::WithParamInterface<CounterCase> {};

TEST_P(Counter, ShowsTheAverageRateTruncated) {
    const CounterCase& c = GetParam();
    Engine::GameObject* go = Make("FPS");
    auto* text = go->AddComponent<Engine::Text>();
    // Kept inactive until the text is assigned, so that the counter has it when it is first
    // enabled.
    go->SetActive(false);
    auto* counter = go->AddComponent<FPSCounter>();
    counter->SetText(text);
    go->SetActive(true);
    Engine::Time::SetTimeScale(c.timeScale);
    Frame(c.frameTime);
    EXPECT_EQ(text->text(), "FPS: 0") << "nothing averaged before the first interval ends";
    // Rounded, not cut off: 1 / (1 / 60) in floats may land just under 60 and would lose a frame.
    // The loop below starts at 1 because one frame has already run.
    const int frames = int(std::lround(1.0f / c.frameTime));
    for (int i = 1; i < frames; ++i) Frame(c.frameTime);
    bool ok = false;
    // Two texts are allowed because the shown number is truncated: an average of 59.99 reads 59.
    for (auto& a : c.allowed) ok |= text->text() == a;
    EXPECT_TRUE(ok) << text->text();
    EXPECT_EQ("FPS: " + std::to_string(counter->FPS()), text->text());
}
// The expected number is the real rate times the clock speed: 60 frames a second at 0.5 shows 30,
// and 50 at 2.0 shows 100.
INSTANTIATE_TEST_SUITE_P(
    Rates, Counter,
    ::testing::Values(CounterCase{"Sixty", 1.0f / 60.0f, 1.0f, {"FPS: 60", "FPS: 59"}},
                      CounterCase{"Thirty", 1.0f / 30.0f, 1.0f, {"FPS: 30", "FPS: 29"}},
                      CounterCase{"HalfClockSpeedShowsHalf", 1.0f / 60.0f, 0.5f, {"FPS: 30", "FPS: 29"}},
                      CounterCase{"DoubleClockSpeed", 1.0f / 50.0f, 2.0f, {"FPS: 100", "FPS: 99"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(SceneFixture, CounterAveragesTheFramesOfOneInterval) {
    Engine::GameObject* go = Make("FPS");
    auto* text = go->AddComponent<Engine::Text>();
    go->SetActive(false);
    auto* counter = go->AddComponent<FPSCounter>();
    counter->SetText(text);
    std::string error;
    // The field is set by its name through reflection, so renaming it in the component makes this
    // assertion fail with the error text.
    ASSERT_TRUE(Engine::Reflection::SetField(counter, "_showFpsText", nlohmann::json(false), error)) << error;
    go->SetActive(true);
    EXPECT_FALSE(text->enabled()) << "hidden";
    // One interval of 0.5 s: 0.25 s at 20 frames a second (5 frames), 0.25 s at 100 (25 frames):
    // the average of the 30 instantaneous rates is (5 × 20 + 25 × 100) / 30.
    for (int i = 0; i < 5; ++i) Frame(0.05f);
    for (int i = 0; i < 25; ++i) Frame(0.01f);
    // The sum is 2600 / 30 = 86.67, cut to 86 in the text. Counting frames over time would give 30
    // / 0.5 = 60, so this tells the two kinds of average apart.
    EXPECT_NEAR(counter->fps, (5 * 20.0f + 25 * 100.0f) / 30.0f, 0.05f);
    EXPECT_EQ(text->text(), "FPS: 86") << "written while hidden too";
}

// ---- controller ----

struct ClampCase {
    std::string name;
    float tilt;      // degrees about x
    float expected;  // degrees after clamping
};
class Clamp : public SceneFixture, public ::testing::WithParamInterface<ClampCase> {};

// The result is scaled so that w is 1, which leaves the tangent of half the angle in x. For 30
// degrees x is tan 15 = 0.268, and twice its arctangent is 30 again. For 120 degrees x would be
// tan 60 = 1.73 but is held at tan 45 = 1, which is 90.
TEST_P(Clamp, HoldsTheTiltWithinItsLimits) {
    FPSController* c = Make("Body")->AddComponent<FPSController>();
    const Quaternion q = Quaternion::AngleAxis(GetParam().tilt, Vector3::right);
    const Quaternion r = c->ClampRotation(q);
    EXPECT_FLOAT_EQ(r.w, 1.0f) << "not renormalised";
    EXPECT_NEAR(2.0f * std::atan(r.x) * 57.29578f, GetParam().expected, 1e-3);
    EXPECT_NEAR(r.y, 0, 1e-6);
}
INSTANTIATE_TEST_SUITE_P(Tilts, Clamp,
                         ::testing::Values(ClampCase{"Inside", 30, 30}, ClampCase{"LookingDownPastTheLimit", 120, 90},
                                           ClampCase{"LookingUpPastTheLimit", -100, -90}, ClampCase{"AtTheLimit", 90, 90},
                                           ClampCase{"Level", 0, 0}),
                         [](const auto& info) { return info.param.name; });

// The controller sits on the body and the camera is its child, so turning the body leaves the
// camera's local tilt unchanged. The camera is assigned before the first Frame, in time for the
// controller's start.
struct ControllerTest : SceneFixture {
    FPSController* controller = nullptr;
    Engine::GameObject* body = nullptr;
    Engine::GameObject* camera = nullptr;
    void SetUp() override {
        SceneFixture::SetUp();
        body = Make("Body");
        camera = Make("Camera", body->transform());
        camera->transform()->SetLocalPosition({0, 1.6f, 0});
        controller = body->AddComponent<FPSController>();
        controller->cam = camera;
    }
    // Only queues the movement; it has no effect until the next Frame.
    static void MouseMove(float dx, float dy) {
        Engine::InputEvent e;
        e.type = Engine::InputEvent::Type::MouseRelative;
        e.delta = {dx, dy};
        Engine::Input::QueueEvent(e);
    }
    // The angle is read in the range 0 to 360, so looking 15 degrees up gives 345, not -15.
    float Tilt() const { return camera->transform()->localEulerAngles().x; }
};

TEST_F(ControllerTest, TheMouseTurnsTheBodyAndTiltsTheCamera) {
    Frame();  // start
    MouseMove(100, 0);  // "Mouse X" = 10 -> 30 degrees of turn
    Frame();
    EXPECT_NEAR(body->transform()->localEulerAngles().y, 30, 1e-3);
    EXPECT_NEAR(Tilt(), 0, 1e-3);
    // A pixel counts 0.1 on the axis and an axis unit 3 degrees, so 50 pixels make 15 degrees.
    MouseMove(0, 50);  // "Mouse Y" = 5 -> 15 degrees up (a negative turn about x)
    Frame();
    EXPECT_NEAR(Tilt(), 345, 1e-3);
    EXPECT_NEAR(body->transform()->localEulerAngles().y, 30, 1e-3);
}

// Each frame asks for 60 degrees on both axes. The tilt goes 60, then 90 and stays there, while
// the turn adds up to 600.
TEST_F(ControllerTest, TiltStopsAtTheLimitTurnDoesNot) {
    Frame();
    for (int i = 0; i < 10; ++i) {
        MouseMove(200, -200);  // 60 degrees of turn and 60 down each frame
        Frame();
    }
    EXPECT_NEAR(Tilt(), 90, 0.05) << "held at 90 degrees down";
    // 600 degrees of turn: the body went round and stands at 240.
    EXPECT_NEAR(body->transform()->localEulerAngles().y, 240, 0.05);
    // Asks for 30 degrees up and expects 60 at once. If the downward movement past the limit had
    // been stored, the tilt would still read 90.
    MouseMove(0, 100);
    Frame();
    EXPECT_NEAR(Tilt(), 60, 0.05) << "back up from the limit at once";
}

TEST_F(ControllerTest, KeysMoveAlongTheCameraAxesIncludingItsTilt) {
    Frame();
    MouseMove(0, 100);  // 30 degrees up
    Frame();
    // No key-up event follows, so both keys are still held when the fixed step of the next frame
    // reads them.
    Engine::Input::QueueEvent(Engine::InputEvent::KeyDown(Engine::KeyCode::W));
    Engine::Input::QueueEvent(Engine::InputEvent::KeyDown(Engine::KeyCode::D));
    Frame(0.02f);  // one fixed step with the keys held
    const Vector3 p = body->transform()->position();
    // One step moves 0.1 along each pressed axis. With the camera 30 degrees up, forward splits
    // into 0.05 up and 0.0866 ahead, while right stays level and gives the full 0.1 in x.
    const float up = std::sin(30 * 0.017453292f) * 0.1f, ahead = std::cos(30 * 0.017453292f) * 0.1f;
    EXPECT_NEAR(p.y, up, 1e-4) << "looking up while moving forward rises";
    EXPECT_NEAR(p.z, ahead, 1e-4);
    EXPECT_NEAR(p.x, 0.1f, 1e-4);
    EXPECT_NEAR(controller->z, 0.1f, 1e-6);
    EXPECT_NEAR(controller->x, 0.1f, 1e-6);
}

// The lock is updated by hand after each Frame, once the queued event has been taken in. The mouse
// button is never released, so in the last part both the button and escape are down, and escape
// has to decide.
TEST_F(ControllerTest, ClickLocksTheCursorAndEscapeFreesIt) {
    controller->cursorLock = false;
    Frame();
    controller->UpdateCursorLock();
    EXPECT_EQ(Engine::Input::cursorLockState(), Engine::CursorLockMode::None);
    Engine::Input::QueueEvent(Engine::InputEvent::MouseDown(0, {5, 5}));
    Frame();
    controller->UpdateCursorLock();
    EXPECT_TRUE(controller->cursorLock);
    EXPECT_EQ(Engine::Input::cursorLockState(), Engine::CursorLockMode::Locked);
    Engine::Input::QueueEvent(Engine::InputEvent::KeyDown(Engine::KeyCode::Escape));
    Frame();
    controller->UpdateCursorLock();
    EXPECT_FALSE(controller->cursorLock) << "escape wins over the held button";
    EXPECT_EQ(Engine::Input::cursorLockState(), Engine::CursorLockMode::None);
}

}  // namespace
}  // namespace SceneTest
