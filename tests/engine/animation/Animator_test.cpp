// The animator: clip sampling against hand values, cross-fade weights, layers,
// humanoid bone lookup, the two-bone IK solver and the IK pass, animation events
// per loop, clip files, and the place of the animator in the engine's frame.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorHandler.h"
#include "engine/animation/TwoBoneIK.h"
#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace {

using namespace Engine;

constexpr float kEps = 1e-4f;

// The extra text names the case in a failure message, since several calls in one test fail on the
// same lines here.
void ExpectNear(Vector3 a, Vector3 b, float eps, const std::string& what = "") {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

// The values are four wide for every property: x, y, z, w for rotations, while positions and
// scales use the first three. Times are seconds in ascending order.
AnimationChannel Channel(std::string path, AnimationProperty property, AnimationInterpolation interpolation,
                         std::vector<float> times, std::vector<Vector4> values) {
    AnimationChannel c;
    c.path = std::move(path);
    c.property = property;
    c.interpolation = interpolation;
    c.times = std::move(times);
    c.values = std::move(values);
    return c;
}

// Keeps the component order x, y, z, w, the same order in which the tests turn a sample back into
// a Quaternion.
Vector4 Q(Quaternion q) { return {q.x, q.y, q.z, q.w}; }

// ---- sampling ----

TEST(AnimationChannel, LinearStepAndCubicMatchHandValuesAtAndBetweenKeys) {
    const auto linear = Channel("Bone", AnimationProperty::Position, AnimationInterpolation::Linear, {0, 1, 3},
                                {{0, 0, 0, 0}, {2, 4, 0, 0}, {2, 0, -6, 0}});
    ExpectNear(Vector3(linear.Sample(0).x, linear.Sample(0).y, linear.Sample(0).z), {0, 0, 0}, kEps, "first key");
    const Vector4 a = linear.Sample(0.25f);
    ExpectNear({a.x, a.y, a.z}, {0.5f, 1, 0}, kEps, "a quarter into the first interval");
    // The keys are unevenly spaced, so the fraction must use this interval's own length: (2.5 - 1)
    // / 2 = 0.75. Then y goes from 4 to 1 and z from 0 to -4.5.
    const Vector4 b = linear.Sample(2.5f);  // three quarters into [1, 3]
    ExpectNear({b.x, b.y, b.z}, {2, 1, -4.5f}, kEps, "between the last keys");
    // Outside its keys a channel holds the nearest key's value and does not extrapolate.
    const Vector4 before = linear.Sample(-1), after = linear.Sample(10);
    ExpectNear({before.x, before.y, before.z}, {0, 0, 0}, kEps, "before the first key");
    ExpectNear({after.x, after.y, after.z}, {2, 0, -6}, kEps, "after the last key");

    const auto step = Channel("Bone", AnimationProperty::Scale, AnimationInterpolation::Step, {0, 1},
                              {{1, 1, 1, 0}, {3, 3, 3, 0}});
    // A step key takes over exactly at its own time: just before 1 the old value still holds, at 1
    // the new one does.
    EXPECT_FLOAT_EQ(step.Sample(0.999f).x, 1);
    EXPECT_FLOAT_EQ(step.Sample(1.0f).x, 3);

    // Hermite: p0 = 0, out-tangent 2/s, p1 = 1, in-tangent 0, over a 2 s interval;
    // at u = 0.5: h00 = 0.5, h10 = 0.125, h01 = 0.5, h11 = -0.125 -> 0.125 * 2 * 2 + 0.5 = 1.0.
    const auto cubic = Channel("Bone", AnimationProperty::Position, AnimationInterpolation::CubicSpline, {0, 2},
                               {{0, 0, 0, 0}, {0, 0, 0, 0}, {2, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}});
    // Cubic channels store three values per key, in the order in-tangent, value, out-tangent, so
    // two keys need six entries. The tangents are per second and are scaled by the interval length
    // of 2.
    EXPECT_NEAR(cubic.Sample(1).x, 1.0f, kEps);
    EXPECT_NEAR(cubic.Sample(0).x, 0.0f, kEps);
    // On a key the curve gives the middle entry of its triple, here the fifth value, and not one
    // of the tangents.
    EXPECT_NEAR(cubic.Sample(2).x, 1.0f, kEps);
    // u = 0.25: h00 = 0.84375, h10 = 0.140625, h01 = 0.15625 -> 0.140625 * 4 + 0.15625 = 0.71875.
    EXPECT_NEAR(cubic.Sample(0.5f).x, 0.71875f, kEps);
}

TEST(AnimationChannel, RotationsInterpolateAlongTheGreatArc) {
    const auto rot = Channel("Bone", AnimationProperty::Rotation, AnimationInterpolation::Linear, {0, 1},
                             {Q(Quaternion::identity), Q(Quaternion::Euler(0, 90, 0))});
    const Vector4 v = rot.Sample(0.5f);
    const Quaternion q(v.x, v.y, v.z, v.w);
    // Halfway through a turn of 90 degrees is 45. Comparing the angle between rotations, not the
    // components, lets q and -q count as equal.
    EXPECT_NEAR(Quaternion::Angle(q, Quaternion::Euler(0, 45, 0)), 0.0f, 0.01f);
    // A key stored with the opposite sign is the same rotation: the short way still.
    const auto flipped = Channel("Bone", AnimationProperty::Rotation, AnimationInterpolation::Linear, {0, 1},
                                 {Q(Quaternion::identity), Vector4(0, -std::sin(0.785398f), 0, -std::cos(0.785398f))});
    // 0.785398 is half of 90 degrees in radians, with all signs flipped. Without choosing the
    // nearer sign, the halfway pose would lie on the long arc at -135 degrees instead of 45.
    const Vector4 f = flipped.Sample(0.5f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion(f.x, f.y, f.z, f.w), Quaternion::Euler(0, 45, 0)), 0.0f, 0.01f);
}

TEST(AnimationClip, ClipTimeWrapsLoopsAndHoldsTheEndOtherwise) {
    AnimationClip clip;
    clip.SetLength(2);
    // A looping clip wraps: 5 s in a clip of 2 s is 1 s into the third pass. Without looping the
    // time is clamped to [0, 2], which the next checks show at both ends.
    EXPECT_FLOAT_EQ(clip.ClipTime(5.0f), 1.0f);
    clip.SetLoop(false);
    EXPECT_FLOAT_EQ(clip.ClipTime(5.0f), 2.0f);
    EXPECT_FLOAT_EQ(clip.ClipTime(-1.0f), 0.0f);
}

// ---- a small skeleton ----

// Rig (animator) > Hips > LeftUpperLeg > LeftLowerLeg > LeftFoot, a leg of two
// bones of length 0.5 hanging down, the knee a little forward.
struct Rig : ::testing::Test {
    Scene scene{"AnimatorTest"};
    GameObject* rig = nullptr;
    Transform *hips = nullptr, *upper = nullptr, *lower = nullptr, *foot = nullptr;
    Animator* animator = nullptr;

    void SetUp() override {
        Log::SetStderrEnabled(false);
        Scene::SetActive(&scene);
        rig = scene.CreateGameObject("Rig");
        // Parents first and then sets the local position, so each offset is relative to the parent
        // bone. The parents must exist already, hence the order from the hips down to the foot.
        auto bone = [&](const std::string& name, Transform* parent, Vector3 local) {
            GameObject* go = scene.CreateGameObject(name);
            go->transform()->SetParent(parent, false);
            go->transform()->SetLocalPosition(local);
            return go->transform();
        };
        hips = bone("Hips", rig->transform(), {0, 1, 0});
        upper = bone("LeftUpperLeg", hips, {-0.1f, 0, 0});
        // The small forward offset leaves the knee slightly bent. In world space the hip joint is
        // at (-0.1, 1, 0), the knee at (-0.1, 0.5, 0.02) and the foot at (-0.1, 0, 0).
        lower = bone("LeftLowerLeg", upper, {0, -0.5f, 0.02f});
        foot = bone("LeftFoot", lower, {0, -0.5f, -0.02f});
        animator = rig->AddComponent<Animator>();
    }
    void TearDown() override {
        // The objects go while the scene is still active; the pointer is cleared before the
        // fixture's scene itself is destroyed.
        scene.Clear();
        Scene::SetActive(nullptr);
    }

    // A clip turning the hips from `from` to `to` degrees about y over one second.
    static std::shared_ptr<AnimationClip> Turn(const std::string& name, float from, float to, bool loop = true) {
        // Equal start and end angles give a constant pose that still lasts one second, which many
        // tests use as a neutral clip with a timeline.
        auto clip = std::make_shared<AnimationClip>();
        clip->SetName(name);
        clip->SetLoop(loop);
        clip->AddChannel(Channel("Hips", AnimationProperty::Rotation, AnimationInterpolation::Linear, {0, 1},
                                 {Q(Quaternion::Euler(0, from, 0)), Q(Quaternion::Euler(0, to, 0))}));
        return clip;
    }
    // Maps Euler angles from 0 to 360 into -180 to 180, so a yaw of 300 reads as -60 and blends
    // between -60 and 60 can be compared as plain numbers.
    float HipsYaw() const {
        float y = hips->localEulerAngles().y;
        return y > 180 ? y - 360 : y;
    }
};

TEST_F(Rig, PlaysTheFirstClipAndWritesOnlyTheBonesItAnimates) {
    animator->AddClip(Turn("Turn", 0, 80));
    const Vector3 hipsPosition = hips->localPosition();
    const Quaternion upperRotation = upper->localRotation();
    // No Play call is needed: the first clip added starts by itself. Half a second of a turn to 80
    // degrees gives 40.
    animator->Update(0.5f);
    EXPECT_NEAR(HipsYaw(), 40, 0.01f);
    ExpectNear(hips->localPosition(), hipsPosition, kEps, "the clip animates no position");
    // Compared exactly, because a bone without a channel must keep its rotation and not get a
    // recomputed one.
    EXPECT_EQ(upper->localRotation(), upperRotation);
    animator->SetSpeed(0.5f);
    animator->Update(0.5f);  // 0.25 s of clip time
    // Speed scales the time that passes, not the pose: 0.5 + 0.25 = 0.75 s of the clip, and 0.75 *
    // 80 = 60.
    EXPECT_NEAR(HipsYaw(), 60, 0.01f);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().name, "Turn");
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.75f, 1e-5f);
}

TEST_F(Rig, CrossFadeWeightsRiseAndFallLinearlyAndTheOldStateLeaves) {
    animator->AddClip(Turn("Left", -60, -60));
    animator->AddClip(Turn("Right", 60, 60));
    animator->Play("Left");
    animator->Update(0.1f);
    // The fade starts at weight 0 and advances with Update, so each step of 0.1 s adds 0.1 / 0.4 =
    // 0.25 to the new state.
    animator->CrossFade("Right", 0.4f);
    EXPECT_TRUE(animator->IsInTransition());
    const float expected[] = {0.25f, 0.5f, 0.75f};
    for (float w : expected) {
        animator->Update(0.1f);
        EXPECT_NEAR(animator->GetStateWeight("Right"), w, 1e-5f);
        EXPECT_NEAR(animator->GetStateWeight("Left"), 1 - w, 1e-5f);
        // Rotations blend by weight: -60 towards 60.
        EXPECT_NEAR(HipsYaw(), -60 + 120 * w, 0.05f);
    }
    // The fourth step completes the 0.4 s. From here the old state has weight 0 and the animator
    // no longer reports a transition.
    animator->Update(0.1f);
    EXPECT_FALSE(animator->IsInTransition());
    EXPECT_FLOAT_EQ(animator->GetStateWeight("Right"), 1);
    EXPECT_FLOAT_EQ(animator->GetStateWeight("Left"), 0);
    EXPECT_NEAR(HipsYaw(), 60, 0.01f);
}

TEST_F(Rig, CrossFadeDuringACrossFadeStartsFromTheMixOfTheMoment) {
    animator->AddClip(Turn("A", 0, 0));
    animator->AddClip(Turn("B", 0, 0));
    animator->AddClip(Turn("C", 0, 0));
    animator->Play("A");
    animator->CrossFade("B", 1.0f);
    animator->Update(0.5f);  // A 0.5, B 0.5
    // The present mix of A and B fades out as a whole, so its inner proportions stay as they were
    // and nothing jumps.
    animator->CrossFade("C", 1.0f);
    animator->Update(0.5f);  // everything halves, C 0.5
    EXPECT_NEAR(animator->GetStateWeight("A"), 0.25f, 1e-5f);
    EXPECT_NEAR(animator->GetStateWeight("B"), 0.25f, 1e-5f);
    EXPECT_NEAR(animator->GetStateWeight("C"), 0.5f, 1e-5f);
    // Back to a state still in the mix: it keeps its weight and rises from there.
    animator->CrossFade("A", 1.0f);
    EXPECT_NEAR(animator->GetStateWeight("A"), 0.25f, 1e-5f);
    // A climbs from 0.25 over half of the remaining way: 0.25 + 0.75 * 0.5 = 0.625. B and C halve
    // to 0.125 and 0.25, so the sum stays 1.
    animator->Update(0.5f);
    EXPECT_NEAR(animator->GetStateWeight("A"), 0.625f, 1e-5f);
    EXPECT_NEAR(animator->GetStateWeight("A") + animator->GetStateWeight("B") + animator->GetStateWeight("C"), 1,
                1e-5f);
}

TEST_F(Rig, UpperLayerOverridesItsMaskedBonesByItsWeight) {
    auto legs = std::make_shared<AnimationClip>();
    legs->SetName("Kick");
    // One step key is enough for a constant pose.
    legs->AddChannel(Channel("LeftUpperLeg", AnimationProperty::Rotation, AnimationInterpolation::Step, {0},
                             {Q(Quaternion::Euler(-80, 0, 0))}));
    // This channel is there to test the mask: if it leaked through, the hips would turn by about
    // 45 degrees at half weight.
    legs->AddChannel(Channel("Hips", AnimationProperty::Rotation, AnimationInterpolation::Step, {0},
                             {Q(Quaternion::Euler(0, 90, 0))}));
    // Idle has to be added before Kick, because the base layer names no default state and so plays
    // the first clip.
    animator->AddClip(Turn("Idle", 0, 0));
    animator->AddClip(legs);
    AnimatorLayer base;
    AnimatorLayer upperLayer;
    upperLayer.name = "Legs";
    upperLayer.weight = 0.5f;
    upperLayer.mask = {"LeftUpperLeg"};
    upperLayer.defaultState = "Kick";
    animator->SetLayers({base, upperLayer});
    animator->Update(0.1f);
    EXPECT_NEAR(HipsYaw(), 0, 0.01f) << "the hips are outside the layer's mask";
    // Idle does not animate the leg, so the layer blends from the rest rotation: half of -80 is
    // -40.
    EXPECT_NEAR(Quaternion::Angle(upper->localRotation(), Quaternion::Euler(-40, 0, 0)), 0, 0.05f);
    // Layer indices follow the list given to SetLayers, so 1 is the masked layer. At full weight
    // it replaces what lies below.
    animator->SetLayerWeight(1, 1);
    animator->Update(0.1f);
    EXPECT_NEAR(Quaternion::Angle(upper->localRotation(), Quaternion::Euler(-80, 0, 0)), 0, 0.05f);
}

TEST_F(Rig, UnknownStatesAreReportedAndChangeNothing) {
    ScopedMemoryLog log;
    animator->AddClip(Turn("Turn", 0, 80));
    animator->Play("Turn");
    // Both ways of starting a state are tried with an unknown name; each leaves the current state
    // playing, and the log names the missing one.
    animator->Play("Missing");
    animator->CrossFade("Missing", 0.3f);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().name, "Turn");
    EXPECT_TRUE(log->Contains("no state named \"Missing\""));
}

TEST_F(Rig, HumanoidBonesAreFoundByNameAlsoBehindAPrefix) {
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::Hips), hips);
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::LeftFoot), foot);
    // A bone that the skeleton lacks gives a null pointer, so callers have to check before they
    // use it. The rig still counts as human with some bones absent.
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::RightFoot), nullptr);
    EXPECT_TRUE(animator->isHuman());
    // A prefix has to end in a separator such as a colon or an underscore, and the bone name must
    // close the node name. A suffix like Twist therefore rules out a match.
    EXPECT_TRUE(NodeNameMatchesBone("mixamorig:RightHand", "RightHand"));
    EXPECT_TRUE(NodeNameMatchesBone("Armature_Spine", "Spine"));
    EXPECT_FALSE(NodeNameMatchesBone("LeftUpperLegTwist", "LeftUpperLeg"));
    EXPECT_FALSE(NodeNameMatchesBone("UpperChest", "Chest")) << "a bone name inside another is not a match";
}

// ---- IK ----

struct ReachCase {
    // Becomes the suffix of the generated test name, so it has to be unique and free of spaces or
    // punctuation.
    const char* name;
    Vector3 target;
};

class TwoBoneReach : public ::testing::TestWithParam<ReachCase> {};

TEST_P(TwoBoneReach, EndReachesTheTargetWithinAMillimetreAndBonesKeepTheirLengths) {
    // Each bone is sqrt(0.25 + 0.0025), about 0.5025 long, so the limb reaches about 1.005. The
    // NearlyStraight target lies about 1.0008 away, just inside that.
    const Vector3 a(0, 1, 0), b(0, 0.5f, 0.05f), c(0, 0, 0);
    const Vector3 t = GetParam().target;
    // The last argument is the bend hint; passing the present middle joint keeps the limb bending
    // to the side it already bends to.
    const TwoBoneIKResult r = TwoBoneIK::Solve(a, b, c, t, b);
    EXPECT_LT((r.end - t).Magnitude(), 1e-3f);
    // The solver may turn the bones but not stretch them, so both lengths are compared with the
    // input pose.
    EXPECT_NEAR((r.middle - a).Magnitude(), (b - a).Magnitude(), 1e-4f);
    EXPECT_NEAR((r.end - r.middle).Magnitude(), (c - b).Magnitude(), 1e-4f);
    // The rotations move the joints where the result says.
    ExpectNear(a + r.deltaUpper * (b - a), r.middle, 1e-4f, "middle");
    // The middle rotation is applied on top of the upper one: the lower bone first follows the
    // upper turn and then gets its own. Swapping the two would put the end elsewhere.
    ExpectNear(r.middle + r.deltaMiddle * (r.deltaUpper * (c - b)), r.end, 1e-3f, "end");
}

INSTANTIATE_TEST_SUITE_P(Targets, TwoBoneReach,
                         ::testing::Values(ReachCase{"Below", {0, 0.3f, 0.1f}}, ReachCase{"Forward", {0, 0.6f, 0.7f}},
                                           ReachCase{"Sideways", {0.5f, 0.5f, 0}},
                                           ReachCase{"NearlyStraight", {0, 0.0f, 0.04f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TwoBoneIK, UnreachableTargetStretchesTheLimbStraightTowardsIt) {
    const Vector3 a(0, 1, 0), b(0, 0.5f, 0.05f), c(0, 0, 0);
    // The target is |(2, -2, 1)| = 3 from the root, about three times the limb's reach.
    const Vector3 t(2, -1, 1);
    const TwoBoneIKResult r = TwoBoneIK::Solve(a, b, c, t, b);
    const Vector3 want = (t - a).Normalized();
    EXPECT_NEAR(Vector3::Angle(r.end - a, want), 0, 0.05f);
    EXPECT_NEAR(Vector3::Angle(r.middle - a, want), 0, 0.5f) << "straight: the middle joint is on the line too";
    // The end stops at the sum of the two lengths, so an unreachable target gives a straight limb
    // and not a lengthened one.
    EXPECT_NEAR((r.end - a).Magnitude(), (b - a).Magnitude() + (c - b).Magnitude(), 1e-3f);
}

TEST(TwoBoneIK, TheHintDecidesWhichSideTheKneeBendsTo) {
    const Vector3 a(0, 1, 0), b(0, 0.5f, 0.02f), c(0, 0, 0);
    // The target is 0.7 below the root, which forces bones of about 0.5 to bend by about 0.36 to
    // one side. The threshold of 0.1 leaves ample room.
    const Vector3 t(0, 0.3f, 0);
    const TwoBoneIKResult front = TwoBoneIK::Solve(a, b, c, t, Vector3(0, 0.5f, 5));
    const TwoBoneIKResult back = TwoBoneIK::Solve(a, b, c, t, Vector3(0, 0.5f, -5));
    // The input knee leans slightly forward, and this hint must replace that lean, so z has to
    // come out near 0.
    const TwoBoneIKResult side = TwoBoneIK::Solve(a, b, c, t, Vector3(5, 0.5f, 0));
    EXPECT_GT(front.middle.z, 0.1f);
    EXPECT_LT(back.middle.z, -0.1f);
    EXPECT_GT(side.middle.x, 0.1f);
    EXPECT_NEAR(side.middle.z, 0, 1e-3f);
    for (const auto* r : {&front, &back, &side}) EXPECT_LT((r->end - t).Magnitude(), 1e-3f);
}

// A behaviour that pins the left foot in the IK pass and records what it hears.
class FootPinner : public Behaviour, public IAnimatorHandler {
public:
    // Must be set before the first IK pass, because the handler uses it without a null check.
    Animator* animator = nullptr;
    Vector3 target, hint;
    // By default the pin holds the position alone; the hint and the rotation stay out until a test
    // raises their weights.
    float weight = 1, hintWeight = 0, rotationWeight = 0;
    Quaternion rotation = Quaternion::identity;
    std::vector<std::string> journal;
    // Sets every goal anew in each pass, since goals do not carry over from one pass to the next.
    // The journal entry records the layer index and the call order.
    void OnAnimatorIK(int layer) override {
        journal.push_back("ik " + std::to_string(layer));
        animator->SetIKPosition(AvatarIKGoal::LeftFoot, target);
        animator->SetIKPositionWeight(AvatarIKGoal::LeftFoot, weight);
        animator->SetIKRotation(AvatarIKGoal::LeftFoot, rotation);
        animator->SetIKRotationWeight(AvatarIKGoal::LeftFoot, rotationWeight);
        animator->SetIKHintPosition(AvatarIKHint::LeftKnee, hint);
        animator->SetIKHintPositionWeight(AvatarIKHint::LeftKnee, hintWeight);
    }
    void OnAnimationEvent(const std::string& text) override { journal.push_back("event " + text); }
};

TEST_F(Rig, IKPassPinsTheFootOnLayersWithThePassOnly) {
    animator->AddClip(Turn("Idle", 0, 0));
    auto* pinner = rig->AddComponent<FootPinner>();
    pinner->animator = animator;
    // About 0.67 from the hip joint at (-0.1, 1, 0), so the leg can reach it and the foot should
    // arrive within a millimetre.
    pinner->target = Vector3(-0.1f, 0.4f, 0.3f);
    const Vector3 rest = foot->position();
    animator->Update(0.1f);
    EXPECT_TRUE(pinner->journal.empty()) << "no layer has its IK pass on";
    ExpectNear(foot->position(), rest, 1e-5f);

    AnimatorLayer base;
    base.ikPass = true;
    // Replaces the layer list, so this one base layer now carries the pass and the handler is
    // called once per Update.
    animator->SetLayers({base});
    animator->Update(0.1f);
    EXPECT_EQ(pinner->journal, std::vector<std::string>{"ik 0"});
    EXPECT_LT((foot->position() - pinner->target).Magnitude(), 1e-3f);

    // Half the weight: halfway between the animated foot and the target.
    pinner->weight = 0.5f;
    pinner->rotationWeight = 1;
    // The goal is a world rotation, which is why it is compared with the foot's world rotation and
    // not with its local one.
    pinner->rotation = Quaternion::Euler(30, 0, 0);
    animator->Update(0.1f);  // the clip does not animate the legs: they start from the last pose
    animator->Rebind();
    EXPECT_EQ(Quaternion::Angle(foot->rotation(), pinner->rotation) < 0.01f, true);

    // A hint in front bends the knee forwards, one behind bends it backwards.
    pinner->weight = 1;
    pinner->hintWeight = 1;
    pinner->target = Vector3(-0.1f, 0.5f, 0);
    // The target is 0.5 below the hip joint, so the knee has to move about 0.43 off the straight
    // line. Moving the hint from z = -3 to z = 3 must flip that side.
    pinner->hint = Vector3(-0.1f, 0.7f, -3);
    animator->Update(0.1f);
    EXPECT_LT(lower->position().z, hips->position().z - 0.1f);
    pinner->hint = Vector3(-0.1f, 0.7f, 3);
    animator->Update(0.1f);
    EXPECT_GT(lower->position().z, hips->position().z + 0.1f);
    EXPECT_LT((foot->position() - pinner->target).Magnitude(), 1e-3f);
}

TEST_F(Rig, GoalsNotSetInAPassFallBackToTheAnimation) {
    animator->AddClip(Turn("Idle", 0, 0));
    AnimatorLayer base;
    base.ikPass = true;
    animator->SetLayers({base});
    auto* pinner = rig->AddComponent<FootPinner>();
    pinner->animator = animator;
    pinner->target = Vector3(-0.1f, 0.4f, 0.3f);
    animator->Update(0.1f);
    // A disabled behaviour gets no IK call, so nothing sets the goal in the next pass and its
    // weight is back at 0.
    pinner->SetEnabled(false);
    animator->Update(0.1f);
    EXPECT_FLOAT_EQ(animator->GetIKPositionWeight(AvatarIKGoal::LeftFoot), 0);
}

// The clip turns the hips only, so the leg's bones have no animation of their own:
// each frame's IK still starts from the leg's rest pose, never from the last
// frame's solution.
TEST_F(Rig, PartialWeightsStayPartialAndALetGoLimbReturnsToTheAnimation) {
    animator->AddClip(Turn("Idle", 0, 0));
    AnimatorLayer base;
    base.ikPass = true;
    animator->SetLayers({base});
    auto* pinner = rig->AddComponent<FootPinner>();
    pinner->animator = animator;
    // Taken before the first Update, so it is the pose that each later frame has to start from.
    const Vector3 rest = foot->position();
    const Quaternion restRotation = foot->rotation();

    // Position at half weight: halfway between the animated foot and the target, every frame.
    pinner->target = Vector3(-0.1f, 0.4f, 0.3f);
    pinner->weight = 0.5f;
    // Between the foot at (-0.1, 0, 0) and the target this is (-0.1, 0.2, 0.15).
    const Vector3 half = rest + (pinner->target - rest) * 0.5f;
    // One frame would not show the error this guards against: if each frame began from the last
    // solution, the foot would creep to 0.75 and 0.875 of the way.
    for (int frame = 1; frame <= 4; ++frame) {
        animator->Update(0.1f);
        EXPECT_LT((foot->position() - half).Magnitude(), 1e-3f) << "frame " << frame;
    }

    // Rotation alone at half weight: half the turn, every frame.
    pinner->weight = 0;
    pinner->rotation = Quaternion::Euler(40, 0, 0);
    pinner->rotationWeight = 0.5f;
    for (int frame = 1; frame <= 4; ++frame) {
        animator->Update(0.1f);
        ExpectNear(foot->position(), rest, 1e-4f, "no position goal");
        // Half of a 40 degree turn is 20 degrees; repeated frames must not add further halves to
        // it.
        EXPECT_NEAR(Quaternion::Angle(foot->rotation(), Quaternion::Slerp(restRotation, pinner->rotation, 0.5f)), 0,
                    0.05f)
            << "frame " << frame;
    }

    // Let go: the next frame shows the animation again.
    pinner->weight = 1;
    pinner->rotationWeight = 1;
    animator->Update(0.1f);
    pinner->SetEnabled(false);
    animator->Update(0.1f);
    ExpectNear(foot->position(), rest, 1e-4f, "the foot back where the animation has it");
    EXPECT_NEAR(Quaternion::Angle(foot->rotation(), restRotation), 0, 0.05f);
    // The rest position of the knee. The solver turns the upper and lower leg as well, so letting
    // go has to restore them along with the foot.
    ExpectNear(lower->position(), Vector3(-0.1f, 0.5f, 0.02f), 1e-4f, "and the knee");
}

// ---- events ----

TEST_F(Rig, EventsFireOncePerLoopAlsoWhenAFrameJumpsOverThem) {
    // The pose is constant; what counts is the one second loop in which the events sit at 0 and
    // 0.5.
    auto clip = Turn("Walk", 0, 0);
    clip->AddEvent(0.0f, "start");
    clip->AddEvent(0.5f, "middle");
    animator->AddClip(clip);
    auto* pinner = rig->AddComponent<FootPinner>();
    pinner->animator = animator;
    std::vector<std::string> want;
    // 0.3 s frames: [0, 0.3) start; [0.3, 0.6) middle; [0.6, 0.9) nothing; [0.9, 1.2) start.
    for (int i = 0; i < 4; ++i) animator->Update(0.3f);
    EXPECT_EQ(pinner->journal, (std::vector<std::string>{"event start", "event middle", "event start"}));
    pinner->journal.clear();
    // One frame of 2.2 s from 1.2: passes 1.5, 2.0, 2.5, 3.0 -> middle, start, middle, start.
    animator->Update(2.2f);
    EXPECT_EQ(pinner->journal, (std::vector<std::string>{"event middle", "event start", "event middle", "event start"}));
    pinner->journal.clear();
    // Backwards over [3.4, 2.9): the start at 3.0 once.
    animator->SetSpeed(-1);
    // Time stood at 4 * 0.3 + 2.2 = 3.4 and now runs back to 2.9. The middle event at 3.5 and the
    // one at 2.5 are both outside that stretch.
    animator->Update(0.5f);
    EXPECT_EQ(pinner->journal, std::vector<std::string>{"event start"});
}

TEST_F(Rig, EventsOfANonLoopingClipFireOnceEvenAtItsEnd) {
    auto clip = Turn("Fall", 0, 0, false);
    // The event sits exactly on the clip's end, which a range that excludes its end would miss; a
    // clip that stops has no next loop to catch it.
    clip->AddEvent(1.0f, "landed");
    animator->AddClip(clip);
    auto* pinner = rig->AddComponent<FootPinner>();
    pinner->animator = animator;
    // 2.5 s in steps of 0.25: the fourth step reaches the end exactly, and the six after it stay
    // there without firing again.
    for (int i = 0; i < 10; ++i) animator->Update(0.25f);
    EXPECT_EQ(pinner->journal, std::vector<std::string>{"event landed"});
}

// ---- clip files ----

TEST(AnimationClipFile, ReadsKeysAndReportsBadFieldsByPointer) {
    std::string error;
    // The folder is the base for files the clip refers to, and the name labels the error messages.
    // A failure gives a null clip and fills in the error text.
    auto clip = AnimationClip::Parse(
        R"({"name": "Wave", "loop": false, "channels": [{"path": "Hips", "property": "rotation",
            "interpolation": "Linear", "times": [0, 2], "values": [[0, 0, 0], [0, 90, 0]]}],
            "events": [{"time": 1, "text": "half"}]})",
        ".", "Wave.anim", error);
    // Stops the test on a failed parse, because the lines below dereference the clip.
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->name(), "Wave");
    // The file gives no length here; it follows from the last key at 2 s.
    EXPECT_FLOAT_EQ(clip->length(), 2);
    EXPECT_FALSE(clip->loop());
    ASSERT_EQ(clip->events().size(), 1u);
    EXPECT_EQ(clip->events()[0].text, "half");
    // Rotation keys in the file are three Euler angles in degrees, turned into quaternions on
    // reading. Halfway to 90 about y is therefore 45.
    const Vector4 v = clip->channels()[0].Sample(1);
    EXPECT_NEAR(Quaternion::Angle(Quaternion(v.x, v.y, v.z, v.w), Quaternion::Euler(0, 45, 0)), 0, 0.01f);

    struct Bad {
        const char* json;
        const char* message;
    };
    // Each message leads with the file name and the JSON pointer of the offending value, index
    // included: times [1, 0] is blamed on entry 1, the one that runs backwards. A wrong top level
    // has no pointer and reads "(root)".
    const Bad bad[] = {
        {R"([1])", "Bad.anim: (root)"},
        {R"({"channels": [{"path": "Hips", "times": [1, 0], "values": [[0,0,0],[0,0,0]]}]})",
         "Bad.anim: /channels/0/times/1"},
        {R"({"channels": [{"path": "Hips", "property": "colour", "times": [0], "values": [[0,0,0]]}]})",
         "Bad.anim: /channels/0/property"},
        {R"({"channels": [{"path": "Hips", "property": "position", "times": [0], "values": [[0,0]]}]})",
         "Bad.anim: /channels/0/values/0"},
        {R"({"channels": [], "events": [{"text": "x"}]})", "Bad.anim: /events/0/time"},
        {R"({"gltf": "missing.gltf"})", "Bad.anim -> missing.gltf: not a readable glTF file"},
    };
    for (const Bad& b : bad) {
        error.clear();
        EXPECT_FALSE(AnimationClip::Parse(b.json, ".", "Bad.anim", error)) << b.json;
        // rfind with position 0 tests for a prefix, so the wording after the pointer may change
        // without breaking the test.
        EXPECT_EQ(error.rfind(b.message, 0), 0u) << error;
    }
}

// ---- the engine's frame ----

// Records the hips' yaw seen from Update and LateUpdate.
class FrameWatcher : public Behaviour {
public:
    Transform* hips = nullptr;
    std::vector<std::string>* journal = nullptr;
    // Rounded to whole degrees, so that float noise cannot change the journal strings.
    void Update() override { journal->push_back("update " + std::to_string(int(std::lround(hips->localEulerAngles().y)))); }
    void LateUpdate() override {
        journal->push_back("late " + std::to_string(int(std::lround(hips->localEulerAngles().y))));
    }
};

TEST(AnimatorFrame, RunsAfterUpdateAndBeforeLateUpdate) {
    Log::SetStderrEnabled(false);
    Application app;
    AppSettings s;
    s.headless = true;
    s.subsystems = {"AnimationSubsystem"};
    s.dataDir = ::testing::TempDir() + "mercury-animation-test";
    // A fixed step makes the yaw predictable: 80 degrees per second times 0.25 s is 20 degrees a
    // frame.
    s.frameDt = 0.25f;
    std::string error;
    ASSERT_TRUE(app.Initialize(s, error)) << error;
    Scene& scene = app.ResetScene();
    GameObject* rig = scene.CreateGameObject("Rig");
    GameObject* hips = scene.CreateGameObject("Hips");
    hips->transform()->SetParent(rig->transform(), false);
    auto* animator = rig->AddComponent<Animator>();
    auto clip = std::make_shared<AnimationClip>();
    clip->SetName("Turn");
    clip->AddChannel(Channel("Hips", AnimationProperty::Rotation, AnimationInterpolation::Linear, {0, 1},
                             {Q(Quaternion::identity), Q(Quaternion::Euler(0, 80, 0))}));
    animator->AddClip(clip);
    std::vector<std::string> journal;
    auto* w = rig->AddComponent<FrameWatcher>();
    // The watcher uses both pointers without a check, so they are set before the first frame.
    w->hips = hips->transform();
    w->journal = &journal;
    app.RunFrame();
    app.RunFrame();
    // Update still sees the pose of the previous frame, and LateUpdate the new one: the animator
    // writes between the two. Gameplay code that corrects bones belongs in LateUpdate, or the
    // animator overwrites it.
    EXPECT_EQ(journal, (std::vector<std::string>{"update 0", "late 20", "update 20", "late 40"}));
    animator->SetEnabled(false);
    app.RunFrame();
    EXPECT_EQ(journal.back(), "late 40") << "a disabled animator leaves the bones alone";
    // The watcher holds a pointer to the local journal, so no frame may run once this test has
    // returned.
    app.Shutdown();
}

}  // namespace
