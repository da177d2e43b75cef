// Canvas scaling and rect-transform layout: anchors, pivots, sizes, world
// positions in pixels, moves of the transform taken over, screen resizes, and the
// frame's update (only what changed) against laying everything out again.
#include <functional>
#include <vector>

#include "UiTestScene.h"
#include "engine/ui/Text.h"

using namespace uitest;

namespace {

// A screen size in pixels, the blend between the width ratio (match 0) and the height ratio (match
// 1), and the scale expected.
struct ScaleCase {
    int w, h;
    float match;
    float scale;
};

TEST(CanvasScaleTest, BlendsWidthAndHeightRatios) {
    // The blend is geometric, not a plain average. At 1920 x 1080 the ratios are 1.778 and 0.5625;
    // halfway between them gives the square root of their product, 1.0, where an average would
    // give 1.17.
    const ScaleCase cases[] = {
        {540, 960, 0.5f, 0.5f},    {1080, 1920, 0.5f, 1.0f},     {1920, 1080, 0.0f, 1920.0f / 1080.0f},
        {1920, 1080, 1.0f, 0.5625f}, {1920, 1080, 0.5f, 1.0f},   {720, 1920, 0.0f, 720.0f / 1080.0f},
    };
    for (auto& c : cases)
        EXPECT_NEAR(Canvas::ScaleFor(c.w, c.h, {1080, 1920}, c.match), c.scale, 1e-5f)
            << c.w << "x" << c.h << " match " << c.match;
}

// The inputs are in canvas units on a 1080 x 1920 reference, the expected corners in pixels, so
// the scale of 0.5 lies between them.
struct LayoutCase {
    const char* what;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Vector2 bottomLeft, topRight;  // pixels on a 540 × 960 screen
};

using LayoutTest = UiFixture;

TEST_F(LayoutTest, AnchorsPivotAndSizeGivePixelCorners) {
    // For "top-right" the pivot is the element's own top-right corner, at (1080 - 10, 1920 - 10) =
    // (1070, 1910) units or (535, 955) pixels; 100 units less each way gives (485, 905). For
    // "stretched" the size is the parent's plus sizeDelta: 1080 - 100 = 980 units, x 25 to 515 in
    // pixels.
    const LayoutCase cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {220, 455}, {320, 505}},
        {"bottom-left", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {5, 10}, {55, 35}},
        {"top-right", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 100}, {485, 905}, {535, 955}},
        {"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -200}, {25, 50}, {515, 910}},
        {"bar", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, -300}, {0, 100}, {0, 305}, {540, 355}},
    };
    for (auto& c : cases) {
        auto* go = Child(canvas->gameObject(), c.what);
        auto* rt = go->GetComponent<RectTransform>();
        rt->SetAnchors(c.anchorMin, c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetSizeDelta(c.sizeDelta);
        rt->SetAnchoredPosition(c.anchoredPosition);
        Vector3 corners[4];
        // Read straight after the setters with no frame between, so the corners have to be up to
        // date on demand.
        rt->GetWorldCorners(corners);
        EXPECT_EQ(Vector2(corners[0]), c.bottomLeft) << c.what << " " << ToString(corners[0]);
        EXPECT_EQ(Vector2(corners[2]), c.topRight) << c.what << " " << ToString(corners[2]);
        EXPECT_TRUE(rt->ContainsWorldPoint(Vector3((c.bottomLeft + c.topRight) / 2, 0))) << c.what;
        // One pixel past the top-right corner on both axes must already be outside.
        EXPECT_FALSE(rt->ContainsWorldPoint(Vector3(c.topRight + Vector2(1, 1), 0))) << c.what;
    }
}

TEST_F(LayoutTest, NestedElementsAndLocalScaleAboutThePivot) {
    auto* panel = Child(canvas->gameObject(), "Panel");
    Place(panel, {0, 0}, {400, 400});  // pixels 170..370 × 380..580
    auto* corner = Child(panel, "Corner");
    Place(corner, {0, 0}, {100, 100}, {0, 0}, {0, 0});  // at the panel's bottom-left
    Vector3 c[4];
    corner->GetComponent<RectTransform>()->GetWorldCorners(c);
    EXPECT_EQ(Vector2(c[0]), Vector2(170, 380));
    EXPECT_EQ(Vector2(c[2]), Vector2(220, 430));
    // Scaling the panel about its centre pulls the corner in.
    panel->transform()->SetLocalScale({0.5f, 0.5f, 1});
    // The corner was 100 pixels left of and below the panel's centre (270, 480). Halved, that
    // becomes 50, giving (220, 430), and its 50-pixel side shrinks to 25.
    corner->GetComponent<RectTransform>()->GetWorldCorners(c);
    EXPECT_EQ(Vector2(c[0]), Vector2(220, 430));
    EXPECT_EQ(Vector2(c[2]), Vector2(245, 455));
}

TEST_F(LayoutTest, MovingTheTransformIsTakenOverAndSurvivesAResize) {
    auto* go = Child(canvas->gameObject(), "Dot");
    auto* rt = Place(go, {0, 0}, {10, 10});
    auto* pinned = Place(Child(canvas->gameObject(), "Pinned"), {-10, -10}, {100, 100}, {1, 1}, {1, 1});
    go->transform()->SetPosition({100, 100, 0});  // pixels, as the game places the pull line's ends
    EXPECT_EQ(rt->anchoredPosition(), Vector2(-340, -760));
    // The offset from the anchor at the screen centre, turned back into units: (100 - 270) / 0.5 =
    // -340 and (100 - 480) / 0.5 = -760.
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(Vector2(go->transform()->position()), Vector2(100, 100)) << "the layout keeps the move";
    EXPECT_EQ(rt->anchoredPosition(), Vector2(-340, -760));

    app.platform().SetSize(1080, 1920);
    // The canvas is told the size directly because no frame is run here.
    Canvas::SetScreenSize(1080, 1920);
    Canvas::ForceUpdateCanvases();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.0f);
    // The anchored position is what survives the resize, not the pixel position: at scale 1 the
    // centre is (540, 960), and 540 - 340 = 200, 960 - 760 = 200.
    EXPECT_EQ(Vector2(go->transform()->position()), Vector2(200, 200)) << "anchored from the centre";
    Vector3 c[4];
    pinned->GetWorldCorners(c);
    EXPECT_EQ(Vector2(c[2]), Vector2(1070, 1910)) << "pinned to the top-right corner";
}

TEST_F(LayoutTest, SetAnchoredPositionWinsOverAnEarlierMove) {
    auto* go = Child(canvas->gameObject(), "Dot");
    auto* rt = Place(go, {0, 0}, {10, 10});
    go->transform()->SetPosition({0, 0, 0});
    // The move just made has not been through a layout yet. It must be dropped and not added: 270
    // + 20 * 0.5 = 280 and 480 + 40 * 0.5 = 500.
    rt->SetAnchoredPosition({20, 40});
    EXPECT_EQ(Vector2(go->transform()->position()), Vector2(280, 500));
    // Re-parenting with the world position kept expresses it against the new parent.
    auto* panel = Child(canvas->gameObject(), "Panel");
    Place(panel, {-200, 0}, {100, 100});
    go->transform()->SetParent(panel->transform(), true);
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(Vector2(go->transform()->position()), Vector2(280, 500));
    // The panel's centre is at (170, 480) pixels, so the unchanged position is (280 - 170) / 0.5 =
    // 220 and (500 - 480) / 0.5 = 40 from it.
    EXPECT_EQ(rt->anchoredPosition(), Vector2(220, 40));
}

TEST_F(LayoutTest, SizeWithCurrentAnchors) {
    auto* rt = Child(canvas->gameObject(), "Bar")->GetComponent<RectTransform>();
    rt->SetAnchors({0, 0}, {0.5f, 1});
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 300);
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 50);
    EXPECT_EQ(rt->size(), Vector2(300, 50));
    // The anchors already span 540 by 1920 units, and sizeDelta holds only the difference to the
    // size asked for, here -240 and -1870.
    EXPECT_EQ(rt->sizeDelta(), Vector2(300 - 540, 50 - 1920));
}

// Where every element under the canvas is (inactive ones too): world corners,
// local position and anchored position, bit for bit.
struct Placed {
    std::string name;
    Vector3 corners[4];
    Vector3 local;
    Vector2 anchored;
};

// Walks the hierarchy in a fixed order, so two snapshots of the same tree can be compared entry by
// entry. Objects without a RectTransform are left out, which is how Bar drops out of both once its
// rectangle is removed.
std::vector<Placed> Snapshot(const Canvas* canvas) {
    std::vector<Placed> out;
    canvas->gameObject()->VisitPreOrder(true, [&](const GameObject* go) {
        if (auto* rt = go->GetComponent<RectTransform>()) {
            Placed p;
            p.name = go->name();
            rt->GetWorldCorners(p.corners);
            p.local = go->transform()->localPosition();
            p.anchored = rt->anchoredPosition();
            out.push_back(p);
        }
        return true;
    });
    return out;
}

TEST_F(LayoutTest, TheFrameUpdateGivesTheFullLayoutAfterEveryKindOfChange) {
    auto* panel = Child(canvas->gameObject(), "Panel");
    auto* panelRt = panel->GetComponent<RectTransform>();
    panelRt->SetAnchors({0.1f, 0.2f}, {0.9f, 0.8f});
    panelRt->SetSizeDelta({-20, -40});
    auto* bar = Child(panel, "Bar");
    auto* barRt = bar->GetComponent<RectTransform>();
    barRt->SetAnchors({0, 0.5f}, {1, 0.5f});
    barRt->SetSizeDelta({0, 60});
    barRt->SetAnchoredPosition({0, 100});
    auto* knob = Place(Child(bar, "Knob"), {0, 0}, {40, 40}, {0.25f, 0.5f});
    auto* tick = Place(Child(bar, "Tick"), {5, -5}, {10, 10}, {1, 1}, {1, 1});
    auto* label = Child(panel, "Label");
    auto* labelRt = label->GetComponent<RectTransform>();
    labelRt->SetAnchors({0, 1}, {1, 1});
    labelRt->SetPivot({0.5f, 1});
    labelRt->SetSizeDelta({0, 80});
    auto* text = label->AddComponent<Text>();
    text->SetText("Level 1");
    auto* corner = Place(Child(label, "Corner"), {0, 0}, {30, 30}, {1, 0}, {1, 0});
    auto* hidden = Child(panel, "Hidden");
    hidden->SetActive(false);
    auto* hiddenRt = Place(hidden, {0, -200}, {300, 100});
    auto* inner = Child(hidden, "Inner");
    inner->GetComponent<RectTransform>()->SetAnchors({0, 0}, {1, 1});
    inner->GetComponent<RectTransform>()->SetSizeDelta({-10, -10});
    // Settles the first layout, so that each step below is an update to something already laid
    // out.
    Frames(1);

    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // The steps build on one another and their order matters. Resizing the bar after the knob was
    // moved checks that the move is kept, and the bar's rectangle goes only after the last step
    // that uses barRt. Each step names itself for the failure messages.
    const Step steps[] = {
        {"panel anchors", [&] { panelRt->SetAnchors({0, 0.1f}, {1, 0.7f}); }},
        {"panel size", [&] { panelRt->SetSizeDelta({-60, 10}); }},
        {"bar pivot", [&] { barRt->SetPivot({0, 1}); }},
        {"knob position", [&] { knob->SetAnchoredPosition({33.5f, -7.25f}); }},
        {"panel scale and rotation",
         [&] {
             panel->transform()->SetLocalScale({0.5f, 0.75f, 1});
             panel->transform()->SetLocalRotation(Quaternion::Euler(0, 0, 10));
         }},
        {"label text", [&] { text->SetText("A much longer label that wraps onto a second line"); }},
        {"knob moved from outside", [&] { knob->transform()->SetPosition({123.3f, 456.7f, 0}); }},
        {"bar size after the move", [&] { barRt->SetSizeDelta({-33.3f, 71.1f}); }},
        {"knob re-parented keeping its place", [&] { knob->transform()->SetParent(corner->transform(), true); }},
        {"corner re-parented keeping its local pose", [&] { corner->transform()->SetParent(bar->transform(), false); }},
        {"hidden element resized, then shown",
         [&] {
             hiddenRt->SetSizeDelta({250, 130});
             hidden->SetActive(true);
         }},
        {"shown element hidden again", [&] { hidden->SetActive(false); }},
        {"screen 1080 x 1920", [&] { app.platform().SetSize(1080, 1920); }},
        {"screen landscape", [&] { app.platform().SetSize(1280, 720); }},
        {"reference resolution", [&] { canvas->SetReferenceResolution({720, 1280}); }},
        {"match the height", [&] { canvas->SetMatchWidthOrHeight(1); }},
        {"element made under a hidden parent, moved before a frame",
         [&] {
             auto* late = Child(hidden, "Late");
             late->transform()->SetLocalPosition({17, 19, 0});
         }},
        {"element made and moved from outside before a frame",
         [&] {
             auto* late = Child(bar, "Late2");
             late->transform()->SetPosition({40, 50, 0});
         }},
        {"bar's rectangle removed", [&] { Object::DestroyImmediate(barRt); }},
        {"tick re-parented under the canvas", [&] { tick->transform()->SetParent(canvas->transform(), true); }},
    };
    for (const Step& step : steps) {
        step.change();
        Frames(1);
        // Has to be taken before the forced update, which lays everything out again and would hide
        // whatever the frame had missed.
        const std::vector<Placed> frame = Snapshot(canvas);
        Canvas::ForceUpdateCanvases();
        const std::vector<Placed> full = Snapshot(canvas);
        // Stops the test on a mismatch, because the loop below indexes both lists by the length of
        // one.
        ASSERT_EQ(frame.size(), full.size()) << step.what;
        for (size_t i = 0; i < full.size(); ++i) {
            const Placed &a = frame[i], &b = full[i];
            ASSERT_EQ(a.name, b.name) << step.what;
            for (int k = 0; k < 4; ++k)
                EXPECT_TRUE(Vector3::ExactlyEqual(a.corners[k], b.corners[k]))
                    << step.what << ": " << a.name << " corner " << k << " " << ToString(a.corners[k]) << " laid out in full "
                    << ToString(b.corners[k]);
            EXPECT_TRUE(Vector3::ExactlyEqual(a.local, b.local))
                << step.what << ": " << a.name << " " << ToString(a.local) << " laid out in full " << ToString(b.local);
            EXPECT_TRUE(Vector2::ExactlyEqual(a.anchored, b.anchored)) << step.what << ": " << a.name;
        }
    }
    // A new element is laid out at the next frame even under a hidden parent: at its
    // anchor, its first layout winning over a move made before it (as in the full layout).
    EXPECT_EQ(hidden->transform()->Find("Late")->localPosition(), Vector3(0, 0, 0));
    // Corner now sits under Bar, which has lost its rectangle. With no parent rectangle for the
    // anchors to refer to, the local position is simply the anchored one.
    EXPECT_EQ(Vector2(corner->transform()->localPosition()), corner->GetComponent<RectTransform>()->anchoredPosition());
}

}  // namespace
