#pragma once
// A TrueType font (stb_truetype): glyphs are rasterised on demand at the pixel
// sizes the texts ask for and packed into one atlas texture (white, coverage in
// alpha, so a glyph quad draws in its text's colour).
//
// Fonts are assets: Assets::Load<Font>("Fonts/VL-PGothic-Regular") reads
// assets/Fonts/VL-PGothic-Regular.ttf. Font::Default() is the shipped VL PGothic (proportional),
// which covers Latin, kana and the common kanji. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/ui/Rect.h"

namespace Engine {

class Texture2D;

class Font {
public:
    struct Glyph {
        bool valid = false;   // false when the atlas had no room left
        Rect uv;              // in the atlas
        Vector2 offset;       // bottom-left of the bitmap from the pen on the baseline (pixels, y up)
        Vector2 size;         // bitmap size in pixels
        float advance = 0;    // pen advance in pixels
    };
    struct Metrics {
        float ascent = 0, descent = 0, lineGap = 0;  // pixels at the size; descent is negative
    };

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Reads a .ttf/.otf file (or its contents); nullptr and an error naming the file.
    static std::shared_ptr<Font> LoadFile(const std::string& file, std::string& error);
    static std::shared_ptr<Font> Decode(std::string bytes, const std::string& display, std::string& error);
    // The font shipped under assets/Fonts (nullptr, with one logged error, when missing).
    static std::shared_ptr<Font> Default();
    static constexpr const char* kDefaultPath = "Fonts/VL-PGothic-Regular";

    const std::string& name() const { return name_; }
    bool HasGlyph(char32_t codepoint) const;
    Metrics GetMetrics(int pixelSize) const;
    // The glyph of a code point at a pixel size (1 to 512), rasterised on first use.
    const Glyph& GetGlyph(char32_t codepoint, int pixelSize);
    float Kerning(char32_t left, char32_t right, int pixelSize) const;

    const std::shared_ptr<Texture2D>& atlas() const { return atlas_; }
    // Glyphs rasterised so far (all sizes).
    size_t glyphCount() const { return glyphs_.size(); }

    // Decodes UTF-8; malformed bytes become U+FFFD.
    static std::u32string DecodeUtf8(std::string_view text);

private:
    Font() = default;
    bool Pack(int w, int h, int& x, int& y);

    std::string name_;
    std::string data_;
    struct Info;
    std::unique_ptr<Info> info_;
    std::shared_ptr<Texture2D> atlas_;
    std::unordered_map<uint64_t, Glyph> glyphs_;
    int atlasSize_ = 0;
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
    bool full_ = false;
};

}  // namespace Engine
