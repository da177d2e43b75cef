// The active ragdoll: joints gathered and set up, the lower-body rate as joints
// break (by name, with children, by force), the drive towards the twin, and the
// world-space joint refusal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "physics/ActiveRagdollController.h"

namespace {

using namespace Engine;
using namespace ActiveRagdoll;

// Fixture holding a small humanoid ragdoll beside a twin skeleton that serves as its pose target.
// A test fills the attribute fields, calls Build, then reaches bones through Joint. The controller
// pointer is null until Build has run, so Joint must not be called earlier.
struct ActiveRagdollScene : ::testing::Test {
    Scene scene{"ActiveRagdollTest"};
    ScopedMemoryLog log;
    GameObject* root = nullptr;
    ActiveRagdollController* controller = nullptr;
    GameObject* twin = nullptr;

    void SetUp() override {
        Log::SetStderrEnabled(false);
        Physics::ResetSettings();
        Scene::SetActive(&scene);
        Physics::SetGravity({0, 0, 0});  // the drives alone
    }
    void TearDown() override {
        // The objects are destroyed while their scene is still the active one; pending physics
        // reports are dropped afterwards so that none carries over into the next test.
        scene.Clear();
        Physics::DiscardPendingReports();
        Physics::ResetSettings();
        Scene::SetActive(nullptr);
    }
    // Makes one ragdoll bone and a twin bone with the same name and local position, then hands the
    // twin's transform to the joint as its target. The parent's Rigidbody must already exist to be
    // connected, so bones are built from the hips outward. With a null parent the joint gets no
    // connected body.
    GameObject* Bone(const std::string& name, GameObject* parent, Vector3 local, GameObject* twinParent) {
        GameObject* go = scene.CreateGameObject(name);
        if (parent) go->transform()->SetParent(parent->transform(), false);
        go->transform()->SetLocalPosition(local);
        auto* body = go->AddComponent<Rigidbody>();
        body->SetUseGravity(false);
        go->AddComponent<BoxCollider>()->SetSize({0.1f, 0.1f, 0.1f});
        auto* joint = go->AddComponent<ConfigurableJoint>();
        if (parent) joint->SetConnectedBody(parent->GetComponent<Rigidbody>());
        auto* arj = go->AddComponent<ActiveRagdollJoint>();
        // The twin's matching bone.
        GameObject* t = scene.CreateGameObject(name);
        if (twinParent) t->transform()->SetParent(twinParent->transform(), false);
        t->transform()->SetLocalPosition(local);
        arj->Setup(t->transform());
        return go;
    }
    // Builds hips, spine, chest and two three-bone legs, nine joints in all. The controller sits
    // on the holder above the hips. Local offsets add up down a leg: hips at 1, upper leg at 0.95,
    // lower leg at 0.55, foot at 0.15.
    void Build() {
        GameObject* holder = scene.CreateGameObject("Ragdoll");
        twin = scene.CreateGameObject("Twin");
        GameObject* hips = Bone("Hips", nullptr, {0, 1, 0}, nullptr);
        // The hips and their twin were made without parents; passing false keeps their local pose
        // under the new ones, so both skeletons start in the same pose.
        hips->transform()->SetParent(holder->transform(), false);
        Transform* twinHips = hips->GetComponent<ActiveRagdollJoint>()->TargetTransform();
        twinHips->SetParent(twin->transform(), false);
        auto twinOf = [](GameObject* g) { return g->GetComponent<ActiveRagdollJoint>()->TargetTransform()->gameObject(); };
        GameObject* spine = Bone("Spine", hips, {0, 0.2f, 0}, twinOf(hips));
        Bone("Chest", spine, {0, 0.2f, 0}, twinOf(spine));
        for (const char* side : {"Left", "Right"}) {
            const float s = std::string(side) == "Left" ? -1.0f : 1.0f;
            GameObject* upper = Bone(std::string(side) + "UpperLeg", hips, {0.1f * s, -0.05f, 0}, twinOf(hips));
            GameObject* lower = Bone(std::string(side) + "LowerLeg", upper, {0, -0.4f, 0}, twinOf(upper));
            Bone(std::string(side) + "Foot", lower, {0, -0.4f, 0}, twinOf(lower));
        }
        auto* animator = holder->AddComponent<Animator>();
        animator->SetEnabled(false);  // bone lookup only
        controller = holder->AddComponent<ActiveRagdollController>();
        controller->SetAnimator(animator);
        controller->SetRootBone(hips->transform());
        // Searching from the ragdoll's hips avoids the twin's bone, which is also named Spine.
        GameObject* spineBone = hips->transform()->Find("Spine")->gameObject();
        controller->SetSpine(spineBone->GetComponent<Rigidbody>(), spineBone->GetComponent<Rigidbody>());
        controller->SetAttributes(rootAttributes, childAttributes);
        controller->SetJointTagAndLayer("RagdollJoint", 11);
        // Both calls come after every setter: Initialize gathers the joints, and Setup then
        // applies the attributes to them.
        controller->Initialize();
        controller->Setup();
    }
    // Set these before Build, which passes them to the controller ahead of Setup.
    ActiveRagdollJointAttributes rootAttributes, childAttributes;
    // Searches the controller's list rather than the scene, where each bone name occurs twice.
    // Broken joints are still found, which lets tests inspect them after a break. An unknown name
    // gives null, and the callers here don't check for it.
    ActiveRagdollJoint* Joint(const std::string& name) const {
        for (const auto& j : controller->ActiveRagdollJoints())
            if (j->gameObject()->name() == name) return j.Get();
        return nullptr;
    }
};

TEST_F(ActiveRagdollScene, InitializeGathersJointsAndSetupAppliesTheAttributes) {
    rootAttributes.RigidbodyMass = 20;
    childAttributes.RigidbodyMass = 4;
    childAttributes.AngularXDrivePositionSpring = 300;
    childAttributes.JointWeight = 0.5f;
    Build();
    ASSERT_EQ(controller->ActiveRagdollJoints().size(), 9u);
    EXPECT_EQ(controller->ActiveRagdollJoints()[0]->gameObject()->name(), "Hips");
    for (const auto& j : controller->ActiveRagdollJoints()) {
        EXPECT_EQ(j->gameObject()->tag(), "RagdollJoint");
        EXPECT_EQ(j->gameObject()->layer(), 11);
    }
    ActiveRagdollJoint* hips = Joint("Hips");
    ActiveRagdollJoint* knee = Joint("LeftLowerLeg");
    EXPECT_FLOAT_EQ(hips->GetRigidbody()->mass(), 20);
    EXPECT_EQ(hips->GetConfigurableJoint()->xMotion(), ConfigurableJointMotion::Free) << "the root moves freely";
    EXPECT_FLOAT_EQ(knee->GetRigidbody()->mass(), 4);
    EXPECT_EQ(knee->GetConfigurableJoint()->xMotion(), ConfigurableJointMotion::Locked);
    EXPECT_EQ(knee->GetConfigurableJoint()->angularXMotion(), ConfigurableJointMotion::Free);
    EXPECT_FLOAT_EQ(knee->GetConfigurableJoint()->angularXDrive().positionSpring, 300);
    // The test never sets this spring, so 800 is the attribute default; it differs from the 300
    // above, which shows that the two angular drives are not mixed up.
    EXPECT_FLOAT_EQ(knee->GetConfigurableJoint()->angularYZDrive().positionSpring, 800);
    EXPECT_FLOAT_EQ(knee->JointWeight(), 0.5f);
    EXPECT_EQ(controller->FootActiveRagdollJoints().size(), 2u);
    EXPECT_EQ(controller->FootCollisionEventHandlersBroadcast().size(), 2u);
    ActiveRagdollJoint* found = nullptr;
    EXPECT_TRUE(controller->TryGetJointByHumanBodyBone(HumanBodyBones::LeftFoot, found));
    EXPECT_EQ(found, Joint("LeftFoot"));
    // No head bone was built. The variable still holds the left foot from the previous lookup, so
    // the null below proves that a failed lookup clears it.
    EXPECT_FALSE(controller->TryGetJointByHumanBodyBone(HumanBodyBones::Head, found));
    EXPECT_EQ(found, nullptr);
}

TEST_F(ActiveRagdollScene, BreakingLowerBodyJointsLowersTheAliveRateOncePerJoint) {
    Build();
    EXPECT_FLOAT_EQ(controller->AliveLowerBodyActiveRagdollJointsRate(), 1.0f);
    std::vector<std::string> broken;
    controller->OnBrokenJoint.Subscribe([&](ActiveRagdollJoint* j) { broken.push_back(j->gameObject()->name()); });
    controller->BreakJoint("RightFoot");
    // One lower-body joint is worth an eighth: 1 - 1/8 = 0.875.
    EXPECT_FLOAT_EQ(controller->AliveLowerBodyActiveRagdollJointsRate(), 0.875f);
    broken.clear();
    // With children: the upper leg, the lower leg and the foot; the upper leg's own
    // OnBroken is raised twice.
    controller->BreakJoint("LeftUpperLeg");
    EXPECT_EQ(broken, (std::vector<std::string>{"LeftUpperLeg", "LeftUpperLeg", "LeftLowerLeg", "LeftFoot"}));
    // Three more joints are gone, so 7/8 - 3/8 = 0.5. Counting the upper leg's doubled event twice
    // would give 0.375.
    EXPECT_FLOAT_EQ(controller->AliveLowerBodyActiveRagdollJointsRate(), 0.5f);
    EXPECT_TRUE(Joint("LeftLowerLeg")->IsBroken());
    EXPECT_EQ(Joint("LeftLowerLeg")->GetConfigurableJoint(), nullptr);
    controller->BreakJoint("Nobody");
    EXPECT_FLOAT_EQ(controller->AliveLowerBodyActiveRagdollJointsRate(), 0.5f);
    controller->BreakAllJoint();
    // The joints broken earlier are not subtracted again, so the rate ends at exactly zero.
    EXPECT_FLOAT_EQ(controller->AliveLowerBodyActiveRagdollJointsRate(), 0.0f);
}

TEST_F(ActiveRagdollScene, APhysicsBreakIsLoggedBreaksTheChildrenAndIsRelayed) {
    // Only the child attributes get the low limit; the hips keep the root's own.
    childAttributes.BreakForce = 1.0f;  // anything breaks it
    Build();
    std::vector<std::string> forced;
    controller->OnBreakJointForced.Subscribe([&](ActiveRagdollJoint* j, float) { forced.push_back(j->gameObject()->name()); });
    // Pull the left foot away hard.
    Joint("LeftFoot")->AddForce({0, -5000, 0}, ForceMode::Impulse);
    for (int i = 0; i < 3; ++i) Physics::Simulate(0.02f);
    ASSERT_FALSE(forced.empty());
    EXPECT_TRUE(log->Contains("[ActiveRagdollJoint.OnJointBreak] joint name: "));
    EXPECT_TRUE(Joint("LeftFoot")->IsBroken());
    // With so low a limit other joints may give way too, so the test asks only for a drop, not an
    // exact rate.
    EXPECT_LT(controller->AliveLowerBodyActiveRagdollJointsRate(), 1.0f);
}

TEST_F(ActiveRagdollScene, TheDriveTurnsABoneTowardsItsTwinsLocalRotation) {
    Build();
    ActiveRagdollJoint* knee = Joint("LeftLowerLeg");
    knee->TargetTransform()->SetLocalRotation(Quaternion::Euler(40, 0, 0));
    // Hold the rest still: the hips pinned, only the knee's drive acts.
    Joint("Hips")->GetRigidbody()->SetIsKinematic(true);
    // 150 steps of 0.02 s make 3 s. FixedUpdate is called by hand before each simulation step so
    // that the drive has its target when the solver runs.
    for (int i = 0; i < 150; ++i) {
        for (const auto& j : controller->ActiveRagdollJoints()) j->FixedUpdate();
        Physics::Simulate(0.02f);
    }
    // The upper leg is not pinned and may swing, so the knee is measured relative to it, which
    // matches the twin's local rotation. A knee that never moved would be 40 degrees off; passing
    // takes more than 32 degrees of turn.
    const Quaternion relative = Quaternion::Inverse(Joint("LeftUpperLeg")->transform()->rotation()) *
                                knee->transform()->rotation();
    EXPECT_LT(Quaternion::Angle(relative, Quaternion::Euler(40, 0, 0)), 8.0f);
}

TEST_F(ActiveRagdollScene, AJointInWorldSpaceIsRefusedEveryStepAndKeepsItsTarget) {
    Build();
    ActiveRagdollJoint* knee = Joint("LeftLowerLeg");
    knee->GetConfigurableJoint()->SetConfiguredInWorldSpace(true);
    // A marker value: had the drive gone through, the twin's 40 degrees about x would have
    // replaced these 10 degrees about y.
    knee->GetConfigurableJoint()->SetTargetRotation(Quaternion::Euler(0, 10, 0));
    knee->TargetTransform()->SetLocalRotation(Quaternion::Euler(40, 0, 0));
    knee->FixedUpdate();
    knee->FixedUpdate();
    // Two calls give two messages, so the refusal is logged on each step rather than once. The
    // exact comparison also fails on any other error logged since the fixture was created.
    EXPECT_EQ(log->Messages(LogLevel::Error), (std::vector<std::string>{"needs joint local space", "needs joint local space"}));
    EXPECT_EQ(knee->GetConfigurableJoint()->targetRotation(), Quaternion::Euler(0, 10, 0));
}

}  // namespace
