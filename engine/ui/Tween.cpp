/*
 * Keeps the tweens in one process-wide registry and moves them on each Tweens::Update; a Tween is
 * only an id looked up there. Update adds frame time to a record, eases the fraction reached and
 * passes the result to the setter, or hands the record to Finish at the end. Ending a tween only
 * clears its alive flag, and Compact erases such records once no pass over the registry is
 * running. Setters and callbacks can therefore create or kill tweens during a pass without
 * shifting the records under it.
 */
#include "engine/ui/Tween.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/scene/Object.h"
#include "engine/ui/CanvasGroup.h"

namespace Engine {

ENGINE_REGISTER_ENUM(Ease, Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InQuart, OutQuart,
                     InOutQuart, InQuint, OutQuint, InOutQuint, InSine, OutSine, InOutSine, InExpo, OutExpo, InOutExpo,
                     InCirc, OutCirc, InOutCirc, InBack, OutBack, InOutBack, InElastic, OutElastic, InOutElastic,
                     InBounce, OutBounce, InOutBounce);

namespace {

constexpr float kPi = 3.14159265358979f;
// Overshoot of the back curves: 10 % past the end at its peak.
constexpr float kBack = 1.70158f;
// The in-out back curve's overshoot, scaled so each half overshoots by 10 % too.
constexpr float kBackInOut = kBack * 1.525f;

float BounceOut(float t) {
    // Four parabolic arcs of decreasing height; 7.5625 = 2.75² makes the first arc reach 1 at t = 1/2.75.
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    // Later arcs are the same parabola, moved to their middle and raised. This one is 0.75 at t =
    // 1.5 / 2.75 and gains 7.5625 * (0.5 / 2.75)² = 0.25 towards either end, so it meets its
    // neighbours at 1.
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Expects t strictly between 0 and 1, since some formulas miss their ends: InExpo gives 2^-10 at
// 0, and OutExpo gives 1 - 2^-10 at 1. EaseValue handles the ends before calling this.
float Raw(Ease e, float t) {
    switch (e) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2 - t);
        // In-out curves join two halves at t = 0.5, where both give 0.5. At t = 0.75 the second
        // half gives 1 - 0.5² / 2 = 0.875.
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: return 1 - std::pow(1 - t, 4.0f);
        case Ease::InOutQuart: return t < 0.5f ? 8 * std::pow(t, 4.0f) : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
        case Ease::InQuint: return std::pow(t, 5.0f);
        case Ease::OutQuint: return 1 - std::pow(1 - t, 5.0f);
        case Ease::InOutQuint: return t < 0.5f ? 16 * std::pow(t, 5.0f) : 1 - std::pow(-2 * t + 2, 5.0f) / 2;
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InExpo: return std::pow(2.0f, 10 * t - 10);
        case Ease::OutExpo: return 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
        case Ease::InCirc: return 1 - std::sqrt(std::max(0.0f, 1 - t * t));
        case Ease::OutCirc: return std::sqrt(std::max(0.0f, 1 - (t - 1) * (t - 1)));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(std::max(0.0f, 1 - 4 * t * t))) / 2
                            : (std::sqrt(std::max(0.0f, 1 - std::pow(-2 * t + 2, 2.0f))) + 1) / 2;
        case Ease::InBack: return (kBack + 1) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            float u = t - 1;
            return 1 + (kBack + 1) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack:
            return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((kBackInOut + 1) * 2 * t - kBackInOut)) / 2
                            : (std::pow(2 * t - 2, 2.0f) * ((kBackInOut + 1) * (t * 2 - 2) + kBackInOut) + 2) / 2;
        case Ease::InElastic: {
            // Three and a third oscillations over the curve, decaying by 2^-10.
            constexpr float c = 2 * kPi / 3;
            return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c);
        }
        case Ease::OutElastic: {
            constexpr float c = 2 * kPi / 3;
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c) + 1;
        }
        case Ease::InOutElastic: {
            constexpr float c = 2 * kPi / 4.5f;
            return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c)) / 2
                            : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c)) / 2 + 1;
        }
        // An in curve is the out curve turned around: 1 - f(1 - t). InOutBounce squeezes one of
        // each into half the time and half the height.
        case Ease::InBounce: return 1 - BounceOut(1 - t);
        case Ease::OutBounce: return BounceOut(t);
        case Ease::InOutBounce: return t < 0.5f ? (1 - BounceOut(1 - 2 * t)) / 2 : (1 + BounceOut(2 * t - 1)) / 2;
    }
    // Reached only by a value outside the enum, which then moves linearly, matching the name
    // EaseName reports for it.
    return t;
}

// Indexed by the numeric value of Ease, so the order must match the enum. A missing entry would
// still compile and leave an empty name at the end.
constexpr std::array<std::string_view, kEaseCount> kNames = {
    "Linear",    "InQuad",    "OutQuad",    "InOutQuad",    "InCubic",  "OutCubic",  "InOutCubic", "InQuart",
    "OutQuart",  "InOutQuart", "InQuint",   "OutQuint",     "InOutQuint", "InSine",  "OutSine",    "InOutSine",
    "InExpo",    "OutExpo",   "InOutExpo",  "InCirc",       "OutCirc",  "InOutCirc", "InBack",     "OutBack",
    "InOutBack", "InElastic", "OutElastic", "InOutElastic", "InBounce", "OutBounce", "InOutBounce",
};

// Held by unique_ptr in the registry, so a reference to a record stays valid when a callback adds
// tweens and the vector reallocates.
struct Record {
    uint64_t id = 0;
    std::function<float()> getter;
    std::function<void(float)> setter;
    std::function<void()> onComplete;
    float from = 0, to = 0;
    float duration = 0;
    float delay = 0;
    double elapsed = 0;  // includes the delay
    Ease ease = Ease::OutQuad;
    bool unscaled = false;
    // Separates a tween that never had a target from one whose target is gone; only the latter
    // ends by itself.
    bool hasTarget = false;
    ObjectHandle target;
    bool alive = true;
};

struct Registry {
    std::vector<std::unique_ptr<Record>> records;
    uint64_t nextId = 0;
    // A depth counter, not a flag, because a callback inside Update may call Tweens::Kill, which
    // starts a pass of its own.
    int updating = 0;
};

Registry& R() {
    static Registry r;
    return r;
}

// Dead records awaiting removal count as not found, so a handle goes inactive the moment its tween
// ends.
Record* Find(uint64_t id) {
    if (id == 0) return nullptr;
    for (auto& r : R().records)
        if (r->id == id && r->alive) return r.get();
    return nullptr;
}

void Compact() {
    if (R().updating == 0) std::erase_if(R().records, [](const auto& r) { return !r->alive; });
}

bool TargetGone(const Record& r) { return r.hasTarget && !ObjectSlots::Resolve(r.target); }

// Ends a tween; with `complete` it lands on the end value and calls back.
void Finish(Record& r, bool complete) {
    // The flag is cleared before the setter and callback run, so killing the same tween from
    // inside them finds nothing and it cannot complete twice. If the target is gone, neither is
    // called, even when completion was requested.
    if (!r.alive) return;
    r.alive = false;
    if (!complete || TargetGone(r)) return;
    if (r.setter) r.setter(r.to);
    // The callback runs after the tween ended, so it may start a new tween of the same value.
    if (auto cb = std::move(r.onComplete)) cb();
}

}  // namespace

float EaseValue(Ease ease, float t) {
    // Written as a negation so that NaN also gives 0.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    return Raw(ease, t);
}

std::string_view EaseName(Ease ease) {
    int i = int(ease);
    return i >= 0 && i < kEaseCount ? kNames[size_t(i)] : std::string_view("Linear");
}

std::optional<Ease> ParseEase(std::string_view name) {
    for (int i = 0; i < kEaseCount; ++i) {
        auto n = kNames[size_t(i)];
        // The lengths must be compared first, because std::equal reads as many characters from
        // name as n has. Case is ignored: "outquad" finds OutQuad.
        if (n.size() == name.size() &&
            std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return Ease(i);
    }
    return std::nullopt;
}

// ---- Tween ----

Tween Tween::To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration) {
    auto r = std::make_unique<Record>();
    // Ids start at 1, leaving 0 for the empty handle, and are not reused, so an old handle cannot
    // reach a newer tween.
    r->id = ++R().nextId;
    r->from = getter ? getter() : 0.0f;
    r->to = end;
    // A negative, infinite or NaN duration becomes 0, and such a tween completes on its first
    // update after any delay.
    r->duration = std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f;
    r->getter = std::move(getter);
    r->setter = std::move(setter);
    uint64_t id = r->id;
    R().records.push_back(std::move(r));
    return Tween(id);
}

Tween Tween::Fade(CanvasGroup* group, float end, float duration) {
    if (!group) return Tween();
    Ref<CanvasGroup> ref(group);
    Tween t = To([ref] { return ref ? ref->alpha() : 0.0f; },
                 [ref](float a) {
                     if (ref) ref->SetAlpha(a);
                 },
                 end, duration);
    // With the group as target, Tweens::Kill(group) finds this tween, and destroying the group
    // ends it.
    t.SetTarget(group);
    return t;
}

Tween& Tween::SetEase(Ease ease) {
    if (Record* r = Find(id_)) r->ease = ease;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (Record* r = Find(id_)) r->onComplete = std::move(callback);
    return *this;
}

// Passing null removes the target, so the tween no longer depends on an object's lifetime.
Tween& Tween::SetTarget(const Object* target) {
    if (Record* r = Find(id_)) {
        r->hasTarget = target != nullptr;
        r->target = target ? target->handle() : ObjectHandle{};
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (Record* r = Find(id_)) r->delay = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
    return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
    if (Record* r = Find(id_)) r->unscaled = unscaled;
    return *this;
}

bool Tween::IsActive() const { return Find(id_) != nullptr; }

void Tween::Kill(bool complete) {
    if (Record* r = Find(id_)) {
        Finish(*r, complete);
        Compact();
    }
}

float Tween::elapsed() const {
    const Record* r = Find(id_);
    return r ? float(std::max(0.0, r->elapsed - r->delay)) : 0.0f;
}

float Tween::duration() const {
    const Record* r = Find(id_);
    return r ? r->duration : 0.0f;
}

Ease Tween::ease() const {
    const Record* r = Find(id_);
    return r ? r->ease : Ease::OutQuad;
}

// Captures the id rather than this, so the handle may go out of scope during the wait. An empty or
// ended handle satisfies the condition at once.
WaitUntil Tween::WaitForCompletion() const {
    uint64_t id = id_;
    return WaitUntil([id] { return Find(id) == nullptr; });
}

// ---- Tweens ----

void Tweens::Update(float dt, float unscaledDt) {
    Registry& reg = R();
    ++reg.updating;
    // Tweens made by callbacks during this pass start moving on the next one.
    const size_t count = reg.records.size();
    for (size_t i = 0; i < count; ++i) {
        Record& r = *reg.records[i];
        if (!r.alive) continue;
        if (TargetGone(r)) {
            r.alive = false;
            continue;
        }
        r.elapsed += double(r.unscaled ? unscaledDt : dt);
        const double moving = r.elapsed - r.delay;
        // The setter is not called during the delay, so other code may still change the value; the
        // movement then begins from the stored start value.
        if (moving < 0) continue;
        // Float frame times summed to the duration may land a hair short of it.
        if (moving >= double(r.duration) - 1e-6) {
            Finish(r, true);
            continue;
        }
        // The duration is above zero here, since the end test has already taken every tween with a
        // duration of 1e-6 or less.
        const float t = float(moving / double(r.duration));
        if (r.setter) r.setter(r.from + (r.to - r.from) * EaseValue(r.ease, t));
    }
    --reg.updating;
    Compact();
}

int Tweens::Kill(const Object* target, bool complete) {
    if (!target) return 0;
    int n = 0;
    // Holds back Compact while callbacks run, so the indexes of this loop stay valid. The target's
    // handle is copied before the loop, as a callback may destroy the object.
    ++R().updating;
    const ObjectHandle h = target->handle();
    for (size_t i = 0; i < R().records.size(); ++i) {
        Record& r = *R().records[i];
        if (r.alive && r.hasTarget && r.target == h) {
            Finish(r, complete);
            ++n;
        }
    }
    --R().updating;
    Compact();
    return n;
}

// Runs no setters or callbacks. Called during a pass, it only marks the records, and the end of
// that pass removes them.
void Tweens::KillAll() {
    for (auto& r : R().records) r->alive = false;
    Compact();
}

// Includes tweens still in their delay, and those whose target is gone until the next Update
// notices.
size_t Tweens::activeCount() {
    size_t n = 0;
    for (auto& r : R().records) n += r->alive;
    return n;
}

}  // namespace Engine
