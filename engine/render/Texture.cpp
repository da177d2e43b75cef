/*
 * Holds pixel data in main memory and turns it into GL textures only when NativeTexture() is
 * called. Setters change fields and raise dirty flags; NativeTexture() then gets a GL name, binds
 * it, uploads changed contents and applies the sampler settings. Every GL name goes with the
 * generation of the context that made it, so a name from an earlier context is forgotten rather
 * than used or deleted. Render textures keep no pixels in main memory: Create() builds their
 * framebuffers on demand, and Resolve() copies a multisampled buffer into the texture before it is
 * sampled or read back.
 */
#include "engine/render/Texture.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/render/GL.h"

namespace Engine {

// ---- Texture ----

Texture::~Texture() { DeleteNative(); }

// Deletes the GL name only while the context that made it is still current, because the same
// number could belong to another texture in a newer context. The name is cleared in either case,
// so a second call does nothing.
void Texture::DeleteNative() {
    if (tex_ && generation_ == RenderGL::ContextGeneration() && RenderGL::HasContext()) glDeleteTextures(1, &tex_);
    tex_ = 0;
}

void Texture::SetFilterMode(FilterMode f) {
    filter_ = f;
    samplerDirty_ = true;
}
void Texture::SetWrapMode(TextureWrapMode w) {
    wrap_ = w;
    samplerDirty_ = true;
}

// Works on the texture currently bound to the target, so callers bind tex_ first.
void Texture::ApplySampler() {
    const GLenum target = cube_ ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    GLint minF = GL_LINEAR, magF = GL_LINEAR;
    // Point filtering wins over mipmaps and samples the base level only. Otherwise mipmapped cubes
    // always blend between levels, while a 2D texture does so only in Trilinear mode; Bilinear
    // picks the nearest level.
    if (filter_ == FilterMode::Point) minF = magF = GL_NEAREST;
    else if (mipmaps_) minF = filter_ == FilterMode::Trilinear || cube_ ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minF);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, magF);
    // Cubes are clamped whatever wrap_ says.
    const GLint wrap = cube_ || wrap_ == TextureWrapMode::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
    if (cube_) glTexParameteri(target, GL_TEXTURE_WRAP_R, wrap);
    samplerDirty_ = false;
}

// ---- Texture2D ----

Texture2D::Texture2D(int width, int height, bool linear, bool mipmaps) : linear_(linear) {
    // Sizes below 1 are raised to 1, so pixels_ is never empty and GetPixel() has a valid range to
    // clamp to.
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    mipmaps_ = mipmaps;
    pixels_.assign(size_t(width_) * height_, Color32(0, 0, 0, 0));
}

void Texture2D::Reinitialize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    pixels_.assign(size_t(width_) * height_, Color32(0, 0, 0, 0));
    // The old GL texture goes at once; the next NativeTexture() makes a new name and uploads at
    // the new size.
    DeleteNative();
    dirty_ = true;
}

void Texture2D::SetPixels32(const std::vector<Color32>& pixels) {
    // A short list leaves the remaining pixels as they were, and extra entries are ignored; the
    // size never changes here.
    const size_t n = std::min(pixels.size(), pixels_.size());
    std::copy(pixels.begin(), pixels.begin() + long(n), pixels_.begin());
    dirty_ = true;
}

void Texture2D::SetPixels(const std::vector<Color>& pixels) {
    const size_t n = std::min(pixels.size(), pixels_.size());
    for (size_t i = 0; i < n; ++i) pixels_[i] = Color32(pixels[i]);
    dirty_ = true;
}

void Texture2D::SetPixel(int x, int y, Color32 c) {
    // Writes outside the image are dropped, whereas GetPixel() clamps to the nearest edge pixel:
    // on a 4x4 texture, GetPixel(9, -1) reads (3, 0).
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[size_t(y) * width_ + x] = c;
    dirty_ = true;
}

Color32 Texture2D::GetPixel(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return pixels_[size_t(y) * width_ + x];
}

bool Texture::AcquireNative() {
    // The old name is only forgotten, not deleted, since it belongs to a context that is no longer
    // the current one.
    if (tex_ && generation_ != RenderGL::ContextGeneration()) tex_ = 0;
    if (tex_) return false;
    glGenTextures(1, &tex_);
    generation_ = RenderGL::ContextGeneration();
    // Sampler parameters are stored in the GL texture object, so a new name needs them set again.
    samplerDirty_ = true;
    return true;
}

// Leaves the texture bound to GL_TEXTURE_2D on the active unit, even when nothing had to be
// uploaded. Without a context it returns 0 and keeps dirty_, so the upload happens later.
unsigned Texture2D::NativeTexture() {
    if (!RenderGL::HasContext()) return 0;
    if (AcquireNative()) dirty_ = true;
    glBindTexture(GL_TEXTURE_2D, tex_);
    if (dirty_) {
        // Rows in pixels_ have no padding. With an alignment of 8, for example, a row 3 pixels
        // wide (12 bytes) would be read as 16.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, linear_ ? GL_RGBA8 : GL_SRGB8_ALPHA8, width_, height_, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels_.data());
        if (mipmaps_) glGenerateMipmap(GL_TEXTURE_2D);
        dirty_ = false;
    }
    if (samplerDirty_) ApplySampler();
    return tex_;
}

// Returns nullptr and fills error on failure; on success error is left untouched. The last
// argument of the stb call asks for four channels whatever the file has, which is what lets the
// result be copied straight into the Color32 array.
std::shared_ptr<Texture2D> Texture2D::Decode(const std::string& bytes, const std::string& display,
                                             std::string& error, bool linear) {
    int w = 0, h = 0, n = 0;
    stbi_set_flip_vertically_on_load(1);  // image files store the top row first
    unsigned char* data = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                int(bytes.size()), &w, &h, &n, 4);
    if (!data) {
        error = display + ": not a readable image (" + (stbi_failure_reason() ? stbi_failure_reason() : "?") + ")";
        return nullptr;
    }
    auto t = std::make_shared<Texture2D>(w, h, linear);
    std::memcpy(reinterpret_cast<void*>(t->pixels_.data()), data, size_t(w) * h * 4);
    // stb allocated the buffer, so it has to be released through stb once the pixels are copied.
    stbi_image_free(data);
    t->dirty_ = true;
    return t;
}

// Reads the whole file into memory and hands it to Decode(). The display name, or the path when
// that is empty, is used both in error messages and as the texture's name.
std::shared_ptr<Texture2D> Texture2D::LoadFile(const std::string& file, std::string& error, bool linear,
                                               const std::string& display) {
    const std::string shown = display.empty() ? file : display;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = shown + ": cannot open the image file";
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    auto t = Decode(ss.str(), shown, error, linear);
    if (t) t->SetName(shown);
    return t;
}

// Each known name is built once and kept in the static cache for the rest of the program. All
// callers share the same object, so changing its pixels or sampler settings affects every user. An
// unknown name gives nullptr and is not cached.
std::shared_ptr<Texture2D> Texture2D::Builtin(const std::string& which) {
    static std::map<std::string, std::shared_ptr<Texture2D>> cache;
    auto it = cache.find(which);
    if (it != cache.end()) return it->second;
    Color32 c(255, 255, 255, 255);
    bool linear = false;
    if (which == "black") c = Color32(0, 0, 0, 255);
    else if (which == "gray" || which == "grey") c = Color32(128, 128, 128, 255);
    else if (which == "normal") {
        // Mapped from 0..255 to -1..1, this is about (0, 0, 1), a normal pointing straight out. It
        // must be linear, because sRGB decoding would turn the 128s into much smaller values and
        // tilt the normal.
        c = Color32(128, 128, 255, 255);
        linear = true;
    } else if (which == "clear") c = Color32(0, 0, 0, 0);
    else if (which != "white") return nullptr;
    auto t = std::make_shared<Texture2D>(4, 4, linear, false);
    t->SetPixels32(std::vector<Color32>(16, c));
    t->SetName(which);
    cache[which] = t;
    return t;
}

// ---- Cubemap ----

Cubemap::Cubemap(int size) {
    width_ = height_ = std::max(1, size);
    cube_ = true;
    mipmaps_ = true;
    filter_ = FilterMode::Trilinear;
    // Faces start as opaque black, and every face holds width_ × width_ texels, the size the
    // upload relies on.
    for (auto& f : faces_) f.assign(size_t(width_) * width_, Color(0, 0, 0, 1));
}

void Cubemap::SetFace(int face, const std::vector<Color>& pixels) {
    if (face < 0 || face > 5) return;
    auto& f = faces_[face];
    std::copy(pixels.begin(), pixels.begin() + long(std::min(pixels.size(), f.size())), f.begin());
    dirty_ = true;
}

// Counts the levels down to 1x1: size 256 gives 9, and size 100 gives 7 (100, 50, 25, 12, 6, 3,
// 1).
int Cubemap::mipCount() const { return 1 + int(std::floor(std::log2(float(width_)))); }

Vector3 Cubemap::TexelDirection(int face, int x, int y, int size) {
    // GL's cube face layout: s and t in [-1, 1] across the face, with t growing
    // downwards in the face image, which our bottom-up rows turn around.
    const float s = (2.0f * (x + 0.5f) / size) - 1.0f;
    // The half-texel offset aims at the texel's centre. With size 2, texel (0, 0) has s = -0.5 and
    // t = 0.5, so face 0 gives (1, -0.5, 0.5) before normalizing.
    const float t = -((2.0f * (y + 0.5f) / size) - 1.0f);
    Vector3 d;
    switch (face) {
        case 0: d = {1, -t, -s}; break;
        case 1: d = {-1, -t, s}; break;
        case 2: d = {s, 1, t}; break;
        case 3: d = {s, -1, -t}; break;
        case 4: d = {s, -t, 1}; break;
        default: d = {-s, -t, -1}; break;
    }
    return d.Normalized();
}

// One dirty flag covers the whole cube, so changing a single face uploads all six again and
// rebuilds the mips.
unsigned Cubemap::NativeTexture() {
    if (!RenderGL::HasContext()) return 0;
    if (AcquireNative()) dirty_ = true;
    glBindTexture(GL_TEXTURE_CUBE_MAP, tex_);
    if (dirty_) {
        std::vector<float> rows(size_t(width_) * width_ * 4);
        for (int f = 0; f < 6; ++f) {
            // GL reads each face top row first.
            for (int y = 0; y < width_; ++y)
                for (int x = 0; x < width_; ++x) {
                    // Flips the rows to match TexelDirection(): at size 4, GL's row 0 takes stored
                    // row 3.
                    const Color& c = faces_[f][size_t(width_ - 1 - y) * width_ + x];
                    float* p = &rows[(size_t(y) * width_ + x) * 4];
                    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
                }
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, 0, GL_RGBA16F, width_, width_, 0, GL_RGBA, GL_FLOAT,
                         rows.data());
        }
        glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
        dirty_ = false;
    }
    if (samplerDirty_) {
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_SEAMLESS, 1);
        ApplySampler();
    }
    return tex_;
}

// ---- RenderTexture ----

namespace {
// Not owned; the destructor of RenderTexture clears it so that it never points to a destroyed
// target.
RenderTexture* g_activeRT = nullptr;
}

RenderTexture::RenderTexture(int width, int height, int depthBits, RenderTextureFormat format, bool sRGB)
    : format_(format), depth_(depthBits), sRGB_(sRGB) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    wrap_ = TextureWrapMode::Clamp;
    mipmaps_ = false;
}

RenderTexture::~RenderTexture() {
    if (g_activeRT == this) g_activeRT = nullptr;
    // Must run here, as the base destructor frees only the texture and knows nothing of the
    // framebuffers and renderbuffers.
    Release();
}

void RenderTexture::SetAntiAliasing(int samples) {
    samples_ = samples == 2 || samples == 4 ? samples : 1;
    if (created_) {
        // The sample count is fixed when the buffers are made, so they are dropped here and
        // rebuilt with the new count on next use. The rendered contents are lost.
        Release();
    }
}

void RenderTexture::SetSize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    // Compared after clamping, so asking for the current size keeps the GPU objects and their
    // contents.
    if (width == width_ && height == height_) return;
    if (created_) Release();
    width_ = width;
    height_ = height;
}

// Turns false by itself when the context is replaced, which makes the next use call Create()
// again.
bool RenderTexture::IsCreated() const { return created_ && generation_ == RenderGL::ContextGeneration(); }

void RenderTexture::Release() {
    if (created_ && generation_ == RenderGL::ContextGeneration() && RenderGL::HasContext()) {
        GLuint names[] = {fbo_, msFbo_};
        for (GLuint n : names)
            if (n) glDeleteFramebuffers(1, &n);
        GLuint rbs[] = {depthRb_, msColor_, msDepth_};
        for (GLuint n : rbs)
            if (n) glDeleteRenderbuffers(1, &n);
    }
    // Also resets tex_, with its own check of the context generation.
    DeleteNative();
    fbo_ = depthRb_ = msFbo_ = msColor_ = msDepth_ = 0;
    created_ = false;
}

// Builds the texture with its framebuffer, then a second, multisampled framebuffer if samples_ is
// above 1. The framebuffer binding is saved and put back, but the 2D texture binding is changed.
bool RenderTexture::Create() {
    if (IsCreated()) return true;
    if (!RenderGL::HasContext()) {
        if (!RenderGL::DrawingOff()) Log::Error("[RenderTexture] " + name_ + ": no graphics device to create it on");
        return false;
    }
    created_ = false;
    // Any names still held here come from an earlier context, so they are forgotten without being
    // deleted.
    tex_ = fbo_ = depthRb_ = msFbo_ = msColor_ = msDepth_ = 0;
    generation_ = RenderGL::ContextGeneration();
    GLint prevFbo = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prevFbo);
    GLenum internal = GL_RGBA8, type = GL_UNSIGNED_BYTE, fmt = GL_RGBA;
    if (format_ == RenderTextureFormat::ARGBHalf) internal = GL_RGBA16F, type = GL_HALF_FLOAT;
    else if (sRGB_) internal = GL_SRGB8_ALPHA8;
    // Comes last so that Depth overrides the choices above; sRGB_ has no effect on Depth or
    // ARGBHalf.
    if (format_ == RenderTextureFormat::Depth) internal = GL_DEPTH_COMPONENT24, fmt = GL_DEPTH_COMPONENT, type = GL_UNSIGNED_INT;

    glGenTextures(1, &tex_);
    glBindTexture(GL_TEXTURE_2D, tex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal), width_, height_, 0, fmt, type, nullptr);
    // Needed before use: GL's default minifying filter expects mipmaps, and this texture has only
    // its base level.
    ApplySampler();
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    if (format_ == RenderTextureFormat::Depth) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex_, 0);
        // There is no colour attachment, so colour drawing and reading are switched off for this
        // framebuffer.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    } else {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex_, 0);
        if (depth_ > 0) {
            glGenRenderbuffers(1, &depthRb_);
            glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
        }
    }
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok && samples_ > 1 && format_ != RenderTextureFormat::Depth) {
        glGenFramebuffers(1, &msFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
        glGenRenderbuffers(1, &msColor_);
        glBindRenderbuffer(GL_RENDERBUFFER, msColor_);
        // The format and size match the texture's, as a multisample resolve requires.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, internal, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor_);
        if (depth_ > 0) {
            glGenRenderbuffers(1, &msDepth_);
            glBindRenderbuffer(GL_RENDERBUFFER, msDepth_);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH24_STENCIL8, width_, height_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msDepth_);
        }
        ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(prevFbo));
    // Set even when the check failed, because Release() deletes the framebuffers and renderbuffers
    // only if created_ is true.
    created_ = true;
    if (!ok) {
        Log::Error("[RenderTexture] " + name_ + ": the framebuffer of " + std::to_string(width_) + "x" +
                   std::to_string(height_) + " is incomplete");
        Release();
        return false;
    }
    return true;
}

unsigned RenderTexture::NativeFramebuffer() {
    if (!IsCreated() && !Create()) return 0;
    // Draws go to the multisampled framebuffer when there is one; the texture then shows them only
    // after Resolve().
    return msFbo_ ? msFbo_ : fbo_;
}

void RenderTexture::Resolve() {
    if (!IsCreated() || !msFbo_) return;
    GLint prevDraw = 0, prevRead = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &prevDraw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prevRead);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
    // GL allows depth to be blitted only with GL_NEAREST. The source and destination rectangles
    // are equal, so nothing is scaled.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_,
                      GL_COLOR_BUFFER_BIT | (depth_ > 0 ? GL_DEPTH_BUFFER_BIT : 0), GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(prevRead));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(prevDraw));
}

unsigned RenderTexture::NativeTexture() {
    if (!IsCreated() && !Create()) return 0;
    // Resolves on every call, since nothing records whether the target was drawn to in between.
    Resolve();
    glBindTexture(GL_TEXTURE_2D, tex_);
    if (samplerDirty_) ApplySampler();
    return tex_;
}

RenderTexture* RenderTexture::active() { return g_activeRT; }
// Only records the target; no framebuffer is bound here.
void RenderTexture::SetActive(RenderTexture* rt) { g_activeRT = rt; }

// Returns an empty list for a depth target or one that is not created; unlike NativeTexture(), it
// does not create it.
std::vector<Color> RenderTexture::ReadPixels() {
    std::vector<Color> out;
    if (!IsCreated() || format_ == RenderTextureFormat::Depth) return out;
    Resolve();
    GLint prev = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prev);
    // glReadPixels cannot read a multisampled framebuffer, so the resolved one is bound for
    // reading.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    out.resize(size_t(width_) * height_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_FLOAT, out.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(prev));
    return out;
}

std::vector<Color32> RenderTexture::ReadPixels32() {
    std::vector<Color32> out;
    if (!IsCreated() || format_ == RenderTextureFormat::Depth) return out;
    Resolve();
    GLint prev = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prev);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    out.resize(size_t(width_) * height_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(prev));
    return out;
}

}  // namespace Engine
