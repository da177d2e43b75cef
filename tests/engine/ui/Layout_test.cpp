// Canvas scaling and rect-transform layout: anchors, pivots, sizes, world
// positions in pixels, moves of the transform taken over, screen resizes.
#include "UiTestScene.h"

using namespace uitest;

namespace {

struct ScaleCase {
    int w, h;
    float match;
    float scale;
};

// The two ratios are blended as a geometric mean, not an average. At 1920x1080 they are 1.7778 by
// width and 0.5625 by height. A match of 0 takes the first and 1 takes the second, while 0.5 gives
// the root of their product, exactly 1.0; a plain average would give about 1.17.
TEST(CanvasScaleTest, BlendsWidthAndHeightRatios) {
    const ScaleCase cases[] = {
        {540, 960, 0.5f, 0.5f},    {1080, 1920, 0.5f, 1.0f},     {1920, 1080, 0.0f, 1920.0f / 1080.0f},
        {1920, 1080, 1.0f, 0.5625f}, {1920, 1080, 0.5f, 1.0f},   {720, 1920, 0.0f, 720.0f / 1080.0f},
    };
    for (auto& c : cases)
        EXPECT_NEAR(Canvas::ScaleFor(c.w, c.h, {1080, 1920}, c.match), c.scale, 1e-5f)
            << c.w << "x" << c.h << " match " << c.match;
}

// The five layout inputs are in canvas units of the 1080 × 1920 reference, and the two expected
// corners are in pixels. On the 540 × 960 screen one unit is half a pixel.
struct LayoutCase {
    const char* what;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Vector2 bottomLeft, topRight;  // pixels on a 540 × 960 screen
};

using LayoutTest = UiFixture;

TEST_F(LayoutTest, AnchorsPivotAndSizeGivePixelCorners) {
    // With split anchors sizeDelta is added to the span between them. "stretched" spans 1080 ×
    // 1920, so (-100, -200) leaves 980 × 1720 units, or 50..1030 × 100..1820, which halves to
    // 25..515 × 50..910 pixels. "bar" has its centre 300 units below the middle at 660, so it
    // covers 610..710 units, or 305..355 pixels.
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
        // Corner 0 is the bottom-left and corner 2 the top-right; those two are enough for an
        // unrotated element.
        rt->GetWorldCorners(corners);
        EXPECT_EQ(Vector2(corners[0]), c.bottomLeft) << c.what << " " << ToString(corners[0]);
        EXPECT_EQ(Vector2(corners[2]), c.topRight) << c.what << " " << ToString(corners[2]);
        EXPECT_TRUE(rt->ContainsWorldPoint(Vector3((c.bottomLeft + c.topRight) / 2, 0))) << c.what;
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
    // The corner began 100 pixels left of and below the panel's centre (270, 480). Half scale
    // brings it to 50 away, at (220, 430), and its 50 pixel side shrinks to 25. No canvas update
    // is forced in between, so the corners have to follow the transform at once.
    corner->GetComponent<RectTransform>()->GetWorldCorners(c);
    EXPECT_EQ(Vector2(c[0]), Vector2(220, 430));
    EXPECT_EQ(Vector2(c[2]), Vector2(245, 455));
}

TEST_F(LayoutTest, MovingTheTransformIsTakenOverAndSurvivesAResize) {
    auto* go = Child(canvas->gameObject(), "Dot");
    auto* rt = Place(go, {0, 0}, {10, 10});
    auto* pinned = Place(Child(canvas->gameObject(), "Pinned"), {-10, -10}, {100, 100}, {1, 1}, {1, 1});
    go->transform()->SetPosition({100, 100, 0});  // pixels, as the game places the pull line's ends
    // (100, 100) lies (-170, -380) pixels from the centre anchor at (270, 480); dividing by the
    // scale of 0.5 gives (-340, -760) units. The move has to be turned into an anchored position,
    // or the next layout pass would put the dot back in the centre.
    EXPECT_EQ(rt->anchoredPosition(), Vector2(-340, -760));
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(Vector2(go->transform()->position()), Vector2(100, 100)) << "the layout keeps the move";
    EXPECT_EQ(rt->anchoredPosition(), Vector2(-340, -760));

    // The platform's size and the canvas's idea of the screen are set separately, so both must
    // change before the layout is forced.
    app.platform().SetSize(1080, 1920);
    Canvas::SetScreenSize(1080, 1920);
    Canvas::ForceUpdateCanvases();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.0f);
    // At scale 1 the centre is (540, 960), and adding the kept offset of (-340, -760) gives (200,
    // 200). The anchored offset survives the resize, not the old pixel position.
    EXPECT_EQ(Vector2(go->transform()->position()), Vector2(200, 200)) << "anchored from the centre";
    Vector3 c[4];
    pinned->GetWorldCorners(c);
    EXPECT_EQ(Vector2(c[2]), Vector2(1070, 1910)) << "pinned to the top-right corner";
}

TEST_F(LayoutTest, SetAnchoredPositionWinsOverAnEarlierMove) {
    auto* go = Child(canvas->gameObject(), "Dot");
    auto* rt = Place(go, {0, 0}, {10, 10});
    go->transform()->SetPosition({0, 0, 0});
    rt->SetAnchoredPosition({20, 40});
    // The last writer wins: from the centre, 270 + 20 × 0.5 = 280 and 480 + 40 × 0.5 = 500.
    EXPECT_EQ(Vector2(go->transform()->position()), Vector2(280, 500));
    // Re-parenting with the world position kept expresses it against the new parent.
    auto* panel = Child(canvas->gameObject(), "Panel");
    Place(panel, {-200, 0}, {100, 100});
    go->transform()->SetParent(panel->transform(), true);
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(Vector2(go->transform()->position()), Vector2(280, 500));
    // The panel's centre is at (170, 480) pixels. The dot stays at (280, 500), so it is now 110
    // right and 20 up, which is (220, 40) units.
    EXPECT_EQ(rt->anchoredPosition(), Vector2(220, 40));
}

TEST_F(LayoutTest, SizeWithCurrentAnchors) {
    auto* rt = Child(canvas->gameObject(), "Bar")->GetComponent<RectTransform>();
    rt->SetAnchors({0, 0}, {0.5f, 1});
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 300);
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 50);
    EXPECT_EQ(rt->size(), Vector2(300, 50));
    // The anchors span 540 × 1920 units, and sizeDelta is the wanted size less that span. Each
    // call sets one axis, and the vertical one must leave the width of 300 as it was.
    EXPECT_EQ(rt->sizeDelta(), Vector2(300 - 540, 50 - 1920));
}

}  // namespace
