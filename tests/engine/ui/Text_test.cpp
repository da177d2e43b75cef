// Text: UTF-8 decoding, the shipped font's Japanese glyphs, wrapping, alignment,
// and glyph quads sized for the screen.
#include <algorithm>
#include <functional>

#include "UiTestScene.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"

using namespace uitest;

namespace {

TEST(FontTest, DecodesUtf8) {
    struct Case {
        std::string bytes;
        std::u32string text;
    };
    // Bad input never stops the decoding: each byte that cannot be used becomes one U+FFFD, so a
    // three-byte character cut to two bytes gives two. After a bad continuation the next byte is
    // read afresh, which keeps the A. The literals are split because a hex escape would otherwise
    // swallow a following letter such as b.
    const Case cases[] = {
        {"abc", U"abc"},
        {"\xC3\xA9", U"\u00E9"},                  // é
        {"\xE3\x81\x82\xE6\xBC\xA2", U"\u3042\u6F22"},  // あ漢
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"a\xFF" "b", U"a\uFFFD" "b"},           // not a lead byte
        {"\xE3\x81", U"\uFFFD\uFFFD"},             // cut short
        {"\xC3" "A", U"\uFFFD" "A"},               // bad continuation
    };
    for (auto& c : cases) EXPECT_EQ(Font::DecodeUtf8(c.bytes), c.text);
}

TEST(FontTest, TheShippedFontHasLatinAndJapaneseGlyphs) {
    auto font = Font::Default();
    // Stops here when the font cannot be loaded, since everything after it goes through the
    // pointer.
    ASSERT_TRUE(font) << "assets/Fonts/VL-PGothic-Regular.ttf";
    for (char32_t c : std::u32string(U"Az09あアン漢字日本語ー。")) EXPECT_TRUE(font->HasGlyph(c)) << int(c);
    EXPECT_FALSE(font->HasGlyph(U'\U0010FFFD')) << "a private-use code point";
    // The reference is still read after the space has been looked up below, so a later GetGlyph
    // must not invalidate it.
    const Font::Glyph& a = font->GetGlyph(U'あ', 48);
    EXPECT_TRUE(a.valid);
    EXPECT_GT(a.size.x, 20);
    EXPECT_GT(a.advance, 40);
    const Font::Glyph& space = font->GetGlyph(U' ', 48);
    // A space has nothing to draw but still moves the pen on.
    EXPECT_EQ(space.size.x, 0.0f);
    EXPECT_GT(space.advance, 0.0f);
    // The glyph's coverage is in the atlas.
    ASSERT_TRUE(font->atlas());
    int covered = 0;
    // The glyph's uv is a fraction of the atlas; times the atlas size it gives the texel where the
    // glyph's bitmap starts.
    const int x0 = int(a.uv.x * font->atlas()->width()), y0 = int(a.uv.y * font->atlas()->height());
    for (int y = 0; y < int(a.size.y); ++y)
        for (int x = 0; x < int(a.size.x); ++x) covered += font->atlas()->GetPixel(x0 + x, y0 + y).a > 128;
    // Counts texels more than half covered, so an atlas area that was reserved but never filled
    // would fail.
    EXPECT_GT(covered, 50);

    std::string error;
    // A failed decode returns an empty result and puts the path into the message, so the log can
    // say which file was bad.
    EXPECT_FALSE(Font::Decode("not a font at all", "assets/Fonts/Broken.ttf", error));
    EXPECT_NE(error.find("assets/Fonts/Broken.ttf"), std::string::npos) << error;
}

using TextTest = UiFixture;

// Sizes are in canvas units: at the fixture's scale of 0.5 the default font size of 40 comes out
// 20 pixels high.
Text* MakeText(GameObject* parent, const std::string& s, Vector2 size, TextAnchor align, int fontSize = 40) {
    auto* go = Child(parent, "Text");
    Place(go, {0, 0}, size);
    auto* t = go->AddComponent<Text>();
    t->SetText(s);
    t->SetFontSize(fontSize);
    t->SetAlignment(align);
    return t;
}

// The pixel bounds of a text's quads.
Rect QuadBounds(const Text& t) {
    std::vector<UIQuad> q;
    t.Populate(q);
    // Starts inside out, so the first corner replaces both bounds. A text with no quads would
    // leave it that way, so this is only for texts that draw something.
    Vector2 lo(1e9f, 1e9f), hi(-1e9f, -1e9f);
    for (auto& quad : q)
        for (auto& c : quad.corners) {
            lo = Vector2::Min(lo, Vector2(c));
            hi = Vector2::Max(hi, Vector2(c));
        }
    return Rect::MinMax(lo, hi);
}

TEST_F(TextTest, WrapsAtSpacesAndBetweenJapaneseCharacters) {
    Text* t = MakeText(canvas->gameObject(), "the quick brown fox jumps over the lazy dog", {400, 400}, TextAnchor::UpperLeft);
    auto lines = t->Lines();
    ASSERT_GT(lines.size(), 1u);
    std::u32string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_NE(lines[i].front(), U' ') << "breaks swallow the space";
        // Puts one space back for each break. Getting the original text again shows that wrapping
        // loses nothing but the space at the break.
        joined += (i ? U" " : U"") + lines[i];
    }
    EXPECT_EQ(joined, U"the quick brown fox jumps over the lazy dog");
    EXPECT_LE(t->preferredWidth(), 400.0f);

    Text* jp = MakeText(canvas->gameObject(), "水銀のしずくが坂をころがってゴールへ向かいます", {300, 400},
                        TextAnchor::UpperLeft);
    auto jl = jp->Lines();
    ASSERT_GT(jl.size(), 1u);
    size_t chars = 0;
    for (auto& l : jl) chars += l.size();
    // There are no spaces to break at, so the lines together must hold as many code points as the
    // source: a break between characters drops none.
    EXPECT_EQ(chars, Font::DecodeUtf8("水銀のしずくが坂をころがってゴールへ向かいます").size());
    EXPECT_LE(jp->preferredWidth(), 300.0f);

    // The box is wide enough that only the newlines break lines, and the empty line between two of
    // them is kept.
    Text* explicitBreaks = MakeText(canvas->gameObject(), "one\ntwo\n\nfour", {1000, 400}, TextAnchor::UpperLeft);
    EXPECT_EQ(explicitBreaks->Lines(), (std::vector<std::u32string>{U"one", U"two", U"", U"four"}));
    explicitBreaks->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    explicitBreaks->SetText("a very long line that would wrap in a narrow box");
    // Far narrower than the text, so only the overflow mode keeps it on one line.
    explicitBreaks->rectTransform()->SetSizeDelta({50, 50});
    EXPECT_EQ(explicitBreaks->Lines().size(), 1u) << "overflow does not wrap";
}

TEST_F(TextTest, AlignmentPlacesTheGlyphsInTheRectangle) {
    // The rectangle: 600 × 200 canvas units = 300 × 100 pixels, from (120, 430) to (420, 530).
    Text* t = MakeText(canvas->gameObject(), "Hello", {600, 200}, TextAnchor::MiddleCenter);
    Rect b = QuadBounds(*t);
    // The tolerances leave room for the glyphs' own side space and for their uneven heights; the
    // bounds are those of the quads, not of the line box.
    EXPECT_NEAR(b.center().x, 270, 3);
    EXPECT_NEAR(b.center().y, 480, 6);
    t->SetAlignment(TextAnchor::UpperLeft);
    b = QuadBounds(*t);
    EXPECT_NEAR(b.x, 120, 3);
    EXPECT_LT(b.yMax(), 530.5f);
    // The line is 20 pixels high, so the top of the glyphs must lie within about that distance
    // below the edge at 530.
    EXPECT_GT(b.yMax(), 530 - 20 - 1) << "the cap height hangs from the top edge";
    t->SetAlignment(TextAnchor::LowerRight);
    b = QuadBounds(*t);
    EXPECT_NEAR(b.xMax(), 420, 3);
    EXPECT_GT(b.y, 430 - 1);
    // The baseline sits above the lower edge by the room kept for descenders, so the glyphs start
    // a little above 430.
    EXPECT_LT(b.y, 430 + 12);
}

TEST_F(TextTest, GlyphsAreRasterisedAtTheScreenSize) {
    Text* t = MakeText(canvas->gameObject(), "日本 A", {800, 200}, TextAnchor::MiddleCenter, 60);
    t->SetColor(Color(0, 0, 1, 1));
    std::vector<UIQuad> q;
    t->Populate(q);
    ASSERT_EQ(q.size(), 3u) << "no quad for the space";
    const auto font = Font::Default();
    // Must ask for the size in pixels, not the 60 of the text: the quad is as wide as the bitmap
    // only when the two sizes agree.
    const Font::Glyph& g = font->GetGlyph(U'日', 30);  // 60 units at scale 0.5
    EXPECT_NEAR(q[0].corners[2].x - q[0].corners[0].x, g.size.x, 1e-3f) << "one texel per pixel";
    EXPECT_EQ(q[0].texture, font->atlas());
    EXPECT_EQ(q[0].color, Color(0, 0, 1, 1));
    t->SetText("");
    q.clear();
    t->Populate(q);
    EXPECT_TRUE(q.empty());
}

// A text's glyph quads are kept between frames: after each change they are what a
// new text with the same settings draws.
TEST_F(TextTest, KeptGlyphsFollowEveryChangeAsANewTextWould) {
    // Mirrors the settings of the kept text. Each step assigns the new value here inside the very
    // call that sets it, so a fresh text built from this always matches.
    struct Settings {
        std::string text = "Level 1";
        Vector2 size{400, 120};
        TextAnchor align = TextAnchor::MiddleLeft;
        int fontSize = 40;
        float lineSpacing = 1;
        HorizontalWrapMode wrap = HorizontalWrapMode::Wrap;
        Color color = Color::white;
        Vector2 position{0, 0};
        Vector3 scale{1, 1, 1};
    } cur;
    auto apply = [](Text* t, const Settings& s) {
        auto* rt = t->rectTransform();
        rt->SetSizeDelta(s.size);
        rt->SetAnchoredPosition(s.position);
        t->transform()->SetLocalScale(s.scale);
        t->SetText(s.text);
        t->SetAlignment(s.align);
        t->SetFontSize(s.fontSize);
        t->SetLineSpacing(s.lineSpacing);
        t->SetHorizontalOverflow(s.wrap);
        t->SetColor(s.color);
    };
    Text* kept = MakeText(canvas->gameObject(), cur.text, cur.size, cur.align);
    apply(kept, cur);
    std::vector<UIQuad> q;
    // Fills the kept glyphs before the first change; without it there would be nothing stale for
    // the steps to catch.
    kept->Populate(q);
    ASSERT_FALSE(q.empty());

    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // Changes add up from step to step, and apart from the screen size no frame runs between a
    // change and the drawing, so the kept glyphs must notice it themselves.
    const Step steps[] = {
        {"text", [&] { kept->SetText(cur.text = "Level 12"); }},
        {"text that wraps", [&] { kept->SetText(cur.text = "the quick brown fox jumps over the lazy dog"); }},
        {"font size", [&] { kept->SetFontSize(cur.fontSize = 56); }},
        {"alignment", [&] { kept->SetAlignment(cur.align = TextAnchor::LowerRight); }},
        {"line spacing", [&] { kept->SetLineSpacing(cur.lineSpacing = 1.5f); }},
        {"overflow", [&] { kept->SetHorizontalOverflow(cur.wrap = HorizontalWrapMode::Overflow); }},
        {"wrapping again in a wider rectangle",
         [&] {
             kept->SetHorizontalOverflow(cur.wrap = HorizontalWrapMode::Wrap);
             kept->rectTransform()->SetSizeDelta(cur.size = {700, 300});
         }},
        {"colour", [&] { kept->SetColor(cur.color = Color(1, 0, 0, 0.5f)); }},
        {"moved", [&] { kept->rectTransform()->SetAnchoredPosition(cur.position = {-120, 310}); }},
        {"scaled", [&] { kept->transform()->SetLocalScale(cur.scale = {1.5f, 1.5f, 1}); }},
        {"screen size (glyphs at another pixel size)",
         [&] {
             app.platform().SetSize(1080, 1920);
             // The new platform size reaches the canvas only with a frame. The scale then doubles
             // from 0.5 to 1, so the glyphs need bitmaps of twice the pixel size.
             Frames(1);
         }},
    };
    for (const Step& step : steps) {
        step.change();
        Text* fresh = MakeText(canvas->gameObject(), cur.text, cur.size, cur.align);
        // Same parent, same settings, but nothing kept from before, so its quads are the
        // reference.
        apply(fresh, cur);
        std::vector<UIQuad> a, b;
        kept->Populate(a);
        fresh->Populate(b);
        // Stops on a mismatch before the loop, which reads both lists by one index.
        ASSERT_EQ(a.size(), b.size()) << step.what;
        ASSERT_FALSE(b.empty()) << step.what;
        for (size_t i = 0; i < a.size(); ++i) {
            for (int k = 0; k < 4; ++k) {
                EXPECT_TRUE(Vector3::ExactlyEqual(a[i].corners[k], b[i].corners[k]))
                    << step.what << ": glyph " << i << " corner " << k << " " << ToString(a[i].corners[k]) << " new "
                    << ToString(b[i].corners[k]);
                EXPECT_TRUE(Vector2::ExactlyEqual(a[i].uv[k], b[i].uv[k])) << step.what << ": glyph " << i;
            }
            EXPECT_EQ(a[i].color, b[i].color) << step.what;
            EXPECT_EQ(a[i].texture, b[i].texture) << step.what;
        }
        // Removed at once, so that the reference texts do not pile up under the canvas.
        Object::DestroyImmediate(fresh->gameObject());
    }
}

}  // namespace
