// The metal human: its parts' states, the shader inputs of a known pose, and the
// demo's controls; built from the shipped MetalHuman template.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "liquid/BlobHumanController.h"
#include "physics/RagdollController.h"

namespace {

using namespace Engine;
using namespace Raymarching;

// Runs a human made of eleven blob parts through its states and reads back what it writes to its
// material. Each test starts from a fresh template instance; Initialize moves the parts off the
// skeleton, makes them follow their bones and sets the Standing state. ChangeState then switches
// the parts between following bones and being simulated, while ManualUpdate copies the parts'
// transforms and the ragdoll flag outward. No frame loop runs, so tests call ManualUpdate,
// LateUpdate and Physics::Simulate themselves. Physics settings and the active scene are static,
// so the fixture resets them around each test.
struct MetalHuman : ::testing::Test {
    Scene scene{"MetalHumanTest"};
    ScopedMemoryLog log;
    GameObject* root = nullptr;
    BlobHumanController* human = nullptr;

    void SetUp() override {
        Log::SetStderrEnabled(false);
        Physics::ResetSettings();
        Scene::SetActive(&scene);
        root = Instantiate("Prefabs/MetalHuman");
        // A fatal failure in SetUp skips the test body, which is why the tests use root and human
        // without checking them.
        ASSERT_NE(root, nullptr);
        human = root->GetComponent<BlobHumanController>();
        ASSERT_NE(human, nullptr);
    }
    void TearDown() override {
        scene.Clear();
        Physics::DiscardPendingReports();
        Scene::SetActive(nullptr);
    }
    // Gives the first part of the type, or null if there is none. Callers use the result
    // unchecked, so a missing part would crash the test rather than fail it.
    BlobBodyParts* Part(BlobBodyPartsType type) const {
        for (const auto& p : human->BlobBodyPartsList())
            if (p && p->GetBlobBodyPartsType() == type) return p.Get();
        return nullptr;
    }
    Vector4 Vec(const std::string& name) const { return human->CachedMaterial()->GetVector(name); }
    // Asks whether the property was ever stored instead of reading its value, so an input never
    // written can be told from one written as zero.
    bool Written(const std::string& name) const {
        return human->CachedMaterial()->sheet().Has(Shader::PropertyToID(name));
    }
};

// The tolerance is absolute and applies to each component separately, not to the distance between
// the vectors.
void ExpectNear(Vector4 a, Vector4 b, float eps, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
    EXPECT_NEAR(a.w, b.w, eps) << what;
}

TEST_F(MetalHuman, InitializeStandsEveryPartAsAKinematicTriggerOnItsBone) {
    EXPECT_EQ(human->CurrentBlobHumanState(), BlobHumanState::None);
    human->Initialize();
    EXPECT_EQ(human->CurrentBlobHumanState(), BlobHumanState::Standing);
    ASSERT_EQ(human->BlobBodyPartsList().size(), 11u);
    // This is the order of the part list. The shape array sent to the shader has its own order:
    // the head is 0 here but 2 there.
    const BlobBodyPartsType order[] = {BlobBodyPartsType::Head,          BlobBodyPartsType::Body,
                                       BlobBodyPartsType::Hips,          BlobBodyPartsType::LeftUpperArm,
                                       BlobBodyPartsType::LeftLowerArm,  BlobBodyPartsType::RightUpperArm,
                                       BlobBodyPartsType::RightLowerArm, BlobBodyPartsType::LeftUpperLeg,
                                       BlobBodyPartsType::LeftLowerLeg,  BlobBodyPartsType::RightUpperLeg,
                                       BlobBodyPartsType::RightLowerLeg};
    for (size_t i = 0; i < 11; ++i) {
        BlobBodyParts* part = human->BlobBodyPartsList()[i].Get();
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->GetBlobBodyPartsType(), order[i]);
        // A standing part is placed by its bone, so physics must neither move it nor let it push
        // other bodies.
        EXPECT_TRUE(part->GetRigidbody()->isKinematic());
        EXPECT_TRUE(part->GetComponent<Collider>()->isTrigger());
        EXPECT_EQ(part->GetComponent<SpringJoint>(), nullptr) << "the template's joint is kept as settings only";
        // The saved values outlive the removed joint, and the Liquid state needs them to build a
        // new one.
        ASSERT_NE(part->DefaultSpringJointValues(), nullptr);
        EXPECT_EQ(part->transform()->parent()->gameObject()->name(), "BlobParts");
        EXPECT_NE(part->TargetBoneTransform(), nullptr);
        // Only the hips are the core, the body to which the other ten parts are tied when liquid.
        EXPECT_EQ(part->IsCore(), order[i] == BlobBodyPartsType::Hips);
    }
    EXPECT_FLOAT_EQ(Part(BlobBodyPartsType::LeftUpperArm)->DefaultSpringJointValues()->Value(), 45);
    EXPECT_FALSE(log->Contains("has not spring joint"));
    // The ragdoll left the parts out: it holds the skeleton's eleven bones only.
    auto* ragdoll = root->GetComponent<Utilities::RagdollController>();
    // There are eleven parts as well as eleven bones, so the count alone can't tell them apart;
    // the tag check below does.
    EXPECT_EQ(ragdoll->Rigidbodies().size(), 11u);
    for (const auto& body : ragdoll->Rigidbodies()) EXPECT_NE(body->gameObject()->tag(), "BlobPart");
    // One material copy for the cover and every part.
    auto& material = human->CachedMaterial();
    ASSERT_TRUE(material);
    // Compares pointers, not contents: with one shared material, a single write reaches the cover
    // and the parts alike.
    EXPECT_EQ(root->transform()->Find("Cover")->GetComponent<MeshRenderer>()->sharedMaterial(), material);
    EXPECT_EQ(Part(BlobBodyPartsType::Head)->GetComponentInChildren<MeshRenderer>()->sharedMaterial(), material);
}

TEST_F(MetalHuman, PartsFollowTheirBonesAfterTheFrameUpdates) {
    human->Initialize();
    BlobBodyParts* arm = Part(BlobBodyPartsType::LeftLowerArm);
    Transform* bone = arm->TargetBoneTransform();
    // The part's place in bone space is taken before the bone turns. Afterwards the same local
    // point, carried through the turned bone, is where the part must be.
    const Vector3 local = bone->InverseTransformPoint(arm->transform()->position());
    bone->SetRotation(Quaternion::Euler(-60, 0, 0));
    arm->LateUpdate();
    EXPECT_LT((arm->transform()->position() - bone->TransformPoint(local)).Magnitude(), 1e-4f);
}

TEST_F(MetalHuman, AKnownPoseReachesTheMaterial) {
    human->Initialize();
    human->SetRayNum(20);
    BlobBodyParts* head = Part(BlobBodyPartsType::Head);
    BlobBodyParts* shin = Part(BlobBodyPartsType::LeftLowerLeg);  // a box
    BlobBodyParts* thigh = Part(BlobBodyPartsType::RightUpperLeg);  // a capsule
    // The pose is set on the parts themselves. LateUpdate must not run before ManualUpdate here,
    // as it would put the parts back on their bones.
    head->transform()->SetPositionAndRotation({0.1f, 1.7f, 0.2f}, Quaternion::Euler(0, -90, 0));
    // The offset lies along the axis of the turn, so the rotation leaves it unchanged and y
    // becomes 1.7 + 0.05 = 1.75.
    head->SetCenterOffset({0, 0.05f, 0});
    shin->transform()->SetPositionAndRotation({-0.1f, 0.3f, 0}, Quaternion::identity);
    human->ManualUpdate();
    EXPECT_FLOAT_EQ(human->CachedMaterial()->GetFloat("_RayNum"), 20);
    ExpectNear(Vec("_HeadPosition"), {0.1f, 1.75f, 0.2f, 1}, 1e-5f, "position plus the centre offset");
    // -90 degrees about y is sent as 270 degrees in radians.
    ExpectNear(Vec("_HeadRotation"), {0, 4.712389f, 0, 1}, 1e-4f, "rotation");
    EXPECT_FLOAT_EQ(human->CachedMaterial()->GetFloat("_HeadScale"), head->SphereScale());
    // A box part sends its capsule scale, whereas the head, a sphere, sends its sphere scale.
    EXPECT_FLOAT_EQ(human->CachedMaterial()->GetFloat("_LeftLowerLegScale"), shin->CapsuleScale());
    // The offset is the world position of the Upper child minus the part's position, so it doesn't
    // contain the place where the part stands.
    const Vector3 up = root->transform()->Find("BlobParts/Blob LeftLowerLeg/Upper")->position() - Vector3(-0.1f, 0.3f, 0);
    ExpectNear(Vec("_LeftLowerLegCapsuleUpperOffset"), {up.x, up.y, up.z, 1}, 1e-5f, "upper offset");
    EXPECT_GT(Vec("_LeftLowerLegCapsuleUpperOffset").y, 0.15f);
    EXPECT_LT(Vec("_LeftLowerLegCapsuleLowerOffset").y, -0.15f);
    EXPECT_GT(Vec("_RightUpperLegCapsuleUpperOffset").y, 0.1f);
    (void)thigh;
    // The shapes in part order, for the shader.
    const auto shapes = human->CachedMaterial()->GetFloatArray("_PartShapeTypes");
    ASSERT_EQ(shapes.size(), 11u);
    // The left lower leg and the right upper leg have the same index, 8 and 9, in the part list
    // and in this array, but the head doesn't. Don't index one with the order of the other.
    EXPECT_FLOAT_EQ(shapes[2], 0.0f) << "head: sphere";
    EXPECT_FLOAT_EQ(shapes[8], 1.0f) << "left lower leg: box";
    EXPECT_FLOAT_EQ(shapes[9], 2.0f) << "right upper leg: capsule";
}

TEST_F(MetalHuman, ASpherePartWritesNoOffsetsAndABoxNoBoxScale) {
    // The left upper arm turned into a sphere: its offsets are not written.
    BlobBodyParts* arm = root->transform()->Find("Hips/Spine/Chest/LeftShoulder/LeftUpperArm/Blob LeftUpperArm")
                             ->GetComponent<BlobBodyParts>();
    // The part is looked up under its arm bone because Initialize has not yet moved it to
    // BlobParts; the shape must be set before that call as well.
    arm->SetShape(BlobBodyPartsType::LeftUpperArm, BlobBodyShapeType::Sphere);
    // The two scales differ so that the value in the material, 0.3, shows that the sphere scale
    // was picked and not the capsule's 0.1.
    arm->SetScales(0.3f, 0.1f);
    human->Initialize();
    human->ManualUpdate();
    EXPECT_FLOAT_EQ(human->CachedMaterial()->GetFloat("_LeftUpperArmScale"), 0.3f);
    EXPECT_FALSE(Written("_LeftUpperArmCapsuleUpperOffset"));
    EXPECT_FALSE(Written("_LeftUpperArmCapsuleLowerOffset"));
    // The neighbouring part still writes its offset, which shows that the two missing above are
    // due to the sphere shape.
    EXPECT_TRUE(Written("_LeftLowerArmCapsuleUpperOffset"));
    // The left lower leg is a box, and even so no separate box scale is sent.
    EXPECT_FALSE(Written("_BoxScale"));
}

TEST_F(MetalHuman, LiquidSpringsThePartsToTheCoreAndStandingTakesThemBack) {
    human->Initialize();
    BlobBodyParts* core = Part(BlobBodyPartsType::Hips);
    human->ChangeState(BlobHumanState::Liquid);
    EXPECT_EQ(human->CurrentBlobHumanState(), BlobHumanState::Liquid);
    for (const auto& p : human->BlobBodyPartsList()) {
        EXPECT_TRUE(p->IsLiquid());
        // From here physics moves the part: it falls, collides and is no longer carried by its
        // bone.
        EXPECT_FALSE(p->GetRigidbody()->isKinematic());
        EXPECT_TRUE(p->GetRigidbody()->useGravity());
        EXPECT_FALSE(p->GetComponent<Collider>()->isTrigger());
        // The core is the body the joints connect to, so it gets none itself.
        if (p.Get() == core) {
            EXPECT_EQ(p->GetComponent<SpringJoint>(), nullptr);
            continue;
        }
        SpringJoint* joint = p->GetComponent<SpringJoint>();
        ASSERT_NE(joint, nullptr);
        EXPECT_EQ(p->SelfSpringJoint(), joint);
        EXPECT_EQ(joint->connectedBody(), core->GetRigidbody());
        // The spring comes back as 45, the figure the left upper arm's saved settings held after
        // Initialize.
        EXPECT_FLOAT_EQ(joint->spring(), 45);
        EXPECT_FLOAT_EQ(joint->maxDistance(), 0.18f);
    }
    EXPECT_TRUE(log->Contains("[BlobBodyParts.ActiveLiquid] name: Blob Head"));
    // Again: nothing happens (one joint each, no new log lines).
    log.sink().Clear();
    // The log was emptied just before, so an ActiveLiquid line found now could only come from this
    // repeated call.
    human->ChangeState(BlobHumanState::Liquid);
    EXPECT_FALSE(log->Contains("ActiveLiquid"));
    // GetComponent would return one joint even if a second had been added, so the joints are
    // counted.
    EXPECT_EQ(Part(BlobBodyPartsType::Head)->GetComponents<SpringJoint>().size(), 1u);
    // None only changes the state value.
    human->ChangeState(BlobHumanState::None);
    EXPECT_EQ(human->CurrentBlobHumanState(), BlobHumanState::None);
    // After None the state value and the parts disagree: the state no longer says Liquid, but the
    // parts still are.
    EXPECT_TRUE(Part(BlobBodyPartsType::Head)->IsLiquid());
    // The parts fall while liquid.
    const float y = Part(BlobBodyPartsType::Head)->transform()->position().y;
    // Twenty steps of 0.02 s make 0.4 s of simulated time. The bound of 0.1 asks only for a clear
    // drop, as the springs hold the parts back.
    for (int i = 0; i < 20; ++i) Physics::Simulate(0.02f);
    EXPECT_LT(Part(BlobBodyPartsType::Head)->transform()->position().y, y - 0.1f);
    // The state value is None at this point, not Liquid, so the way back to Standing must not
    // depend on the previous state being Liquid.
    human->ChangeState(BlobHumanState::Standing);
    for (const auto& p : human->BlobBodyPartsList()) {
        EXPECT_FALSE(p->IsLiquid());
        EXPECT_TRUE(p->GetRigidbody()->isKinematic());
        EXPECT_TRUE(p->GetComponent<Collider>()->isTrigger());
        EXPECT_EQ(p->GetComponent<SpringJoint>(), nullptr);
        // Standing alone is not relied on to move the part; this call puts it on its bone, which
        // the height check below needs.
        p->LateUpdate();
    }
    EXPECT_GT(Part(BlobBodyPartsType::Head)->transform()->position().y, 1.5f) << "back on its bone";
}

TEST_F(MetalHuman, RagdollFlagIsAppliedEveryFrame) {
    human->Initialize();
    auto* ragdoll = root->GetComponent<Utilities::RagdollController>();
    human->ManualUpdate();
    // The flag is still unset, so the frame step keeps the bones kinematic and leaves them to the
    // animator.
    EXPECT_TRUE(ragdoll->RootRigidbody()->isKinematic());
    EXPECT_TRUE(root->GetComponent<Animator>()->enabled());
    // Sets the flag only; the checks come after the ManualUpdate that applies it.
    human->SetRagdollEnabled(true);
    human->ManualUpdate();
    EXPECT_FALSE(ragdoll->RootRigidbody()->isKinematic());
    // The two switch in opposite directions: with the bones simulated, a running animator would
    // write over their poses.
    EXPECT_FALSE(root->GetComponent<Animator>()->enabled());
}

}  // namespace
