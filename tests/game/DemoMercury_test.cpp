// The mercury demo scenes as shipped, run headless in process: the blobs of
// DemoMercury start apart, roll together and join, and are then drawn as one
// body (liquid all along the line between a joined pair); DemoLiquidCat's ray
// slider is the ray count every body's material is drawn with; the camera sits
// along its initial direction at the distance slider's value.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSubsystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Selectable.h"
#include "liquid/DemoLiquidCat.h"
#include "liquid/DemoMercury.h"
#include "liquid/MercuryController.h"
#include "liquid/MercuryManager.h"

using namespace Raymarching;
using Engine::Vector3;

namespace {

constexpr int kWidth = 180;
constexpr int kHeight = 320;

class MercuryDemo : public ::testing::Test {
protected:

    void Start(const char* scene, std::vector<std::string> subsystems) {
        Engine::Log::SetStderrEnabled(false);
        Engine::AppSettings s;
        s.headless = true;
        s.width = kWidth;
        s.height = kHeight;
        s.subsystems = std::move(subsystems);
        std::string error;
        ASSERT_TRUE(app_.Initialize(s, error)) << error;
        ASSERT_TRUE(app_.LoadScene(scene, error)) << error;
        manager_ = app_.scene().FindObjectOfType<MercuryManager>();
        ASSERT_NE(manager_, nullptr);
        ASSERT_TRUE(manager_->IsInitialized());
    }
    void TearDown() override {
        for (const std::string& m : log_->Messages(Engine::LogLevel::Error)) ADD_FAILURE() << m;
        app_.Shutdown();
    }
    Engine::Slider* SliderNamed(const char* name) {
        Engine::GameObject* go = Engine::GameObject::Find(name);
        return go ? go->GetComponent<Engine::Slider>() : nullptr;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) app_.RunFrame();
    }
    MercuryController* AttachedToPlayer() const {
        MercuryController* player = manager_->PlayerMercuryController();
        for (auto& b : manager_->MercuryControllers())
            if (b && b->ConnectedMercuryController() == player) return b.Get();
        return nullptr;
    }

    Engine::ScopedMemoryLog log_;
    Engine::Application app_;
    MercuryManager* manager_ = nullptr;
};

// Liquid at screen points: the frame as drawn against the same state drawn with
// every mercury body hidden (render only, no step in between).
struct LiquidMask {
    std::vector<Engine::Color32> with, without;
    bool At(Vector3 screen) const {
        const int x = std::clamp(int(screen.x), 0, kWidth - 1);
        const int y = std::clamp(int(screen.y), 0, kHeight - 1);
        const Engine::Color32 a = with[size_t(y) * kWidth + size_t(x)];
        const Engine::Color32 b = without[size_t(y) * kWidth + size_t(x)];
        const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        return d > 12;
    }
};

LiquidMask ReadLiquid(MercuryManager& manager) {
    auto* render = Engine::RenderSubsystem::Current();
    // The face meshes stand in front of the liquid: both images are drawn without
    // them, so that the difference is the liquid alone.
    std::vector<Engine::MeshRenderer*> faces;
    for (auto& b : manager.MercuryControllers())
        for (auto* r : b->gameObject()->GetComponentsInChildren<Engine::MeshRenderer>())
            if (r != b->MeshRenderer() && r->enabled()) faces.push_back(r);
    for (auto* r : faces) r->SetEnabled(false);
    LiquidMask m;
    render->Render();
    m.with = render->ReadScreenPixels();
    for (auto& b : manager.MercuryControllers()) b->SetVisibility(false);
    render->Render();
    m.without = render->ReadScreenPixels();
    for (auto& b : manager.MercuryControllers()) b->SetVisibility(true);
    for (auto* r : faces) r->SetEnabled(true);
    return m;
}

// Share of the points on the screen segment between two bodies' centres that
// show liquid.
float LiquidShareBetween(const LiquidMask& mask, const Engine::Camera& cam, Vector3 a, Vector3 b) {
    const int n = 24;
    int liquid = 0;
    for (int i = 0; i <= n; ++i)
        liquid += mask.At(cam.WorldToScreenPoint(Vector3::Lerp(a, b, float(i) / n))) ? 1 : 0;
    return float(liquid) / float(n + 1);
}

TEST_F(MercuryDemo, BlobsThatTouchJoinAndAreDrawnAsOneBody) {
    Start("DemoMercury", {"PhysicsSubsystem", "RenderSubsystem", "UISubsystem"});
    ASSERT_EQ(manager_->MercuryCount(), 7);
    MercuryController* player = manager_->PlayerMercuryController();
    ASSERT_NE(player, nullptr);
    Engine::Camera* cam = Engine::Camera::main();
    ASSERT_NE(cam, nullptr);

    Frames(1);
    // At the start the blobs are apart: between the player and its nearest blob
    // there is stage, not liquid.
    MercuryController* nearest = nullptr;
    for (auto& b : manager_->MercuryControllers())
        if (b.Get() != player &&
            (!nearest || (b->WorldPosition() - player->WorldPosition()).Magnitude() <
                             (nearest->WorldPosition() - player->WorldPosition()).Magnitude()))
            nearest = b.Get();
    ASSERT_NE(nearest, nullptr);
    EXPECT_EQ(AttachedToPlayer(), nullptr);
    const LiquidMask before = ReadLiquid(*manager_);
    EXPECT_LT(LiquidShareBetween(before, *cam, player->WorldPosition(), nearest->WorldPosition()), 0.8f);
    EXPECT_TRUE(before.At(cam->WorldToScreenPoint(player->WorldPosition()))) << "the player's blob is drawn";

    // The side blobs roll down the ramps and join the player.
    MercuryController* joined = nullptr;
    for (int i = 0; i < 400 && !joined; ++i) {
        Frames(1);
        joined = AttachedToPlayer();
    }
    ASSERT_NE(joined, nullptr) << "no blob joined the player within 400 frames";
    Frames(30);  // the spring pulls the pair together
    ASSERT_EQ(joined->ConnectedMercuryController(), player);
    const LiquidMask after = ReadLiquid(*manager_);
    EXPECT_EQ(LiquidShareBetween(after, *cam, player->WorldPosition(), joined->WorldPosition()), 1.0f)
        << "liquid all along the line between the joined pair";
    EXPECT_FALSE(joined->IsMainMercury());
}

TEST_F(MercuryDemo, TheRaySliderIsTheRayCountTheFrameIsDrawnWith) {
    Start("DemoLiquidCat", {"PhysicsSubsystem"});
    Engine::Slider* rays = SliderNamed("Ray Count Slider");
    ASSERT_NE(rays, nullptr);
    EXPECT_EQ(rays->minValue(), 1.0f);
    EXPECT_EQ(rays->maxValue(), 64.0f);
    EXPECT_TRUE(rays->wholeNumbers());
    EXPECT_EQ(rays->value(), 16.0f);
    ASSERT_GT(manager_->MercuryCount(), 1);
    Frames(1);
    for (auto& b : manager_->MercuryControllers()) {
        EXPECT_EQ(b->RayNum(), 16);
        EXPECT_EQ(b->CachedMaterial()->GetInt("_RayNum"), 16);
    }
    rays->SetValue(40.6f);  // whole numbers: 41
    Frames(1);
    for (auto& b : manager_->MercuryControllers()) {
        EXPECT_EQ(b->RayNum(), 41);
        EXPECT_EQ(b->CachedMaterial()->GetInt("_RayNum"), 41);
    }
}

TEST_F(MercuryDemo, TheCameraSitsAtTheDistanceSlidersValue) {
    Start("DemoMercury", {"PhysicsSubsystem"});
    auto* demo = app_.scene().FindObjectOfType<DemoMercury>();
    ASSERT_NE(demo, nullptr);
    Engine::Slider* distance = SliderNamed("Camera Distance Slider");
    ASSERT_NE(distance, nullptr);
    EXPECT_EQ(distance->minValue(), 5.0f);
    EXPECT_EQ(distance->maxValue(), 20.0f);
    EXPECT_EQ(distance->value(), 15.0f);  // the scene's start distance
    const Vector3 dir = demo->InitialCameraDirFromOrigin();
    EXPECT_NEAR(dir.Magnitude(), 1.0f, 1e-5f);
    distance->SetValue(14.0f);
    Frames(1);
    const Vector3 local = Engine::Camera::main()->transform()->localPosition();
    EXPECT_LT((local - dir * 14.0f).Magnitude(), 1e-4f);
}

}  // namespace
