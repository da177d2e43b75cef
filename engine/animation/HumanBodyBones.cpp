/*
 * Gives the humanoid bone and limb enums their lookups: registration for reflection, bone value to
 * name, node name to bone name, and limb goal to its three joints. The name table is constant and
 * the functions keep no state. An out-of-range bone yields an empty name, which the matcher then
 * rejects.
 */
#include "engine/animation/HumanBodyBones.h"

#include "engine/assets/Reflection.h"

namespace Engine {

ENGINE_REGISTER_ENUM(HumanBodyBones, Hips, LeftUpperLeg, RightUpperLeg, LeftLowerLeg, RightLowerLeg, LeftFoot,
                     RightFoot, Spine, Chest, Neck, Head, LeftShoulder, RightShoulder, LeftUpperArm, RightUpperArm,
                     LeftLowerArm, RightLowerArm, LeftHand, RightHand, LeftToes, RightToes, UpperChest, LastBone);
ENGINE_REGISTER_ENUM(AvatarIKGoal, LeftFoot, RightFoot, LeftHand, RightHand);
ENGINE_REGISTER_ENUM(AvatarIKHint, LeftKnee, RightKnee, LeftElbow, RightElbow);

namespace {
// Indexed by the enum's integer value, so the order must follow HumanBodyBones exactly; a swapped
// pair would bind the wrong joints.
constexpr std::string_view kNames[kHumanBoneCount] = {
    "Hips",          "LeftUpperLeg",  "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot",
    "RightFoot",     "Spine",         "Chest",         "Neck",         "Head",          "LeftShoulder",
    "RightShoulder", "LeftUpperArm",  "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand",
    "RightHand",     "LeftToes",      "RightToes",     "UpperChest"};
}  // namespace

std::string_view HumanBoneName(HumanBodyBones bone) {
    const int i = int(bone);
    return i >= 0 && i < kHumanBoneCount ? kNames[i] : std::string_view();
}

bool NodeNameMatchesBone(std::string_view nodeName, std::string_view boneName) {
    // The length test also keeps the unsigned subtractions below from wrapping.
    if (boneName.empty() || nodeName.size() < boneName.size()) return false;
    if (nodeName == boneName) return true;
    if (nodeName.substr(nodeName.size() - boneName.size()) != boneName) return false;
    // Equal lengths have returned by now, so this index is valid. For "UpperChest" against "Chest"
    // it is 10 - 5 - 1 = 4, an 'r', so the node isn't taken for Chest.
    const char sep = nodeName[nodeName.size() - boneName.size() - 1];
    return sep == ':' || sep == '_' || sep == '.' || sep == ' ' || sep == '|';
}

LimbBones LimbOf(AvatarIKGoal goal) {
    switch (goal) {
        case AvatarIKGoal::LeftFoot:
            return {HumanBodyBones::LeftUpperLeg, HumanBodyBones::LeftLowerLeg, HumanBodyBones::LeftFoot};
        case AvatarIKGoal::RightFoot:
            return {HumanBodyBones::RightUpperLeg, HumanBodyBones::RightLowerLeg, HumanBodyBones::RightFoot};
        case AvatarIKGoal::LeftHand:
            return {HumanBodyBones::LeftUpperArm, HumanBodyBones::LeftLowerArm, HumanBodyBones::LeftHand};
        case AvatarIKGoal::RightHand:
        // Out-of-range goals also get the right arm.
        default:
            return {HumanBodyBones::RightUpperArm, HumanBodyBones::RightLowerArm, HumanBodyBones::RightHand};
    }
}

}  // namespace Engine
