// The metaball follow camera: initialization (offset, re-parenting, the log
// line), the begin delay, the two chained stages, the fixed rotation and the
// pinned local x.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "liquid/FollowMetaballCameraController.h"

using namespace Raymarching;
using Engine::Vector3;

namespace {

// Drives the follow camera by hand, without an engine loop. Initialize sets the offset and the new
// parent, ManualFixedUpdate moves the target stage and then the camera stage, and ManualLateUpdate
// writes the result to the transform. Delay, multipliers and the x lock are set before Initialize
// in these tests.
struct FollowCamera : ::testing::Test {
    Engine::Scene scene{"FollowCamera"};
    Engine::ScopedMemoryLog log;
    Engine::GameObject* level = nullptr;
    Engine::GameObject* rigParent = nullptr;
    Engine::Camera* camera = nullptr;
    FollowMetaballCameraController* follow = nullptr;
    void SetUp() override {
        Engine::Log::SetStderrEnabled(false);
        Engine::Scene::SetActive(&scene);
        level = scene.CreateGameObject("Level");
        // Away from the origin, so that mixing up world and level-local positions shows in x.
        level->transform()->SetPosition({100, 0, 0});
        rigParent = scene.CreateGameObject("Origin");
        // The scale makes the camera's local position (0, 1, -5) differ from its world position
        // (0, 2, -10).
        rigParent->transform()->SetLocalScale({2, 2, 2});
        Engine::GameObject* cam = scene.CreateGameObject("Camera");
        cam->transform()->SetParent(rigParent->transform(), false);
        cam->transform()->SetLocalPosition({0, 1, -5});
        cam->transform()->SetLocalRotation(Engine::Quaternion::Euler(10, 0, 0));
        camera = cam->AddComponent<Engine::Camera>();
        follow = cam->AddComponent<FollowMetaballCameraController>();
        follow->SetCamera(camera);
    }
    void TearDown() override {
        // The objects go while their scene is still active. The active pointer is then reset,
        // because the scene is a member and dies with the fixture.
        scene.Clear();
        Engine::Scene::SetActive(nullptr);
    }
};

TEST_F(FollowCamera, InitializeKeepsTheWorldPositionAndSyncsBothStages) {
    const Vector3 world = camera->transform()->position();  // (0, 2, -10) under the scaled parent
    follow->Initialize(level->transform(), {1, 2, 3});
    Engine::Transform* t = camera->transform();
    EXPECT_EQ(t->parent(), level->transform());
    // The old parent gave the camera a world scale of 2. Carrying that over would leave 2 here
    // instead of one.
    EXPECT_EQ(t->localScale(), Vector3::one);
    EXPECT_LT((t->position() - world).Magnitude(), 1e-4f);
    // Target plus local offset: (1, 2, 3) + (0, 1, -5). Using the scaled world position as the
    // offset would give (1, 4, -7).
    EXPECT_EQ(follow->TargetStagePosition(), (Vector3{1, 3, -2}));
    EXPECT_EQ(follow->CameraStagePosition(), (Vector3{1, 3, -2}));
    EXPECT_TRUE(log->Contains("[CameraController.Initialize] _initialOffset: (0.00, 1.00, -5.00), camera position: "
                              "(0.00, 2.00, -10.00), target: (1.00, 2.00, 3.00)"));
    // Placed only by the late update.
    follow->ManualLateUpdate();
    EXPECT_LT((t->position() - Vector3{1, 3, -2}).Magnitude(), 1e-4f);
}

TEST_F(FollowCamera, NothingMovesBeforeInitialize) {
    follow->ManualFixedUpdate({50, 0, 0});
    follow->ManualLateUpdate();
    EXPECT_FALSE(follow->IsInitialized());
    EXPECT_EQ(camera->transform()->localPosition(), (Vector3{0, 1, -5}));
}

TEST_F(FollowCamera, TheDefaultDelayFollowsFromTheTenthStepThroughTwoStages) {
    follow->Initialize(level->transform(), {0, 0, 0});
    const Vector3 start = follow->CameraStagePosition();
    for (int i = 1; i <= 9; ++i) {
        follow->ManualFixedUpdate({10, 0, 0});
        EXPECT_EQ(follow->CameraStagePosition(), start) << "step " << i;
    }
    // The goal lies 10 away in x and each stage covers a tenth of its remaining gap. The target
    // stage goes 1, then 1 + 0.9, then 1.9 + 0.81.
    const float targetStage[] = {1.0f, 1.9f, 2.71f};
    // The camera stage chases the target stage already moved in the same step: 0.1 * 1, then 0.1 +
    // 0.1 * 1.8, then 0.28 + 0.1 * 2.43. Chasing the previous value would leave it at 0 in the
    // first step.
    const float cameraStage[] = {0.1f, 0.28f, 0.523f};
    for (int i = 0; i < 3; ++i) {
        follow->ManualFixedUpdate({10, 0, 0});
        EXPECT_NEAR(follow->TargetStagePosition().x - start.x, targetStage[i], 1e-4f);
        EXPECT_NEAR(follow->CameraStagePosition().x - start.x, cameraStage[i], 1e-4f);
    }
}

TEST_F(FollowCamera, ADelayOfZeroFollowsAtOnceAndKeepsFollowing) {
    follow->SetBeginUpdateDelayCount(0);
    follow->Initialize(level->transform(), {0, 0, 0});
    const float x0 = follow->TargetStagePosition().x;
    follow->ManualFixedUpdate({10, 0, 0});
    // The counter reads -1 after the first step and 0 after the second, and both steps must
    // follow.
    EXPECT_EQ(follow->BeginUpdateDelayCount(), -1);
    EXPECT_NEAR(follow->TargetStagePosition().x - x0, 1.0f, 1e-5f);
    follow->ManualFixedUpdate({10, 0, 0});
    EXPECT_EQ(follow->BeginUpdateDelayCount(), 0);
    EXPECT_NEAR(follow->TargetStagePosition().x - x0, 1.9f, 1e-5f);
}

TEST_F(FollowCamera, TheRotationStaysAndLockXPinsTheLocalX) {
    follow->SetBeginUpdateDelayCount(0);
    follow->SetLockX(true);
    // With multipliers of 1 both stages reach the goal (7, 5, -5) in a single step.
    follow->SetChaserMultipliers(1, 1);
    follow->Initialize(level->transform(), {0, 0, 0});
    const Engine::Quaternion initial = camera->transform()->localRotation();
    // Turns the camera away on purpose, so the check below proves that the updates restore the
    // rotation.
    camera->transform()->SetLocalRotation(Engine::Quaternion::Euler(0, 90, 0));
    follow->ManualFixedUpdate({7, 4, 0});
    follow->ManualLateUpdate();
    EXPECT_LT(Engine::Quaternion::Angle(camera->transform()->localRotation(), initial), 1e-3f);
    // y and z follow the target, x stays at the recorded local x.
    const Vector3 local = camera->transform()->localPosition();
    // The recorded x is 0 from under the old parent and now counts in the level's space, so the
    // target's 7 has no effect.
    EXPECT_NEAR(local.x, 0.0f, 1e-4f);
    EXPECT_NEAR(camera->transform()->position().y, 5.0f, 1e-4f);
}

}  // namespace
