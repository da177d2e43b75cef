// The ragdoll controller's gathering and mode switch, the animation blender's
// pairing and blend, and the humanoid IK controller's pass.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/animation/Animator.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "physics/HumanoidIKController.h"
#include "physics/RagdollAnimationBlender.h"
#include "physics/RagdollController.h"

namespace {

using namespace Engine;
using Utilities::HumanoidIKController;
using Utilities::RagdollAnimationBlender;
using Utilities::RagdollController;

// Builds small bone hierarchies by hand or from a template, runs one physics component on them and
// checks the resulting bodies, colliders and transforms. The base fixture owns the scene and the
// memory log, and makes the scene active for the length of a test; the blender and IK fixtures
// derive from it and add their own rigs. Nothing advances by itself: a test calls Initialize or
// Init first, then a mode switch, FixedUpdate, Physics::Simulate or Animator::Update, and reads
// the result straight after. Bone names and creation order matter, because the expected lists and
// the paths given to Find are written from them.
struct RagdollScene : ::testing::Test {
    Scene scene{"RagdollTest"};
    ScopedMemoryLog log;
    void SetUp() override {
        Log::SetStderrEnabled(false);
        Physics::ResetSettings();
        Scene::SetActive(&scene);
    }
    // Empties the scene before discarding, so that a report queued by the clearing goes too. The
    // active pointer is dropped while the scene member still exists; otherwise it would dangle
    // into the next test.
    void TearDown() override {
        scene.Clear();
        Physics::DiscardPendingReports();
        Scene::SetActive(nullptr);
    }
    // The parent is set before the position, so local is in the parent's frame. With a null parent
    // the object stays at the top of the scene and local is its world position.
    GameObject* Object(const std::string& name, GameObject* parent, Vector3 local = {}) {
        GameObject* go = scene.CreateGameObject(name);
        if (parent) go->transform()->SetParent(parent->transform(), false);
        go->transform()->SetLocalPosition(local);
        return go;
    }
    // A bone with a body and (unless told not to) a box collider.
    GameObject* Bone(const std::string& name, GameObject* parent, Vector3 local, bool collider = true) {
        // The box is 0.1 on a side, smaller than the 0.3 to 0.5 between neighbouring bones in
        // Skeleton, so connected bones do not start out overlapping.
        GameObject* go = Object(name, parent, local);
        go->AddComponent<Rigidbody>();
        if (collider) go->AddComponent<BoxCollider>()->SetSize({0.1f, 0.1f, 0.1f});
        return go;
    }
    // root > Hips > (Spine > Head), LeftLeg, RightLeg.
    GameObject* Skeleton(const std::string& rootName, Vector3 at) {
        // The root carries no body, only the five bones do. They are created depth first, which is
        // the order the gathering tests expect: Hips, Spine, Head, LeftLeg, RightLeg. Moving a
        // line here changes those expected lists and indices.
        GameObject* root = Object(rootName, nullptr, at);
        GameObject* hips = Bone("Hips", root, {0, 1, 0});
        GameObject* spine = Bone("Spine", hips, {0, 0.3f, 0});
        Bone("Head", spine, {0, 0.3f, 0});
        Bone("LeftLeg", hips, {-0.1f, -0.5f, 0});
        Bone("RightLeg", hips, {0.1f, -0.5f, 0});
        return root;
    }
    // Checks the mode through the controller's own walk over its body and collider pairs, so it
    // must run after Initialize: bodies that were not gathered are not looked at. Kinematic and
    // trigger go together, gravity is their opposite. The collider may be null for a bone that has
    // none.
    static void ExpectMode(RagdollController* c, bool ragdoll) {
        c->EachExec([&](Rigidbody* body, Collider* collider) {
            EXPECT_EQ(body->isKinematic(), !ragdoll) << body->gameObject()->name();
            EXPECT_EQ(body->useGravity(), ragdoll) << body->gameObject()->name();
            if (collider) {
                EXPECT_EQ(collider->isTrigger(), !ragdoll) << body->gameObject()->name();
            }
        });
    }
};

// Covers three things that decide the gathered list: the tag, the active state and the hierarchy
// order. Five bones less the two tagged ones leave three.
TEST_F(RagdollScene, InitializeGathersBodiesInHierarchyOrderLeavingOutTheTag) {
    GameObject* root = Skeleton("Character", {});
    GameObject* head = root->transform()->Find("Hips/Spine/Head")->gameObject();
    GameObject* leftLeg = root->transform()->Find("Hips/LeftLeg")->gameObject();
    head->SetTag("BlobPart");
    leftLeg->SetTag("BlobPart");
    GameObject* inactive = Bone("Inactive", root, {});
    // Carries no excluded tag, so its absence from the names below can only come from its being
    // inactive.
    inactive->SetActive(false);
    auto* c = root->AddComponent<RagdollController>();
    // Set before Initialize, which hands the layer to the bodies it gathers; the checks below find
    // 9 on Hips and still 0 on the tagged Head.
    c->SetPhysicsLayer(9);
    c->Initialize("BlobPart");
    std::vector<std::string> names;
    for (auto& b : c->Rigidbodies()) names.push_back(b->gameObject()->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Hips", "Spine", "RightLeg"}));
    EXPECT_EQ(c->Colliders().size(), 3u);
    EXPECT_EQ(root->transform()->Find("Hips")->gameObject()->layer(), 9);
    EXPECT_EQ(head->layer(), 0) << "left out: its layer stays";
    // The empty tag leaves nothing out; the lists grow (they are not cleared).
    c->Initialize("");
    // The first call gave 3 entries. The second adds Hips, Spine, Head, LeftLeg and RightLeg,
    // making 8 with Hips, Spine and RightLeg listed twice. The inactive bone is passed over again.
    EXPECT_EQ(c->Rigidbodies().size(), 3u + 5u);
}

// Switches off, on and off again, because a one-way check would miss a setting that is not put
// back. The animator must be enabled exactly when the ragdoll is off, or both would drive the same
// bones.
TEST_F(RagdollScene, ModeSwitchTurnsBodiesDynamicAndCollidersSolidAndBack) {
    GameObject* root = Skeleton("Character", {});
    // Created after the legs, so it is the last child of Hips and gets index 5, behind the five
    // skeleton bones at 0 to 4.
    GameObject* noCollider = Bone("Tail", root->transform()->Find("Hips")->gameObject(), {0, 0, -0.2f}, false);
    auto* animator = root->AddComponent<Animator>();
    auto* c = root->AddComponent<RagdollController>();
    c->SetAnimator(animator);
    c->SetRootRigidbody(root->transform()->Find("Hips")->gameObject()->GetComponent<Rigidbody>());
    c->Initialize("");
    // Six bodies give six collider entries even though the tail has no collider. The null entry
    // keeps both lists the same length, so one index means the same bone in each.
    EXPECT_EQ(c->Colliders().size(), 6u);
    EXPECT_EQ(c->Colliders()[5].Get(), nullptr) << "the tail (last in hierarchy order) has no collider";
    c->EnabledRagdoll(false);
    ExpectMode(c, false);
    EXPECT_TRUE(animator->enabled());
    c->EnabledRagdoll(true);
    ExpectMode(c, true);
    EXPECT_FALSE(animator->enabled());
    EXPECT_FALSE(noCollider->GetComponent<Rigidbody>()->isKinematic()) << "a bone without a collider falls too";
    // The ragdoll falls under gravity.
    const float y = c->RootRigidbody()->position().y;
    // Ten steps of 0.02 s are 0.2 s. Free fall at about 9.81 m/s² covers roughly 0.2 m in that
    // time, so the 0.05 m asked for below leaves room for the solver while still ruling out a body
    // that stands still.
    for (int i = 0; i < 10; ++i) Physics::Simulate(0.02f);
    EXPECT_LT(c->RootRigidbody()->position().y, y - 0.05f);
    c->EnabledRagdoll(false);
    ExpectMode(c, false);
    EXPECT_TRUE(animator->enabled());
}

// The only animator sits on an unrelated object and is never handed to the controller. It must
// stay enabled, which shows that the controller does not search the scene for one. The root body
// stays null too, since Initialize does not choose it.
TEST_F(RagdollScene, WithoutAnAnimatorOnlyBodiesAndCollidersChange) {
    GameObject* root = Skeleton("Character", {});
    auto* other = Object("Other", nullptr)->AddComponent<Animator>();
    auto* c = root->AddComponent<RagdollController>();
    c->Initialize("");
    c->EnabledRagdoll(true);
    ExpectMode(c, true);
    EXPECT_TRUE(other->enabled());
    EXPECT_EQ(c->RootRigidbody(), nullptr);
}

// Three copies of a skeleton and a blender wired to them, from a template.
struct BlenderScene : RagdollScene {
    // Both are filled in by Build, so a test calls Build before Find or any use of blender.
    GameObject* root = nullptr;
    RagdollAnimationBlender* blender = nullptr;
    // Makes one copy as template JSON. Ids are offsets from the copy's own: controller +1, Hips
    // +2, Spine +3, Head +4, second Head +9. Bases 10, 20 and 30 therefore never collide, the
    // highest id of the physics copy being 29.
    static nlohmann::json Copy(const std::string& name, int id, float x, bool duplicateHead = false) {
        auto bone = [](const std::string& n, int bid, nlohmann::json local, nlohmann::json children) {
            return nlohmann::json{{"name", n}, {"id", bid}, {"transform", {{"position", local}}},
                                  {"components", nlohmann::json::array({{{"type", "Rigidbody"}},
                                                                       {{"type", "SphereCollider"}, {"fields", {{"radius", 0.05}}}}})},
                                  {"children", children}};
        };
        nlohmann::json headKids = nlohmann::json::array();
        // The second Head hangs below the first, so a walk from the root down meets the first one
        // earlier. That order is what the duplicate test relies on.
        if (duplicateHead) headKids.push_back(bone("Head", id + 9, {0, 0.1, 0}, nlohmann::json::array()));
        nlohmann::json spine = bone("Spine", id + 3, {0, 0.3, 0},
                                    nlohmann::json::array({bone("Head", id + 4, {0, 0.3, 0}, headKids)}));
        nlohmann::json hips = bone("Hips", id + 2, {0, 1, 0}, nlohmann::json::array({spine}));
        return {{"name", name}, {"id", id}, {"transform", {{"position", {x, 0, 0}}}},
                {"components", nlohmann::json::array({{{"type", "RagdollController"}, {"id", id + 1}}})},
                {"children", nlohmann::json::array({hips})}};
    }
    // The refs name each copy's controller and Hips: 11 and 12 are Visible's, 21 and 22 Physics',
    // 31 and 32 Animation's. The copies stand at x = 0, 3 and -3, so a bone's position alone tells
    // which twin it follows. Returns void because ASSERT_NE needs that.
    void Build(float rate, bool duplicateHead = false) {
        nlohmann::json t = {
            {"name", "Blend"},
            {"components", nlohmann::json::array({{{"type", "RagdollAnimationBlender"},
                                                   {"fields",
                                                    {{"_visibleMeshRagdollController", {{"ref", 11}}},
                                                     {"_visibleMeshBoneRoot", {{"ref", 12}}},
                                                     {"_targetRagdollController", {{"ref", 21}}},
                                                     {"_targetRagdollBoneRoot", {{"ref", 22}}},
                                                     {"_targetAnimatorRagdollController", {{"ref", 31}}},
                                                     {"_targetAnimationBoneRoot", {{"ref", 32}}},
                                                     {"_blendRate", rate}}}}})},
            {"children", nlohmann::json::array({Copy("Visible", 10, 0), Copy("Physics", 20, 3, duplicateHead),
                                                Copy("Animation", 30, -3)})}};
        root = Instantiate(Template::FromJson(t));
        ASSERT_NE(root, nullptr);
        blender = root->GetComponent<RagdollAnimationBlender>();
        // Pairing and the starting modes are set up here by hand, before any FixedUpdate.
        blender->Init();
    }
    Transform* Find(const std::string& path) const { return root->transform()->Find(path); }
};

// The count is 4 for three bones, since Hips is entered once as the root and once more in the
// walk. Head, the deepest bone, is therefore at index 3.
TEST_F(BlenderScene, InitPairsBonesByNameAndPreparesTheCopies) {
    Build(0.0f);
    // The roots (the Hips of each copy), then every visible bone from the root down
    // (the root again): Hips, Spine, Head.
    ASSERT_EQ(blender->SyncTargets().size(), 4u);
    // Init logs the number of pairs as its last info message, so an info line added after it would
    // break this check.
    EXPECT_EQ(log->Messages(LogLevel::Info).back(), "4");
    const auto& head = blender->SyncTargets()[3];
    EXPECT_EQ(head.TargetTransform.Get(), Find("Visible/Hips/Spine/Head"));
    EXPECT_EQ(head.RagdollTransform.Get(), Find("Physics/Hips/Spine/Head"));
    EXPECT_EQ(head.AnimationTransform.Get(), Find("Animation/Hips/Spine/Head"));
    // Visible and animation copies are kinematic triggers, the physics copy a full ragdoll.
    auto* visible = Find("Visible/Hips")->GetComponent<Rigidbody>();
    auto* physics = Find("Physics/Hips")->GetComponent<Rigidbody>();
    auto* animation = Find("Animation/Hips")->GetComponent<Rigidbody>();
    EXPECT_TRUE(visible->isKinematic());
    EXPECT_TRUE(Find("Visible/Hips")->GetComponent<Collider>()->isTrigger());
    EXPECT_FALSE(physics->isKinematic());
    EXPECT_FALSE(Find("Physics/Hips")->GetComponent<Collider>()->isTrigger());
    EXPECT_TRUE(animation->isKinematic());
    EXPECT_TRUE(Find("Animation/Hips")->GetComponent<Collider>()->isTrigger());
}

// The physics engine is not stepped here, so the physics copy keeps the pose set below and only
// the blend moves the visible bones. Turning Spine by 40 and -40 degrees also carries the two
// Heads to different places, which tests the children as well.
TEST_F(BlenderScene, BlendRatePlacesVisibleBonesBetweenTheTwinsClampedToOne) {
    Build(0.0f);
    Find("Physics/Hips/Spine")->SetRotation(Quaternion::Euler(0, 0, 40));
    Find("Animation/Hips/Spine")->SetRotation(Quaternion::Euler(0, 0, -40));
    struct Case {
        float rate;
        const char* twin;
    };
    // The rates run from one end to the other, so the visible bones have to travel from x = 3 to x
    // = -3. The last case must give the same pose as 1.0; an unclamped 1.5 would put Hips at x =
    // -6.
    for (const Case c : {Case{0.0f, "Physics"}, Case{1.0f, "Animation"}, Case{1.5f, "Animation"}}) {
        blender->SetBlendRate(c.rate);
        blender->FixedUpdate();
        for (const char* bone : {"Hips", "Hips/Spine", "Hips/Spine/Head"}) {
            Transform* v = Find(std::string("Visible/") + bone);
            Transform* t = Find(std::string(c.twin) + "/" + bone);
            EXPECT_LT((v->position() - t->position()).Magnitude(), 1e-4f) << c.rate << " " << bone;
            EXPECT_LT(Quaternion::Angle(v->rotation(), t->rotation()), 0.05f) << c.rate << " " << bone;
        }
    }
    // Half way between (3, 1, 0) and (-3, 1, 0) is (0, 1, 0), and half way between 40 and -40
    // degrees about z is no turn at all.
    blender->SetBlendRate(0.5f);
    blender->FixedUpdate();
    const Vector3 mid = (Find("Physics/Hips")->position() + Find("Animation/Hips")->position()) * 0.5f;
    EXPECT_LT((Find("Visible/Hips")->position() - mid).Magnitude(), 1e-4f);
    EXPECT_LT(Quaternion::Angle(Find("Visible/Hips/Spine")->rotation(), Quaternion::identity), 0.05f);
}

// Only the physics copy has the extra Head. The list follows the visible bones, so its length
// stays 4, and the path checked has one Head in it, not Head/Head.
TEST_F(BlenderScene, ADuplicateNameIsPairedWithItsFirstOccurrence) {
    Build(0.0f, true);
    ASSERT_EQ(blender->SyncTargets().size(), 4u);
    const auto& head = blender->SyncTargets()[3];
    EXPECT_EQ(head.RagdollTransform.Get(), Find("Physics/Hips/Spine/Head"));
}

// ---- humanoid IK ----

struct IKScene : RagdollScene {
    GameObject* rig = nullptr;
    Animator* animator = nullptr;
    HumanoidIKController* ik = nullptr;
    Transform *foot = nullptr, *hand = nullptr;
    // The knee is set 0.03 forward and the elbow 0.02 back, so neither limb starts out straight.
    // The leg reaches about 1.0 and the arm about 0.6, which the targets in the tests stay within.
    void SetUp() override {
        RagdollScene::SetUp();
        rig = Object("Rig", nullptr);
        GameObject* hips = Object("Hips", rig, {0, 1, 0});
        GameObject* upper = Object("LeftUpperLeg", hips, {-0.1f, 0, 0});
        GameObject* lower = Object("LeftLowerLeg", upper, {0, -0.5f, 0.03f});
        foot = Object("LeftFoot", lower, {0, -0.5f, -0.03f})->transform();
        GameObject* arm = Object("RightUpperArm", hips, {0.2f, 0.5f, 0});
        GameObject* fore = Object("RightLowerArm", arm, {0.05f, -0.3f, -0.02f});
        hand = Object("RightHand", fore, {0, -0.3f, 0.02f})->transform();
        animator = rig->AddComponent<Animator>();
        AnimatorLayer base;
        // The tests see the controller's work through Animator::Update, so the base layer needs
        // its IK pass switched on.
        base.ikPass = true;
        animator->SetLayers({base});
        // Added after the animator, so that the controller finds this one; on an object without an
        // animator it adds its own.
        ik = rig->AddComponent<HumanoidIKController>();
    }
    // One weight serves goal position, goal rotation and hint, so a test can tell from any of the
    // three which entry was applied. Both targets are left empty.
    HumanoidIKController::IKControlInfo Info(AvatarIKGoal goal, AvatarIKHint hint, float w) {
        HumanoidIKController::IKControlInfo i;
        i.AvatorIKGoal = goal;
        i.AvatorIKHint = hint;
        i.PositionWeight = w;
        i.RotationWeight = w;
        i.HintPositionWeight = w;
        return i;
    }
};

// The hand entry gets no hint target and must reach its goal all the same. Distances are within
// reach: the foot target is about 0.76 from the hip joint, the hand target about 0.47 from the
// shoulder.
TEST_F(IKScene, PinsLimbsToTargetsReadAfreshEveryPass) {
    EXPECT_EQ(ik->GetAnimator(), animator);
    ik->IKControlInfos() = {Info(AvatarIKGoal::LeftFoot, AvatarIKHint::LeftKnee, 1),
                            Info(AvatarIKGoal::RightHand, AvatarIKHint::RightElbow, 1)};
    GameObject* footTarget = Object("FootTarget", nullptr, {-0.1f, 0.3f, 0.3f});
    footTarget->transform()->SetRotation(Quaternion::Euler(20, 0, 0));
    GameObject* knee = Object("Knee", nullptr, {-0.1f, 0.6f, 2});
    GameObject* handTarget = Object("HandTarget", nullptr, {0.4f, 1.2f, 0.3f});
    ik->SetIKTarget(AvatarIKGoal::LeftFoot, footTarget->transform());
    ik->SetIKHintTarget(AvatarIKHint::LeftKnee, knee->transform());
    ik->SetIKTarget(AvatarIKGoal::RightHand, handTarget->transform());
    ik->SetIKTarget(AvatarIKGoal::LeftHand, handTarget->transform());  // no entry: nothing happens
    animator->Update(0.02f);
    EXPECT_LT((foot->position() - footTarget->transform()->position()).Magnitude(), 1e-3f);
    EXPECT_LT(Quaternion::Angle(foot->rotation(), footTarget->transform()->rotation()), 0.1f);
    EXPECT_LT((hand->position() - handTarget->transform()->position()).Magnitude(), 1e-3f);
    // The point half way from the hip joint to the foot target is at z = 0.15. The two leg halves
    // are equally long, so the knee ends up in front of or behind that point: about 0.45 towards
    // the hint at z = 2, about -0.15 the other way.
    EXPECT_GT(animator->GetBoneTransform(HumanBodyBones::LeftLowerLeg)->position().z, 0.15f) << "knee towards the hint";
    // Only the transform moves and no setter is called again, so the foot can follow only if the
    // pass reads the target's position anew.
    footTarget->transform()->SetPosition({-0.1f, 0.4f, 0.1f});
    animator->Update(0.02f);
    EXPECT_LT((foot->position() - footTarget->transform()->position()).Magnitude(), 1e-3f);
}

// Entries are applied in list order and write to the same goal, so the last one with a target
// decides. Weights 1 and 0.5 and targets on opposite sides in z show which entry that was.
TEST_F(IKScene, TwoEntriesForOneGoalTheLaterWinsAndAClearedTargetStopsItsEntry) {
    ik->IKControlInfos() = {Info(AvatarIKGoal::LeftFoot, AvatarIKHint::LeftKnee, 1),
                            Info(AvatarIKGoal::LeftFoot, AvatarIKHint::LeftKnee, 0.5f)};
    GameObject* a = Object("A", nullptr, {-0.1f, 0.3f, 0.3f});
    GameObject* b = Object("B", nullptr, {-0.1f, 0.3f, -0.3f});
    GameObject* hint = Object("Hint", nullptr, {-0.1f, 0.6f, 2});
    ik->SetIKTarget(AvatarIKGoal::LeftFoot, a->transform());
    EXPECT_EQ(ik->IKControlInfos()[1].IKGoalTarget.Get(), nullptr) << "only the first entry gets the target";
    // SetIKTarget stops at the first matching entry, so the second one is filled in directly.
    ik->IKControlInfos()[1].IKGoalTarget = Ref<Transform>(b->transform());
    ik->IKControlInfos()[1].IKHintTarget = Ref<Transform>(hint->transform());
    animator->Update(0.02f);
    EXPECT_FLOAT_EQ(animator->GetIKPositionWeight(AvatarIKGoal::LeftFoot), 0.5f);
    EXPECT_EQ(animator->GetIKPosition(AvatarIKGoal::LeftFoot), b->transform()->position());
    EXPECT_FLOAT_EQ(animator->GetIKHintPositionWeight(AvatarIKHint::LeftKnee), 0.5f);
    // Cleared: that entry sets neither its goal nor its hint any more.
    ik->IKControlInfos()[1].IKGoalTarget.Reset();
    animator->Update(0.02f);
    EXPECT_FLOAT_EQ(animator->GetIKPositionWeight(AvatarIKGoal::LeftFoot), 1);
    EXPECT_EQ(animator->GetIKPosition(AvatarIKGoal::LeftFoot), a->transform()->position());
    // The hint weight was 0.5 after the pass before. Reading 0 now shows that weights are not
    // carried over from one pass to the next.
    EXPECT_FLOAT_EQ(animator->GetIKHintPositionWeight(AvatarIKHint::LeftKnee), 0) << "the first entry has no hint";
}

// The missing animator is added and reported in the log, so GetAnimator is usable straight after
// AddComponent.
TEST_F(IKScene, AnObjectWithoutAnAnimatorGetsOne) {
    GameObject* lone = Object("Lone", nullptr);
    auto* c = lone->AddComponent<HumanoidIKController>();
    EXPECT_NE(c->GetAnimator(), nullptr);
    EXPECT_TRUE(log->Contains("has no animator"));
}

}  // namespace
