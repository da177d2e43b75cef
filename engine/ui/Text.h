#pragma once
// A UI text: UTF-8 text set in a TrueType font at a size (in canvas units),
// aligned in its rectangle, wrapped at the rectangle's width (at spaces, or
// between any two characters of text without spaces such as Japanese) and broken
// at '\n'. Under a screen-space canvas glyphs are rasterised at the screen's pixel
// size, so text stays sharp at any scale. Under a world-space canvas it is 3D
// text, drawn by the cameras.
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
    void SetFont(std::shared_ptr<Font> f) { font_ = std::move(f); }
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

    std::string text_;
    std::shared_ptr<Font> font_;
    int fontSize_ = 40;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    float lineSpacing_ = 1;
    HorizontalWrapMode wrap_ = HorizontalWrapMode::Wrap;
};

}  // namespace Engine
