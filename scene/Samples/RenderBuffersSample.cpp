/*
 * Runs an image feedback loop and moves an object for the vertex baker. Start creates the buffer
 * pair and the feedback material together, and Update skips the loop unless both exist, while the
 * baked object moves either way. In each frame the order is blit, swap, show: the image just
 * written becomes the one displayed and the source of the next frame.
 */
#include "scene/Samples/RenderBuffersSample.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/Graphics.h"
#include "engine/scene/Transform.h"

namespace Utilities::Samples {

ENGINE_REGISTER_COMPONENT(RenderBuffersSample);

void RenderBuffersSample::Reflect(Engine::Reflection::TypeBuilder<RenderBuffersSample>& b) {
    b.Field("_display", &RenderBuffersSample::_display)
        .Field("_feedbackShader", &RenderBuffersSample::_feedbackShader)
        .Field("_size", &RenderBuffersSample::_size)
        .Field("_vertexBaker", &RenderBuffersSample::_vertexBaker)
        .Field("_bakedObject", &RenderBuffersSample::_bakedObject)
        .Field("_turnSpeed", &RenderBuffersSample::_turnSpeed)
        .Field("_bobHeight", &RenderBuffersSample::_bobHeight);
}

void RenderBuffersSample::Start() {
    if (VertexBaker* baker = _vertexBaker.Get()) baker->Initialize();
    if (Engine::Transform* t = _bakedObject.Get()) _bakedStart = t->position();
    if (!_feedbackShader || _size <= 0) return;
    _buffer = std::make_unique<SwapRenderBuffer>(_size, _size);
    _feedback = std::make_shared<Engine::Material>(_feedbackShader);
    if (Engine::MeshRenderer* display = _display.Get(); display && display->sharedMaterial()) {
        // The renderer gets its own copy of the material, so the texture set in each frame does
        // not show up on other users of the shared one.
        _displayMaterial = std::make_shared<Engine::Material>(*display->sharedMaterial());
        display->SetSharedMaterial(_displayMaterial);
    }
}

void RenderBuffersSample::Update() {
    const float t = Engine::Time::time();
    if (Engine::Transform* baked = _bakedObject.Get()) {
        baked->SetRotation(Engine::Quaternion::Euler(20.0f * std::sin(t * 0.7f), t * _turnSpeed, 0));
        // The bob is added to the position saved in Start, not to the current one, so it cannot
        // drift.
        baked->SetPosition(_bakedStart + Engine::Vector3(0, _bobHeight * std::sin(t * 1.3f), 0));
    }
    if (!_buffer || !_feedback) return;
    // The brush draws a Lissajous figure and walks round the colour wheel.
    const Engine::Vector4 brush(0.5f + 0.32f * std::sin(t * 2.6f), 0.5f + 0.32f * std::sin(t * 3.4f + 0.6f), 0.045f, 0);
    _feedback->SetVector("_Brush", brush);
    // The hue goes 0.08 of a turn per second, a full circle in 12.5 seconds.
    _feedback->SetColor("_BrushColor", Engine::Color::HSVToRGB(std::fmod(t * 0.08f, 1.0f), 0.85f, 1.0f));
    Engine::CommandBuffer cmd("PingPong");
    cmd.Blit(_buffer->Read(), _buffer->Write(), _feedback);
    Engine::RenderTexture* previous = Engine::RenderTexture::active();
    Engine::Graphics::ExecuteCommandBuffer(cmd);
    // Puts back the target that was active before the blit, so later drawing does not land in the
    // buffer.
    Engine::Graphics::SetRenderTarget(previous);
    // The swap has to follow the execution, because the recorded blit was given the pair in its
    // old roles.
    _buffer->Swap();
    if (_displayMaterial) _displayMaterial->SetTexture("_BaseMap", _buffer->ReadTexture());
}

void RenderBuffersSample::OnDestroy() {
    if (_buffer) _buffer->Dispose();
}

}  // namespace Utilities::Samples
