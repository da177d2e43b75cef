#pragma once
// A UI text: UTF-8 text set in a TrueType font at a size (in canvas units),
// aligned in its rectangle, wrapped at the rectangle's width (at spaces, or
// between any two characters of text without spaces such as Japanese) and broken
// at '\n'. Under a screen-space canvas glyphs are rasterised at the screen's pixel
// size, so text stays sharp at any scale. Under a world-space canvas it is 3D
// text, drawn by the cameras.
//
// The glyph quads in the text's own rectangle are kept from frame to frame and set
// again only when what places them changes (the text, font, size, alignment, line
// spacing, wrapping, the rectangle, the canvas's pixel size or the font's atlas);
// each frame only places them on the screen and colours them.
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"

namespace Engine {

class Font;

enum class TextAnchor {
    UpperLeft = 0, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };

class Text : public Graphic {
    ENGINE_REFLECTED(Text)
public:
    Text();

    const std::string& text() const { return text_; }
    void SetText(std::string t) { text_ = std::move(t); }
    // nullptr: the default font (Font::Default()).
    const std::shared_ptr<Font>& font() const { return font_; }
    void SetFont(std::shared_ptr<Font> f) {
        font_ = std::move(f);
        glyphsSet_ = false;
    }
    int fontSize() const { return fontSize_; }
    void SetFontSize(int s);
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor a) { alignment_ = a; }
    float lineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float s) { lineSpacing_ = s; }
    HorizontalWrapMode horizontalOverflow() const { return wrap_; }
    void SetHorizontalOverflow(HorizontalWrapMode m) { wrap_ = m; }

    // The laid-out lines (after wrapping) and the width of the widest, in canvas units.
    std::vector<std::u32string> Lines() const;
    float preferredWidth() const;
    float preferredHeight() const;

    void Populate(std::vector<UIQuad>& out) const override;

private:
    Font* UsedFont() const;
    int RasterSize() const;
    float LineWidth(Font& font, const std::u32string& line, int px) const;
    // Sets the glyph quads (in the rectangle's space) again when their inputs changed.
    void UpdateGlyphs(Font& font, int px, Rect r) const;

    struct GlyphQuad {
        Rect local;
        Rect uv;
    };
    // What the glyph quads were set for.
    struct GlyphKey {
        std::string text;
        const Font* font = nullptr;
        int atlasWidth = -1;
        int px = 0;
        int fontSize = 0;
        TextAnchor alignment = TextAnchor::UpperLeft;
        float lineSpacing = 0;
        HorizontalWrapMode wrap = HorizontalWrapMode::Wrap;
        Rect rect;
        bool operator==(const GlyphKey&) const = default;
    };
    mutable std::vector<GlyphQuad> glyphs_;
    mutable GlyphKey glyphKey_;
    mutable bool glyphsSet_ = false;

    std::string text_;
    std::shared_ptr<Font> font_;
    int fontSize_ = 40;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    float lineSpacing_ = 1;
    HorizontalWrapMode wrap_ = HorizontalWrapMode::Wrap;
};

}  // namespace Engine
