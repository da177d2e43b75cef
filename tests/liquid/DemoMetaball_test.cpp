// The metaball demo scene as shipped: sixteen copies of the template in the
// random box, the count slider hiding bodies (they report the far point to every
// material), bobbing out of phase, the camera along its initial direction at the
// slider's distance, and the turntable turning about its own up axis.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/app/Application.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Selectable.h"
#include "liquid/CameraController.h"
#include "liquid/DemoMetaball.h"
#include "liquid/MetaballController.h"
#include "liquid/MetaballManager.h"

using namespace Raymarching;
using Engine::Vector3;
using Engine::Vector4;

namespace {

// Runs the shipped scene in a headless application and checks it from outside. Load brings the
// scene up and finds the manager. A test then sets a slider, runs whole frames so the components
// can react, and reads bodies, materials or transforms. The last two tests skip Load, clear the
// scene and build a small one of their own, so manager_ stays null there.
class DemoScene : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Log::SetStderrEnabled(false);
        Engine::AppSettings s;
        s.headless = true;
        s.subsystems = {"none"};
        std::string error;
        ASSERT_TRUE(app_.Initialize(s, error)) << error;
    }
    void TearDown() override { app_.Shutdown(); }

    void Load() {
        std::string error;
        ASSERT_TRUE(app_.LoadScene("DemoMetaball", error)) << error;
        manager_ = app_.scene().FindObjectOfType<MetaballManager>();
        ASSERT_NE(manager_, nullptr);
        // Turns each error logged so far, startup included, into a failure, so a scene that loads
        // with complaints does not pass.
        for (const std::string& m : log_->Messages(Engine::LogLevel::Error)) ADD_FAILURE() << m;
    }
    // Gives null both when no object has the name and when the object has no slider, so callers
    // assert the result before using it.
    Engine::Slider* SliderNamed(const char* name) {
        Engine::GameObject* go = Engine::GameObject::Find(name);
        return go ? go->GetComponent<Engine::Slider>() : nullptr;
    }

    // Declared before app_, so it is built first and destroyed last, and it captures what the
    // application logs during startup and shutdown.
    Engine::ScopedMemoryLog log_;
    Engine::Application app_;
    MetaballManager* manager_ = nullptr;
};

}  // namespace

TEST_F(DemoScene, MakesSixteenBodiesFromTheTemplateInsideTheBox) {
    Load();
    const auto& bodies = manager_->MetaballControllers();
    ASSERT_EQ(bodies.size(), 16u);
    Engine::GameObject* templ = Engine::GameObject::Find("Metaball Template");
    EXPECT_EQ(templ, nullptr) << "the template stays inactive";
    for (size_t i = 0; i < bodies.size(); ++i) {
        MetaballController* b = bodies[i].Get();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->gameObject()->name(), "Metaball " + std::to_string(i));
        EXPECT_EQ(b->transform()->parent(), manager_->transform());
        // The recorded start is compared with the box, not the current position, because bobbing
        // shifts a body by up to 0.35 in y. The box is not centred in y: it runs from -1.1 to 1.4.
        const Vector3 p = b->InitialLocalPosition();
        EXPECT_GE(p.x, -2.2f);
        EXPECT_LE(p.x, 2.2f);
        EXPECT_GE(p.y, -1.1f);
        EXPECT_LE(p.y, 1.4f);
        EXPECT_GE(p.z, -1.4f);
        EXPECT_LE(p.z, 1.4f);
        EXPECT_NE(b->CachedMaterial(), nullptr) << "initialized by the manager";
    }
    // Guards against every body landing on the same point, which the range checks alone would
    // accept.
    EXPECT_NE(bodies[0]->InitialLocalPosition(), bodies[1]->InitialLocalPosition());
    Engine::Slider* count = SliderNamed("Metaball Count Slider");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->minValue(), 1.0f);
    EXPECT_EQ(count->maxValue(), 16.0f);
    EXPECT_TRUE(count->wholeNumbers());
}

TEST_F(DemoScene, CountSliderHidesTheBodiesPastIt) {
    Load();
    Engine::Slider* count = SliderNamed("Metaball Count Slider");
    ASSERT_NE(count, nullptr);
    count->SetValue(5);
    // The new count is read back only after a full frame. With 5, bodies 0 to 4 stay visible and 5
    // to 15 are hidden.
    app_.RunFrame();
    const auto& bodies = manager_->MetaballControllers();
    for (size_t i = 0; i < bodies.size(); ++i) {
        SCOPED_TRACE("body " + std::to_string(i));
        EXPECT_EQ(bodies[i]->IsVisible(), i < 5);
        EXPECT_EQ(bodies[i]->MeshRenderer()->enabled(), i < 5);
    }
    // Every material, shown or not, carries the far point for bodies 5 to 15.
    for (const auto& body : bodies) {
        const std::vector<Vector4> positions = body->CachedMaterial()->GetVectorArray("_MetaballCenterPositions");
        ASSERT_EQ(positions.size(), 16u);
        // The count in the material stays 16 with five bodies shown: hiding works through the far
        // point, not through a shorter array.
        EXPECT_EQ(body->CachedMaterial()->GetInt("_MetaballCount"), 16);
        for (size_t k = 0; k < positions.size(); ++k) {
            // Exact comparison works here because 10000 and 1 have exact float values.
            const bool far = positions[k].x == 10000.0f && positions[k].y == 10000.0f && positions[k].z == 10000.0f &&
                             positions[k].w == 1.0f;
            // Checks both directions: entries 5 to 15 must be the far point, and entries 0 to 4
            // must not be.
            EXPECT_EQ(far, k >= 5) << "entry " << k;
        }
    }
    // Raising the count again must bring back even the last body, so hiding is reversible.
    count->SetValue(16);
    app_.RunFrame();
    EXPECT_TRUE(bodies[15]->IsVisible());
}

TEST_F(DemoScene, BodiesBobOutOfPhase) {
    Load();
    for (int i = 0; i < 3; ++i) app_.RunFrame();
    // Read after the last frame, so it is the time that frame's positions are compared against.
    const float t = Engine::Time::time();
    const auto& bodies = manager_->MetaballControllers();
    // The scene's bobbing: speed 1.2 rad/s, height 0.35, phase i radians.
    for (size_t i = 0; i < 4; ++i) {
        const float lift = bodies[i]->transform()->localPosition().y - bodies[i]->InitialLocalPosition().y;
        // Neighbours are one radian apart: when t * 1.2 is 0, body 0 has no lift and body 1 has
        // 0.35 * sin(1), about 0.29. A shared phase would fail from body 1 on.
        EXPECT_NEAR(lift, 0.35f * std::sin(t * 1.2f + float(i)), 1e-4f) << "body " << i;
        EXPECT_FLOAT_EQ(bodies[i]->transform()->localPosition().x, bodies[i]->InitialLocalPosition().x);
    }
}

TEST_F(DemoScene, CameraStaysOnItsInitialDirectionAtTheSlidersDistance) {
    Load();
    Engine::Camera* camera = Engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    Engine::Slider* distance = SliderNamed("Camera Distance Slider");
    ASSERT_NE(distance, nullptr);
    EXPECT_EQ(distance->minValue(), 5.0f);
    EXPECT_EQ(distance->maxValue(), 20.0f);
    EXPECT_EQ(distance->value(), 10.0f);
    // The length of (0, 3, -10) is about 10.44, so at distance 15 the camera belongs near (0,
    // 4.31, -14.37).
    const Vector3 dir = Vector3(0, 3, -10).Normalized();
    distance->SetValue(15);
    app_.RunFrame();
    const Vector3 p = camera->transform()->localPosition();
    EXPECT_NEAR(p.x, dir.x * 15, 1e-4f);
    EXPECT_NEAR(p.y, dir.y * 15, 1e-4f);
    EXPECT_NEAR(p.z, dir.z * 15, 1e-4f);
}

TEST_F(DemoScene, ACameraAtTheOriginStaysThere) {
    // A bare driver: camera at its parent's origin, a distance slider, no bodies.
    const nlohmann::json tmpl = {
        {"name", "Rig"},
        {"children",
         {{{"name", "Cam"}, {"id", 2}, {"components", {{{"type", "Camera"}, {"id", 3}}}}},
          {{"name", "Distance"}, {"components", {{{"type", "Slider"}, {"id", 4}}}}},
          {{"name", "Driver"},
           {"components",
            {{{"type", "DemoMetaball"}, {"fields", {{"_camera", {{"ref", 3}}}, {"_cameraDistanceSlider", {{"ref", 4}}}}}}}}}}}};
    app_.ResetScene();
    auto t = Engine::Template::FromJson(tmpl, "origin camera");
    Engine::GameObject* rig = Engine::Instantiate(*t);
    ASSERT_NE(rig, nullptr);
    auto* demo = rig->GetComponentInChildren<Metaball::DemoMetaball>();
    ASSERT_NE(demo, nullptr);
    // The zero vector has no direction, and dividing by its length would give NaN. The driver must
    // report zero, so that any slider distance still leaves the camera at the origin.
    EXPECT_EQ(demo->InitialCameraDirFromOrigin(), Vector3::zero);
    app_.RunFrame();
    EXPECT_EQ(rig->transform()->Find("Cam")->localPosition(), Vector3::zero);
}

TEST_F(DemoScene, TurntableTurnsAboutItsOwnUpAxisEachFixedStep) {
    app_.ResetScene();
    Engine::GameObject* go = Engine::GameObject::Create("Turntable");
    go->transform()->SetRotation(Engine::Quaternion::Euler(0, 0, 30));  // tilted: its up is not the world's
    auto* turn = go->AddComponent<Metaball::CameraController>();
    EXPECT_FLOAT_EQ(turn->AutoRotateSpeed(), 0.1f);
    EXPECT_EQ(turn->TypeName(), "Raymarching.Metaball.CameraController");
    // Both axes are recorded after the tilt. Tilting about z leaves forward along z and at right
    // angles to up, so the signed angle below measures the whole turn.
    const Vector3 up = go->transform()->up();
    const Vector3 forward = go->transform()->forward();
    // Frames and fixed steps need not match one to one, so the expected angle comes from the steps
    // that really ran.
    const int64_t before = Engine::Time::fixedStepCount();
    for (int i = 0; i < 30; ++i) app_.RunFrame();
    const float steps = float(Engine::Time::fixedStepCount() - before);
    // With no steps the expected angle would be 0, and a turntable that never moved would pass.
    ASSERT_GT(steps, 0);
    // Up stays put; forward turned by 0.1 degrees per step about it (clockwise seen along it).
    EXPECT_NEAR(Vector3::Angle(go->transform()->up(), up), 0.0f, 1e-2f);
    // Thirty steps, for example, give 3 degrees. The positive sign also fixes the turning
    // direction.
    EXPECT_NEAR(Vector3::SignedAngle(forward, go->transform()->forward(), up), 0.1f * steps, 1e-2f);
}
