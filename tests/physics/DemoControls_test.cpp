// The sample drivers: the fracture demo breaks a copy of its template (on a tap or on
// its own) and shows the intact object again once the copy is gone.
#include <nlohmann/json.hpp>

#include "LibraryScene.h"
#include "engine/assets/Reflection.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "physics/DemoControls.h"
#include "physics/FracturedObjectController.h"

namespace PhysicsLibraryTest {
namespace {

TEST_F(LibraryScene, FractureDemoBreaksACopyAndBringsTheIntactObjectBack) {
    GameObject* intact = Object("Intact");
    GameObject* tmpl = scene.CreateGameObject("Template");
    tmpl->SetActive(false);
    for (int i = 0; i < 3; ++i) {
        GameObject* shard = Object("Shard", {float(i), 0, 0}, tmpl);
        shard->AddComponent<Engine::BoxCollider>();
        shard->AddComponent<Engine::Rigidbody>()->SetUseGravity(false);
    }
    auto* controller = tmpl->AddComponent<Utilities::FracturedObjectController3D>();
    controller->SetAutoDestroyDuration(0.25f);
    controller->SetScaleAnimation(0.25f, Vector3::one, Vector3::zero);

    GameObject* go = scene.CreateGameObject("Demo");
    go->SetActive(false);
    auto* demo = go->AddComponent<Utilities::FractureDemo>();
    std::string error;
    ASSERT_TRUE(Engine::Reflection::SetField(demo, "_fracturedTemplate", {{"ref", controller->GetInstanceID()}}, error))
        << error;
    ASSERT_TRUE(Engine::Reflection::SetField(demo, "_intactObject", {{"ref", intact->GetInstanceID()}}, error)) << error;
    ASSERT_TRUE(Engine::Reflection::SetField(demo, "_autoInterval", 0.5, error)) << error;
    go->SetActive(true);

    Frame(31);
    EXPECT_FALSE(demo->IsBroken());
    Frame();  // half a second: it breaks by itself
    EXPECT_TRUE(demo->IsBroken());
    EXPECT_FALSE(intact->activeSelf());
    EXPECT_FALSE(tmpl->activeSelf()) << "the template stays as it was";
    Frame(16);  // the copy destroys itself after 0.25 s
    EXPECT_FALSE(demo->IsBroken());
    Frame(20);  // and the intact object is back after the respawn delay
    EXPECT_TRUE(intact->activeSelf());
    EXPECT_TRUE(Messages(Engine::LogLevel::Error).empty());
}

}  // namespace
}  // namespace PhysicsLibraryTest
