// The event system with scripted pointers: the topmost raycast target wins, a
// button clicks once per press, sliders follow drags to the drop point (whole
// numbers snapping), canvas groups pass opacity down and can let raycasts through.
#include <cmath>
#include <climits>
#include <memory>
#include <sstream>

#include "UiTestScene.h"

using namespace uitest;

namespace {

// Joins the coordinates as "x y", the form the pointer lines of the scripts take. Default stream
// precision keeps six significant digits, so a coordinate between 100 and 1000 is off by at most
// 0.0005 pixels. On the 280-pixel slide area that is under 2e-6 of the range, well inside the 1e-5
// the slider tests allow.
std::string Pt(Vector2 p) {
    std::ostringstream o;
    o << p.x << " " << p.y;
    return o.str();
}

// Casts directly through the event system with a pointer that has nothing but a position, so no
// frame has to run. The first hit counts as the winner, which relies on RaycastAll leaving its
// results sorted from the top down; with no hit the answer is null.
GameObject* TopmostAt(Vector2 p) {
    PointerEventData data;
    data.position = p;
    std::vector<RaycastResult> hits;
    EventSystem::current()->RaycastAll(data, hits);
    return hits.empty() ? nullptr : hits.front().gameObject.Get();
}

using RaycastTest = UiFixture;

TEST_F(RaycastTest, TheTopmostRaycastTargetWins) {
    Image* a = MakeImage(canvas->gameObject(), "A", {0, 0}, {400, 400});
    Image* b = MakeImage(canvas->gameObject(), "B", {0, 0}, {200, 200});  // drawn after A: on top
    // Canvas units are half a pixel here: A covers x 170 to 370 and B x 220 to 320. So 175 lies
    // inside A and outside B, while the screen centre lies in both.
    const Vector2 centre(270, 480), edgeOfA(170 + 5, 480);
    EXPECT_EQ(TopmostAt(centre), b->gameObject());
    EXPECT_EQ(TopmostAt(edgeOfA), a->gameObject()) << "outside B only A is hit";
    EXPECT_EQ(TopmostAt({5, 5}), nullptr);
    EXPECT_TRUE(IsPointerOverUI(centre));
    EXPECT_FALSE(IsPointerOverUI({5, 5}));

    // From here B is taken out of the cast in one way at a time and restored before the next, so
    // each fall-through to A has a single cause.
    b->SetRaycastTarget(false);
    EXPECT_EQ(TopmostAt(centre), a->gameObject()) << "not a raycast target";
    b->SetRaycastTarget(true);
    auto* group = b->gameObject()->AddComponent<CanvasGroup>();
    group->SetBlocksRaycasts(false);
    EXPECT_EQ(TopmostAt(centre), a->gameObject()) << "its group lets raycasts through";
    group->SetBlocksRaycasts(true);
    EXPECT_EQ(TopmostAt(centre), b->gameObject());
    b->gameObject()->SetActive(false);
    EXPECT_EQ(TopmostAt(centre), a->gameObject()) << "inactive";
    b->gameObject()->SetActive(true);

    // A canvas with a higher sorting order is on top whatever the hierarchy order.
    Canvas* under = MakeCanvas("Under", -1);
    Image* u = MakeImage(under->gameObject(), "U", {0, 0}, {600, 600});
    // Lays out the canvas just made before anything is cast at it.
    Canvas::ForceUpdateCanvases();
    // U covers the centre too and was made last, yet the order of -1 keeps its canvas below the
    // one that holds B.
    EXPECT_EQ(TopmostAt(centre), b->gameObject());
    under->SetSortingOrder(5);
    EXPECT_EQ(TopmostAt(centre), u->gameObject());
    // The canvas keeps its order of 5 and its image; only the raycaster stops, and that alone
    // gives the hit back to B.
    under->gameObject()->GetComponent<GraphicRaycaster>()->SetEnabled(false);
    EXPECT_EQ(TopmostAt(centre), b->gameObject()) << "a canvas without a running raycaster is not hit";
}

using ButtonTest = UiFixture;

TEST_F(ButtonTest, ClickFiresOncePerPressReleasedOverTheButton) {
    Button* button = MakeButton(canvas->gameObject(), "Retry", {0, 0}, {300, 120});
    std::vector<int64_t> clicks;
    button->onClick.Subscribe([&] { clicks.push_back(Time::frameCount()); });
    // The button spans 150 by 60 pixels about (270, 480), so on2 at (280, 485) is still over it: a
    // small slide during the press must not lose the click. The point off is far outside.
    const Vector2 on = ScreenOf(button), on2 = on + Vector2(10, 5), off(10, 10);
    // Taken before the script runs, because the numbers that open the script lines count frames
    // from here.
    const int64_t f0 = Time::frameCount();
    Play("1 pointer down " + Pt(on) +
             "\n2 pointer move " + Pt(on2) +
             "\n5 pointer up " + Pt(on2) +
             // a quick tap
             "\n8 pointer down " + Pt(on) + "\n9 pointer up " + Pt(on) +
             // pressed on it, released elsewhere: no click
             "\n12 pointer down " + Pt(on) + "\n13 pointer move " + Pt(off) + "\n14 pointer up " + Pt(off) +
             // pressed elsewhere, released on it: no click
             "\n16 pointer down " + Pt(off) + "\n17 pointer move " + Pt(on) + "\n18 pointer up " + Pt(on) + "\n",
         20);
    // Recording frame numbers checks when the clicks come as well as how many: the releases in
    // frames 5 and 9 click, those in frames 14 and 18 do not.
    EXPECT_EQ(clicks, (std::vector<int64_t>{f0 + 5, f0 + 9}));
}

TEST_F(ButtonTest, PressedAndHoverTintAndDisabledButtons) {
    Button* button = MakeButton(canvas->gameObject(), "B", {0, 0}, {300, 120});
    auto* img = button->gameObject()->GetComponent<Image>();
    ASSERT_EQ(button->targetGraphic(), img) << "the graphic on the same object";
    int clicks = 0;
    button->onClick.Subscribe([&] { ++clicks; });
    const Vector2 on = ScreenOf(button);
    // The mouse hovers (a script that drives the mouse stands for a machine with one).
    Play("1 mouse move " + Pt(on) + "\n", 1);
    EXPECT_EQ(button->currentState(), Selectable::State::Highlighted);
    EXPECT_EQ(img->tint(), button->colors().highlightedColor);
    Play("1 mouse down 0 " + Pt(on) + "\n", 1);
    EXPECT_EQ(button->currentState(), Selectable::State::Pressed);
    // Compares the colour finally drawn, not just the tint. A group above that faded the button
    // would change this value.
    EXPECT_EQ(img->drawColor(), button->colors().pressedColor);
    // The release over the button makes the click. The move to (5, 5) then ends the hover, without
    // which the state would not come back to Normal.
    Play("1 mouse up 0 " + Pt(on) + "\n2 mouse move 5 5\n", 2);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->currentState(), Selectable::State::Normal);

    // Not interactable itself, or through a group above: no click, disabled tint.
    button->SetInteractable(false);
    // The tint is expected at once, with no frame run after the switch.
    EXPECT_EQ(img->tint(), button->colors().disabledColor);
    Play("1 pointer down " + Pt(on) + "\n2 pointer up " + Pt(on) + "\n", 3);
    EXPECT_EQ(clicks, 1);
    // Switched back on first, so that the group added next is the only reason left for the button
    // to be disabled.
    button->SetInteractable(true);
    // The group sits on the canvas object, an ancestor of the button, so the block has to be found
    // by looking up the hierarchy.
    canvas->gameObject()->AddComponent<CanvasGroup>()->SetInteractable(false);
    Play("1 pointer down " + Pt(on) + "\n2 pointer up " + Pt(on) + "\n", 3);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->currentState(), Selectable::State::Disabled);
}

using SliderTest = UiFixture;

// Slider 600 wide at the canvas centre: slide area 560 units = 280 pixels from x 130 to 410.
constexpr float kAreaLeft = 130, kAreaWidth = 280;

TEST_F(SliderTest, ScriptedSliderCommandReachesTheValue) {
    Slider* s = MakeSlider(canvas->gameObject(), "Tilt", {0, 0}, 600);
    s->SetValue(0.5f);
    std::vector<float> seen;
    // Subscribed after the starting value is set, so the list holds only what the scripted drag
    // reports.
    s->onValueChanged.Subscribe([&](float v) { seen.push_back(v); });
    // The handle's centre maps the value linearly onto the slide area: 130 + 0.5 * 280 = 270 now,
    // and 130 + 0.75 * 280 = 340 after the command.
    EXPECT_NEAR(ScreenOf(s->handleRect()).x, kAreaLeft + 0.5f * kAreaWidth, 1e-3f);
    Play("1 slider Tilt 0.75\n", 8);
    EXPECT_NEAR(s->value(), 0.75f, 1e-5f);
    ASSERT_FALSE(seen.empty());
    EXPECT_NEAR(seen.back(), 0.75f, 1e-5f);
    // A value set in one jump would report once; more than two reports show that intermediate
    // values were passed on.
    EXPECT_GT(seen.size(), 2u) << "the value moved with the drag, frame by frame";
    EXPECT_NEAR(ScreenOf(s->handleRect()).x, kAreaLeft + 0.75f * kAreaWidth, 1e-3f) << "the handle follows";
    auto* fill = s->fillRect();
    // The fill grows by its right anchor, which holds the position within the range. For this
    // slider that is the same number as the value.
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.75f);

    Play("1 slider Tilt 0.1\n", 8);
    EXPECT_NEAR(s->value(), 0.1f, 1e-5f);
    Play("1 slider Tilt 7\n", 8);
    EXPECT_FLOAT_EQ(s->value(), 1.0f) << "held at the maximum";

    // Must be open before the script runs, since the message it looks for is logged during the
    // run.
    ScopedMemoryLog log;
    Play("1 slider Nothing 0.5\n", 2);
    EXPECT_TRUE(log->Contains("test-input:1: no active slider named \"Nothing\"")) << "the run goes on";
}

TEST_F(SliderTest, DraggingTheHandleToADropPoint) {
    Slider* s = MakeSlider(canvas->gameObject(), "S", {0, 0}, 600);
    s->SetValue(0.5f);
    // Grab the handle off its centre: the grip is kept, so the value moves with the pointer.
    const Vector2 grab = ScreenOf(s->handleRect()) + Vector2(6, 3);
    // The drop point carries the same 6 pixels as the grab. The pointer ends at 130 + 84 + 6 =
    // 220, the handle's centre at 214, and (214 - 130) / 280 = 0.3. If the grip were lost, the
    // value would come out about 0.02 too high.
    const Vector2 drop(kAreaLeft + 0.3f * kAreaWidth + 6, 480);
    Play("1 pointer down " + Pt(grab) + "\n2 pointer move " + Pt(grab - Vector2(20, 0)) + "\n3 pointer move " +
             Pt(drop) + "\n4 pointer up " + Pt(drop) + "\n",
         5);
    EXPECT_NEAR(s->value(), 0.3f, 1e-5f);
    // A press on the track away from the handle jumps there.
    const Vector2 track(kAreaLeft + 0.9f * kAreaWidth, 480);
    // The press is 168 pixels right of the handle, which rests at 214. The value is checked while
    // the pointer is still down, so the press alone must make the jump.
    Play("1 pointer down " + Pt(track) + "\n", 1);
    EXPECT_NEAR(s->value(), 0.9f, 1e-5f);
    // Ends this gesture, so that the next press starts a new one.
    Play("1 pointer up " + Pt(track) + "\n", 1);
    // Beyond the ends it stays at the ends.
    Play("1 pointer down " + Pt(ScreenOf(s->handleRect())) + "\n2 pointer move 1000 480\n3 pointer up 1000 480\n", 3);
    // Taken literally, x 1000 would mean (1000 - 130) / 280, about 3.1; the value is held to the
    // range instead.
    EXPECT_FLOAT_EQ(s->value(), 1.0f);
}

TEST_F(SliderTest, WholeNumbersSnap) {
    Slider* s = MakeSlider(canvas->gameObject(), "Count", {0, 0}, 600);
    s->SetMinValue(1);
    s->SetMaxValue(16);
    s->SetWholeNumbers(true);
    std::vector<float> seen;
    // Subscribed once the range and rounding are set, so nothing those setters do to the value
    // gets into the list.
    s->onValueChanged.Subscribe([&](float v) { seen.push_back(v); });
    Play("1 slider Count 6.4\n", 8);
    EXPECT_EQ(s->value(), 6.0f);
    for (float v : seen) EXPECT_EQ(v, std::round(v)) << "every reported value is whole";
    EXPECT_EQ(seen.back(), 6.0f);
    // Values set from code are rounded and held to the range like dragged ones: 11.6 becomes 12,
    // and -3 becomes the minimum 1, whose place in the range is (1 - 1) / (16 - 1) = 0.
    s->SetValue(11.6f);
    EXPECT_EQ(s->value(), 12.0f);
    s->SetValue(-3);
    EXPECT_EQ(s->value(), 1.0f);
    EXPECT_NEAR(s->normalizedValue(), 0.0f, 1e-6f);
    // No event when nothing changes; SetValueWithoutNotify never reports.
    const size_t n = seen.size();
    // 1.2 rounds to 1, which the slider already holds, so there is nothing to report. The next
    // call does change the value, to 9, and must stay silent all the same.
    s->SetValue(1.2f);
    s->SetValueWithoutNotify(9);
    EXPECT_EQ(seen.size(), n);
    EXPECT_EQ(s->value(), 9.0f);
}

TEST_F(SliderTest, AnInactiveSliderIgnoresTheDrag) {
    Slider* s = MakeSlider(canvas->gameObject(), "S", {0, 0}, 600);
    s->SetValue(0.5f);
    // The game object stays active and only the interactable flag is cleared. An ordinary drag to
    // x 400 would have given (400 - 130) / 280, about 0.96.
    s->SetInteractable(false);
    Play("1 pointer down " + Pt(ScreenOf(s->handleRect())) + "\n2 pointer move 400 480\n3 pointer up 400 480\n", 3);
    EXPECT_FLOAT_EQ(s->value(), 0.5f);
}

// A drag starts once the pointer is the event system's threshold away from where it
// was pressed (measured as a distance, reached counts), and not before.
struct DragProbe : Behaviour, IBeginDragHandler, IDragHandler {
    // One press may begin a drag at most once, however many moves follow, while drags goes up with
    // each move that is delivered.
    int begins = 0, drags = 0;
    void OnBeginDrag(PointerEventData&) override { ++begins; }
    void OnDrag(PointerEventData&) override { ++drags; }
};

using DragTest = UiFixture;

TEST_F(DragTest, ADragStartsAtTheThresholdDistanceFromThePress) {
    struct Case {
        int threshold;
        Vector2 move;
        bool drags;
    };
    // Threshold and moves are both in screen pixels. (6, 8) is exactly 10 away and starts a drag
    // though neither axis reaches 10; (7, 7) is about 9.9 away and does not, though its parts add
    // up to 14.
    const Case cases[] = {
        {10, {9, 0}, false}, {10, {10, 0}, true},  {10, {6, 8}, true},   {10, {7, 7}, false},
        {30, {0, -20}, false}, {30, {0, -30}, true}, {0, {1, 0}, true},
    };
    Image* pad = MakeImage(canvas->gameObject(), "Pad", {0, 0}, {400, 400});
    auto* probe = pad->gameObject()->AddComponent<DragProbe>();
    // The pad reaches 100 pixels each way from its centre, so even the 30-pixel moves stay on it.
    const Vector2 at = ScreenOf(pad);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "threshold " << c.threshold << ", moved " << Pt(c.move));
        EventSystem::current()->SetPixelDragThreshold(c.threshold);
        // One probe serves all the cases, so its counts have to start again from zero.
        probe->begins = probe->drags = 0;
        // Two small steps that end at the same place as one: the distance from the press counts.
        Play("1 pointer down " + Pt(at) + "\n2 pointer move " + Pt(at + c.move * 0.5f) + "\n3 pointer move " +
                 Pt(at + c.move) + "\n4 pointer up " + Pt(at + c.move) + "\n",
             5);
        EXPECT_EQ(probe->begins, c.drags ? 1 : 0);
        EXPECT_EQ(probe->drags > 0, c.drags);
    }
}

using GroupTest = UiFixture;

TEST_F(GroupTest, OpacityReachesChildrenAndNestedGroupsMultiply) {
    auto* panel = Child(canvas->gameObject(), "Panel");
    Place(panel, {0, 0}, {400, 400});
    auto* group = panel->AddComponent<CanvasGroup>();
    Image* img = MakeImage(panel, "Img", {0, 0}, {100, 100}, Color(1, 0, 0, 0.8f));
    auto* inner = Child(panel, "Inner");
    auto* innerGroup = inner->AddComponent<CanvasGroup>();
    Image* deep = MakeImage(inner, "Deep", {0, 0}, {50, 50});

    struct Case {
        float outer, inner;
        bool ignoreParents;
        float imgAlpha, deepAlpha;
    };
    // Img multiplies its own 0.8 by the outer group alone, so 0.5 gives 0.4 in three rows. Deep
    // takes both groups, 0.5 * 0.5 = 0.25, unless the inner one ignores its parents, which leaves
    // 0.5.
    const Case cases[] = {
        {1, 1, false, 0.8f, 1},
        {0.5f, 1, false, 0.4f, 0.5f},
        {0.5f, 0.5f, false, 0.4f, 0.25f},
        {0.5f, 0.5f, true, 0.4f, 0.5f},
        {0, 1, false, 0, 0},
    };
    for (auto& c : cases) {
        group->SetAlpha(c.outer);
        innerGroup->SetAlpha(c.inner);
        innerGroup->SetIgnoreParentGroups(c.ignoreParents);
        EXPECT_NEAR(img->drawColor().a, c.imgAlpha, 1e-6f);
        EXPECT_NEAR(deep->drawColor().a, c.deepAlpha, 1e-6f);
        EXPECT_EQ(img->drawColor().r, 1.0f) << "only the opacity changes";
        // The quads that are drawn carry the same colours.
        auto quads = UISubsystem::CollectQuads(*canvas);
        // Img comes before Inner under the panel, so its quad is first. Both quads are expected
        // even in the last row, where their opacity is zero.
        ASSERT_EQ(quads.size(), 2u);
        EXPECT_NEAR(quads[0].color.a, c.imgAlpha, 1e-6f);
        EXPECT_NEAR(quads[1].color.a, c.deepAlpha, 1e-6f);
    }
    // A disabled group has no effect.
    group->SetAlpha(0.5f);
    innerGroup->SetAlpha(1);
    innerGroup->SetIgnoreParentGroups(false);
    EXPECT_NEAR(deep->drawColor().a, 0.5f, 1e-6f);
    group->SetEnabled(false);
    EXPECT_NEAR(deep->drawColor().a, 1.0f, 1e-6f);
}

TEST_F(GroupTest, FadingAGroupFadesWhatItHolds) {
    auto* panel = Child(canvas->gameObject(), "Panel");
    auto* group = panel->AddComponent<CanvasGroup>();
    Image* img = MakeImage(panel, "Img", {0, 0}, {100, 100});
    // The start value has to be in place before the tween runs, as Fade is given only the end
    // value and the duration.
    group->SetAlpha(0);
    Tween::Fade(group, 1, 0.5f).SetEase(Ease::Linear);
    // Fifteen frames are half of the half-second fade, so a frame of the fixture lasts 1/60 s. The
    // remaining fifteen must land on exactly 1, with no rounding left over.
    Frames(15);
    EXPECT_NEAR(img->drawColor().a, 0.5f, 1e-4f);
    Frames(15);
    EXPECT_EQ(img->drawColor().a, 1.0f);
}

TEST_F(GroupTest, LineGraphicRunsBetweenItsEnds) {
    auto* a = Place(Child(canvas->gameObject(), "From"), {0, 0}, {10, 10});
    auto* b = Place(Child(canvas->gameObject(), "To"), {0, 0}, {10, 10});
    auto* lineGo = Child(canvas->gameObject(), "Line");
    auto* line = lineGo->AddComponent<LineGraphic>();
    line->SetFrom(a);
    line->SetTo(b);
    line->SetThickness(20);  // 10 pixels
    a->transform()->SetPosition({100, 100, 0});
    b->transform()->SetPosition({300, 100, 0});
    std::vector<UIQuad> quads;
    line->Populate(quads);
    ASSERT_EQ(quads.size(), 1u);
    // Half the thickness, 5 pixels, lies on each side of the line from (100, 100) to (300, 100).
    // Corner 0 is at the start on one side and corner 2 at the end on the other.
    EXPECT_EQ(Vector2(quads[0].corners[0]), Vector2(100, 95));
    EXPECT_EQ(Vector2(quads[0].corners[2]), Vector2(300, 105));
    // Two pixels off the middle line is within the 5-pixel half thickness; ten pixels off is not.
    EXPECT_TRUE(line->IsHit({200, 102, 0}));
    EXPECT_FALSE(line->IsHit({200, 110, 0}));
    b->transform()->SetPosition({100, 300, 0});
    quads.clear();
    line->Populate(quads);
    ASSERT_EQ(quads.size(), 1u);
    // The line now points up, and the side that was above it is to its left: the end at x 100 less
    // 5 gives 95.
    EXPECT_EQ(Vector2(quads[0].corners[2]), Vector2(95, 300)) << "follows its end";
    line->SetTo(nullptr);
    quads.clear();
    line->Populate(quads);
    EXPECT_TRUE(quads.empty());
}

TEST_F(GroupTest, FilledImageDrawsPartOfItsWidth) {
    Image* img = MakeImage(canvas->gameObject(), "Bar", {0, 0}, {400, 40});
    img->SetType(ImageType::Filled);
    img->SetFillAmount(0.25f);
    std::vector<UIQuad> quads;
    img->Populate(quads);
    ASSERT_EQ(quads.size(), 1u);
    // The whole bar is 200 by 20 pixels from (170, 470). A quarter of the width is 50, so the
    // right edge falls at 220 while the height stays. The texture is cut at the same quarter, not
    // squeezed into the smaller quad.
    EXPECT_EQ(Vector2(quads[0].corners[0]), Vector2(170, 470));
    EXPECT_EQ(Vector2(quads[0].corners[2]), Vector2(220, 490));
    EXPECT_EQ(quads[0].uv[2], Vector2(0.25f, 1));
}

}  // namespace

namespace {

// A module like a full-screen input catcher: every on-screen pointer hits its receiver.
class ScreenCatcher : public BaseRaycaster {
public:
    Ref<GameObject> receiver;
    int priority = 100;
    // Goes up on each cast, also when the pointer is off screen and no hit is added, so the tests
    // can tell whether the module was asked at all.
    int calls = 0;
    void Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) override {
        ++calls;
        // The right and top edges are outside: x 539.9 hits, x 540 does not. The limits are fixed
        // to the 540 by 960 screen and do not follow a resize.
        if (data.position.x < 0 || data.position.y < 0 || data.position.x >= 540 || data.position.y >= 960) return;
        RaycastResult r;
        r.gameObject = receiver;
        r.module = this;
        r.distance = 5;
        // Numbers the hit by how many results were in the list before it.
        r.index = float(results.size());
        r.screenPosition = data.position;
        results.push_back(r);
    }
    // Reads a plain field, so a test can change how the module sorts between two casts.
    int sortOrderPriority() const override { return priority; }
};

class DownCounter : public Behaviour, public IPointerDownHandler {
public:
    int downs = 0;
    void OnPointerDown(PointerEventData&) override { ++downs; }
};

using ModuleTest = UiFixture;

TEST_F(ModuleTest, RaycasterModulesCanBeAddedAndQueried) {
    Image* img = MakeImage(canvas->gameObject(), "Img", {0, 0}, {200, 200});
    // The receiver is on no canvas; it can be hit only because the catcher names it in its result.
    auto* receiverGo = GameObject::Create("Receiver");
    auto* counter = receiverGo->AddComponent<DownCounter>();
    auto* catcher = GameObject::Create("Catcher")->AddComponent<ScreenCatcher>();
    catcher->receiver = receiverGo;
    EXPECT_EQ(TopmostAt({270, 480}), receiverGo) << "a higher priority module sorts first";
    EXPECT_EQ(TopmostAt({600, 480}), nullptr) << "off screen it adds nothing";
    catcher->priority = INT_MIN;
    EXPECT_EQ(TopmostAt({270, 480}), img->gameObject()) << "the canvas sorts by its order, above the lowest priority";
    // The image covers only x 220 to 320, so here the catcher's hit is the only one, and the
    // lowest priority still wins.
    EXPECT_EQ(TopmostAt({10, 10}), receiverGo);
    catcher->priority = 100;
    Play("1 pointer down 10 10\n2 pointer up 10 10\n", 2);
    EXPECT_EQ(counter->downs, 1) << "the receiver gets the pointer events";
    catcher->SetEnabled(false);
    // Neither the canvas's image nor the disabled catcher answers at this point.
    EXPECT_EQ(TopmostAt({10, 10}), nullptr);
    // A raycaster made as a plain object, on no game object, takes no part.
    const int before = catcher->calls;
    std::unique_ptr<ScreenCatcher> loose(new ScreenCatcher());
    // This cast is what would raise the counts if the loose or the disabled module were still
    // asked.
    EXPECT_EQ(TopmostAt({10, 10}), nullptr);
    EXPECT_EQ(loose->calls, 0);
    EXPECT_EQ(catcher->calls, before);
    EXPECT_EQ(BaseRaycaster::All().size(), 1u) << "only the canvas's raycaster";
}

// A pointer that rests over what it hit is not cast again: only a move, a press, a
// release, or the hit object leaving the screen makes the modules look again.
TEST_F(ModuleTest, ARestingPointerIsNotCastAgain) {
    auto* receiverGo = GameObject::Create("Receiver");
    receiverGo->AddComponent<DownCounter>();
    auto* catcher = GameObject::Create("Catcher")->AddComponent<ScreenCatcher>();
    catcher->receiver = receiverGo;
    // There is no release in this script, so the pointer stays down and known to the event system
    // during the frames that follow.
    Play("1 pointer down 10 10\n2 pointer move 20 20\n", 2);
    // Later counts are compared with this one, so the test does not depend on how many casts a
    // press and a move take.
    const int afterMove = catcher->calls;
    EXPECT_GT(afterMove, 0);
    ASSERT_NE(EventSystem::current()->GetPointerData(0), nullptr) << "the finger is held";
    EXPECT_EQ(EventSystem::current()->GetPointerData(0)->pointerEnter.Get(), receiverGo);
    Frames(5);
    EXPECT_EQ(catcher->calls, afterMove) << "resting for five frames";
    Play("1 pointer move 30 30\n", 1);
    EXPECT_EQ(catcher->calls, afterMove + 1) << "one cast for the move";
    // The pointer itself does not move here; hiding its target must be enough to cause exactly one
    // more cast in the next frame.
    receiverGo->SetActive(false);
    Frames(1);
    EXPECT_EQ(catcher->calls, afterMove + 2) << "what it rested on was hidden";
    // Lifts the finger so that the test does not end with a pointer held.
    Play("1 pointer up 30 30\n", 1);
}

}  // namespace
