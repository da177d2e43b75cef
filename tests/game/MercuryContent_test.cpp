// The shipped mercury content: the settings asset resolves every controller type
// to templates that build complete mercury bodies (rigid sphere with the liquid's
// physic material, the switched-off holder joint, the broadcasters, the tagged
// trigger bounds, the face; the carrier on the player), the core and base looks
// are clearly apart, and two bodies spawned from the real templates onto a floor
// join when they touch.
#include <cmath>

#include "core/CollisionEventHandlersBroadcast.h"
#include "core/JointEventHandlersBroadcast.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Renderer.h"
#include "game/CarrierController.h"
#include "liquid/MercuryCharacterBehaviour.h"
#include "liquid/MercurySpawner.h"
#include "tests/liquid/MercuryTestScene.h"

using namespace MercuryTest;

namespace {

struct Content : MercuryScene {
    std::shared_ptr<MercurySettingsAsset> shipped;
    void SetUp() override {
        MercuryScene::SetUp();
        std::string error;
        shipped = Engine::Assets::TryLoad<MercurySettingsAsset>("Settings/MercurySettings", error);
        ASSERT_NE(shipped, nullptr) << error;
    }
    void TearDown() override {
        MercuryScene::TearDown();
        for (const std::string& m : log->Messages(Engine::LogLevel::Error)) ADD_FAILURE() << m;
    }
};

float ColourDistance(const Engine::Color& a, const Engine::Color& b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

// What every body template must hold for the joining rules and the drawing to work.
void ExpectCompleteBody(Engine::GameObject* go, bool player) {
    SCOPED_TRACE(go->name());
    auto* body = go->GetComponent<MercuryController>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->IsForceCore(), player);
    ASSERT_NE(body->Rigidbody(), nullptr);
    EXPECT_EQ(body->Rigidbody()->gameObject(), go);
    EXPECT_TRUE(body->Rigidbody()->useGravity());
    EXPECT_NE(body->Rigidbody()->collisionDetectionMode(), Engine::CollisionDetectionMode::Discrete);
    ASSERT_NE(body->MeshRenderer(), nullptr);
    ASSERT_NE(body->MeshRenderer()->sharedMaterial(), nullptr);
    EXPECT_NE(body->MeshRenderer()->sharedMaterial()->FindPass("WorldSpaceRaymarching"), nullptr);

    auto* solid = go->GetComponent<Engine::SphereCollider>();
    ASSERT_NE(solid, nullptr);
    EXPECT_FALSE(solid->isTrigger());
    ASSERT_NE(solid->sharedMaterial(), nullptr);
    // The liquid glides: no friction means no spin, so the face stays upright.
    EXPECT_EQ(solid->sharedMaterial()->dynamicFriction, 0.0f);
    EXPECT_EQ(solid->sharedMaterial()->frictionCombine, Engine::PhysicMaterialCombine::Minimum);

    auto* holder = go->GetComponent<Engine::SpringJoint>();
    ASSERT_NE(holder, nullptr);
    EXPECT_FALSE(holder->enabled()) << "the holder joint must not act";
    EXPECT_GT(holder->spring(), 0.0f);
    EXPECT_NE(go->GetComponent<Utilities::JointEventHandlersBroadcast>(), nullptr);

    // The trigger bounds: a tagged child with a trigger larger than the solid sphere.
    Engine::GameObject* bounds = nullptr;
    for (int i = 0; i < go->transform()->childCount(); ++i) {
        Engine::GameObject* c = go->transform()->GetChild(i)->gameObject();
        if (c->CompareTag(MercuryController::TRIGGER_BOUNDS_TAG_NAME)) bounds = c;
    }
    ASSERT_NE(bounds, nullptr);
    auto* trigger = bounds->GetComponent<Engine::SphereCollider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger());
    EXPECT_GT(trigger->radius(), solid->radius());
    EXPECT_NE(bounds->GetComponent<Utilities::CollisionEventHandlersBroadcast>(), nullptr);
    MercuryController* found = nullptr;
    EXPECT_TRUE(MercuryController::TryGetComponentByBounds(bounds, found));
    EXPECT_EQ(found, body);

    EXPECT_NE(go->GetComponentInChildren<MercuryCharacterBehaviour>(), nullptr);
    EXPECT_EQ(go->GetComponent<Game::CarrierController>() != nullptr, player);
}

TEST_F(Content, EveryControllerTypeResolvesToCompleteBodies) {
    const MercuryControllerType types[] = {MercuryControllerType::Default, MercuryControllerType::LiquidCat,
                                           MercuryControllerType::DefaultAd, MercuryControllerType::LiquidCatAd};
    for (MercuryControllerType type : types) {
        SCOPED_TRACE(ToString(type));
        MercurySettings* s = shipped->ResolveMercurySettings(type);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetMercuryControllerType(), type);
        EXPECT_EQ(s->RayNum(), shipped->RayNum());
        ASSERT_NE(s->MercuryControllerPlayerTemplate(), nullptr);
        ASSERT_NE(s->MercuryControllerSubTemplate(), nullptr);
        ASSERT_NE(s->GetMercurySurfaceAsset(), nullptr);
        ExpectCompleteBody(Engine::Instantiate(s->MercuryControllerPlayerTemplate()), true);
        ExpectCompleteBody(Engine::Instantiate(s->MercuryControllerSubTemplate()), false);

        // The player's own look against its attached children: clearly apart.
        const MercurySurfaceAsset& looks = *s->GetMercurySurfaceAsset();
        EXPECT_GT(ColourDistance(looks.MercuryCoreSurface().BaseColor(), looks.MercuryBaseSurface().BaseColor()), 0.25f);
    }
    EXPECT_GE(shipped->RayNum(), 1);
    EXPECT_LE(shipped->RayNum(), 64);
}

TEST_F(Content, TheFaceColoursOfPlayerAndOthersDiffer) {
    std::string error;
    auto faces = Engine::Assets::TryLoad<MercuryCharacterAsset>("Settings/MercuryCharacter", error);
    ASSERT_NE(faces, nullptr) << error;
    EXPECT_GT(ColourDistance(faces->MercuryCoreCharacterSurface().NoseColor(),
                             faces->MercuryBaseCharacterSurface().NoseColor()),
              0.25f);
    EXPECT_GT(faces->MercuryCoreCharacterSurface().MouthColor().a, 0.0f);
}

TEST_F(Content, BodiesSpawnedFromTheShippedTemplatesJoinOnAFloor) {
    manager->SetMercurySettingsAsset(shipped);
    manager->SetSpawnAnchor(root->transform());
    Engine::GameObject* floor = scene.CreateGameObject("Floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<Engine::BoxCollider>()->SetSize({20, 1, 4});
    Engine::GameObject* spawners = scene.CreateGameObject("Spawners");
    manager->SetSpawnersRoot(spawners);
    auto spawner = [&](Vector3 p, bool player) {
        Engine::GameObject* go = scene.CreateGameObject(player ? "P" : "S");
        go->transform()->SetParent(spawners->transform(), false);
        go->transform()->SetPosition(p);
        go->AddComponent<MercurySpawner>()->SetIsPlayer(player);
    };
    spawner({0, 0.6f, 0}, true);
    spawner({2.5f, 0.6f, 0}, false);
    manager->Initialize();
    MercuryController* player = manager->PlayerMercuryController();
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(manager->MercuryCount(), 2);
    MercuryController* sub = manager->MercuryControllers()[1].Get();
    Step(30);
    Frame();
    ExpectRoot(sub);
    ExpectRoot(player);
    // Roll the sub body towards the player.
    sub->Rigidbody()->SetVelocity({-2.5f, 0, 0});
    for (int i = 0; i < 100 && !sub->HasConnected(); ++i) {
        Step();
        Frame();
    }
    ExpectAttached(sub, player);
    Frame();
    EXPECT_EQ(player->AllConnectedOtherMercuryControllersCount(), 1);
    // The spring holds them together over the next second.
    Step(50);
    Frame();
    ExpectAttached(sub, player);
    EXPECT_LT((sub->WorldPosition() - player->WorldPosition()).Magnitude(), 1.3f);
    EXPECT_NEAR(sub->WorldPosition().z, 0.0f, 1e-4f) << "locked to the level's plane";
}

}  // namespace
