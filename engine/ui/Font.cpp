/*
 * Loads font files through stb_truetype and turns code points into atlas glyphs on demand. Decode
 * keeps the file's bytes and the parsed info together for the life of the Font. GetGlyph looks in
 * glyphs_ first and otherwise measures the glyph, has Pack reserve a place, and writes the
 * coverage into the atlas. Growing the atlas empties the glyph cache, so uv rectangles and Glyph
 * references obtained earlier no longer apply and must be fetched again.
 */
#include "engine/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"

// The rasteriser's functions stay private to this file.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace Engine {

struct Font::Info {
    stbtt_fontinfo font{};
};

namespace {

// First atlas side; it doubles once (to 2048) when a run needs more glyphs than fit.
constexpr int kAtlasSize = 1024;
constexpr int kMaxAtlasSize = 2048;
// Empty pixels between glyphs, so bilinear sampling never bleeds a neighbour in.
constexpr int kPadding = 1;

// The constant exists for its initialiser, which registers the loader as a side effect. ReadBytes
// fills in the error itself when it fails.
const bool kFontLoader = [] {
    Assets::RegisterLoader<Font>({".ttf", ".otf"}, [](const AssetPath& p, std::string& error) -> std::shared_ptr<Font> {
        std::string bytes;
        if (!p.ReadBytes(bytes, error)) return nullptr;
        return Font::Decode(std::move(bytes), p.display, error);
    });
    return true;
}();

// Puts the size in the high 32 bits and the code point in the low 32, so the same character at two
// sizes has two entries.
uint64_t Key(char32_t cp, int px) { return (uint64_t(uint32_t(px)) << 32) | uint64_t(cp); }

}  // namespace

Font::~Font() = default;

std::shared_ptr<Font> Font::LoadFile(const std::string& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the font file " + file;
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return Decode(ss.str(), file, error);
}

std::shared_ptr<Font> Font::Decode(std::string bytes, const std::string& display, std::string& error) {
    std::shared_ptr<Font> f(new Font());
    // The bytes must be in their final place before the font is initialised, because
    // stbtt_fontinfo keeps a pointer into them instead of a copy.
    f->data_ = std::move(bytes);
    f->info_ = std::make_unique<Info>();
    const auto* data = reinterpret_cast<const unsigned char*>(f->data_.data());
    // The header at the start of a font file takes 12 bytes; shorter input is rejected before stb
    // reads it.
    const int offset = f->data_.size() >= 12 ? stbtt_GetFontOffsetForIndex(data, 0) : -1;
    if (offset < 0 || !stbtt_InitFont(&f->info_->font, data, offset)) {
        error = display + ": not a TrueType or OpenType font";
        return nullptr;
    }
    f->name_ = display;
    if (auto s = f->name_.find_last_of("/\\"); s != std::string::npos) f->name_ = f->name_.substr(s + 1);
    // Cuts only the last extension, so "Fonts/My.Font.ttf" becomes "My.Font". A dot in first place
    // is kept, as cutting there would leave an empty name.
    if (auto d = f->name_.find_last_of('.'); d != std::string::npos && d > 0) f->name_ = f->name_.substr(0, d);
    return f;
}

std::shared_ptr<Font> Font::Default() {
    // A weak pointer, so this cache alone does not keep the font alive. A failed load is not
    // remembered: each later call tries again, but only the first failure is logged.
    static std::weak_ptr<Font> cached;
    if (auto f = cached.lock()) return f;
    std::string error;
    auto f = Assets::TryLoad<Font>(kDefaultPath, error);
    if (!f) {
        static bool reported = false;
        if (!reported) Log::Error("[Font.Default] " + error);
        reported = true;
        return nullptr;
    }
    cached = f;
    return f;
}

// Index 0 is the font's missing-glyph shape. GetGlyph does not make this check and draws that
// shape for an uncovered character.
bool Font::HasGlyph(char32_t cp) const { return stbtt_FindGlyphIndex(&info_->font, int(cp)) != 0; }

Font::Metrics Font::GetMetrics(int px) const {
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info_->font, &ascent, &descent, &gap);
    const float s = stbtt_ScaleForMappingEmToPixels(&info_->font, float(px));
    return {float(ascent) * s, float(descent) * s, float(gap) * s};
}

float Font::Kerning(char32_t left, char32_t right, int px) const {
    const float s = stbtt_ScaleForMappingEmToPixels(&info_->font, float(px));
    // The kerning value comes in font units, usually negative to pull a pair together, and is
    // scaled like the advances.
    return float(stbtt_GetCodepointKernAdvance(&info_->font, int(left), int(right))) * s;
}

// Fills the atlas in shelves, left to right and then upwards. A first glyph of 10 by 12 goes to
// (1, 1) and moves shelfX_ to 11, so the next starts at x = 12 with column 11 left empty. Once
// that shelf is full, the next has shelfY_ = 13 and its glyphs start at y = 14.
bool Font::Pack(int w, int h, int& x, int& y) {
    if (!atlas_) {
        atlasSize_ = kAtlasSize;
        atlas_ = std::make_shared<Texture2D>(atlasSize_, atlasSize_, true, false);
        atlas_->SetName(name_ + " glyphs");
        // White with zero alpha, so filtering at a glyph's edge fades the coverage without
        // darkening the colour.
        atlas_->SetPixels32(std::vector<Color32>(size_t(atlasSize_) * atlasSize_, Color32(255, 255, 255, 0)));
    }
    if (shelfX_ + w + kPadding > atlasSize_) {  // next shelf
        shelfY_ += shelfH_ + kPadding;
        shelfX_ = 0;
        shelfH_ = 0;
    }
    if (shelfY_ + h + kPadding > atlasSize_ || w + kPadding > atlasSize_) {
        if (atlasSize_ >= kMaxAtlasSize) return false;
        // Grow once: start a bigger atlas and let every glyph be rasterised again.
        atlasSize_ = kMaxAtlasSize;
        atlas_->Reinitialize(atlasSize_, atlasSize_);
        atlas_->SetPixels32(std::vector<Color32>(size_t(atlasSize_) * atlasSize_, Color32(255, 255, 255, 0)));
        // The old places and uv values belong to the smaller atlas, so the entries are dropped
        // along with its pixels.
        glyphs_.clear();
        shelfX_ = shelfY_ = shelfH_ = 0;
        Log::Info("[Font] " + name_ + ": glyph atlas grown to " + std::to_string(atlasSize_) + " pixels");
    }
    x = shelfX_ + kPadding;
    y = shelfY_ + kPadding;
    shelfX_ += w + kPadding;
    // The tallest glyph sets the height of the shelf, and so where the next one starts.
    shelfH_ = std::max(shelfH_, h);
    return true;
}

const Font::Glyph& Font::GetGlyph(char32_t cp, int px) {
    // Clamped before the key is built, so sizes 512 and 600 share one entry.
    px = std::clamp(px, 1, 512);
    if (auto it = glyphs_.find(Key(cp, px)); it != glyphs_.end()) return it->second;
    Glyph g;
    const int index = stbtt_FindGlyphIndex(&info_->font, int(cp));
    const float s = stbtt_ScaleForMappingEmToPixels(&info_->font, float(px));
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&info_->font, index, &advance, &lsb);
    g.advance = float(advance) * s;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&info_->font, index, s, s, &x0, &y0, &x1, &y1);
    const int w = x1 - x0, h = y1 - y0;
    // stb measures y downwards from the baseline. A glyph from 10 pixels above to 2 below has y0 =
    // -10 and y1 = 2, giving a bottom offset of -2 and a height of 12.
    g.offset = {float(x0), float(-y1)};
    g.size = {float(w), float(h)};
    g.valid = true;
    // A blank such as a space skips the atlas but remains valid, with its advance and an empty
    // size.
    if (w > 0 && h > 0) {
        int ax = 0, ay = 0;
        if (!Pack(w, h, ax, ay)) {
            if (!full_) Log::Warning("[Font] " + name_ + ": the glyph atlas is full; some text is not drawn");
            full_ = true;
            g.valid = false;
            // The failure is cached too, so the glyph is not rasterised again on each request; its
            // advance still holds for layout.
            return glyphs_[Key(cp, px)] = g;
        }
        std::vector<unsigned char> bitmap(size_t(w) * size_t(h));
        stbtt_MakeGlyphBitmap(&info_->font, bitmap.data(), w, h, w, s, s, index);
        // The bitmap's rows run top-down; the atlas's bottom-up.
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col)
                atlas_->SetPixel(ax + col, ay + (h - 1 - row), Color32(255, 255, 255, bitmap[size_t(row) * w + col]));
        atlas_->Apply();
        // Read after Pack, which may have changed the atlas size.
        const float a = float(atlasSize_);
        g.uv = {float(ax) / a, float(ay) / a, float(w) / a, float(h) / a};
    }
    return glyphs_[Key(cp, px)] = g;
}

std::u32string Font::DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits give the number of following bytes. A stray continuation byte
        // or a value from 0xF8 up gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || (extra > 0 && i + size_t(extra) >= text.size())) {
            out.push_back(U'\uFFFD');
            // Only one byte is skipped, so a sequence cut off after two of its three bytes yields
            // two replacement characters.
            ++i;
            continue;
        }
        char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((cc >> 6) != 2) {
                ok = false;
                break;
            }
            // Each following byte adds six bits: C3 A9 starts as 3, then 3 * 64 + 41 = 233, which
            // is U+00E9.
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(U'\uFFFD');
            // Resumes right after the lead byte, so a valid character that interrupted the
            // sequence is kept: C3 41 gives U+FFFD and then "A".
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

}  // namespace Engine
