/*
 * Creates, clears and releases off-screen render targets, singly, as a halving chain, or as a pair
 * whose two roles can be exchanged. The pair's constructor and Init both go through Dispose and
 * Create, and both of those clear each target with ClearRenderTexture. A pair keeps its format,
 * size and name prefix after Dispose, which lets Init rebuild it unchanged.
 */
#include "scene/RenderBuffers.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Graphics.h"

namespace Utilities {

void RenderTextureUtilities::ClearRenderTexture(Engine::RenderTexture* target) {
    if (!target) return;
    // Remembered so that a clear in the middle of other drawing leaves the caller's target active.
    Engine::RenderTexture* previous = Engine::RenderTexture::active();
    Engine::Graphics::SetRenderTarget(target);
    Engine::Graphics::ClearActive(true, true, Engine::Color(0, 0, 0, 0));
    Engine::Graphics::SetRenderTarget(previous);
    Engine::Log::Info("[RenderTextureUtilities] ClearRenderTexture: " + target->name());
}

std::shared_ptr<Engine::RenderTexture> RenderTextureUtilities::CreateExpandedAspectTexture(float aspect, int baseWidth) {
    if (!(aspect > 0.0f) || baseWidth <= 0) {
        Engine::Log::Error("[RenderTextureUtilities] CreateExpandedAspectTexture: aspect and base width must be above 0");
        return nullptr;
    }
    // Single precision on purpose: 1080 at 0.5625 gives exactly 1920.
    const float height = (1.0f / aspect) * float(baseWidth);
    // Rounds up so that a fractional height is never cut short: width 100 at aspect 1.5 gives
    // about 66.67, hence 67 rows.
    return std::make_shared<Engine::RenderTexture>(baseWidth, int(std::ceil(height)), 0,
                                                   Engine::RenderTextureFormat::ARGB32, false);
}

std::vector<std::shared_ptr<Engine::RenderTexture>> RenderTextureUtilities::CreateRenderTexturePyramid(
    int maxSize, Engine::RenderTextureFormat format) {
    std::vector<std::shared_ptr<Engine::RenderTexture>> out;
    if (maxSize < 1) {
        Engine::Log::Warning("[RenderTextureUtilities] CreateRenderTexturePyramid: the size must be at least 1, got " +
                             std::to_string(maxSize));
        return out;
    }
    // Size 5 gives 5, 2 and 1. The test sits after the push so that size 1 is included, and it
    // stops the loop before halving reaches 0.
    for (int size = maxSize;; size /= 2) {
        out.push_back(std::make_shared<Engine::RenderTexture>(size, size, 0, format, false));
        if (size <= 1) break;
    }
    return out;
}

DoubleRenderBuffer::DoubleRenderBuffer(Engine::RenderTextureFormat format, int width, int height)
    : DoubleRenderBuffer(format, width, height, "DoubleRenderBuffer") {}

DoubleRenderBuffer::DoubleRenderBuffer(Engine::RenderTextureFormat format, int width, int height, std::string namePrefix)
    : _renderTextureFormat(format), _width(width), _height(height), _namePrefix(std::move(namePrefix)) {
    // Returns at once here, because a new object has no targets yet.
    Dispose();
    Create();
}

DoubleRenderBuffer::~DoubleRenderBuffer() {
    // Only the GPU memory: the clears of Dispose are for a pair that lives on.
    if (_buffers)
        for (auto& b : *_buffers)
            if (b) b->Release();
}

void DoubleRenderBuffer::Swap() {
    // Exchanges the pointers, not the pixels. A texture obtained earlier from ReadTexture stays
    // the same texture but is now the write target, so users must fetch it again after each swap.
    if (_buffers) std::swap((*_buffers)[0], (*_buffers)[1]);
}

void DoubleRenderBuffer::Init() {
    Dispose();
    Create();
}

void DoubleRenderBuffer::Dispose() {
    if (!_buffers) return;
    for (auto& b : *_buffers) {
        if (!b) continue;
        RenderTextureUtilities::ClearRenderTexture(b.get());
        // Released explicitly because resetting the pointer frees nothing while someone else still
        // shares the texture.
        b->Release();
        b.reset();
    }
    _buffers.reset();
}

void DoubleRenderBuffer::Create() {
    _buffers = std::make_unique<std::array<std::shared_ptr<Engine::RenderTexture>, 2>>();
    for (int i = 0; i < 2; ++i) {
        auto rt = std::make_shared<Engine::RenderTexture>(_width, _height, 0, _renderTextureFormat, false);
        // Named before the clear, since the clear logs the name.
        rt->SetName(_namePrefix + "[" + std::to_string(i) + "]");
        RenderTextureUtilities::ClearRenderTexture(rt.get());
        // With rendering disabled the pair still exists as objects with size and name, but Create
        // is not called on them.
        if (Engine::Graphics::IsRenderingEnabled()) rt->Create();
        (*_buffers)[size_t(i)] = std::move(rt);
    }
}

SwapRenderBuffer::SwapRenderBuffer(int width, int height)
    : DoubleRenderBuffer(Engine::RenderTextureFormat::ARGBHalf, width, height, "SwapRenderBuffer") {}

}  // namespace Utilities
