#pragma once
// Textures: 2D images (PNG assets or pixels made in code), cubemaps (the sky and
// the environment reflection) and render textures (off-screen targets that can
// then be sampled like any texture).
//
// Colour textures are stored as sRGB by default, so sampling returns linear
// values; pass linear = true for data (and for UI images drawn with Draw2D).
// Pixel rows go bottom-up, as in GL: (0, 0) is the bottom-left pixel.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"

namespace Engine {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp };

class Texture {
public:
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    int width() const { return width_; }
    int height() const { return height_; }
    FilterMode filterMode() const { return filter_; }
    void SetFilterMode(FilterMode f);
    TextureWrapMode wrapMode() const { return wrap_; }
    void SetWrapMode(TextureWrapMode w);
    bool isCube() const { return cube_; }
    // True when sampling it gives linear colour (an sRGB texture that the GL decodes,
    // or a float target drawn in linear light); a pass that writes display values,
    // like the UI onto the screen, must encode them to sRGB again.
    virtual bool samplesLinearColor() const { return false; }

    // Internal: the GL texture name, made or refreshed on demand (0 when it cannot be).
    virtual unsigned NativeTexture() = 0;

protected:
    Texture() = default;
    void ApplySampler();
    void DeleteNative();
    // Gives the texture a GL name in the current context (a new context drops the
    // old one). True when the name is new, so the contents must be uploaded again.
    bool AcquireNative();
    std::string name_;
    int width_ = 0, height_ = 0;
    FilterMode filter_ = FilterMode::Bilinear;
    TextureWrapMode wrap_ = TextureWrapMode::Repeat;
    bool cube_ = false;
    bool mipmaps_ = false;
    unsigned tex_ = 0;
    unsigned generation_ = 0;
    bool samplerDirty_ = true;
};

class Texture2D final : public Texture {
public:
    Texture2D(int width, int height, bool linear = false, bool mipmaps = true);

    // Loads a PNG (or JPEG) file; nullptr and an error naming the file.
    static std::shared_ptr<Texture2D> LoadFile(const std::string& file, std::string& error, bool linear = false,
                                               const std::string& display = "");
    // Decodes image bytes (PNG, JPEG).
    static std::shared_ptr<Texture2D> Decode(const std::string& bytes, const std::string& display, std::string& error,
                                             bool linear = false);
    // Shared 4x4 textures of one colour ("white", "black", "gray", "normal" for a flat normal map).
    static std::shared_ptr<Texture2D> Builtin(const std::string& which);

    bool linear() const { return linear_; }
    bool samplesLinearColor() const override { return !linear_; }
    // Replaces every pixel (width × height, bottom row first); Apply uploads.
    void SetPixels32(const std::vector<Color32>& pixels);
    void SetPixels(const std::vector<Color>& pixels);
    void SetPixel(int x, int y, Color32 c);
    Color32 GetPixel(int x, int y) const;
    const std::vector<Color32>& pixels() const { return pixels_; }
    // Changes the size (pixels become transparent black).
    void Reinitialize(int width, int height);
    // Marks the pixels for upload before the next use.
    void Apply() { dirty_ = true; }

    unsigned NativeTexture() override;

private:
    std::vector<Color32> pixels_;
    bool linear_;
    bool dirty_ = true;
};

// A cube of six square faces in the order +x, -x, +y, -y, +z, -z, stored as
// 16-bit float linear colour with a mip chain (rougher reflections read the
// lower mips).
class Cubemap final : public Texture {
public:
    explicit Cubemap(int size);
    int size() const { return width_; }
    // face 0..5; size × size linear colours, bottom row first.
    void SetFace(int face, const std::vector<Color>& pixels);
    const std::vector<Color>& face(int f) const { return faces_[f]; }
    // Fills every face from a function of the (unit) direction through each texel.
    template <class F>
    void Fill(F&& colorOfDirection);
    int mipCount() const;
    // Direction through the centre of texel (x, y) of a face.
    static Vector3 TexelDirection(int face, int x, int y, int size);

    unsigned NativeTexture() override;

private:
    std::vector<Color> faces_[6];
    bool dirty_ = true;
};

template <class F>
void Cubemap::Fill(F&& colorOfDirection) {
    for (int f = 0; f < 6; ++f) {
        auto& px = faces_[f];
        px.resize(size_t(width_) * width_);
        for (int y = 0; y < width_; ++y)
            for (int x = 0; x < width_; ++x) px[size_t(y) * width_ + x] = colorOfDirection(TexelDirection(f, x, y, width_));
    }
    dirty_ = true;
}

enum class RenderTextureFormat {
    ARGB32,    // 8 bits per channel
    ARGBHalf,  // 16-bit float per channel
    Depth,     // depth only (sampled as a depth texture)
};

// An off-screen render target: a colour texture (and a depth buffer when depth > 0),
// optionally multisampled (antiAliasing 1, 2 or 4; resolved before sampling).
class RenderTexture final : public Texture {
public:
    RenderTexture(int width, int height, int depthBits = 24, RenderTextureFormat format = RenderTextureFormat::ARGB32,
                  bool sRGB = false);
    ~RenderTexture() override;

    RenderTextureFormat format() const { return format_; }
    int depth() const { return depth_; }
    bool sRGB() const { return sRGB_; }
    bool samplesLinearColor() const override { return sRGB_ || format_ == RenderTextureFormat::ARGBHalf; }
    int antiAliasing() const { return samples_; }
    // 1, 2 or 4 (other values become 1). Only before Create.
    void SetAntiAliasing(int samples);
    // Changes the size; a created texture is released first.
    void SetSize(int width, int height);

    // Makes the GPU objects; false (with a logged error) when GL cannot.
    bool Create();
    void Release();
    bool IsCreated() const;

    // The render texture draws go to, nullptr for the screen (the camera's target).
    static RenderTexture* active();
    static void SetActive(RenderTexture* rt);

    // Reads the colour back (resolving MSAA), bottom row first.
    std::vector<Color> ReadPixels();
    std::vector<Color32> ReadPixels32();

    unsigned NativeTexture() override;
    // Internal: the framebuffer to draw into (multisampled when antiAliasing > 1).
    unsigned NativeFramebuffer();
    // Internal: copies the multisampled buffer into the sampled texture.
    void Resolve();

private:
    RenderTextureFormat format_;
    int depth_;
    bool sRGB_;
    int samples_ = 1;
    unsigned fbo_ = 0, depthRb_ = 0;
    unsigned msFbo_ = 0, msColor_ = 0, msDepth_ = 0;
    bool created_ = false;
};

}  // namespace Engine
