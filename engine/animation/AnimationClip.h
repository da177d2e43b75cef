#pragma once
// Keyframed animation of a skeleton's local poses, and the events placed at clip
// times.
//
// A clip is a set of channels; each channel animates one property (local
// position, rotation or scale) of one node, named by the node's name (or by a
// path "Hips/Spine" from the animator's object). Keys are sampled with the
// channel's interpolation:
//   Step        the value of the last key at or before the time,
//   Linear      straight-line between keys (rotations: spherical interpolation),
//   CubicSpline Hermite splines with an in- and an out-tangent per key (the
//               values hold in-tangent, value, out-tangent for every key; the
//               tangents are per second, as glTF stores them); rotations are
//               normalised after interpolation.
// Before the first key a channel holds the first value, after the last key the
// last value.
//
// Loading: clips are assets (Assets::Load<AnimationClip>("Animations/Humanoid/Run")),
// read from .anim files, a JSON object of one of two forms:
//   {"gltf": "../../Models/Humanoid.gltf", "animation": "Run", "loop": true,
//    "events": [{"time": 0.25, "text": "LeftFootDown"}]}
// (an animation of a glTF file, the file named relative to the .anim file, its
// node names as channel paths), or keys written out:
//   {"name": "Wave", "length": 1, "loop": true,
//    "channels": [{"path": "Hips", "property": "rotation", "interpolation": "Linear",
//                  "times": [0, 1], "values": [[0, 0, 0], [0, 90, 0]]}],
//    "events": [...]}
// with rotations as Euler degrees [x, y, z] or raw quaternions [x, y, z, w].
// "length" defaults to the last key time. glTF values are converted to the
// engine's left-handed space like glTF meshes (z mirrored).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"

namespace Engine {

enum class AnimationInterpolation { Step = 0, Linear = 1, CubicSpline = 2 };
enum class AnimationProperty { Position = 0, Rotation = 1, Scale = 2 };

struct AnimationChannel {
    std::string path;  // node name, or a path of names from the animator's object
    AnimationProperty property = AnimationProperty::Rotation;
    AnimationInterpolation interpolation = AnimationInterpolation::Linear;
    std::vector<float> times;     // ascending, seconds
    std::vector<Vector4> values;  // one per key (three per key for CubicSpline); xyz for vectors, xyzw rotations

    // The channel's value at clip time t (vectors in xyz, w = 0).
    Vector4 Sample(float t) const;
};

// An event at a clip time: the animator calls OnAnimationEvent(text) on its
// object's handlers when playback passes the time (once per loop).
struct AnimationEvent {
    float time = 0;
    std::string text;
};

class AnimationClip {
public:
    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    // Seconds; at least the last key time unless set otherwise.
    float length() const { return length_; }
    void SetLength(float seconds) { length_ = seconds; }
    bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }

    const std::vector<AnimationChannel>& channels() const { return channels_; }
    // Adds a channel (keys must ascend); the length grows to its last key.
    void AddChannel(AnimationChannel channel);
    const std::vector<AnimationEvent>& events() const { return events_; }
    // Adds an event; events are kept sorted by time.
    void AddEvent(float time, std::string text);

    // Clip time of an unwrapped playback time: wrapped into [0, length) for looping
    // clips, held in [0, length] otherwise.
    float ClipTime(float playbackTime) const;

    // Reads a clip description (the .anim forms above); nullptr and an error naming
    // the file and the field. baseDir is where a "gltf" file is looked for.
    static std::shared_ptr<AnimationClip> Parse(const std::string& jsonText, const std::string& baseDir,
                                                const std::string& display, std::string& error);
    // The animations of a glTF file (every one when name is empty, else the one of that name).
    static std::vector<std::shared_ptr<AnimationClip>> LoadGltf(const std::string& file, const std::string& name,
                                                                std::string& error, const std::string& display = "");

private:
    std::string name_;
    float length_ = 0;
    bool loop_ = true;
    std::vector<AnimationChannel> channels_;
    std::vector<AnimationEvent> events_;
};

}  // namespace Engine
