#pragma once
// Drives the RenderBuffers sample. Ping-pong: each frame the previous image
// (Read) is drawn through a feedback material into Write, with a brush that
// wanders in a Lissajous figure and slowly changes hue; then the pair swaps and
// the display renderer shows the new Read. Bake: the baked object turns and bobs
// so that the vertex baker's position map (shown beside it) changes with it.
#include <memory>

#include "engine/assets/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"
#include "scene/RenderBuffers.h"
#include "scene/VertexBaker.h"

namespace Utilities::Samples {

class RenderBuffersSample : public Engine::Behaviour {
    ENGINE_REFLECTED(RenderBuffersSample)
protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    Engine::Ref<Engine::MeshRenderer> _display;
    std::shared_ptr<Engine::Shader> _feedbackShader;
    int _size = 256;
    Engine::Ref<VertexBaker> _vertexBaker;
    Engine::Ref<Engine::Transform> _bakedObject;
    float _turnSpeed = 40.0f;  // degrees a second
    float _bobHeight = 0.4f;

    std::unique_ptr<SwapRenderBuffer> _buffer;
    std::shared_ptr<Engine::Material> _feedback;
    std::shared_ptr<Engine::Material> _displayMaterial;
    Engine::Vector3 _bakedStart;
};

}  // namespace Utilities::Samples
