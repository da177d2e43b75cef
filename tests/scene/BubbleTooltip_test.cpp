// The bubble's fade and drift over fixed steps: at a point, on a target pulled
// toward the camera, with a drift longer or shorter than the fade, and facing the camera.
#include "SceneUiFixture.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "scene/BubbleTooltip.h"

using namespace scenetest;
using Utilities::BubbleTooltip;

namespace {

// Starts a world-space text bubble, advances it in fixed steps and compares its opacity and
// position with values worked out by hand. The fixture places a main camera at (0, 0, -10) and a
// bubble that fades in 0.2 s while drifting 2 units up in 0.4 s. Each test calls StartAnimation
// and then Frames, where one step is 0.02 s, so the fade takes 10 steps and the drift 20. Tests
// that need other timings change the fields before starting.
struct BubbleTest : SceneUiFixture {
    void SetUp() override {
        SceneUiFixture::SetUp();
        auto* camGo = GameObject::Create("Main Camera");
        camGo->SetTag("MainCamera");
        camera = camGo->AddComponent<Camera>();
        camGo->transform()->SetPosition({0, 0, -10});

        bubbleGo = GameObject::Create("Bubble");
        auto* c = bubbleGo->AddComponent<Canvas>();
        c->SetRenderMode(RenderMode::WorldSpace);
        // Inactive while the component is added and its fields are filled, so that activation
        // finds the text, durations and curves already in place.
        bubbleGo->SetActive(false);
        bubble = bubbleGo->AddComponent<BubbleTooltip>();
        text = bubbleGo->AddComponent<Text>();
        bubble->_textMeshPro = text;
        bubble->_fadeAnimationDuration = 0.2f;
        bubble->_moveAnimationDuration = 0.4f;
        bubble->_moveFromPosition = {0, 0, 0};
        bubble->_moveToPosition = {0, 2, 0};
        // Opacity 1 down to 0; drift linear.
        bubble->_fadeAnimationCurve = AnimationCurve::Linear(0, 1, 1, 0);
        bubble->_moveAnimationCurve = AnimationCurve::Linear(0, 0, 1, 1);
        bubbleGo->SetActive(true);
        // Comes after activation and hides the bubble again, so each test begins with it inactive
        // until StartAnimation.
        bubble->Initialize();
    }
    Camera* camera = nullptr;
    GameObject* bubbleGo = nullptr;
    BubbleTooltip* bubble = nullptr;
    Text* text = nullptr;
};

// Step 1 gives opacity 0.9 and y = 1.1; step 9 gives 0.1 and 1.9.
TEST_F(BubbleTest, FadesAndDriftsOverFixedStepsThenHides) {
    EXPECT_FALSE(bubbleGo->activeSelf()) << "Initialize hides it";
    bubble->StartAnimation("+100", Vector3(1, 1, 0));
    EXPECT_TRUE(bubbleGo->activeSelf());
    EXPECT_EQ(text->text(), "+100");
    EXPECT_FLOAT_EQ(text->color().a, 1.0f);
    EXPECT_EQ(bubbleGo->transform()->position(), Vector3(1, 1, 0));
    // Fade over 10 steps, drift over 20: the bubble hides half way up.
    for (int k = 1; k <= 9; ++k) {
        Frames();
        const float fade = float(k) * kDt / 0.2f, move = float(k) * kDt / 0.4f;
        EXPECT_NEAR(text->color().a, 1 - fade, 1e-4f) << "step " << k;
        EXPECT_LE((bubbleGo->transform()->position() - Vector3(1, 1 + 2 * move, 0)).Magnitude(), 1e-4f) << "step " << k;
        EXPECT_TRUE(bubbleGo->activeSelf());
    }
    // The fade ends at step 10; the extra step allows for rounding in the summed time. Eleven
    // steps of drift would be y = 2.1, under the 2.2 allowed below, whereas the full drift would
    // reach 3.
    Frames(2);
    EXPECT_FALSE(bubbleGo->activeSelf()) << "gone before its drift ends";
    EXPECT_FALSE(bubble->IsAnimating());
    EXPECT_LT(bubbleGo->transform()->position().y, 1 + 2 * 0.6f);
}

// The drift is over after 5 steps, the fade after 20. At step 8 the position must equal the end
// offset exactly, so progress is held at 1, and opacity is 1 - 0.16 / 0.4 = 0.6. After 22 steps
// the bubble is gone.
TEST_F(BubbleTest, AShortDriftEndsExactlyAtItsEndOffsetAndHolds) {
    bubble->_fadeAnimationDuration = 0.4f;
    bubble->_moveAnimationDuration = 0.1f;
    bubble->StartAnimation("hi", Vector3(0, 0, 0));
    Frames(8);
    EXPECT_TRUE(bubbleGo->activeSelf());
    EXPECT_EQ(bubbleGo->transform()->position(), Vector3(0, 2, 0));
    EXPECT_NEAR(text->color().a, 0.6f, 1e-4f);
    Frames(14);
    EXPECT_FALSE(bubbleGo->activeSelf());
}

// The position is the sum of three parts: the point between target and camera, the offset and the
// drift. They are worked out again at each step, so a moving target is followed during the
// animation.
TEST_F(BubbleTest, OnATargetTheDriftStartsFromThePointPulledTowardTheCamera) {
    auto* target = GameObject::Create("Target");
    target->transform()->SetPosition({4, 0, 10});
    bubble->StartAnimation("!", target->transform(), 0.5f);
    bubble->SetOffsetPosition({0, 1, 0});
    Frames(5);  // drift 5 / 20 of (0, 2, 0)
    // Half way from (4, 0, 10) to the camera at (0, 0, -10), lifted by the offset.
    const Vector3 expected = Vector3(0, 0.5f, 0) + Vector3(2, 0, 0) + Vector3(0, 1, 0);
    EXPECT_LE((bubbleGo->transform()->position() - expected).Magnitude(), 1e-4f);
    // The target moves: the bubble follows it.
    target->transform()->SetPosition({4, 2, 10});
    Frames();
    // Six steps of drift give 0.6, the offset gives 1, and half of the target's new height of 2
    // gives the other 1.
    EXPECT_NEAR(bubbleGo->transform()->position().y, 0.6f + 1 + 1, 1e-4f);
    // The rate is clamped to 0..1.
    bubble->StartAnimation("!", target->transform(), 7.0f);
    Frames();
    // Clamped to 1, the rate puts the bubble at the camera's depth. Only z is compared, because
    // drift and offset act along y.
    EXPECT_NEAR(bubbleGo->transform()->position().z, -10, 1e-3f);
}

TEST_F(BubbleTest, FacesTheCameraReadablyAndInLocalSpaceWhenAsked) {
    bubble->StartAnimation("x", Vector3(3, 0, 0));
    Frames();
    const Vector3 away = (bubbleGo->transform()->position() - camera->transform()->position()).Normalized();
    EXPECT_GT(Vector3::Dot(bubbleGo->transform()->forward(), away), 0.999f)
        << "its forward axis points away from the camera, so the text reads the right way round";

    // The parent stands at x = 10 so that local and world positions differ: local (1, 1, 0) must
    // come out as world (11, 1, 0).
    auto* parent = GameObject::Create("Parent");
    parent->transform()->SetPosition({10, 0, 0});
    bubbleGo->transform()->SetParent(parent->transform(), false);
    bubble->_isWorldSpace = false;
    bubble->_useLookAtCamera = false;
    // Ten steps last 0.2 s, which would end the default fade and hide the bubble before the check.
    bubble->_fadeAnimationDuration = 1.0f;
    // Undoes the turn towards the camera from the first half, so identity at the end means that
    // nothing has turned the bubble since.
    bubbleGo->transform()->SetRotation(Quaternion::identity);
    bubble->StartAnimation("y", Vector3(1, 0, 0));
    Frames(10);
    EXPECT_LE((bubbleGo->transform()->localPosition() - Vector3(1, 1, 0)).Magnitude(), 1e-4f);
    EXPECT_LE((bubbleGo->transform()->position() - Vector3(11, 1, 0)).Magnitude(), 1e-4f);
    EXPECT_EQ(bubbleGo->transform()->rotation(), Quaternion::identity);
}

// The restart comes at step 8 of 10. If the old fade ran on, the bubble would be hidden 2 steps
// later; instead it is at 0.5 after 5 steps and gone after 11.
TEST_F(BubbleTest, ARestartBeginsAFreshFadeAndDrift) {
    bubble->StartAnimation("a", Vector3(0, 0, 0));
    Frames(8);
    bubble->StartAnimation("b", Vector3(5, 0, 0));
    EXPECT_FLOAT_EQ(text->color().a, 1.0f);
    Frames(5);
    EXPECT_EQ(text->text(), "b");
    EXPECT_NEAR(text->color().a, 0.5f, 1e-4f);
    EXPECT_TRUE(bubbleGo->activeSelf());
    Frames(6);
    EXPECT_FALSE(bubbleGo->activeSelf());
}

}  // namespace

namespace {

TEST_F(BubbleTest, TheTextOnlyFormStartsAtTheAnchorParent) {
    auto* anchor = GameObject::Create("Anchor");
    anchor->transform()->SetPosition({2, 3, 0});
    // Keeps its world placement while being parented, so the parenting itself does not bring the
    // bubble to the anchor; the start has to.
    bubbleGo->transform()->SetParent(anchor->transform(), true);
    bubble->StartAnimation(std::string("hi"));
    EXPECT_EQ(bubbleGo->transform()->position(), Vector3(2, 3, 0));
    // In local mode the same start means local zero, which is the anchor's own position. Five
    // steps later it is 0.5 higher, at y = 3.5.
    bubble->_isWorldSpace = false;
    bubble->StartAnimation(std::string("hi"));
    EXPECT_EQ(bubbleGo->transform()->localPosition(), Vector3(0, 0, 0));
    Frames(5);  // drift 5 / 20 of (0, 2, 0), local under the anchor
    EXPECT_LE((bubbleGo->transform()->position() - Vector3(2, 3.5f, 0)).Magnitude(), 1e-4f);
}

}  // namespace
