// The small UI utilities: relative placement across screen sizes, the two-sprite
// toggle, the slider read-out, the child stack and hiding objects at start.
#include "SceneUiFixture.h"
#include "engine/render/Texture.h"
#include "engine/ui/Text.h"
#include "scene/UIHelpers.h"

using namespace scenetest;

namespace {

// Fixture for components that are added to objects under the fixture's canvas, wired through their
// public fields and then driven by hand. Widgets are built first, the component gets its
// references next, and the step that makes it act follows: a direct call, a run of frames or a
// switch to active. The checks read the resulting engine state, such as positions, sprites, label
// texts and active flags. Where a component works on activation, its object is held inactive until
// the wiring is done.
struct HelpersTest : SceneUiFixture {};

TEST_F(HelpersTest, RelativeTransformKeepsItsFractionOfTheScreen) {
    Image* img = uitest::MakeImage(canvas->gameObject(), "Dot", {0, 0}, {20, 20});
    img->rectTransform()->SetAnchors({0, 0}, {0, 0});
    auto* rel = img->gameObject()->AddComponent<Utilities::UIRelativeTransform>();
    rel->_rectTransform = img->rectTransform();
    struct Case {
        int w, h;
        float left, top;
        Vector2 expected;
    };
    // Expected points are pixels, the fraction times the screen size: 1080 * 0.25 = 270 and 1920 *
    // 0.9 = 1728. The vertical fraction therefore grows upwards, whatever the field's name
    // suggests.
    const Case cases[] = {
        {540, 960, 0.5f, 0.5f, {270, 480}},
        {1080, 1920, 0.5f, 0.5f, {540, 960}},
        {800, 600, 0.5f, 0.5f, {400, 300}},
        {1080, 1920, 0.25f, 0.9f, {270, 1728}},  // from the bottom-left corner
    };
    for (const auto& c : cases) {
        // As in a frame: the UI lays out for the new screen, then Update runs.
        Canvas::SetScreenSize(c.w, c.h);
        Canvas::ForceUpdateCanvases();
        rel->_posLeftPercentage = c.left;
        rel->_posTopPercentage = c.top;
        rel->Update();
        // A second layout pass follows Update, so the position read next reflects what the
        // component has just set.
        Canvas::ForceUpdateCanvases();
        EXPECT_LE((Vector2(img->transform()->position()) - c.expected).Magnitude(), 1e-3f) << c.w << "x" << c.h;
    }
}

TEST_F(HelpersTest, ToggleButtonShowsOneOfTwoSprites) {
    Button* button = uitest::MakeButton(canvas->gameObject(), "Toggle", {0, 0}, {100, 100});
    auto* toggle = button->gameObject()->AddComponent<Utilities::UIToggleButton>();
    toggle->_button = button;
    // The sprites have no texture; the test tells them apart by pointer alone.
    toggle->_onTexture = Sprite::Create(nullptr, {0, 0, 1, 1}, "on");
    toggle->_offTexture = Sprite::Create(nullptr, {0, 0, 1, 1}, "off");
    auto* image = button->GetComponent<Image>();
    // On this component SetEnabled sets the toggle's on or off state and swaps the sprite. It does
    // not switch the component off, as the check after the second call shows.
    toggle->SetEnabled(true);
    EXPECT_EQ(image->sprite(), toggle->_onTexture);
    toggle->SetEnabled(false);
    EXPECT_EQ(image->sprite(), toggle->_offTexture);
    EXPECT_TRUE(toggle->enabled()) << "the component itself stays on";
    toggle->Toggle();
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_EQ(image->sprite(), toggle->_onTexture);
    // A target graphic other than the button's own image is the one that changes.
    Image* icon = uitest::MakeImage(button->gameObject(), "Icon", {0, 0}, {50, 50});
    button->SetTargetGraphic(icon);
    // The toggle goes from on to off here. The icon takes the off sprite while the button's own
    // image keeps the on sprite from before, so the target is looked up after the change of
    // graphic and not fixed at the start.
    toggle->Toggle();
    EXPECT_EQ(icon->sprite(), toggle->_offTexture);
    EXPECT_EQ(image->sprite(), toggle->_onTexture);
}

TEST_F(HelpersTest, SliderReadOutInTheDefaultNumberForm) {
    Slider* slider = uitest::MakeSlider(canvas->gameObject(), "Speed", {0, 0}, 400);
    auto* label = uitest::Child(canvas->gameObject(), "Label")->AddComponent<Text>();
    auto* vis = canvas->gameObject()->AddComponent<Utilities::SliderValueVisibility>();
    vis->_slider = slider;
    vis->_text = label;
    vis->_label = "Speed";
    struct Case {
        float value;
        const char* text;
    };
    // The number is written in its short form: 1 has no decimals, and 0.1f reads 0.1 without the
    // digits a widening to double would show (0.10000000149).
    for (const Case c : {Case{0.5f, "Speed: 0.5"}, Case{1, "Speed: 1"}, Case{0.1f, "Speed: 0.1"}, Case{0, "Speed: 0"},
                         Case{0.333f, "Speed: 0.333"}}) {
        slider->SetValue(c.value);
        EXPECT_FLOAT_EQ(vis->SliderValue(), c.value);
        Frames();  // one fixed step
        EXPECT_EQ(label->text(), c.text);
    }
}

TEST_F(HelpersTest, ChildStackShowsChildrenInTurnAndPopsTheLast) {
    auto* stack = uitest::Child(canvas->gameObject(), "Stack");
    for (const char* n : {"A", "B", "C"}) uitest::Child(stack, n);
    // The object is inactive while the component is added, so its start-up work runs on the switch
    // to active, when the three children already exist. That work pools them and hides them all.
    stack->SetActive(false);
    auto* m = stack->AddComponent<Utilities::ChildActivationStackManager>();
    stack->SetActive(true);
    ASSERT_EQ(m->PoolCount(), 3);
    auto child = [&](int i) { return stack->transform()->GetChild(i)->gameObject(); };
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(child(i)->activeSelf());
    std::string shown;
    for (int i = 0; i < 4; ++i) shown += m->ActivateNext()->name();
    // The fourth call finds no further child and returns the last one again, hence the second C.
    EXPECT_EQ(shown, "ABCC");
    EXPECT_TRUE(child(0)->activeSelf() && child(1)->activeSelf() && child(2)->activeSelf());
    m->DisactivateCurrent();
    EXPECT_FALSE(child(2)->activeSelf());
    EXPECT_EQ(m->CurrentActivatedIndex(), 1);
    // After the pop the index is 1, so the next activation brings back child 2.
    EXPECT_EQ(m->ActivateNext(), child(2));
    // Two pops would be needed to get from index 1 to -1, three from index 2; the surplus calls
    // must leave the index at -1 and not run below it.
    for (int i = 0; i < 5; ++i) m->DisactivateCurrent();
    EXPECT_EQ(m->CurrentActivatedIndex(), -1);
    EXPECT_FALSE(child(0)->activeSelf());

    auto* empty = uitest::Child(canvas->gameObject(), "Empty")->AddComponent<Utilities::ChildActivationStackManager>();
    EXPECT_EQ(empty->ActivateNext(), nullptr);
    EXPECT_EQ(empty->CurrentActivatedIndex(), -1);
}

TEST_F(HelpersTest, DisableObjectsOnAwakeHidesItsListInOrder) {
    auto* a = uitest::Child(canvas->gameObject(), "A");
    auto* b = uitest::Child(canvas->gameObject(), "B");
    auto* keep = uitest::Child(canvas->gameObject(), "Keep");
    auto* holder = uitest::Child(canvas->gameObject(), "Holder");
    holder->SetActive(false);
    auto* d = holder->AddComponent<Utilities::DisableObjectsOnAwake>();
    // The list is filled while the holder is inactive, because activation is what reads it. The
    // null in the middle must be skipped without ending the walk, or b would stay visible.
    d->_objects = {a, nullptr, b};
    holder->SetActive(true);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());
    EXPECT_TRUE(keep->activeSelf());
}

}  // namespace
