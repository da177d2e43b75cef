// Followers and camera utilities: the chaser's smoothing, locks and odd nearness
// test, the virtual camera feeder and lock, pose copies, the camera offset anchor,
// the spinner, the random rotation and the billboard.
#include <cmath>

#include "LibraryScene.h"
#include "engine/animation/VirtualCamera.h"
#include "engine/render/Camera.h"
#include "physics/TransformChaser.h"
#include "physics/TransformFollowers.h"
#include "physics/VirtualCameraController.h"

namespace PhysicsLibraryTest {
namespace {

using Utilities::TransformChaser;

// Moves targets and cameras to known places, runs a step or a frame, and compares where the
// followers end up with poses worked out by hand. The fixture gives every test a target at (10, 5,
// 0), and its two builders make a chaser already chasing that target and a tagged main camera.
// Components that read their settings on creation are configured on an inactive object and then
// activated, so that order matters. Tables hold the numeric cases, and rows that move the shared
// target put it back or place it again.
struct Followers : LibraryScene {
    GameObject* target = nullptr;
    void SetUp() override {
        LibraryScene::SetUp();
        target = Object("Target", {10, 5, 0});
    }
    TransformChaser* Chaser(float multiplier, Vector3 offset, bool lockY = false) {
        // The multiplier is handed to the smoothing when the component is created.
        GameObject* go = Object("Chaser", {0, 1, 0});
        // Kept inactive until the multiplier and the locks are set, because activation creates the
        // smoothing from the values it finds. StartChase follows on the live component, with the
        // object still at (0, 1, 0).
        go->SetActive(false);
        auto* c = go->AddComponent<TransformChaser>();
        c->SetChasePositionMultiplier(multiplier);
        c->SetLocks(false, lockY, false);
        go->SetActive(true);
        c->StartChase(target->transform(), offset);
        return c;
    }
    // The tag goes on before the camera component; the virtual camera test later reaches this
    // object through Camera::main().
    Engine::Camera* MainCamera(Vector3 position, Quaternion rotation) {
        GameObject* go = Object("Main Camera", position);
        go->SetTag("MainCamera");
        go->transform()->SetRotation(rotation);
        return go->AddComponent<Engine::Camera>();
    }
};

// Worked through for the first row: the value goes from (0, 1, 0) half the way to (10, 5, 0),
// giving (5, 3, 0), then half the rest, giving (7.5, 4, 0). The offset is added after the
// smoothing, so (1, 0, -1) shifts both results by the same amount. A locked axis shows the offset
// alone, here 2.
TEST_F(Followers, ChaserSmoothsLocksAndNeverMovesWithMultiplierZero) {
    const struct {
        const char* name;
        float multiplier;
        Vector3 offset;
        bool lockY;
        Vector3 afterOne, afterTwo;
    } cases[] = {
        // The chaser starts at the object's own position (0, 1, 0); its value moves by the
        // fraction, the object stands at offset + value.
        {"half the way per step", 0.5f, {0, 0, 0}, false, {5, 3, 0}, {7.5f, 4, 0}},
        {"with an offset", 0.5f, {1, 0, -1}, false, {6, 3, -1}, {8.5f, 4, -1}},
        {"y locked holds the offset's height", 0.5f, {0, 2, 0}, true, {5, 2, 0}, {7.5f, 2, 0}},
        {"multiplier zero freezes the smoothed value", 0.0f, {0, 0, 0}, false, {0, 1, 0}, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        TransformChaser* chaser = Chaser(c.multiplier, c.offset, c.lockY);
        Step();
        ExpectNear(chaser->transform()->position(), c.afterOne);
        if (c.lockY) target->transform()->SetPosition({10, 105, 0});  // a locked axis ignores the target
        Step();
        ExpectNear(chaser->transform()->position(), c.afterTwo);
        SCOPED_TRACE(c.name);
        // The locked row has lifted the shared target by 100, so it goes back before the next row
        // computes from (10, 5, 0).
        target->transform()->SetPosition({10, 5, 0});
        Engine::Object::DestroyImmediate(chaser->gameObject());
    }
}

TEST_F(Followers, ChaserSyncJumpsAndPauseKeepsTheTargetWhileStopForgetsIt) {
    // The small fraction and the locked y make the jump unmistakable: one ordinary step would end
    // at (1, 1, 0), whereas Sync lands on target plus offset, (10, 6, 0).
    TransformChaser* chaser = Chaser(0.1f, {0, 1, 0}, true);
    chaser->Sync();  // no smoothing, no locks
    ExpectNear(chaser->transform()->position(), {10, 6, 0});
    chaser->PauseChase();
    // The target moves to the opposite side, so a chaser still running during the three steps
    // would drift below x = 10. Pausing keeps the target pointer; stopping clears it and the
    // enabled flag as well.
    target->transform()->SetPosition({-10, 5, 0});
    Step(3);
    ExpectNear(chaser->transform()->position(), {10, 6, 0});
    EXPECT_EQ(chaser->CurrentTarget(), target->transform());
    chaser->StopChase();
    EXPECT_EQ(chaser->CurrentTarget(), nullptr);
    EXPECT_FALSE(chaser->IsEnabledChase);
    chaser->Sync();  // nothing to jump to
    ExpectNear(chaser->transform()->position(), {10, 6, 0});
}

// What is compared is the length of the two position vectors, not the gap between the objects. (3,
// 4, 0) and (-3, -4, 0) are 10 apart yet both 5 from the origin, so they count as near. Being
// closer in than the target also passes; only being farther out by more than the eps fails, as
// 5.002 against 5 does.
TEST_F(Followers, SufficientNearestComparesDistancesFromTheOrigin) {
    const struct {
        const char* name;
        Vector3 own, other;
        bool nearest;
    } cases[] = {
        {"equal distances on opposite sides", {3, 4, 0}, {-3, -4, 0}, true},
        {"closer to the origin counts as near", {1, 0, 0}, {0, 0, 9}, true},
        {"farther out than the target by more than eps", {0, 9.5f, 0}, {9, 0, 0}, false},
        {"the same spot", {2, 2, 2}, {2, 2, 2}, true},
        {"farther by twice the eps", {0, 0, 5.002f}, {5, 0, 0}, false},
    };
    auto* chaser = Object("Chaser")->AddComponent<TransformChaser>();
    EXPECT_FALSE(chaser->IsSufficientNearest()) << "no target";
    for (const auto& c : cases) {
        chaser->transform()->SetPosition(c.own);
        target->transform()->SetPosition(c.other);
        // No step runs between placing the objects and asking, so the answer comes from the
        // positions just set and no chasing has altered them.
        chaser->StartChase(target->transform(), {});
        EXPECT_EQ(chaser->IsSufficientNearest(), c.nearest) << c.name;
    }
}

TEST_F(Followers, VirtualCameraControllerFeedsSmoothedProxiesAndTheLockPinsX) {
    MainCamera({0, 0, 0}, Quaternion::identity);
    auto* brain = Engine::Camera::main()->gameObject()->AddComponent<Engine::VirtualCameraBrain>();
    GameObject* shot = Object("Shot");
    // Zero damping on both stages removes the rig's own lag, which leaves the controller's
    // smoothing as the only delay in the numbers below.
    shot->AddComponent<Engine::VirtualCameraFollowOffset>()->SetDamping({0, 0, 0});
    shot->AddComponent<Engine::VirtualCameraAim>()->SetDamping(0.0f);
    auto* vcam = shot->AddComponent<Engine::VirtualCamera>();
    auto* lock = shot->AddComponent<Utilities::VirtualCameraLock>();
    lock->m_XPosition = -3.0f;
    GameObject* lookAt = Object("LookAt", {0, 0, 10});
    // Both proxies start far from the real targets, so finding them on the targets after
    // activation proves that the controller moved them there.
    GameObject* realFollow = Object("Follow Proxy", {50, 50, 50});
    GameObject* realLookAt = Object("LookAt Proxy", {-50, 0, 0});

    GameObject* feeder = scene.CreateGameObject("Feeder");
    feeder->SetActive(false);
    auto* controller = feeder->AddComponent<Utilities::VirtualCameraController>();
    // The last two arguments are the smoothing fractions: 0.1 for the follow proxy, 0.5 for the
    // look-at proxy. Moving the targets by 10 therefore shifts the proxies by 1 and by 5 in one
    // step.
    controller->Setup(vcam, target->transform(), lookAt->transform(), realFollow->transform(), realLookAt->transform(),
                      0.1f, 0.5f);
    feeder->SetActive(true);  // awoken with its fields set

    // The rig follows the proxies, which start on the real targets.
    EXPECT_EQ(vcam->Follow(), realFollow->transform());
    EXPECT_EQ(vcam->LookAt(), realLookAt->transform());
    EXPECT_EQ(controller->FollowOffsetStage(), vcam->FollowOffsetStage());
    ExpectNear(realFollow->transform()->position(), {10, 5, 0});
    ExpectNear(realLookAt->transform()->position(), {0, 0, 10});

    target->transform()->SetPosition({20, 5, 0});
    lookAt->transform()->SetPosition({0, 0, 20});
    Step();
    ExpectNear(realFollow->transform()->position(), {11, 5, 0});   // a tenth of the jump
    ExpectNear(realLookAt->transform()->position(), {0, 0, 15});  // half of it
    // Run by hand after the step, so the camera is placed from the proxies' new positions. The
    // follow proxy stands at x = 11, which means -3 can only come from the lock, while y and z
    // still follow the rig.
    brain->ManualUpdate(0.02f);
    const Vector3 camera = Engine::Camera::main()->transform()->position();
    EXPECT_FLOAT_EQ(camera.x, -3.0f) << "pinned by the lock";
    EXPECT_FLOAT_EQ(camera.y, 5.0f);
    EXPECT_FLOAT_EQ(camera.z, -10.0f);

    // Stop takes over both targets with the transform it is given: the look-at target changes from
    // the LookAt object to this one, and the position is reported as locked.
    controller->Stop(target->transform());
    EXPECT_TRUE(controller->IsLockedPosition());
    EXPECT_EQ(controller->LookAtTarget(), target->transform());
    EXPECT_EQ(controller->FollowTarget(), target->transform());
}

TEST_F(Followers, PoseCopiesCameraAnchorAndBillboard) {
    target->transform()->SetRotation(Quaternion::Euler(0, 45, 0));
    GameObject* sync = scene.CreateGameObject("Sync");
    // Inactive until the target is known, since this component copies the pose on activation.
    // SyncTransform below is live before it has a target and stays at the origin until a fixed
    // step runs.
    sync->SetActive(false);
    sync->AddComponent<Utilities::TransformSynchronization>()->SetTargetTransform(target->transform());
    sync->SetActive(true);
    ExpectNear(sync->transform()->position(), {10, 5, 0});  // copied when created
    auto* copy = Object("Copy")->AddComponent<Utilities::SyncTransform>();
    copy->SetTargetTransform(target->transform());
    ExpectNear(copy->transform()->position(), {0, 0, 0});  // only in the fixed step
    target->transform()->SetPosition({1, 2, 3});
    Step();
    for (GameObject* go : {sync, copy->gameObject()}) {
        ExpectNear(go->transform()->position(), {1, 2, 3});
        EXPECT_LT(Quaternion::Angle(go->transform()->rotation(), target->transform()->rotation()), 0.01f);
    }

    const Quaternion cameraRotation = Quaternion::Euler(20, 30, 0);
    MainCamera({0, 10, -10}, cameraRotation);
    GameObject* from = Object("From", {0, 0, 10});
    // The rate runs from the From object at (0, 0, 10) to the camera at (0, 10, -10) and is
    // clamped to 0..1. At 0.25, y is a quarter of 10 and z is 10 - 0.25 * 20 = 5; a rate of 2
    // gives the camera's position and -1 gives the start.
    const struct {
        float rate;
        Vector3 expected;
    } anchors[] = {{0.25f, {0, 2.5f, 5}}, {0.0f, {0, 0, 10}}, {2.0f, {0, 10, -10}}, {-1.0f, {0, 0, 10}}};
    for (const auto& a : anchors) {
        GameObject* anchor = Object("Anchor", {}, nullptr);
        // Turned away first, so that the identity rotation checked below has to be written by the
        // component.
        anchor->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
        auto* offset = Object("Offset")->AddComponent<Utilities::TransformOffsetToCamera>();
        offset->Setup(anchor->transform(), from->transform(), a.rate);
        Frame();
        ExpectNear(anchor->transform()->position(), a.expected);
        EXPECT_LT(Quaternion::Angle(anchor->transform()->rotation(), Quaternion::identity), 0.01f);
        Engine::Object::DestroyImmediate(offset->gameObject());
    }

    // The billboard takes over the camera's rotation as it is; it does not turn toward the
    // camera's position.
    auto* billboard = Object("Billboard")->AddComponent<Utilities::LookAtCamera>();
    Step();
    EXPECT_LT(Quaternion::Angle(billboard->transform()->rotation(), cameraRotation), 0.01f);
}

TEST_F(Followers, AutoRotationTurnsInItsOwnFrameEachStep) {
    GameObject* parent = Object("Parent");
    // With parent and child both tilted, the spinner's up lies along the world z axis, apart from
    // the parent's up and from world y. A turn about either of those would fail the checks.
    parent->transform()->SetRotation(Quaternion::Euler(0, 0, 90));
    GameObject* spinner = Object("Spinner", {}, parent);
    spinner->transform()->SetLocalRotation(Quaternion::Euler(90, 0, 0));  // tilted, under a tilted parent
    spinner->AddComponent<Utilities::AutoRotation>()->SetDeltaRotationDegree({0, 90, 0});
    const Vector3 up = spinner->transform()->up();
    const Vector3 forward = spinner->transform()->forward();
    const Vector3 right = spinner->transform()->right();
    Step();
    // A quarter turn about its own up axis: up stays, forward goes to where right was.
    ExpectNear(spinner->transform()->up(), up);
    ExpectNear(spinner->transform()->forward(), right);
    // Three more quarter turns complete the circle, so forward is back where it was before the
    // first step.
    Step(3);
    ExpectNear(spinner->transform()->forward(), forward);
}

TEST_F(Followers, RandomRotationDrawsUnconstrainedAxesAndKeepsConstrainedOnes) {
    using Range = Utilities::RandomRotationAwaken::Range;
    // The third member of a range marks the axis as constrained: its bounds are then ignored and
    // the angle comes from the component object, not from the rotated one. Equal bounds make a
    // draw predictable, and -30 appears as 330, which is the same rotation.
    const struct {
        const char* name;
        Range x, y, z;
        Vector3 expected;  // the rotation's Euler angles; the component object turned by (10, 20, 30)
    } cases[] = {
        {"all constrained: the component object's rotation", {-180, 180, true}, {-180, 180, true}, {-180, 180, true},
         {10, 20, 30}},
        {"single-value ranges", {45, 45, false}, {-30, -30, false}, {5, 5, false}, {45, 330, 5}},
        {"x drawn, y and z kept", {60, 60, false}, {0, 0, true}, {0, 0, true}, {60, 20, 30}},
    };
    for (const auto& c : cases) {
        GameObject* t = Object("Rotated");
        GameObject* go = scene.CreateGameObject("Randomiser");
        go->transform()->SetRotation(Quaternion::Euler(10, 20, 30));
        go->SetActive(false);
        go->AddComponent<Utilities::RandomRotationAwaken>()->Setup(t->transform(), c.x, c.y, c.z);
        // The draw happens on activation, so the ranges and the object's own rotation have to be
        // in place by now.
        go->SetActive(true);
        EXPECT_LT(Quaternion::Angle(t->transform()->rotation(), Quaternion::Euler(c.expected)), 0.01f) << c.name;
    }
    // Wide ranges stay inside them.
    for (int i = 0; i < 20; ++i) {
        GameObject* t = Object("Rotated");
        GameObject* go = scene.CreateGameObject("Randomiser");
        go->SetActive(false);
        // This randomiser is not turned, so the constrained x and z are 0 and the y angle can be
        // read back directly. The tolerance covers the conversion to a quaternion and back.
        go->AddComponent<Utilities::RandomRotationAwaken>()->Setup(t->transform(), {0, 0, true}, {10, 80, false},
                                                                   {0, 0, true});
        go->SetActive(true);
        const float y = t->transform()->rotation().EulerAngles().y;
        EXPECT_GE(y, 10.0f - 0.01f);
        EXPECT_LE(y, 80.0f + 0.01f);
    }
}

}  // namespace
}  // namespace PhysicsLibraryTest
