#pragma once
// The bones of a humanoid skeleton, found in a model by name, and the limb goals
// and hints of the inverse-kinematics pass.
//
// A model's node is taken for a humanoid bone when its name is the bone's name
// ("Hips", "LeftUpperLeg", ...) or ends with it after a separator (':', '_', '.',
// ' ' or '|'), so "mixamorig:Hips" and "Armature_Hips" are found as well.
#include <string_view>

namespace Engine {

enum class HumanBodyBones : int {
    Hips = 0,
    LeftUpperLeg = 1,
    RightUpperLeg = 2,
    LeftLowerLeg = 3,
    RightLowerLeg = 4,
    LeftFoot = 5,
    RightFoot = 6,
    Spine = 7,
    Chest = 8,
    Neck = 9,
    Head = 10,
    LeftShoulder = 11,
    RightShoulder = 12,
    LeftUpperArm = 13,
    RightUpperArm = 14,
    LeftLowerArm = 15,
    RightLowerArm = 16,
    LeftHand = 17,
    RightHand = 18,
    LeftToes = 19,
    RightToes = 20,
    UpperChest = 21,
    LastBone = 22,
};

// The limb ends the inverse-kinematics pass can pin.
enum class AvatarIKGoal : int { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };
// The middle joints a goal's limb bends through.
enum class AvatarIKHint : int { LeftKnee = 0, RightKnee = 1, LeftElbow = 2, RightElbow = 3 };

constexpr int kHumanBoneCount = int(HumanBodyBones::LastBone);
constexpr int kIKGoalCount = 4;

// "Hips", "LeftUpperLeg", ... ("" for LastBone and out-of-range values).
std::string_view HumanBoneName(HumanBodyBones bone);
// Whether a node name names the bone (exactly, or after a separator as above).
bool NodeNameMatchesBone(std::string_view nodeName, std::string_view boneName);

// The three bones of a goal's limb: upper, middle and end (hips to foot: upper leg,
// lower leg, foot; shoulder to hand: upper arm, lower arm, hand).
struct LimbBones {
    HumanBodyBones upper, middle, end;
};
LimbBones LimbOf(AvatarIKGoal goal);
// The hint that belongs to a goal's limb (left foot: left knee, ...).
constexpr AvatarIKHint HintOf(AvatarIKGoal goal) { return AvatarIKHint(int(goal)); }

}  // namespace Engine
