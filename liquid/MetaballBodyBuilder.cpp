/*
 * Assembles a metaball body from code: it settles the material, creates the object with its mesh
 * and renderer, then adds the controller and the optional physics and trigger parts. Each part is
 * handed to the controller through its setters, which takes the place of references set in the
 * editor. Initialize is not called here, so the caller or the owning manager has to run it
 * afterwards.
 */
#include "liquid/MetaballBodyBuilder.h"

#include "core/CollisionEventHandlersBroadcast.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "liquid/MetaballController.h"

namespace Raymarching {

std::shared_ptr<Engine::Mesh> ProxyMesh() {
    std::string error;
    // A failed load is logged but does not stop the build, since the builtin sphere takes the
    // mesh's place.
    if (auto m = Engine::RenderAssets::LoadMesh(PROXY_MESH_PATH, error)) return m;
    Engine::Log::Error("[BuildMetaballBody] " + error);
    return Engine::Mesh::Builtin("Sphere");
}

MetaballController* BuildMetaballBody(const MetaballBodyOptions& options) {
    std::shared_ptr<Engine::Material> material = options.material;
    // The material is settled before any object is created, so a failed load returns without
    // leaving a half-built body in the scene.
    if (!material) {
        std::string error;
        material = Engine::RenderAssets::LoadMaterial("Materials/Metaball", error);
        if (!material) {
            Engine::Log::Error("[BuildMetaballBody] " + error);
            return nullptr;
        }
    }
    // A parented body must be created in its parent's scene, which need not be the active one.
    Engine::Scene* scene = options.parent ? options.parent->gameObject()->scene() : Engine::Scene::Active();
    Engine::SceneBuildScope batch(scene);

    Engine::GameObject* body = scene->CreateGameObject(options.name);
    if (options.parent) body->transform()->SetParent(options.parent, false);
    body->transform()->SetLocalPosition(options.localPosition);
    body->AddComponent<Engine::MeshFilter>()->sharedMesh = ProxyMesh();
    auto* renderer = body->AddComponent<Engine::MeshRenderer>();
    renderer->SetSharedMaterial(material);

    auto* controller = body->AddComponent<MetaballController>();
    controller->SetMeshRenderer(renderer);
    controller->SetInitialLocalScale(options.initialLocalScale);
    if (options.rigidbody) {
        auto* rb = body->AddComponent<Engine::Rigidbody>();
        rb->SetUseGravity(options.useGravity);
        body->AddComponent<Engine::SphereCollider>();
        controller->SetRigidbody(rb);
    }
    if (options.triggerBounds) {
        Engine::GameObject* bounds = scene->CreateGameObject("TriggerBounds");
        bounds->SetTag(MetaballController::TRIGGER_BOUNDS_TAG_NAME);
        bounds->transform()->SetParent(body->transform(), false);
        auto* trigger = bounds->AddComponent<Engine::SphereCollider>();
        // The radius scales with the body: once Initialize has applied the default scale 1.1, 0.6
        // reaches 0.66 under an unscaled parent, while the solid collider of 0.5 reaches 0.55. The
        // trigger therefore reports neighbours before the bodies touch.
        trigger->SetRadius(options.triggerRadius);
        trigger->SetIsTrigger(true);
        controller->SetTriggerBoundsBroadcast(bounds->AddComponent<Utilities::CollisionEventHandlersBroadcast>());
    }
    return controller;
}

}  // namespace Raymarching
