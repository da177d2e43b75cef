/*
 * Plays clips on a hierarchy of transforms, blending several states per layer and several layers
 * into one pose. Update, Play, CrossFade and the bone queries start with EnsureBound, which
 * resolves channel paths to entries of bones_; the pose buffers, masks and channelBones_ all share
 * those indexes. Update then advances the layers, evaluates them from the lowest up, writes the
 * pose, runs the IK passes and finally delivers events. Play and CrossFade only edit a layer's
 * state list, which the next Update picks up. Changes to clips or layers must clear bound_, or the
 * indexes go stale.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/AnimatorHandler.h"
#include "engine/animation/TwoBoneIK.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace Engine {

ENGINE_REGISTER_STRUCT(AnimatorLayer);
void AnimatorLayer::Reflect(Reflection::TypeBuilder<AnimatorLayer>& b) {
    b.Field("name", &AnimatorLayer::name)
        .Field("weight", &AnimatorLayer::weight)
        .Field("mask", &AnimatorLayer::mask)
        .Field("ikPass", &AnimatorLayer::ikPass)
        .Field("defaultState", &AnimatorLayer::defaultState);
}

ENGINE_REGISTER_COMPONENT(Animator);
// Only the set-up is exposed here; bindings and playback state are left out, as EnsureBound builds
// them from these fields.
void Animator::Reflect(Reflection::TypeBuilder<Animator>& b) {
    b.Field("clips", &Animator::_clips).Field("layers", &Animator::_layers).Field("speed", &Animator::_speed);
}

namespace {

std::vector<Animator*>& Registry() {
    static std::vector<Animator*> r;
    return r;
}

// The most loops of one clip whose events a single frame fires (a frame that
// jumps further than that is a stall, not playback).
constexpr int kMaxLoopsPerFrame = 16;

// First transform named `name` in depth-first pre-order under (and including) t.
Transform* FindByName(Transform* t, std::string_view name) {
    if (t->gameObject()->name() == name) return t;
    for (int i = 0; i < t->childCount(); ++i)
        if (Transform* f = FindByName(t->GetChild(i), name)) return f;
    return nullptr;
}

// Same search order as FindByName, but the comparison is left to NodeNameMatchesBone instead of
// demanding an equal name.
Transform* FindBone(Transform* t, std::string_view boneName) {
    if (NodeNameMatchesBone(t->gameObject()->name(), boneName)) return t;
    for (int i = 0; i < t->childCount(); ++i)
        if (Transform* f = FindBone(t->GetChild(i), boneName)) return f;
    return nullptr;
}

}  // namespace

const std::vector<Animator*>& Animator::all() { return Registry(); }

// Repeats the removal of OnDisable so that no dangling pointer stays in the registry, whichever
// way the animator ends; erasing an absent entry does nothing.
Animator::~Animator() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

void Animator::OnEnable() {
    auto& r = Registry();
    // A second entry would make the animator advance twice in one frame.
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

void Animator::OnDisable() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

// ---- set-up ----

void Animator::AddClip(std::shared_ptr<AnimationClip> clip) {
    if (!clip) return;
    _clips.push_back(std::move(clip));
    // The new clip has no row in channelBones_ until the next EnsureBound. The layer states stay,
    // so what plays goes on.
    bound_ = false;
}

void Animator::SetLayers(std::vector<AnimatorLayer> layers) {
    _layers = std::move(layers);
    // At least one layer always remains, so layer 0 exists for Play and the default state.
    if (_layers.empty()) _layers.emplace_back();
    // Clearing the states makes EnsureBound see a changed count even when the number of layers is
    // the same, and so start the default states again.
    layerStates_.clear();
    bound_ = false;
}

// A state is simply a clip addressed by its name. With duplicate names the first wins, and null
// entries are skipped, so an index returned from here can be dereferenced.
int Animator::FindState(std::string_view state) const {
    for (size_t i = 0; i < _clips.size(); ++i)
        if (_clips[i] && _clips[i]->name() == state) return int(i);
    return -1;
}

void Animator::Rebind() {
    // Keep what plays; the bindings are made again.
    bound_ = false;
    EnsureBound();
}

// Does nothing while bound_ is set. Otherwise it finds the human bones, maps channels to bones,
// sizes the pose buffers and brings the layer states in line with _layers, in that order, since
// each step needs the results before it.
void Animator::EnsureBound() {
    if (bound_) return;
    bound_ = true;
    Transform* root = transform();
    bones_.clear();
    for (int i = 0; i < kHumanBoneCount; ++i)
        humanBones_[size_t(i)] = Ref<Transform>(FindBone(root, HumanBoneName(HumanBodyBones(i))));
    auto boneIndex = [&](Transform* t) {
        // One entry per transform, however many channels and clips drive it, so their values meet
        // in the same pose slot.
        for (size_t i = 0; i < bones_.size(); ++i)
            if (bones_[i].transform.Get() == t) return int(i);
        Bone b;
        b.transform = Ref<Transform>(t);
        // The rest pose is whatever the transform holds at the moment of binding. It fills in for
        // every property that a playing clip does not animate.
        b.rest.position = t->localPosition();
        b.rest.rotation = t->localRotation();
        b.rest.scale = t->localScale();
        bones_.push_back(b);
        return int(bones_.size() - 1);
    };
    channelBones_.assign(_clips.size(), {});
    for (size_t c = 0; c < _clips.size(); ++c) {
        if (!_clips[c]) continue;
        const auto& channels = _clips[c]->channels();
        // -1 marks a channel whose node is not found; SampleState passes over it, so a clip may
        // name nodes this hierarchy lacks.
        channelBones_[c].assign(channels.size(), -1);
        for (size_t k = 0; k < channels.size(); ++k) {
            const std::string& path = channels[k].path;
            // A path with a slash is followed from the animator's own transform, while a bare name
            // matches the first such node at any depth, the root included.
            Transform* t = path.find('/') != std::string::npos ? root->Find(path) : FindByName(root, path);
            if (!t) continue;
            const int b = boneIndex(t);
            channelBones_[c][k] = b;
            switch (channels[k].property) {
                // The flags gather over all clips, not just the playing one. A property that some
                // clip animates is therefore written every frame, and returns to rest when another
                // clip takes over.
                case AnimationProperty::Position: bones_[size_t(b)].position = true; break;
                case AnimationProperty::Rotation: bones_[size_t(b)].rotation = true; break;
                case AnimationProperty::Scale: bones_[size_t(b)].scale = true; break;
            }
        }
    }
    // With an IK pass on, the bones of the four limbs start every frame from the
    // animated pose (their rest pose where no clip turns them), so the solver's
    // result lies over the animation instead of carrying over from frame to frame:
    // a weight below 1 stays partial, and a limb whose goal is let go returns to
    // the animation.
    const bool ikPass = std::any_of(_layers.begin(), _layers.end(), [](const AnimatorLayer& l) { return l.ikPass; });
    if (ikPass)
        for (int g = 0; g < kIKGoalCount; ++g) {
            const LimbBones limb = LimbOf(AvatarIKGoal(g));
            for (HumanBodyBones bone : {limb.upper, limb.middle, limb.end})
                if (Transform* t = humanBones_[size_t(bone)].Get()) bones_[size_t(boneIndex(t))].rotation = true;
        }
    // All bones have to be known by here: the three pose buffers and every mask are sized from n
    // and indexed by bone without further checks.
    const size_t n = bones_.size();
    final_.resize(n);
    layerPose_.resize(n);
    statePose_.resize(n);
    const bool fresh = layerStates_.size() != _layers.size();
    layerStates_.resize(_layers.size());
    for (size_t l = 0; l < _layers.size(); ++l) {
        LayerState& ls = layerStates_[l];
        ls.weight = l == 0 ? 1.0f : _layers[l].weight;
        // An empty mask admits every bone. Otherwise exactly the named nodes are let in; their
        // children have to be listed themselves.
        ls.mask.assign(n, _layers[l].mask.empty() ? 1 : 0);
        for (const std::string& name : _layers[l].mask)
            for (size_t b = 0; b < n; ++b)
                if (Transform* t = bones_[b].transform.Get(); t && t->gameObject()->name() == name) ls.mask[b] = 1;
        // States whose clip went away stop.
        int kept = 0;
        // Compacts the list in place, keeping the order, because the last entry is the fade
        // target.
        for (int s = 0; s < ls.count; ++s)
            if (ls.states[size_t(s)].clip >= 0 && ls.states[size_t(s)].clip < int(_clips.size()))
                ls.states[size_t(kept++)] = ls.states[size_t(s)];
        ls.count = kept;
    }
    // Default states start only when the number of layers changed, or after SetLayers. A rebind
    // caused by a new clip leaves the running states alone.
    if (fresh) StartDefaultStates();
}

void Animator::StartDefaultStates() {
    for (size_t l = 0; l < _layers.size(); ++l) {
        LayerState& ls = layerStates_[l];
        if (ls.count > 0) continue;
        int clip = _layers[l].defaultState.empty() ? -1 : FindState(_layers[l].defaultState);
        if (!_layers[l].defaultState.empty() && clip < 0)
            Log::Warning("[Animator] " + gameObject()->name() + ": layer " + std::to_string(l) +
                         " has no state named \"" + _layers[l].defaultState + "\"");
        // Only the base layer falls back to the first clip; a higher layer without a valid default
        // stays empty and adds nothing.
        if (clip < 0 && l == 0 && !_clips.empty() && _clips[0]) clip = 0;
        if (clip < 0) continue;
        ls.states[0] = StatePlayback{clip, 0, 1, 1};
        ls.count = 1;
    }
}

// Binds first so that layerStates_ matches _layers. The pointer leads into that vector and is good
// only until the layers are rebuilt.
Animator::LayerState* Animator::Layer(int layer) {
    EnsureBound();
    if (layer < 0 || layer >= int(layerStates_.size())) {
        Log::Warning("[Animator] " + gameObject()->name() + ": no layer " + std::to_string(layer));
        return nullptr;
    }
    return &layerStates_[size_t(layer)];
}

// ---- playback ----

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    LayerState* ls = Layer(layer);
    if (!ls) return;
    const int clip = FindState(state);
    if (clip < 0) {
        Log::Warning("[Animator] " + gameObject()->name() + ": no state named \"" + std::string(state) + "\"");
        return;
    }
    // The state's time is in seconds and not wrapped: a normalizedTime of 1.25 in a clip of 2 s
    // starts at 2.5, which ClipTime maps to 0.5 when looping.
    ls->states[0] = StatePlayback{clip, normalizedTime * _clips[size_t(clip)]->length(), 1, 1};
    ls->count = 1;
    ls->fadeDuration = ls->fadeElapsed = 0;
}

void Animator::CrossFade(std::string_view state, float seconds, int layer, float normalizedTime) {
    LayerState* ls = Layer(layer);
    if (!ls) return;
    const int clip = FindState(state);
    if (clip < 0) {
        Log::Warning("[Animator] " + gameObject()->name() + ": no state named \"" + std::string(state) + "\"");
        return;
    }
    // The negated test also catches NaN. With nothing playing there is no pose to fade from, so
    // the state starts at full weight.
    if (!(seconds > 0) || ls->count == 0) {
        Play(state, layer, normalizedTime);
        return;
    }
    StatePlayback& current = ls->states[size_t(ls->count - 1)];
    // Makes repeated calls harmless: once the state plays alone, asking for it again does not
    // restart it. During a fade the call goes on and restarts the fade from the present weights.
    if (current.clip == clip && ls->fadeDuration == 0) return;
    // Every state keeps its weight of the moment as the start of the new fade.
    for (int i = 0; i < ls->count; ++i) ls->states[size_t(i)].startWeight = ls->states[size_t(i)].weight;
    // The target becomes the last entry: a state already in the mix moves there
    // (keeping its time and weight); a new one starts at weight 0, and when the list
    // is full the faintest of the others makes room.
    int found = -1;
    for (int i = 0; i < ls->count; ++i)
        if (ls->states[size_t(i)].clip == clip) found = i;
    StatePlayback target;
    if (found >= 0) {
        target = ls->states[size_t(found)];
        // Closes the gap so that the target can be appended last; AdvanceLayer takes the last
        // entry as the one that grows.
        for (int i = found; i + 1 < ls->count; ++i) ls->states[size_t(i)] = ls->states[size_t(i) + 1];
        --ls->count;
    } else {
        target = StatePlayback{clip, normalizedTime * _clips[size_t(clip)]->length(), 0, 0};
        if (ls->count == kMaxStatesPerLayer) {
            int faintest = 0;
            for (int i = 1; i < ls->count; ++i)
                if (ls->states[size_t(i)].weight < ls->states[size_t(faintest)].weight) faintest = i;
            // Dividing by the remainder restores the sum: with start weights 0.5, 0.4 and 0.1,
            // dropping 0.1 leaves 0.5 / 0.9 and 0.4 / 0.9. If nearly all the weight was dropped,
            // equal shares avoid dividing by almost zero.
            const float dropped = ls->states[size_t(faintest)].startWeight;
            for (int i = faintest; i + 1 < ls->count; ++i) ls->states[size_t(i)] = ls->states[size_t(i) + 1];
            --ls->count;
            // The others share the dropped weight so that the mix still sums to 1.
            const float rest = 1.0f - dropped;
            for (int i = 0; i < ls->count; ++i)
                ls->states[size_t(i)].startWeight = rest > 1e-6f ? ls->states[size_t(i)].startWeight / rest : 1.0f / float(ls->count);
        }
    }
    ls->states[size_t(ls->count++)] = target;
    ls->fadeDuration = seconds;
    ls->fadeElapsed = 0;
}

float Animator::GetLayerWeight(int layer) const {
    if (layer == 0) return 1.0f;
    if (layer < 0 || layer >= int(_layers.size())) return 0.0f;
    // Before the first binding there are no layer states, and the configured weight answers
    // instead.
    return layer < int(layerStates_.size()) ? layerStates_[size_t(layer)].weight : _layers[size_t(layer)].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
    // The base layer is always at full weight, so index 0 is ignored along with invalid ones.
    if (layer <= 0 || layer >= int(_layers.size())) return;
    _layers[size_t(layer)].weight = std::clamp(weight, 0.0f, 1.0f);
    // Both copies are set: the layer state is what blending reads, and _layers is what the next
    // EnsureBound reads back.
    if (layer < int(layerStates_.size())) layerStates_[size_t(layer)].weight = _layers[size_t(layer)].weight;
}

// Reports the last entry, which during a fade is the target. Being const it does not bind, so
// before the first binding it returns a default info.
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (layer < 0 || layer >= int(layerStates_.size())) return info;
    const LayerState& ls = layerStates_[size_t(layer)];
    if (ls.count == 0) return info;
    const StatePlayback& s = ls.states[size_t(ls.count - 1)];
    // Safe to dereference because states enter through Play, CrossFade and StartDefaultStates,
    // which accept non-null clips only.
    const AnimationClip& clip = *_clips[size_t(s.clip)];
    info.name = clip.name();
    info.length = clip.length();
    info.loop = clip.loop();
    info.normalizedTime = clip.length() > 0 ? s.time / clip.length() : 0;
    return info;
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < int(layerStates_.size()) && layerStates_[size_t(layer)].fadeDuration > 0;
}

float Animator::GetStateWeight(std::string_view state, int layer) const {
    if (layer < 0 || layer >= int(layerStates_.size())) return 0;
    const LayerState& ls = layerStates_[size_t(layer)];
    float w = 0;
    for (int i = 0; i < ls.count; ++i)
        if (_clips[size_t(ls.states[size_t(i)].clip)]->name() == state) w += ls.states[size_t(i)].weight;
    return w;
}

void Animator::AdvanceLayer(LayerState& ls, float step, bool collectEvents) {
    if (ls.count == 0) return;
    if (ls.fadeDuration > 0) {
        // The absolute value lets a fade progress in backward playback too. Since the step
        // includes the speed, a speed of 2 halves the real duration and a speed of 0 holds the
        // fade.
        ls.fadeElapsed += std::fabs(step);
        const float p = std::min(1.0f, ls.fadeElapsed / ls.fadeDuration);
        // The weights keep summing to 1. From 1 and 0, a quarter of the way gives 0.75 and 0.25;
        // if a third state is then faded in, at p = 0.5 the mix is 0.375, 0.125 and 0.5.
        for (int i = 0; i + 1 < ls.count; ++i) ls.states[size_t(i)].weight = ls.states[size_t(i)].startWeight * (1 - p);
        StatePlayback& target = ls.states[size_t(ls.count - 1)];
        target.weight = target.startWeight + (1 - target.startWeight) * p;
        if (p >= 1) {
            // The target moves to slot 0 and the rest are dropped before times advance, so a state
            // whose fade-out ends in this frame fires no more events.
            ls.states[0] = target;
            ls.states[0].weight = ls.states[0].startWeight = 1;
            ls.count = 1;
            ls.fadeDuration = ls.fadeElapsed = 0;
        }
    }
    for (int i = 0; i < ls.count; ++i) {
        StatePlayback& s = ls.states[size_t(i)];
        const float from = s.time;
        // Left unwrapped so that CollectEvents can tell how many loops were passed; ClipTime wraps
        // it when sampling. Each state in the mix reports its events, however small its weight.
        s.time += step;
        if (collectEvents) CollectEvents(s.clip, from, s.time);
    }
}

// Events whose time (plus whole loops, for looping clips) lies in [from, to) when
// playing forwards, in (to, from] when playing backwards; in the order playback
// passes them.
void Animator::CollectEvents(int clipIndex, float from, float to) {
    const AnimationClip& clip = *_clips[size_t(clipIndex)];
    const auto& events = clip.events();
    if (events.empty() || from == to) return;
    const float length = clip.length();
    const bool loop = clip.loop() && length > 0;
    auto push = [&](size_t e) {
        // The buffer is fixed in size. The overflow warning is given once per animator, as nothing
        // here clears the flag.
        if (eventCount_ < kMaxEventsPerFrame) {
            events_[size_t(eventCount_++)] = PendingEvent{clipIndex, int(e)};
        } else if (!eventOverflowReported_) {
            eventOverflowReported_ = true;
            Log::Warning("[Animator] " + gameObject()->name() + ": more than " + std::to_string(kMaxEventsPerFrame) +
                         " animation events in one frame; the rest are dropped");
        }
    };
    const bool forward = to > from;
    // Leaving out the end of the span means an event exactly at a frame's final time fires in the
    // next frame, not in both.
    auto inside = [&](float t) { return forward ? (t >= from && t < to) : (t <= from && t > to); };
    if (!loop) {
        for (size_t e = 0; e < events.size(); ++e)
            if (inside(events[forward ? e : events.size() - 1 - e].time)) push(forward ? e : events.size() - 1 - e);
        return;
    }
    // Loop by loop over the passed span (at most kMaxLoopsPerFrame loops).
    float k = std::floor(from / length);
    for (int n = 0; n <= kMaxLoopsPerFrame; ++n, k += forward ? 1.0f : -1.0f) {
        const float base = k * length;
        if (forward ? base >= to : base + length <= to) break;
        for (size_t i = 0; i < events.size(); ++i) {
            const size_t e = forward ? i : events.size() - 1 - i;
            if (inside(base + events[e].time)) push(e);
        }
    }
}

// Starts from the full rest pose and overwrites what the clip animates, so out never carries
// values of an earlier state. It must already hold one entry per bone.
void Animator::SampleState(const StatePlayback& state, std::vector<LocalPose>& out) const {
    for (size_t b = 0; b < bones_.size(); ++b) out[b] = bones_[b].rest;
    const AnimationClip& clip = *_clips[size_t(state.clip)];
    const float t = clip.ClipTime(state.time);
    const auto& channels = clip.channels();
    const auto& binding = channelBones_[size_t(state.clip)];
    for (size_t k = 0; k < channels.size(); ++k) {
        const int b = binding[k];
        if (b < 0) continue;
        const Vector4 v = channels[k].Sample(t);
        LocalPose& p = out[size_t(b)];
        switch (channels[k].property) {
            case AnimationProperty::Position: p.position = {v.x, v.y, v.z}; break;
            // Keys from glTF are stored as they come, and Step or the first and last key return
            // them unchanged, so the length is put right here.
            case AnimationProperty::Rotation: p.rotation = Quaternion::Normalize({v.x, v.y, v.z, v.w}); break;
            case AnimationProperty::Scale: p.scale = {v.x, v.y, v.z}; break;
        }
    }
}

namespace {
void Blend(Vector3& a, Vector3 b, float t) { a = a + (b - a) * t; }
}  // namespace

// Mixes the layer's states into layerPose_ and lays that over final_, which holds the layers
// below. Layer 0 must be evaluated first.
void Animator::EvaluateLayer(int layerIndex, LayerState& ls) {
    float total = 0;
    for (int i = 0; i < ls.count; ++i) {
        const StatePlayback& s = ls.states[size_t(i)];
        if (!(s.weight > 0)) continue;
        if (total == 0) {
            SampleState(s, layerPose_);
            total = s.weight;
            continue;
        }
        SampleState(s, statePose_);
        total += s.weight;
        // Running blend: each new state takes its share of the weight so far.
        const float f = s.weight / total;
        for (size_t b = 0; b < bones_.size(); ++b) {
            Blend(layerPose_[b].position, statePose_[b].position, f);
            layerPose_[b].rotation = Quaternion::Slerp(layerPose_[b].rotation, statePose_[b].rotation, f);
            Blend(layerPose_[b].scale, statePose_[b].scale, f);
        }
    }
    if (total == 0) return;
    const float w = layerIndex == 0 ? 1.0f : std::clamp(ls.weight, 0.0f, 1.0f);
    if (w <= 0) return;
    for (size_t b = 0; b < bones_.size(); ++b) {
        // Bones outside the mask keep the result of the lower layers. Inside it, bones the layer's
        // clips do not animate are drawn towards their rest pose, so an upper layer needs a mask
        // to leave them alone.
        if (!ls.mask[b]) continue;
        if (w >= 1) {
            final_[b] = layerPose_[b];
        } else {
            Blend(final_[b].position, layerPose_[b].position, w);
            final_[b].rotation = Quaternion::Slerp(final_[b].rotation, layerPose_[b].rotation, w);
            Blend(final_[b].scale, layerPose_[b].scale, w);
        }
    }
}

// Writes only the properties flagged in EnsureBound; the others stay free for other code to move.
// A bone whose transform is gone is skipped.
void Animator::WritePose() {
    for (size_t b = 0; b < bones_.size(); ++b) {
        const Bone& bone = bones_[b];
        Transform* t = bone.transform.Get();
        if (!t) continue;
        const LocalPose& p = final_[b];
        if (bone.position && bone.rotation) t->SetLocalPositionAndRotation(p.position, p.rotation);
        else if (bone.rotation) t->SetLocalRotation(p.rotation);
        else if (bone.position) t->SetLocalPosition(p.position);
        if (bone.scale) t->SetLocalScale(p.scale);
    }
}

template <class F>
void Animator::ForEachHandler(F&& f) {
    // Gathered first: a handler may add or remove components of the object.
    constexpr int kMaxHandlers = 16;
    std::array<Ref<Component>, kMaxHandlers> found{};
    int n = 0;
    gameObject()->ForEachComponent([&](Component* c) {
        if (n < kMaxHandlers && dynamic_cast<IAnimatorHandler*>(c)) found[size_t(n++)] = Ref<Component>(c);
    });
    for (int i = 0; i < n; ++i) {
        Component* c = found[size_t(i)].Get();
        // Looked up again just before the call, since an earlier handler may have destroyed or
        // disabled this component.
        if (!c || !c->isActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<IAnimatorHandler*>(c)) f(*h);
    }
}

void Animator::RunIK(int layer) {
    // Weights last for one pass only: a handler has to set them in every OnAnimatorIK, or its limb
    // is left alone. Positions and rotations set earlier are kept.
    for (auto& g : goals_) g.positionWeight = g.rotationWeight = 0;
    for (auto& h : hints_) h.weight = 0;
    ForEachHandler([&](IAnimatorHandler& h) { h.OnAnimatorIK(layer); });
    for (int g = 0; g < kIKGoalCount; ++g) {
        const IKGoal& goal = goals_[size_t(g)];
        if (goal.positionWeight <= 0 && goal.rotationWeight <= 0) continue;
        const LimbBones limb = LimbOf(AvatarIKGoal(g));
        Transform* upper = humanBones_[size_t(limb.upper)].Get();
        Transform* middle = humanBones_[size_t(limb.middle)].Get();
        Transform* end = humanBones_[size_t(limb.end)].Get();
        if (!upper || !middle || !end) continue;
        if (goal.positionWeight > 0) {
            const Vector3 from = end->position();
            // The weight shortens the way to the goal before solving: from height 0 to a goal at
            // 0.4, a weight of 0.5 makes the solver reach for 0.2.
            const Vector3 target = from + (goal.position - from) * goal.positionWeight;
            const IKHint& hint = hints_[size_t(g)];
            TwoBoneIK::Apply(*upper, *middle, *end, target, hint.position, hint.weight);
        }
        // Done after the position, because solving turns the upper bones and carries the end bone
        // along, which would undo a rotation set first.
        if (goal.rotationWeight > 0)
            end->SetRotation(Quaternion::Slerp(end->rotation(), goal.rotation, goal.rotationWeight));
    }
}

void Animator::Update(float deltaTime) {
    if (!gameObject()) return;
    EnsureBound();
    const float step = deltaTime * _speed;
    eventCount_ = 0;
    for (auto& ls : layerStates_) AdvanceLayer(ls, step, true);
    // Starting from rest gives every bone a defined value, even where no layer has a state or a
    // mask shuts the bone out.
    for (size_t b = 0; b < bones_.size(); ++b) final_[b] = bones_[b].rest;
    for (size_t l = 0; l < layerStates_.size(); ++l) EvaluateLayer(int(l), layerStates_[l]);
    // The pose must be in the scene before the IK passes, which read world positions from the
    // transforms and correct them there.
    WritePose();
    for (size_t l = 0; l < _layers.size(); ++l)
        if (_layers[l].ikPass) RunIK(int(l));
    // Events last, with the pose of this frame in place. A handler may start other
    // states; the events it would pass are those of the next frame.
    const int count = eventCount_;
    for (int i = 0; i < count; ++i) {
        const PendingEvent e = events_[size_t(i)];
        if (e.clip >= int(_clips.size())) continue;
        // Holding a shared pointer keeps the clip alive while its handlers run, even if one of
        // them changes _clips.
        const std::shared_ptr<AnimationClip> clip = _clips[size_t(e.clip)];
        if (!clip || e.index >= int(clip->events().size())) continue;
        const std::string& text = clip->events()[size_t(e.index)].text;
        ForEachHandler([&](IAnimatorHandler& h) { h.OnAnimationEvent(text); });
        // A handler may have removed the object; the remaining events are then dropped.
        if (!gameObject()) return;
    }
    eventCount_ = 0;
}

// ---- skeleton ----

Transform* Animator::GetBoneTransform(HumanBodyBones bone) {
    EnsureBound();
    const int i = int(bone);
    // The range test covers enum values cast from arbitrary integers. The result is null when no
    // node matched the bone.
    return i >= 0 && i < kHumanBoneCount ? humanBones_[size_t(i)].Get() : nullptr;
}

bool Animator::isHuman() {
    EnsureBound();
    // Finding the hips is the whole test; other bones may still be missing.
    return humanBones_[size_t(HumanBodyBones::Hips)].Get() != nullptr;
}

// ---- IK goals ----

namespace {
// Casting can give an enum any integer, and goals_ is indexed with it. The setters below ignore an
// invalid goal, and the getters answer with zero or the identity.
bool ValidGoal(AvatarIKGoal g) { return int(g) >= 0 && int(g) < kIKGoalCount; }
bool ValidHint(AvatarIKHint h) { return int(h) >= 0 && int(h) < kIKGoalCount; }
}  // namespace

void Animator::SetIKPosition(AvatarIKGoal g, Vector3 p) {
    if (ValidGoal(g)) goals_[size_t(g)].position = p;
}
void Animator::SetIKRotation(AvatarIKGoal g, Quaternion q) {
    // Normalised on entry because RunIK interpolates towards this value.
    if (ValidGoal(g)) goals_[size_t(g)].rotation = Quaternion::Normalize(q);
}
void Animator::SetIKPositionWeight(AvatarIKGoal g, float w) {
    // Kept within 0 to 1 so that RunIK never aims beyond the goal.
    if (ValidGoal(g)) goals_[size_t(g)].positionWeight = std::clamp(w, 0.0f, 1.0f);
}
void Animator::SetIKRotationWeight(AvatarIKGoal g, float w) {
    if (ValidGoal(g)) goals_[size_t(g)].rotationWeight = std::clamp(w, 0.0f, 1.0f);
}
Vector3 Animator::GetIKPosition(AvatarIKGoal g) const { return ValidGoal(g) ? goals_[size_t(g)].position : Vector3::zero; }
Quaternion Animator::GetIKRotation(AvatarIKGoal g) const {
    return ValidGoal(g) ? goals_[size_t(g)].rotation : Quaternion::identity;
}
float Animator::GetIKPositionWeight(AvatarIKGoal g) const { return ValidGoal(g) ? goals_[size_t(g)].positionWeight : 0; }
float Animator::GetIKRotationWeight(AvatarIKGoal g) const { return ValidGoal(g) ? goals_[size_t(g)].rotationWeight : 0; }
void Animator::SetIKHintPosition(AvatarIKHint h, Vector3 p) {
    // Hints share the index of their goals: RunIK uses hints_[g] for the limb of goal g.
    if (ValidHint(h)) hints_[size_t(h)].position = p;
}
void Animator::SetIKHintPositionWeight(AvatarIKHint h, float w) {
    if (ValidHint(h)) hints_[size_t(h)].weight = std::clamp(w, 0.0f, 1.0f);
}
Vector3 Animator::GetIKHintPosition(AvatarIKHint h) const { return ValidHint(h) ? hints_[size_t(h)].position : Vector3::zero; }
float Animator::GetIKHintPositionWeight(AvatarIKHint h) const { return ValidHint(h) ? hints_[size_t(h)].weight : 0; }

}  // namespace Engine
