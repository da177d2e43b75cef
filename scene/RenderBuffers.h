#pragma once
// Off-screen render targets in pairs that are read and written in turn
// (ping-pong: draw from Read into Write, then Swap), and helpers that make and
// clear render targets.
//
// Every target of a pair is made without a depth buffer and with linear colour.
// Making and disposing a pair clears each target through the active-target
// switch, which writes one log line per target.
//
// Swap, Read and Write need the targets: after Dispose, call Init before using
// the pair again (they then read as null).
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace Utilities {

class RenderTextureUtilities {
public:
    // Makes the target active, clears its depth and its colour to (0, 0, 0, 0), makes
    // the previously active target active again and logs
    // "[RenderTextureUtilities] ClearRenderTexture: <name>".
    static void ClearRenderTexture(Engine::RenderTexture* target);
    // A w × ⌈w / aspect⌉ target (8-bit RGBA, linear, no depth), neither cleared nor
    // made on the GPU yet. Null (with an error) for an aspect or width of 0 or less.
    static std::shared_ptr<Engine::RenderTexture> CreateExpandedAspectTexture(float aspect, int baseWidth);
    // Square targets of sizes m, m/2, m/4, … (integer halving) down to the first size
    // of 1 or less; none (with a warning) for m < 1.
    static std::vector<std::shared_ptr<Engine::RenderTexture>> CreateRenderTexturePyramid(
        int maxSize, Engine::RenderTextureFormat format);
};

// Two targets of a pixel format chosen by the creator: index 0 is read, 1 written.
class DoubleRenderBuffer {
public:
    DoubleRenderBuffer(Engine::RenderTextureFormat format, int width, int height);
    virtual ~DoubleRenderBuffer();
    DoubleRenderBuffer(const DoubleRenderBuffer&) = delete;
    DoubleRenderBuffer& operator=(const DoubleRenderBuffer&) = delete;

    Engine::RenderTexture* Read() const { return _buffers ? (*_buffers)[0].get() : nullptr; }
    Engine::RenderTexture* Write() const { return _buffers ? (*_buffers)[1].get() : nullptr; }
    // The targets as shared textures (for materials that sample them).
    std::shared_ptr<Engine::RenderTexture> ReadTexture() const { return _buffers ? (*_buffers)[0] : nullptr; }
    std::shared_ptr<Engine::RenderTexture> WriteTexture() const { return _buffers ? (*_buffers)[1] : nullptr; }
    int Width() const { return _width; }
    int Height() const { return _height; }
    Engine::RenderTextureFormat Format() const { return _renderTextureFormat; }
    bool IsDisposed() const { return !_buffers; }

    // Exchanges the read and the write target (does nothing after Dispose).
    void Swap();
    // Dispose, then Create.
    void Init();
    // Clears, releases and drops both targets.
    void Dispose();

protected:
    // Targets are named prefix[0] and prefix[1] (shown in the clear log lines).
    DoubleRenderBuffer(Engine::RenderTextureFormat format, int width, int height, std::string namePrefix);
    void Create();

    std::unique_ptr<std::array<std::shared_ptr<Engine::RenderTexture>, 2>> _buffers;
    Engine::RenderTextureFormat _renderTextureFormat;
    int _width, _height;
    std::string _namePrefix;
};

// The same pair, always four 16-bit floating-point channels.
class SwapRenderBuffer : public DoubleRenderBuffer {
public:
    SwapRenderBuffer(int width, int height);
};

}  // namespace Utilities
