/*
 * Assembles one body out of engine components. The material is settled first, so a failed load
 * returns before anything has been added to the scene. The physics and joint parts come next, and
 * then the controller, which is handed pointers to the parts it will drive. The trigger child is
 * built last, because its broadcast is wired into a controller that must already exist.
 */
#include "liquid/MercuryBodyBuilder.h"

#include "core/CollisionEventHandlersBroadcast.h"
#include "core/JointEventHandlersBroadcast.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/SpringJoint.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "liquid/MercuryController.h"

namespace Raymarching {

MercuryController* BuildMercuryBody(const MercuryBodyOptions& o) {
    std::shared_ptr<Engine::Material> material = o.material;
    if (!material) {
        std::string error;
        material = Engine::RenderAssets::LoadMaterial("Materials/MetaballMercury", error);
        if (!material) {
            Engine::Log::Error("[BuildMercuryBody] " + error);
            return nullptr;
        }
    }
    // A child has to live in its parent's scene. Without a parent there must be an active scene,
    // as it is used at once.
    Engine::Scene* scene = o.parent ? o.parent->gameObject()->scene() : Engine::Scene::Active();
    // Lives until the function returns, so all the creation below happens inside its scope.
    Engine::SceneBuildScope batch(scene);

    Engine::GameObject* body = scene->CreateGameObject(o.name);
    if (o.parent) body->transform()->SetParent(o.parent, false);
    // Set after parenting: a world position has to be worked out against the final parent.
    body->transform()->SetPosition(o.position);
    body->AddComponent<Engine::MeshFilter>()->sharedMesh = Engine::Mesh::Builtin("Sphere");
    auto* renderer = body->AddComponent<Engine::MeshRenderer>();
    renderer->SetSharedMaterial(material);

    auto* rb = body->AddComponent<Engine::Rigidbody>();
    rb->SetMass(o.mass);
    rb->SetUseGravity(o.useGravity);
    body->AddComponent<Engine::SphereCollider>();

    // Initialize copies these values from the component and then destroys it, so only the numbers
    // outlive the set-up.
    auto* holder = body->AddComponent<Engine::SpringJoint>();
    holder->SetSpring(o.spring);
    holder->SetDamper(o.damper);
    holder->SetBreakForce(o.breakForce);
    holder->SetBreakTorque(o.breakTorque);
    holder->SetEnableCollision(o.enableCollision);
    holder->SetMinDistance(o.minDistance);
    holder->SetMaxDistance(o.maxDistance);
    holder->SetMassScale(o.massScale);
    holder->SetConnectedMassScale(o.connectedMassScale);
    holder->SetTolerance(o.tolerance);
    holder->SetEnabled(false);
    auto* jointBroadcast = body->AddComponent<Utilities::JointEventHandlersBroadcast>();

    auto* controller = body->AddComponent<MercuryController>();
    controller->SetMeshRenderer(renderer);
    controller->SetRigidbody(rb);
    controller->SetInitialLocalScale(o.initialLocalScale);
    controller->SetMaterialIndex(o.materialIndex);
    controller->SetForceCore(o.forceCore);
    controller->SetJointEventHandlersBroadcast(jointBroadcast);
    controller->SetNeedsResetSpeedCount(o.needsResetSpeedCount);
    controller->SetInitialFreezeEnabled(o.initialFreezeEnabled);

    Engine::GameObject* bounds = scene->CreateGameObject("TriggerBounds");
    // TryGetComponentByBounds accepts only objects with this tag and then climbs to the body.
    bounds->SetTag(MercuryController::TRIGGER_BOUNDS_TAG_NAME);
    bounds->transform()->SetParent(body->transform(), false);
    auto* trigger = bounds->AddComponent<Engine::SphereCollider>();
    // Larger than the solid sphere, so contact is noticed early: at scale 1, two radii of 0.6
    // overlap from a centre distance of 1.2, while the solid spheres meet at 1.0.
    trigger->SetRadius(o.triggerRadius);
    trigger->SetIsTrigger(true);
    controller->SetTriggerBoundsBroadcast(bounds->AddComponent<Utilities::CollisionEventHandlersBroadcast>());
    return controller;
}

}  // namespace Raymarching
