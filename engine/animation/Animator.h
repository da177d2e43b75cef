#pragma once
// The animator: plays animation clips on the skeleton under its object, in
// layers, with cross-fades, humanoid bone lookup, an inverse-kinematics pass per
// layer and animation events.
//
// Frame order: every enabled animator runs once per frame after Update (and the
// frame's waiting sequences) and before LateUpdate, so bones are posed when late
// updates and rendering read them. Each run:
//   1. advances every playing state by deltaTime * speed (cross-fades too);
//   2. samples the clips and writes the blended local poses of the bones the
//      clips animate (bones no clip animates are left alone, except that with an
//      IK pass on the limbs' bones are written too, from their rest pose, so
//      that every frame's IK starts from the animation);
//   3. for every layer with its IK pass on, in layer order: clears the IK goals,
//      calls OnAnimatorIK(layer) on the object's handlers (IAnimatorHandler) and
//      solves the goals that were set (two-bone solver, hints for knees and elbows);
//   4. calls OnAnimationEvent(text) on the handlers for every clip event passed
//      in this frame: once per pass of playback over its time, so a looping clip
//      fires it once per loop, and a frame that jumps over the time still fires it.
//
// States are the clips by name. Layer 0 is the base (its weight is always 1);
// higher layers override the layers below with their weight on the bones of their
// mask (every bone when the mask is empty). A cross-fade blends from whatever the
// layer shows towards the new state over the given seconds of animator time; a
// cross-fade during a cross-fade starts from the mix of the moment.
//
// Bones are found under the animator's object by name (the channel path of a clip;
// "a/b" paths walk down from the object), humanoid bones by their names (see
// HumanBodyBones.h). The binding is made on first use and again after Rebind().
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/HumanBodyBones.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace Engine {

class IAnimatorHandler;

struct AnimatorLayer {
    ENGINE_REFLECTED_STRUCT(AnimatorLayer)
    std::string name = "Base Layer";
    float weight = 1.0f;              // ignored for layer 0
    std::vector<std::string> mask;    // bone names this layer drives; empty: all
    bool ikPass = false;              // run the IK pass for this layer
    std::string defaultState;         // the state the layer starts in ("" : none; layer 0: the first clip)
};

// What a layer shows now.
struct AnimatorStateInfo {
    std::string_view name;    // the current (target) state; empty when the layer plays nothing
    float normalizedTime = 0;  // playback time / clip length (grows past 1 with every loop)
    float length = 0;          // clip length, seconds
    bool loop = false;
};

class Animator : public Component {
    ENGINE_REFLECTED(Animator)
public:
    static constexpr int kMaxStatesPerLayer = 4;
    static constexpr int kMaxEventsPerFrame = 64;
    ~Animator() override;

    // ---- clips and playback ----
    const std::vector<std::shared_ptr<AnimationClip>>& clips() const { return _clips; }
    void AddClip(std::shared_ptr<AnimationClip> clip);
    // Index of the clip whose name is `state` (-1 when none).
    int FindState(std::string_view state) const;
    bool HasState(std::string_view state) const { return FindState(state) >= 0; }

    // Switches the layer to the state at once, at normalizedTime × clip length.
    // Unknown states are reported in the log and change nothing.
    void Play(std::string_view state, int layer = 0, float normalizedTime = 0);
    // Blends the layer into the state over `seconds` of animator time. Fading into
    // the state the layer already shows (outside a fade) does nothing.
    void CrossFade(std::string_view state, float seconds, int layer = 0, float normalizedTime = 0);

    float speed() const { return _speed; }
    void SetSpeed(float s) { _speed = s; }
    int layerCount() const { return int(_layers.size()); }
    const std::vector<AnimatorLayer>& layers() const { return _layers; }
    // Replaces the layer set-up (layer 0 always exists); playback restarts.
    void SetLayers(std::vector<AnimatorLayer> layers);
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
    bool IsInTransition(int layer = 0) const;
    // Weight of a state in a layer's mix now (0 when it is not playing).
    float GetStateWeight(std::string_view state, int layer = 0) const;

    // ---- skeleton ----
    // The transform of a humanoid bone (nullptr when the skeleton has none).
    Transform* GetBoneTransform(HumanBodyBones bone);
    bool isHuman();
    // Finds bones and clip targets again (after the hierarchy or the clips changed).
    void Rebind();

    // ---- inverse kinematics (set inside OnAnimatorIK; weights clamp to [0, 1]) ----
    void SetIKPosition(AvatarIKGoal goal, Vector3 position);
    void SetIKRotation(AvatarIKGoal goal, Quaternion rotation);
    void SetIKPositionWeight(AvatarIKGoal goal, float weight);
    void SetIKRotationWeight(AvatarIKGoal goal, float weight);
    Vector3 GetIKPosition(AvatarIKGoal goal) const;
    Quaternion GetIKRotation(AvatarIKGoal goal) const;
    float GetIKPositionWeight(AvatarIKGoal goal) const;
    float GetIKRotationWeight(AvatarIKGoal goal) const;
    void SetIKHintPosition(AvatarIKHint hint, Vector3 position);
    void SetIKHintPositionWeight(AvatarIKHint hint, float weight);
    Vector3 GetIKHintPosition(AvatarIKHint hint) const;
    float GetIKHintPositionWeight(AvatarIKHint hint) const;

    // One run of the animator with deltaTime seconds (the engine calls it every
    // frame with the frame's delta time; tests and tools may call it directly).
    void Update(float deltaTime);
    // Every enabled animator, in the order they were enabled.
    static const std::vector<Animator*>& all();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct LocalPose {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale{1, 1, 1};
    };
    struct Bone {
        Ref<Transform> transform;
        LocalPose rest;
        bool position = false, rotation = false, scale = false;  // animated by some clip
    };
    struct StatePlayback {
        int clip = -1;
        float time = 0;         // unwrapped playback time, seconds
        float startWeight = 0;  // weight when the current fade began
        float weight = 0;       // weight now
    };
    struct LayerState {
        std::array<StatePlayback, kMaxStatesPerLayer> states;
        int count = 0;           // states[count - 1] is the current one
        float fadeDuration = 0;  // 0: no fade
        float fadeElapsed = 0;
        float weight = 1;
        std::vector<uint8_t> mask;  // per bone: driven by this layer
    };
    struct IKGoal {
        Vector3 position;
        Quaternion rotation = Quaternion::identity;
        float positionWeight = 0, rotationWeight = 0;
    };
    struct IKHint {
        Vector3 position;
        float weight = 0;
    };
    struct PendingEvent {
        int clip;
        int index;
    };

    void EnsureBound();
    void StartDefaultStates();
    LayerState* Layer(int layer);
    void AdvanceLayer(LayerState& layer, float step, bool collectEvents);
    void CollectEvents(int clip, float from, float to);
    void SampleState(const StatePlayback& state, std::vector<LocalPose>& out) const;
    void EvaluateLayer(int layerIndex, LayerState& layer);
    void WritePose();
    void RunIK(int layer);
    template <class F>
    void ForEachHandler(F&& f);

    std::vector<std::shared_ptr<AnimationClip>> _clips;
    std::vector<AnimatorLayer> _layers{AnimatorLayer{}};
    float _speed = 1.0f;

    bool bound_ = false;
    std::vector<Bone> bones_;
    std::vector<std::vector<int>> channelBones_;  // per clip, per channel: bone index (-1 unbound)
    std::array<Ref<Transform>, kHumanBoneCount> humanBones_{};
    std::vector<LayerState> layerStates_;
    std::vector<LocalPose> final_, layerPose_, statePose_;
    std::array<IKGoal, kIKGoalCount> goals_{};
    std::array<IKHint, kIKGoalCount> hints_{};
    std::array<PendingEvent, kMaxEventsPerFrame> events_{};
    int eventCount_ = 0;
    bool eventOverflowReported_ = false;
};

}  // namespace Engine
