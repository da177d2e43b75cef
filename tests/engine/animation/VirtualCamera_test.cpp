// The virtual camera rig: the follow-offset and aim stages with their damping, the
// extensions that rewrite the state after a stage, and the brain that picks the live
// camera by priority, drives the real camera and blends between shots.
#include "engine/animation/VirtualCamera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace {

using namespace Engine;

// Compares axis by axis, so a failure names the component that is off. The default tolerance suits
// snapped positions; damped results pass a wider one.
void ExpectNear(Vector3 a, Vector3 b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Pins the final height, and records which stages it saw.
class HeightPin : public VirtualCameraExtension {
public:
    float height = 0.0f;
    std::vector<CameraStage> seen;
    void PostPipelineStageCallback(VirtualCamera&, CameraStage stage, CameraState& state, float) override {
        seen.push_back(stage);
        // Only Finalize is rewritten, and only y. Pinning in an earlier stage would feed the
        // height into the stages that follow.
        if (stage == CameraStage::Finalize) state.rawPosition.y = height;
    }
};

struct Rig : ::testing::Test {
    Scene scene{"VirtualCameraTest"};
    GameObject* target = nullptr;
    GameObject* cameraObject = nullptr;
    Camera* camera = nullptr;
    VirtualCameraBrain* brain = nullptr;

    // The scene becomes active before any object is created in it.
    // DampingCoversNinetyNinePercentInItsTime also calls this by hand, so it must work again after
    // a Clear and reassign every pointer.
    void SetUp() override {
        Log::SetStderrEnabled(false);
        TimeDriver::Reset();
        Scene::SetActive(&scene);
        target = scene.CreateGameObject("Target");
        target->transform()->SetPosition({1, 2, 3});
        cameraObject = scene.CreateGameObject("Main Camera");
        camera = cameraObject->AddComponent<Camera>();
        brain = cameraObject->AddComponent<VirtualCameraBrain>();
    }
    // The scene is a member and dies with the fixture, so the active scene is reset once its
    // objects are gone.
    void TearDown() override {
        scene.Clear();
        Scene::SetActive(nullptr);
    }
    // Builds a shot that both follows and looks at the target. With the target unrotated at (1, 2,
    // 3), the settled camera position is that point plus the offset; zero damping reaches it in
    // one update.
    VirtualCamera* Shot(const char* name, int priority, Vector3 offset, Vector3 damping, float aimDamping = 0.0f) {
        GameObject* go = scene.CreateGameObject(name);
        auto* follow = go->AddComponent<VirtualCameraFollowOffset>();
        follow->SetFollowOffset(offset);
        follow->SetDamping(damping);
        go->AddComponent<VirtualCameraAim>()->SetDamping(aimDamping);
        auto* vcam = go->AddComponent<VirtualCamera>();
        vcam->SetFollow(target->transform());
        vcam->SetLookAt(target->transform());
        vcam->SetPriority(priority);
        return vcam;
    }
    Vector3 CameraPosition() const { return cameraObject->transform()->position(); }
};

TEST_F(Rig, TheBrainPutsTheRealCameraAtTheFollowOffsetLookingAtTheTarget) {
    VirtualCamera* vcam = Shot("Shot", 10, {0, 3, -8}, {0, 0, 0});
    vcam->SetFieldOfView(40.0f);
    brain->ManualUpdate(0.02f);
    EXPECT_EQ(brain->ActiveVirtualCamera(), vcam);
    ExpectNear(CameraPosition(), Vector3(1, 5, -5));
    // The aim is measured from where the camera really stands, so this check holds apart from the
    // position check above.
    const Vector3 toTarget = (Vector3(1, 2, 3) - CameraPosition()).Normalized();
    ExpectNear(cameraObject->transform()->forward(), toTarget);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 40.0f);
    // The shot's own transform shows where it stands.
    ExpectNear(vcam->transform()->position(), Vector3(1, 5, -5));
}

TEST_F(Rig, DampingCoversNinetyNinePercentInItsTime) {
    // A damping time d leaves 1% of the distance after d seconds, or 0.01^(t/d) after t. Of 10
    // units, d = 1 covers 9.9 in one second, while d = 0.5 leaves 0.01^2 and covers 9.999.
    const struct {
        const char* name;
        Vector3 damping;
        float seconds;
        Vector3 expected;  // the follow target moved by (10, 0, 0)
    } cases[] = {
        {"no damping snaps", {0, 0, 0}, 0.1f, {10, 0, 0}},
        {"one second, after one second", {1, 1, 1}, 1.0f, {9.9f, 0, 0}},
        {"half a second, after one second", {0.5f, 0.5f, 0.5f}, 1.0f, {9.999f, 0, 0}},
        {"x damped, y and z free", {1, 0, 0}, 1.0f, {9.9f, 0, 0}},
    };
    for (const auto& c : cases) {
        // The framework runs SetUp once per test, not per row, so each row rebuilds the rig by
        // hand. Pointers from the previous row are dead after Clear.
        scene.Clear();
        SetUp();
        VirtualCamera* vcam = Shot("Shot", 10, {0, 0, -10}, c.damping);
        brain->ManualUpdate(0.02f);  // the first update snaps
        const Vector3 start = CameraPosition();
        target->transform()->SetPosition(target->transform()->position() + Vector3(10, 0, 0));
        // Rounds the step count because a float quotient can land just under a whole number and
        // truncation would drop a step: 0.1 s gives 2 steps, 1 s gives 20.
        for (int i = 0; i < int(std::lround(c.seconds / 0.05f)); ++i) brain->ManualUpdate(0.05f);
        ExpectNear(CameraPosition() - start, c.expected, 2e-3f);
        EXPECT_EQ(brain->ActiveVirtualCamera(), vcam) << c.name;
    }
}

TEST_F(Rig, LockToTargetTurnsTheOffsetWithTheTarget) {
    VirtualCamera* vcam = Shot("Shot", 10, {0, 0, -10}, {0, 0, 0});
    vcam->FollowOffsetStage()->SetBindingMode(FollowBindingMode::LockToTarget);
    target->transform()->SetRotation(Quaternion::Euler(0, 90, 0));  // its back now points to -x
    brain->ManualUpdate(0.02f);
    // A 90 degree yaw turns the offset (0, 0, -10) into (-10, 0, 0), and adding the target's (1,
    // 2, 3) gives (-9, 2, 3).
    ExpectNear(CameraPosition(), Vector3(-9, 2, 3));
}

TEST_F(Rig, ExtensionsSeeEveryStageInOrderAndRewriteTheFinalPosition) {
    VirtualCamera* vcam = Shot("Shot", 10, {0, 3, -8}, {0, 0, 0});
    auto* pin = vcam->gameObject()->AddComponent<HeightPin>();
    pin->height = 7.0f;
    brain->ManualUpdate(0.02f);
    EXPECT_EQ(pin->seen, (std::vector<CameraStage>{CameraStage::Body, CameraStage::Aim, CameraStage::Noise,
                                                   CameraStage::Finalize}));
    ExpectNear(CameraPosition(), Vector3(1, 7, -5));
    // The damping goes on from the stage's own result, not from the pinned one.
    vcam->FollowOffsetStage()->SetDamping({1, 1, 1});
    brain->ManualUpdate(0.02f);
    ExpectNear(CameraPosition(), Vector3(1, 7, -5));
    pin->SetEnabled(false);
    brain->ManualUpdate(0.02f);
    // This is where the damping's starting point shows. Starting from the pinned 7, one 0.02 s
    // step at one second damping would only reach about 6.82; landing on 5 at once means the stage
    // kept its own height.
    ExpectNear(CameraPosition(), Vector3(1, 5, -5));
}

TEST_F(Rig, HighestPriorityIsLiveAndAmongEqualsTheLastEnabled) {
    VirtualCamera* low = Shot("Low", 5, {0, 0, -5}, {0, 0, 0});
    VirtualCamera* high = Shot("High", 20, {0, 0, -20}, {0, 0, 0});
    brain->ManualUpdate(0.02f);
    EXPECT_EQ(brain->ActiveVirtualCamera(), high);
    high->SetEnabled(false);
    brain->ManualUpdate(0.02f);
    EXPECT_EQ(brain->ActiveVirtualCamera(), low);
    // Ties with Low at priority 5 but is enabled later, so it takes over while Low stays enabled.
    VirtualCamera* same = Shot("Same", 5, {0, 0, -7}, {0, 0, 0});
    brain->ManualUpdate(0.02f);
    EXPECT_EQ(brain->ActiveVirtualCamera(), same);
    ExpectNear(CameraPosition(), Vector3(1, 2, -4));
}

TEST_F(Rig, ABlendEasesFromTheOldShotToTheNewOne) {
    brain->SetDefaultBlendTime(1.0f);
    Shot("A", 10, {0, 0, -10}, {0, 0, 0});
    brain->ManualUpdate(0.02f);  // the first shot cuts in
    EXPECT_FALSE(brain->IsBlending());
    ExpectNear(CameraPosition(), Vector3(1, 2, -7));
    Shot("B", 20, {0, 10, -10}, {0, 0, 0});
    // B is first seen in this update, which both starts the blend and advances it by 0.5 s. Height
    // runs from A's 2 to B's 12, so half way is 7.
    brain->ManualUpdate(0.5f);  // half way: smoothstep(0.5) = 0.5
    EXPECT_TRUE(brain->IsBlending());
    ExpectNear(CameraPosition(), Vector3(1, 7, -7));
    // The second half second uses up the 1 s blend time, so the blend ends exactly on B.
    brain->ManualUpdate(0.5f);
    EXPECT_FALSE(brain->IsBlending());
    ExpectNear(CameraPosition(), Vector3(1, 12, -7));
}

TEST_F(Rig, WithoutStagesOrTargetsTheShotStaysWhereItsTransformIs) {
    GameObject* go = scene.CreateGameObject("Fixed");
    go->transform()->SetPositionAndRotation({4, 5, 6}, Quaternion::Euler(10, 20, 0));
    // Added with no stages, follow or look-at, so the shot's state can only come from its
    // transform, set just before.
    go->AddComponent<VirtualCamera>();
    brain->ManualUpdate(0.02f);
    ExpectNear(CameraPosition(), Vector3(4, 5, 6));
    // Compared as an angle, since a quaternion and its negation describe the same rotation and a
    // component check could fail on equal poses.
    EXPECT_LT(Quaternion::Angle(cameraObject->transform()->rotation(), Quaternion::Euler(10, 20, 0)), 0.01f);
}

}  // namespace
