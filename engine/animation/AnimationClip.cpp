/*
 * Builds animation clips from glTF files or JSON descriptions and turns their keys into values at
 * a given time. Loading runs from the registered .anim loader into Parse, which either reads
 * written-out keys or hands the work to LoadGltf; both check each channel and pass it to
 * AddChannel. Failures they detect come back as a null pointer or an empty list, with a message in
 * error. Sampling does not validate its arrays, so it depends on what the loaders enforce:
 * ascending times, and one value per key or three for cubic splines. A playback time goes through
 * ClipTime first, and the result goes to Sample.
 */
#include "engine/animation/AnimationClip.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/assets/Assets.h"
#include "engine/render/GltfAccessor.h"

namespace Engine {

namespace {

Vector4 Lerp4(const Vector4& a, const Vector4& b, float t) { return a + (b - a) * t; }

// Rotations share the Vector4 storage of positions and scales, so they become quaternions only for
// the arithmetic that needs them.
Vector4 QuatToV(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
Quaternion VToQuat(const Vector4& v) { return {v.x, v.y, v.z, v.w}; }

}  // namespace

Vector4 AnimationChannel::Sample(float t) const {
    const size_t n = times.size();
    // Without keys there is nothing to index. A rotation then falls back to the identity, because
    // an all-zero quaternion describes no rotation.
    if (n == 0) return property == AnimationProperty::Rotation ? Vector4(0, 0, 0, 1) : Vector4::zero;
    const bool cubic = interpolation == AnimationInterpolation::CubicSpline;
    // The value of key i (the middle of its triplet for cubic splines).
    auto value = [&](size_t i) -> const Vector4& { return values[cubic ? i * 3 + 1 : i]; };
    if (t <= times[0] || n == 1) return value(0);
    // Past these two tests times[0] < t < times[n - 1] holds, so upper_bound finds an index from 1
    // to n - 1 and both k and k + 1 are valid keys.
    if (t >= times[n - 1]) return value(n - 1);
    // The key interval [k, k + 1] holding t.
    const size_t k = size_t(std::upper_bound(times.begin(), times.end(), t) - times.begin()) - 1;
    // Two keys may share a time to make a jump, and the later one wins: with times 0, 1, 1, 2 and
    // t = 1, upper_bound gives index 3, so k is 2 and the interval starts at the second of the
    // equal keys.
    const float t0 = times[k], t1 = times[k + 1];
    const float span = t1 - t0;
    // For ascending times t0 <= t < t1 holds, so u lies in [0, 1); the test only keeps a zero span
    // from being divided by.
    const float u = span > 0 ? (t - t0) / span : 0.0f;
    const bool rotation = property == AnimationProperty::Rotation;
    switch (interpolation) {
        case AnimationInterpolation::Step:
            return value(k);
        case AnimationInterpolation::Linear:
            if (rotation) return QuatToV(Quaternion::SlerpUnclamped(VToQuat(value(k)), VToQuat(value(k + 1)), u));
            return Lerp4(value(k), value(k + 1), u);
        case AnimationInterpolation::CubicSpline:
        default: {
            // Hermite basis with the tangents scaled by the key interval.
            const Vector4& p0 = values[k * 3 + 1];
            const Vector4& m0 = values[k * 3 + 2];  // out-tangent of key k
            const Vector4& m1 = values[(k + 1) * 3];  // in-tangent of key k + 1
            const Vector4& p1 = values[(k + 1) * 3 + 1];
            const float u2 = u * u, u3 = u2 * u;
            // At u = 0 only h00 is 1 and the result is p0; as u nears 1 only h01 remains and it
            // nears p1. Halfway the weights are h00 = h01 = 0.5, h10 = 0.125 and h11 = -0.125.
            const float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
            // Tangents are per second while u runs over one interval, hence the factor span: with
            // keys 2 s apart, m0 counts 0.125 * 2 = 0.25 at the middle.
            Vector4 r = p0 * h00 + m0 * (h10 * span) + p1 * h01 + m1 * (h11 * span);
            // The sum is taken component by component and generally leaves unit length, which a
            // rotation must have.
            if (rotation) r = QuatToV(Quaternion::Normalize(VToQuat(r)));
            return r;
        }
    }
}

// The last key stands for the latest time, which holds only for ascending keys. The length is read
// before the move, since the channel's times are gone afterwards. It never shrinks here, so a
// deliberately shorter length has to be set after the last channel is added.
void AnimationClip::AddChannel(AnimationChannel channel) {
    if (!channel.times.empty()) length_ = std::max(length_, channel.times.back());
    channels_.push_back(std::move(channel));
}

void AnimationClip::AddEvent(float time, std::string text) {
    AnimationEvent e{time, std::move(text)};
    // upper_bound places the new event behind those of equal time, so events at the same moment
    // keep the order in which they were added. Animator::CollectEvents walks this list as it
    // stands and relies on the sorting.
    auto it = std::upper_bound(events_.begin(), events_.end(), e.time,
                               [](float t, const AnimationEvent& x) { return t < x.time; });
    events_.insert(it, std::move(e));
}

float AnimationClip::ClipTime(float playbackTime) const {
    // Written as a negated comparison so that a NaN length ends here as well as zero; either would
    // spoil the fmod below.
    if (!(length_ > 0)) return 0;
    if (loop_) {
        float t = std::fmod(playbackTime, length_);
        // fmod keeps the sign of its first argument, so backward playback gives a negative
        // remainder: -0.25 in a clip of 1 s becomes 0.75.
        if (t < 0) t += length_;
        return t;
    }
    return std::clamp(playbackTime, 0.0f, length_);
}

// ---- glTF ----

namespace {

// Stands in for tinygltf's image decoder, as clips need no pixels. Returning true reports the
// image as handled; false would make the whole load fail.
bool NoImages(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    return true;
}

// Floats of an accessor, element after element (animation data is float or
// normalised integers, scaled as glTF defines them).
bool ReadFloats(const tinygltf::Model& model, int index, std::vector<float>& out, int& components) {
    std::vector<std::array<float, 4>> elements;
    if (!ReadGltfAccessor(model, index, elements, components)) return false;
    // The elements arrive as four floats each and are packed to the accessor's real width: two
    // three-component elements give six floats, with component c of element i at i * 3 + c.
    out.resize(elements.size() * size_t(components));
    for (size_t i = 0; i < elements.size(); ++i)
        for (int c = 0; c < components; ++c) out[i * size_t(components) + size_t(c)] = elements[i][size_t(c)];
    return true;
}

}  // namespace

// An empty result comes with a message in error, and a non-empty one leaves error untouched. One
// bad channel discards the clips already read as well, so callers never get part of a file.
std::vector<std::shared_ptr<AnimationClip>> AnimationClip::LoadGltf(const std::string& file, const std::string& name,
                                                                    std::string& error, const std::string& display) {
    const std::string shown = display.empty() ? file : display;
    std::vector<std::shared_ptr<AnimationClip>> clips;
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(&NoImages, nullptr);
    tinygltf::Model model;
    std::string err, warn;
    // The size test keeps size() - 4 from wrapping round for short names. The comparison is
    // case-sensitive, and every name not ending in ".glb" is read as the text form.
    const bool binary = file.size() > 4 && file.compare(file.size() - 4, 4, ".glb") == 0;
    const bool ok = binary ? loader.LoadBinaryFromFile(&model, &err, &warn, file)
                           : loader.LoadASCIIFromFile(&model, &err, &warn, file);
    if (!ok) {
        error = shown + ": not a readable glTF file (" + (err.empty() ? std::string("unknown reason") : err) + ")";
        return clips;
    }
    for (size_t ai = 0; ai < model.animations.size(); ++ai) {
        const auto& ga = model.animations[ai];
        // The filter sees the name stored in the file. The "Animation" + index fallback is given
        // afterwards, so an unnamed animation cannot be requested by it.
        if (!name.empty() && ga.name != name) continue;
        auto clip = std::make_shared<AnimationClip>();
        clip->SetName(ga.name.empty() ? "Animation" + std::to_string(ai) : ga.name);
        for (size_t ci = 0; ci < ga.channels.size(); ++ci) {
            const auto& ch = ga.channels[ci];
            const std::string where = shown + ": /animations/" + std::to_string(ai) + "/channels/" + std::to_string(ci);
            AnimationChannel out;
            if (ch.target_path == "translation") out.property = AnimationProperty::Position;
            else if (ch.target_path == "rotation") out.property = AnimationProperty::Rotation;
            else if (ch.target_path == "scale") out.property = AnimationProperty::Scale;
            else continue;  // morph weights are not animated here
            // tinygltf leaves an absent index at -1, so the lower bounds catch missing entries and
            // the upper ones wrong references. Both must pass before the nodes and samplers are
            // indexed.
            if (ch.target_node < 0 || ch.target_node >= int(model.nodes.size()) || ch.sampler < 0 ||
                ch.sampler >= int(ga.samplers.size())) {
                error = where + ": target node or sampler out of range";
                return {};
            }
            const auto& node = model.nodes[size_t(ch.target_node)];
            // Only the name is kept, not the node index; the animator later searches its own
            // hierarchy for it.
            out.path = node.name.empty() ? "node" + std::to_string(ch.target_node) : node.name;
            const auto& sampler = ga.samplers[size_t(ch.sampler)];
            if (sampler.interpolation == "STEP") out.interpolation = AnimationInterpolation::Step;
            else if (sampler.interpolation == "CUBICSPLINE") out.interpolation = AnimationInterpolation::CubicSpline;
            else out.interpolation = AnimationInterpolation::Linear;
            std::vector<float> in, values;
            int inComps = 0, comps = 0;
            // Key times must be scalars; a wider input accessor would make in.size() count
            // components instead of keys.
            if (!ReadFloats(model, sampler.input, in, inComps) || inComps != 1 ||
                !ReadFloats(model, sampler.output, values, comps)) {
                error = where + ": unreadable sampler data";
                return {};
            }
            const int want = out.property == AnimationProperty::Rotation ? 4 : 3;
            const size_t perKey = out.interpolation == AnimationInterpolation::CubicSpline ? 3 : 1;
            // This equality makes the indexing below and in Sample valid. Five cubic translation
            // keys need 5 * 3 * 3 = 45 floats, and five linear rotation keys need 5 * 1 * 4 = 20.
            if (comps != want || values.size() != in.size() * perKey * size_t(comps)) {
                error = where + ": the sampler's output does not match its input";
                return {};
            }
            // Equal neighbours pass; a step backwards would break the binary search in Sample and
            // the length taken in AddChannel.
            if (!std::is_sorted(in.begin(), in.end())) {
                error = where + ": key times do not ascend";
                return {};
            }
            out.times = std::move(in);
            out.values.resize(values.size() / size_t(comps));
            for (size_t i = 0; i < out.values.size(); ++i) {
                // v[3] exists for rotations only, since the other properties have three components
                // per element.
                const float* v = &values[i * size_t(comps)];
                // glTF is right-handed: z is mirrored, which turns a rotation (x, y, z, w)
                // into (-x, -y, z, w); tangents follow the same linear map.
                if (out.property == AnimationProperty::Rotation) out.values[i] = {-v[0], -v[1], v[2], v[3]};
                else if (out.property == AnimationProperty::Position) out.values[i] = {v[0], v[1], -v[2], 0};
                else out.values[i] = {v[0], v[1], v[2], 0};
            }
            clip->AddChannel(std::move(out));
        }
        clips.push_back(std::move(clip));
    }
    if (!name.empty() && clips.empty()) error = shown + ": /animations: no animation named \"" + name + "\"";
    else if (clips.empty()) error = shown + ": /animations: the file has no animation";
    return clips;
}

// ---- .anim files ----

namespace {

bool ReadVector(const nlohmann::json& v, bool rotation, Vector4& out) {
    if (!v.is_array()) return false;
    // Checked before any get<float>(), which throws on a value that is not a number.
    for (const auto& x : v)
        if (!x.is_number()) return false;
    if (rotation) {
        // The element count alone tells the two rotation forms apart: three numbers are Euler
        // angles, four a quaternion.
        if (v.size() == 3) {
            const Quaternion q = Quaternion::Euler(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
            out = {q.x, q.y, q.z, q.w};
            return true;
        }
        if (v.size() != 4) return false;
        // Quaternions typed by hand are rarely of exact unit length.
        const Quaternion q =
            Quaternion::Normalize({v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>()});
        out = {q.x, q.y, q.z, q.w};
        return true;
    }
    if (v.size() != 3) return false;
    out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), 0};
    return true;
}

}  // namespace

std::shared_ptr<AnimationClip> AnimationClip::Parse(const std::string& text, const std::string& baseDir,
                                                    const std::string& display, std::string& error) {
    // With exceptions switched off a syntax error yields a discarded value, which the next test
    // catches.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = display + ": not valid JSON";
        return nullptr;
    }
    if (!j.is_object()) {
        error = display + ": (root): an animation clip is a JSON object";
        return nullptr;
    }
    std::shared_ptr<AnimationClip> clip;
    // "gltf" takes precedence: a "name" or "channels" beside it is not read, while length, loop
    // and events below apply to both forms.
    if (j.contains("gltf")) {
        if (!j["gltf"].is_string()) {
            error = display + ": /gltf: expected a file name";
            return nullptr;
        }
        if (j.contains("animation") && !j["animation"].is_string()) {
            error = display + ": /animation: expected an animation name";
            return nullptr;
        }
        // Resolved by text alone, without touching the disk: "../Models/A.gltf" from
        // "Assets/Animations" becomes "Assets/Models/A.gltf". An absolute name replaces baseDir.
        const std::string file = (std::filesystem::path(baseDir) / j["gltf"].get<std::string>()).lexically_normal().string();
        auto clips = LoadGltf(file, j.value("animation", std::string()), error,
                              display + " -> " + j["gltf"].get<std::string>());
        // LoadGltf has already filled error. Without an "animation" entry it returns every clip of
        // the file, and the first is used.
        if (clips.empty()) return nullptr;
        clip = clips.front();
    } else {
        clip = std::make_shared<AnimationClip>();
        if (j.contains("name")) {
            if (!j["name"].is_string()) {
                error = display + ": /name: expected a text";
                return nullptr;
            }
            clip->SetName(j["name"].get<std::string>());
        }
        if (!j.contains("channels") || !j["channels"].is_array()) {
            error = display + ": /channels: expected a list of channels (or \"gltf\")";
            return nullptr;
        }
        const auto& chs = j["channels"];
        for (size_t i = 0; i < chs.size(); ++i) {
            const std::string at = display + ": /channels/" + std::to_string(i);
            const auto& c = chs[i];
            if (!c.is_object()) {
                error = at + ": expected an object";
                return nullptr;
            }
            AnimationChannel ch;
            // c is const, and operator[] on a const json object requires an existing key, so
            // contains has to come first.
            if (!c.contains("path") || !c["path"].is_string() || c["path"].get<std::string>().empty()) {
                error = at + "/path: expected a node name";
                return nullptr;
            }
            ch.path = c["path"].get<std::string>();
            const std::string prop = c.value("property", std::string("rotation"));
            if (prop == "position") ch.property = AnimationProperty::Position;
            else if (prop == "rotation") ch.property = AnimationProperty::Rotation;
            else if (prop == "scale") ch.property = AnimationProperty::Scale;
            else {
                error = at + "/property: expected position, rotation or scale";
                return nullptr;
            }
            const std::string interp = c.value("interpolation", std::string("Linear"));
            if (interp == "Step") ch.interpolation = AnimationInterpolation::Step;
            else if (interp == "Linear") ch.interpolation = AnimationInterpolation::Linear;
            else if (interp == "CubicSpline") ch.interpolation = AnimationInterpolation::CubicSpline;
            else {
                error = at + "/interpolation: expected Step, Linear or CubicSpline";
                return nullptr;
            }
            // An empty list is refused here, so a channel read from JSON always has a first and a
            // last key.
            if (!c.contains("times") || !c["times"].is_array() || c["times"].empty()) {
                error = at + "/times: expected a list of key times";
                return nullptr;
            }
            for (size_t k = 0; k < c["times"].size(); ++k) {
                const auto& t = c["times"][k];
                // Compared as float, the type that is stored. Equal times are accepted and make a
                // jump; back() is valid because k > 0 means a key was already pushed.
                if (!t.is_number() || (k > 0 && t.get<float>() < ch.times.back())) {
                    error = at + "/times/" + std::to_string(k) + ": expected ascending numbers";
                    return nullptr;
                }
                ch.times.push_back(t.get<float>());
            }
            const size_t perKey = ch.interpolation == AnimationInterpolation::CubicSpline ? 3 : 1;
            if (!c.contains("values") || !c["values"].is_array() || c["values"].size() != ch.times.size() * perKey) {
                error = at + "/values: expected " + std::to_string(ch.times.size() * perKey) + " values";
                return nullptr;
            }
            for (size_t k = 0; k < c["values"].size(); ++k) {
                Vector4 v;
                const bool rot = ch.property == AnimationProperty::Rotation;
                // Cubic tangents of rotations are raw quaternion derivatives [x, y, z, w].
                const bool rawTangent = rot && perKey == 3 && k % 3 != 1;
                const auto& a = c["values"][k];
                bool okValue;
                // ReadVector would normalise four numbers and take three as Euler angles, and both
                // would falsify a rate of change. Entries 0 and 2 of each triplet take this
                // branch, entry 1 the other; tangents of positions and scales are plain vectors
                // and need no exception.
                if (rawTangent) {
                    okValue = a.is_array() && a.size() == 4 && a[0].is_number() && a[1].is_number() &&
                              a[2].is_number() && a[3].is_number();
                    if (okValue) v = {a[0].get<float>(), a[1].get<float>(), a[2].get<float>(), a[3].get<float>()};
                } else {
                    okValue = ReadVector(a, rot, v);
                }
                if (!okValue) {
                    error = at + "/values/" + std::to_string(k) +
                            (rot ? ": expected [x, y, z] Euler degrees or [x, y, z, w]" : ": expected [x, y, z]");
                    return nullptr;
                }
                ch.values.push_back(v);
            }
            clip->AddChannel(std::move(ch));
        }
    }
    // Applied after the channels because AddChannel raises the length to the last key. A smaller
    // value given here therefore holds, and a looping clip wraps before its later keys.
    if (j.contains("length")) {
        if (!j["length"].is_number() || j["length"].get<float>() < 0) {
            error = display + ": /length: expected a number of seconds of at least 0";
            return nullptr;
        }
        clip->SetLength(j["length"].get<float>());
    }
    if (j.contains("loop")) {
        if (!j["loop"].is_boolean()) {
            error = display + ": /loop: expected true or false";
            return nullptr;
        }
        clip->SetLoop(j["loop"].get<bool>());
    }
    if (j.contains("events")) {
        if (!j["events"].is_array()) {
            error = display + ": /events: expected a list of events";
            return nullptr;
        }
        for (size_t i = 0; i < j["events"].size(); ++i) {
            const auto& e = j["events"][i];
            const std::string at = display + ": /events/" + std::to_string(i);
            if (!e.is_object() || !e.contains("time") || !e["time"].is_number()) {
                error = at + "/time: expected a clip time in seconds";
                return nullptr;
            }
            if (e.contains("text") && !e["text"].is_string()) {
                error = at + "/text: expected a text";
                return nullptr;
            }
            // AddEvent sorts, so the file may list events in any order; a missing text becomes an
            // empty string.
            clip->AddEvent(e["time"].get<float>(), e.value("text", std::string()));
        }
    }
    return clip;
}

namespace {
// The lambda runs during static initialisation, which registers the loader without an explicit
// call; the constant exists only to have an initialiser.
const bool kLoaderRegistered = [] {
    Assets::RegisterLoader<AnimationClip>({".anim"}, [](const AssetPath& p, std::string& error) -> std::shared_ptr<AnimationClip> {
        std::string text;
        if (!p.ReadBytes(text, error)) return nullptr;
        // The folder of the .anim file serves as baseDir, which makes "gltf" names relative to
        // that file.
        auto clip = AnimationClip::Parse(text, std::filesystem::path(p.file).parent_path().string(), p.display, error);
        // Animator finds states by clip name, so a clip described without one takes the last part
        // of its asset path: "Humanoid/Run" gives "Run".
        if (clip && clip->name().empty()) {
            auto slash = p.path.find_last_of('/');
            clip->SetName(slash == std::string::npos ? p.path : p.path.substr(slash + 1));
        }
        return clip;
    });
    return true;
}();
}  // namespace

}  // namespace Engine
