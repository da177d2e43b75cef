// contact_sheet: puts groups of PNG frames into one contact sheet, each group's
// frames side by side with its name centred underneath, groups in a grid.
//
//     contact_sheet OUT.png FONT.ttf MANIFEST [COLUMNS] [TILE_WIDTH]
//
// MANIFEST has one group a line: the name, a tab, then the PNG files separated by
// tabs (a group without readable frames shows an empty grey cell, so a scene that
// failed to render is still seen on the sheet). COLUMNS groups a row (default 3);
// every frame is scaled to TILE_WIDTH pixels wide (default 180) by averaging.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <stb_image.h>
#include <stb_image_write.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace {

struct Image {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;  // 3 bytes a pixel, top row first
    void Fill(unsigned char r, unsigned char g, unsigned char b) {
        for (size_t i = 0; i + 2 < rgb.size(); i += 3) rgb[i] = r, rgb[i + 1] = g, rgb[i + 2] = b;
    }
};

Image Make(int w, int h) {
    Image i;
    i.w = w, i.h = h;
    i.rgb.assign(size_t(w) * size_t(h) * 3, 0);
    return i;
}

// Scales src to width tw (height in proportion) by averaging the source pixels
// that fall into each target pixel.
Image Scale(const unsigned char* src, int sw, int sh, int tw) {
    const int th = std::max(1, int(std::lround(double(sh) * tw / sw)));
    Image out = Make(tw, th);
    for (int y = 0; y < th; ++y) {
        const int y0 = y * sh / th, y1 = std::max(y0 + 1, (y + 1) * sh / th);
        for (int x = 0; x < tw; ++x) {
            const int x0 = x * sw / tw, x1 = std::max(x0 + 1, (x + 1) * sw / tw);
            unsigned sum[3] = {0, 0, 0}, n = 0;
            for (int yy = y0; yy < y1; ++yy)
                for (int xx = x0; xx < x1; ++xx, ++n)
                    for (int c = 0; c < 3; ++c) sum[c] += src[(size_t(yy) * sw + xx) * 3 + c];
            for (int c = 0; c < 3; ++c) out.rgb[(size_t(y) * tw + x) * 3 + c] = (unsigned char)(sum[c] / n);
        }
    }
    return out;
}

void Blit(Image& dst, const Image& src, int ox, int oy) {
    for (int y = 0; y < src.h; ++y) {
        if (oy + y < 0 || oy + y >= dst.h) continue;
        for (int x = 0; x < src.w; ++x) {
            if (ox + x < 0 || ox + x >= dst.w) continue;
            for (int c = 0; c < 3; ++c)
                dst.rgb[(size_t(oy + y) * dst.w + ox + x) * 3 + c] = src.rgb[(size_t(y) * src.w + x) * 3 + c];
        }
    }
}

// Draws UTF-8 text (ASCII is enough for scene names) centred on cx with its
// baseline at y, in a light colour blended by the glyph coverage.
void DrawText(Image& dst, const stbtt_fontinfo& font, const std::string& text, float px, int cx, int baseline) {
    const float scale = stbtt_ScaleForPixelHeight(&font, px);
    int width = 0;
    for (unsigned char ch : text) {
        int advance, lsb;
        stbtt_GetCodepointHMetrics(&font, ch, &advance, &lsb);
        width += int(std::lround(advance * scale));
    }
    int x = cx - width / 2;
    for (unsigned char ch : text) {
        int w, h, xo, yo, advance, lsb;
        unsigned char* bmp = stbtt_GetCodepointBitmap(&font, scale, scale, ch, &w, &h, &xo, &yo);
        for (int yy = 0; yy < h; ++yy)
            for (int xx = 0; xx < w; ++xx) {
                const int X = x + xo + xx, Y = baseline + yo + yy;
                if (X < 0 || Y < 0 || X >= dst.w || Y >= dst.h) continue;
                const float a = bmp[yy * w + xx] / 255.0f;
                unsigned char* p = &dst.rgb[(size_t(Y) * dst.w + X) * 3];
                const unsigned char ink[3] = {235, 238, 245};
                for (int c = 0; c < 3; ++c) p[c] = (unsigned char)std::lround(p[c] * (1 - a) + ink[c] * a);
            }
        stbtt_FreeBitmap(bmp, nullptr);
        stbtt_GetCodepointHMetrics(&font, ch, &advance, &lsb);
        x += int(std::lround(advance * scale));
    }
}

std::vector<std::string> Split(const std::string& line, char sep) {
    std::vector<std::string> out;
    std::stringstream s(line);
    std::string part;
    while (std::getline(s, part, sep))
        if (!part.empty()) out.push_back(part);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: contact_sheet OUT.png FONT.ttf MANIFEST [COLUMNS] [TILE_WIDTH]\n");
        return 2;
    }
    const std::string outPath = argv[1];
    const int columns = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;
    const int tileW = argc > 5 ? std::max(16, std::atoi(argv[5])) : 180;

    std::ifstream fontFile(argv[2], std::ios::binary);
    std::vector<unsigned char> fontData((std::istreambuf_iterator<char>(fontFile)), std::istreambuf_iterator<char>());
    stbtt_fontinfo font;
    if (fontData.empty() || !stbtt_InitFont(&font, fontData.data(), stbtt_GetFontOffsetForIndex(fontData.data(), 0))) {
        std::fprintf(stderr, "contact_sheet: cannot read the font %s\n", argv[2]);
        return 2;
    }

    struct Group {
        std::string name;
        std::vector<Image> frames;
    };
    std::vector<Group> groups;
    std::ifstream manifest(argv[3]);
    if (!manifest) {
        std::fprintf(stderr, "contact_sheet: cannot read the manifest %s\n", argv[3]);
        return 2;
    }
    std::string line;
    int framesPerGroup = 1, tileH = tileW * 16 / 9;
    while (std::getline(manifest, line)) {
        auto parts = Split(line, '\t');
        if (parts.empty()) continue;
        Group g;
        g.name = parts[0];
        for (size_t i = 1; i < parts.size(); ++i) {
            int w, h, n;
            unsigned char* px = stbi_load(parts[i].c_str(), &w, &h, &n, 3);
            if (!px) {
                std::fprintf(stderr, "contact_sheet: cannot read %s\n", parts[i].c_str());
                continue;
            }
            g.frames.push_back(Scale(px, w, h, tileW));
            tileH = g.frames.back().h;
            stbi_image_free(px);
        }
        framesPerGroup = std::max(framesPerGroup, int(g.frames.size()));
        groups.push_back(std::move(g));
    }
    if (groups.empty()) {
        std::fprintf(stderr, "contact_sheet: the manifest names no groups\n");
        return 2;
    }

    const int gap = 6, pad = 18, label = 40;
    const int cellW = framesPerGroup * tileW + (framesPerGroup - 1) * gap;
    const int cellH = tileH + label;
    const int rows = int((groups.size() + size_t(columns) - 1) / size_t(columns));
    const int cols = std::min(columns, int(groups.size()));
    Image sheet = Make(pad + cols * (cellW + pad), pad + rows * (cellH + pad));
    sheet.Fill(24, 26, 32);
    for (size_t i = 0; i < groups.size(); ++i) {
        const int cx = pad + int(i % size_t(columns)) * (cellW + pad);
        const int cy = pad + int(i / size_t(columns)) * (cellH + pad);
        for (int f = 0; f < framesPerGroup; ++f) {
            const int fx = cx + f * (tileW + gap);
            if (f < int(groups[i].frames.size())) {
                Blit(sheet, groups[i].frames[size_t(f)], fx, cy);
            } else {
                Image empty = Make(tileW, tileH);
                empty.Fill(60, 60, 66);
                Blit(sheet, empty, fx, cy);
            }
        }
        DrawText(sheet, font, groups[i].name, 26.0f, cx + cellW / 2, cy + tileH + 30);
    }
    if (!stbi_write_png(outPath.c_str(), sheet.w, sheet.h, 3, sheet.rgb.data(), sheet.w * 3)) {
        std::fprintf(stderr, "contact_sheet: cannot write %s\n", outPath.c_str());
        return 1;
    }
    std::printf("%s: %zu scenes, %d x %d pixels\n", outPath.c_str(), groups.size(), sheet.w, sheet.h);
    return 0;
}
