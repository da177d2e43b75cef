/*
 * Turns a string into coloured, textured quads, one for each visible glyph. Populate drives it: it
 * picks the font and raster size, lets UpdateGlyphs refresh the cached quads when their key
 * differs, then transforms and colours them. UpdateGlyphs takes its line breaks from Lines, as do
 * preferredWidth and preferredHeight, so measuring and drawing agree on wrapping. Glyphs are
 * measured in raster pixels and placed in canvas units; the factor k = fontSize_ / px converts
 * between the two.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

ENGINE_REGISTER_COMPONENT(Text);
ENGINE_REGISTER_ENUM(TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
                     LowerCenter, LowerRight);
ENGINE_REGISTER_ENUM(HorizontalWrapMode, Wrap, Overflow);

namespace {
// Glyphs of world-space text are rasterised at this many pixels per em and scaled.
constexpr int kWorldRasterSize = 64;
}  // namespace

// fontSize goes through its setter, so a size set by reflection is clamped as well; the other
// entries write their members directly.
void Text::Reflect(Reflection::TypeBuilder<Text>& b) {
    b.Base<Graphic>()
        .Field("text", &Text::text_)
        .Field("font", &Text::font_)
        .Property("fontSize", &Text::fontSize, &Text::SetFontSize)
        .Field("alignment", &Text::alignment_)
        .Field("lineSpacing", &Text::lineSpacing_)
        .Field("horizontalOverflow", &Text::wrap_);
}

// Dark grey: readable on the light panels UI starts with.
Text::Text() { color_ = Color(50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1); }

// The lower bound of 1 keeps the conversion factor k above zero, which matters because Lines
// divides by it.
void Text::SetFontSize(int s) { fontSize_ = std::clamp(s, 1, 512); }

Font* Text::UsedFont() const {
    if (font_) return font_.get();
    static std::shared_ptr<Font> fallback;  // keeps the default font alive for the process
    // While no default font has been obtained, each call asks again, so callers must still handle
    // a null result.
    if (!fallback) fallback = Font::Default();
    return fallback.get();
}

// With font size 40 and a canvas scale of 1.5 this gives 60 px, so k is 40 / 60. The result is at
// least 1, so callers can divide by it.
int Text::RasterSize() const {
    Canvas* c = canvas();
    if (c && c->rootCanvas()->renderMode() == RenderMode::WorldSpace) return kWorldRasterSize;
    const float scale = c ? c->scaleFactor() : 1.0f;
    return std::clamp(int(std::lround(float(fontSize_) * scale)), 1, 512);
}

// The result is in raster pixels, with kerning added between neighbours only and none after the
// last character.
float Text::LineWidth(Font& font, const std::u32string& line, int px) const {
    float w = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        w += font.GetGlyph(line[i], px).advance;
        if (i + 1 < line.size()) w += font.Kerning(line[i], line[i + 1], px);
    }
    return w;
}

std::vector<std::u32string> Text::Lines() const {
    std::vector<std::u32string> lines;
    Font* font = UsedFont();
    const std::u32string all = Font::DecodeUtf8(text_);
    const int px = RasterSize();
    const float k = float(fontSize_) / float(px);  // canvas units per raster pixel
    RectTransform* rt = rectTransform();
    // The limit is converted to raster pixels to match the glyph advances; -1 means no limit.
    const float maxWidth = (wrap_ == HorizontalWrapMode::Wrap && rt) ? rt->rect().width / k : -1;
    std::u32string line;
    float width = 0;
    size_t lastSpace = std::u32string::npos;
    auto flush = [&] {
        lines.push_back(line);
        line.clear();
        width = 0;
        lastSpace = std::u32string::npos;
    };
    for (char32_t c : all) {
        if (c == U'\n') {
            flush();
            continue;
        }
        if (c == U'\r') continue;
        const float adv = font ? font->GetGlyph(c, px).advance : 0.0f;
        // A space never starts a new line, so it may hang past the edge. The empty check gives
        // every wrapped line at least one character, however narrow the rectangle is.
        if (maxWidth >= 0 && !line.empty() && width + adv > maxWidth && c != U' ') {
            if (lastSpace != std::u32string::npos) {
                // Break at the last space: the rest of the word starts the next line.
                std::u32string rest = line.substr(lastSpace + 1);
                // With a limit of 45 and advances of 10, "ab cd" overflows at d: the line is cut
                // to "ab", the space is dropped, and "c" starts the next line with d added after
                // it.
                line.resize(lastSpace);
                flush();
                line = rest;
                width = font ? LineWidth(*font, line, px) : 0;
            } else {
                // No space to break at, so the line ends right before this character.
                flush();
            }
        }
        if (c == U' ') lastSpace = line.size();
        line.push_back(c);
        width += adv;
    }
    // The last line has no newline to end it. Empty text therefore still yields one empty line,
    // and preferredHeight reports one line's height for it.
    flush();
    return lines;
}

float Text::preferredWidth() const {
    Font* font = UsedFont();
    if (!font) return 0;
    const int px = RasterSize();
    float w = 0;
    for (auto& l : Lines()) w = std::max(w, LineWidth(*font, l, px));
    return w * float(fontSize_) / float(px);
}

float Text::preferredHeight() const {
    Font* font = UsedFont();
    if (!font) return 0;
    const int px = RasterSize();
    auto m = font->GetMetrics(px);
    const float k = float(fontSize_) / float(px);
    return float(Lines().size()) * (m.ascent - m.descent + m.lineGap) * k * lineSpacing_;
}

void Text::UpdateGlyphs(Font& font, int px, Rect r) const {
    const int atlasWidth = font.atlas() ? font.atlas()->width() : 0;
    // The text is compared last, so a difference in a cheaper input settles the result first.
    const bool same = glyphsSet_ && glyphKey_.font == &font && glyphKey_.atlasWidth == atlasWidth &&
                      glyphKey_.px == px && glyphKey_.fontSize == fontSize_ && glyphKey_.alignment == alignment_ &&
                      glyphKey_.lineSpacing == lineSpacing_ && glyphKey_.wrap == wrap_ && glyphKey_.rect == r &&
                      glyphKey_.text == text_;
    if (same) return;
    glyphs_.clear();
    const float k = float(fontSize_) / float(px);
    const Font::Metrics m = font.GetMetrics(px);
    const float lineHeight = (m.ascent - m.descent + m.lineGap) * k * lineSpacing_;
    // Lines works out its own raster size, so px must be the current RasterSize(), as Populate
    // passes it.
    const auto lines = Lines();
    const float blockHeight = float(lines.size()) * lineHeight;
    // The enum runs in rows of three: MiddleRight is 5, giving row 1 and column 2.
    const int row = int(alignment_) / 3, col = int(alignment_) % 3;
    // y grows upwards. For a rectangle from 0 to 100 and a block 40 high, the top is 100, 70 or 40
    // for upper, middle and lower.
    const float top = row == 0 ? r.yMax() : row == 1 ? r.center().y + blockHeight / 2 : r.y + blockHeight;
    float baseline = top - m.ascent * k;
    for (const auto& line : lines) {
        const float w = LineWidth(font, line, px) * k;
        const float x0 = col == 0 ? r.x : col == 1 ? r.center().x - w / 2 : r.xMax() - w;
        float pen = 0;  // raster pixels from the line start
        for (size_t i = 0; i < line.size(); ++i) {
            const Font::Glyph& g = font.GetGlyph(line[i], px);
            // Glyphs without a visible area, such as a space, get no quad but still move the pen
            // below.
            if (g.valid && g.size.x > 0 && g.size.y > 0) {
                // Whole raster pixels keep the glyphs as sharp as they were rasterised.
                const float gx = x0 + (std::round(pen) + g.offset.x) * k;
                const float gy = baseline + g.offset.y * k;
                glyphs_.push_back({{gx, gy, g.size.x * k, g.size.y * k}, g.uv});
            }
            pen += g.advance;
            if (i + 1 < line.size()) pen += font.Kerning(line[i], line[i + 1], px);
        }
        baseline -= lineHeight;
    }
    glyphsSet_ = true;
    glyphKey_.text = text_;
    glyphKey_.font = &font;
    // The atlas as it was before these glyphs were rasterised: when one of them made it
    // grow, the glyphs placed before the growth are set again next time.
    glyphKey_.atlasWidth = atlasWidth;
    glyphKey_.px = px;
    glyphKey_.fontSize = fontSize_;
    glyphKey_.alignment = alignment_;
    glyphKey_.lineSpacing = lineSpacing_;
    glyphKey_.wrap = wrap_;
    glyphKey_.rect = r;
}

void Text::Populate(std::vector<UIQuad>& out) const {
    Font* font = UsedFont();
    RectTransform* rt = rectTransform();
    if (!font || !rt || text_.empty()) return;
    UpdateGlyphs(*font, RasterSize(), rt->rect());
    // Text can be non-empty and still have nothing to draw, for example when it is only line
    // breaks.
    if (glyphs_.empty()) return;
    // One colour, one matrix and one atlas for every glyph of the text.
    const Color color = drawColor();
    const Matrix4x4& m = transform()->localToWorldMatrix();
    const std::shared_ptr<Texture2D>& atlas = font->atlas();
    for (const GlyphQuad& g : glyphs_) {
        UIQuad& q = out.emplace_back();
        const Rect& l = g.local;
        // Corners run bottom-left, top-left, top-right, bottom-right; the uv entries below must
        // keep the same order.
        q.corners[0] = m.MultiplyPoint3x4({l.x, l.y, 0});
        q.corners[1] = m.MultiplyPoint3x4({l.x, l.yMax(), 0});
        q.corners[2] = m.MultiplyPoint3x4({l.xMax(), l.yMax(), 0});
        q.corners[3] = m.MultiplyPoint3x4({l.xMax(), l.y, 0});
        q.uv[0] = {g.uv.x, g.uv.y};
        q.uv[1] = {g.uv.x, g.uv.yMax()};
        q.uv[2] = {g.uv.xMax(), g.uv.yMax()};
        q.uv[3] = {g.uv.xMax(), g.uv.y};
        q.color = color;
        q.texture = atlas;
    }
}

}  // namespace Engine
