#include "game/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/app/Application.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "game/GameControls.h"
#include "game/Level.h"
#include "game/LevelManager.h"
#include "game/Main.h"
#include "game/CarrierController.h"
#include "game/SphericalArrangement.h"
#include "game/StageManager.h"
#include "game/UIManager.h"
#include "liquid/MercuryController.h"
#include "liquid/MercuryManager.h"

namespace Game {

namespace {
Engine::CommandLineOption optAutoplay("--autoplay", "", "let the built-in player play, through the tilt slider", "Autoplay");
Engine::CommandLineOption optHoldSlider("--hold-slider", "V",
                                        "hold the tilt slider at V (0..1) for the whole run (level checks)", "Autoplay");
Engine::CommandLineOption optStopWhenSettled(
    "--stop-when-settled", "",
    "end a --hold-slider run once it can no longer clear the level (the liquid at rest, or sent back to the start)",
    "Autoplay");
Engine::CommandLineOption optAutoplaySkill("--autoplay-skill", "S",
                                           "let a less able built-in player play: skill S from 0 to 1 (1 is --autoplay; "
                                           "lower reacts later and wobbles more, seeded by --seed)",
                                           "Autoplay");
}  // namespace

ENGINE_REGISTER_COMPONENT(Autoplay);

// Half the width around a hole's centre within which a drop counts as going through it.
constexpr float kHoleReach = 1.6f;
// Depth below a hole that only a blob that left its floor reaches: more than a floor
// end dips when it turns (half a floor's length times sin 30 degrees, about 2.5 m).
constexpr float kFarBelow = 3.2f;
// Downward speed (m/s) above which the blob counts as falling between floors; rolling
// down a tilted floor at the speeds the player steers to stays well below it.
constexpr float kFallingSpeed = 2.5f;
// Getting unstuck: a blob that moved less than kStuckDistance in kStuckSeconds while
// the player steers is wedged (against a carrier, in a corner); the player rocks the
// stage the other way for kRockSeconds, and after kRocksBeforeRetry rocks without
// progress it presses retry, as a person would.
constexpr float kStuckDistance = 0.4f;
constexpr float kStuckSeconds = 3.0f;
constexpr float kRockSeconds = 1.2f;
constexpr int kRocksBeforeRetry = 3;
// A held slider has settled the level when, with the stage at its held tilt, no
// blob and no carrier moved more than kRestDistance over kRestSeconds of game time
// (or longer, see StopIfSettled).
constexpr float kRestDistance = 0.03f;
// The largest slider offset from the middle on the way to a hint that was waited for.
constexpr float kAfterWaitTilt = 0.22f;
constexpr float kRestSeconds = 2.0f;
// The least able player (skill 0) acts on what it saw this long ago; a quick person
// reacts in about a fifth of a second, a beginner watching the wrong thing in several
// times that.
constexpr float kMaxReactionDelay = 0.8f;
// Its wobble on the slider value: a typical offset of this many slider units (the
// slider's travel is 1, the player asks at most 0.45 either side of the middle), ...
constexpr float kMaxWobble = 0.3f;
// ... drifting with this correlation time (seconds): a hand that wanders, not a buzz.
constexpr float kWobbleSeconds = 0.4f;
// Where it aims: a misjudged spot, up to this far (metres, typical size) beside each
// hole, blob or goal, drawn afresh for each (a hole is 1.5 to 2 m wide).
constexpr float kMaxAimError = 0.7f;
// And it hurries: it wants up to this much more speed (a fraction of the steady
// player's), so it overshoots narrow passes and rolls on into red more often.
constexpr float kMaxRush = 0.8f;

void Autoplay::Reflect(Engine::Reflection::TypeBuilder<Autoplay>& b) {
    b.Field("_main", &Autoplay::_main)
        .Field("_driver", &Autoplay::_driver)
        .Field("_positionGain", &Autoplay::_positionGain)
        .Field("_maxSpeed", &Autoplay::_maxSpeed)
        .Field("_speedGain", &Autoplay::_speedGain)
        .Field("_maxTilt", &Autoplay::_maxTilt);
}

void Autoplay::Awake() {
    _debug = std::getenv("MERCURY_AUTOPLAY_DEBUG") != nullptr;
    _active = Engine::CommandLine::Has("--autoplay");
    _stopWhenSettled = Engine::CommandLine::Has("--stop-when-settled");
    // An option's value from 0 to 1: false when it is not given, or when it is bad (the
    // run then ends with status 2 and the message names the option and the value).
    bool bad = false;
    auto fromZeroToOne = [&bad](const char* option, const char* what, float& out) {
        const auto v = Engine::CommandLine::Get(option);
        if (!v) return false;
        if (!Engine::ParseFloat(*v, out) || !(out >= 0.0f && out <= 1.0f)) {
            Engine::Log::UserError(std::string(option) + " expects " + what + " from 0 to 1, not '" + *v + "'");
            Engine::Application::Quit(2);
            bad = true;
            return false;
        }
        return true;
    };
    if (float value = 0; fromZeroToOne("--hold-slider", "a slider value", value)) {
        _hold = true;
        _holdValue = value;
        _active = true;
    }
    if (bad) return;
    if (float skill = 0; fromZeroToOne("--autoplay-skill", "a skill", skill)) {
        const Engine::Application* app = Engine::Application::Current();
        SetSkill(skill, app ? app->settings().seed : 0);
        _active = true;
    }
    if (bad) return;
    if (_active && !_hold && _skill < 1.0f)
        Engine::Log::Info("[Autoplay] the built-in player plays with skill " + Engine::ToString(_skill) +
                          " (reaction delay " + Engine::ToString(ReactionDelay()) + " s)");
    else if (_active) Engine::Log::Info(_hold ? "[Autoplay] holding the tilt slider at " + *Engine::CommandLine::Get("--hold-slider")
                                         : std::string("[Autoplay] the built-in player plays"));
}

float Autoplay::SliderFor(float errorX, float velocityX) const {
    const float rush = 1.0f + (1.0f - _skill) * kMaxRush;
    const float wanted = std::clamp(errorX * _positionGain * rush, -_maxSpeed * rush, _maxSpeed * rush);
    const float tilt = std::clamp((wanted - velocityX) * _speedGain, -_maxTilt, _maxTilt);
    return 0.5f + 0.5f * tilt;
}

void Autoplay::SetSkill(float skill, int seed) {
    _skill = std::clamp(skill, 0.0f, 1.0f);
    // A generator of its own: the player's wobble neither takes numbers from nor
    // shifts the game's default sequence. The constant keeps seed 0 off the default.
    _noise.InitState(seed ^ 0x5EED1E55);
    _wobble = 0.0f;
    _seen.clear();
}

float Autoplay::ReactionDelay() const { return (1.0f - _skill) * kMaxReactionDelay; }

float Autoplay::JitterAmplitude() const { return (1.0f - _skill) * kMaxWobble; }

// Records what the blob does now and returns what the player has seen by now: the
// newest record at least the reaction delay old (the oldest one kept, early on).
Autoplay::Seen Autoplay::Perceive(float now, const Engine::Vector3& p, const Engine::Vector3& v) {
    const float delay = ReactionDelay();
    if (delay <= 0.0f) return {now, p, v};
    _seen.push_back({now, p, v});
    while (_seen.size() > 1 && _seen[1].time <= now - delay) _seen.pop_front();
    return _seen.front();
}

// A smooth random offset (an Ornstein-Uhlenbeck process): it decays towards 0 over
// kWobbleSeconds and is pushed by a random kick each frame, so its typical size is
// JitterAmplitude() whatever the frame time.
float Autoplay::Wobble(float dt) {
    const float amplitude = JitterAmplitude();
    if (amplitude <= 0.0f || dt <= 0.0f) return 0.0f;
    const float a = std::min(1.0f, dt / kWobbleSeconds);
    // A uniform kick in [-sqrt(3), sqrt(3)] has variance 1.
    const float kick = (2.0f * _noise.value() - 1.0f) * 1.7320508f;
    _wobble += -a * _wobble + amplitude * std::sqrt(2.0f * a) * kick;
    return _wobble;
}

float Autoplay::AimError(float limit) {
    const float size = (1.0f - _skill) * kMaxAimError;
    if (size <= 0.0f) return 0.0f;
    return std::clamp((2.0f * _noise.value() - 1.0f) * 1.7320508f * size, -limit, limit);
}

void Autoplay::Update() {
    if (!_active) return;
    TiltSliderDriver* driver = _driver.Get();
    if (!driver) return;
    if (_hold) {
        driver->Hold(_holdValue);
        if (_stopWhenSettled) StopIfSettled();
        return;
    }
    Main* main = _main.Get();
    LevelManager* lm = main ? main->GetLevelManager() : nullptr;
    Level* level = lm ? lm->CurrentLevel() : nullptr;
    if (!level) return;
    if (level != _level.Get()) {
        _level = level;
        _hintIndex = 0;
        _waitSawNear = false;
        _waitIndex = -1;
        _holdUntil = 0.0f;
        _progressAt = -1.0f;
        _rocks = 0;
        _rockUntil = 0.0f;
        _seen.clear();
        _wobble = 0.0f;
        _aimFor = -1;
    }
    Raymarching::MercuryManager* mm = level->GetMercuryManager();
    Raymarching::MercuryController* core = mm ? mm->PlayerMercuryController() : nullptr;
    if (!core || main->CurrentState() != GameState::Playing) {
        driver->Hold(0.5f);
        return;
    }
    const Engine::Vector3 actual = core->WorldPosition();
    Engine::Rigidbody* body = core->Rigidbody();
    const float now = Engine::Time::time();
    // The player steers by what it has seen (a moment ago, for a less able one); the
    // check for being stuck below looks at where the blob really is.
    const Seen seen = Perceive(now, actual, body ? body->velocity() : Engine::Vector3::zero);
    const Engine::Vector3 p = seen.position;
    const Engine::Vector3 v = seen.velocity;
    const float wobble = Wobble(Engine::Time::deltaTime());
    // Everything the player asks goes through its hand.
    auto hold = [&](float value) { driver->Hold(std::clamp(value + wobble, 0.0f, 1.0f)); };

    const auto& hints = level->AutoplayHints();
    auto hintWorld = [&](int i) { return level->transform()->TransformPoint(hints[size_t(i)]._position); };
    while (_hintIndex < int(hints.size())) {
        const AutoplayHint& h = hints[size_t(_hintIndex)];
        const Engine::Vector3 w = hintWorld(_hintIndex);
        bool passed;
        if (h._reachRadius > 0.0f) {
            // A blob to gather: come within the radius, on its floor.
            passed = std::fabs(p.x - w.x) < h._reachRadius && std::fabs(p.y - w.y) < 1.2f;
        } else {
            // A hole: dropped through it, or so far below it that the blob fell by
            // another way (a turning floor's end dips below its hole's height).
            passed = (p.y < w.y - 0.25f && std::fabs(p.x - w.x) < kHoleReach) || p.y < w.y - kFarBelow;
        }
        if (!passed) break;
        if (h._holdSeconds > 0.0f) _holdUntil = Engine::Time::time() + h._holdSeconds;
        ++_hintIndex;
        _aimFor = -1;
    }
    if (_aimFor != _hintIndex) {
        // A fresh misjudgement for the next spot, never so far that a blob to gather
        // lies out of reach or the aim leaves a hole by more than its half width.
        _aimFor = _hintIndex;
        const float reach = _hintIndex < int(hints.size()) ? hints[size_t(_hintIndex)]._reachRadius : 0.0f;
        const float limit = reach > 0.0f ? 0.6f * reach : 1.0f;
        _aimError = AimError(limit);
    }
    if (_hintIndex < int(hints.size()) && WaitsForAMovingPart(hints[size_t(_hintIndex)], hintWorld(_hintIndex))) {
        if (_debug && Engine::Time::frameCount() % 30 == 0)
            Engine::Log::Info("[Autoplay] hint " + std::to_string(_hintIndex) + " waits for " +
                              hints[size_t(_hintIndex)]._waitFor + " (came near: " + std::to_string(_waitSawNear) +
                              ") p " + Engine::ToString(p));
        hold(SliderFor(0.0f, v.x));
        _progressAt = -1.0f;
        return;
    }
    if (v.y < -kFallingSpeed) {
        // In the air: meet the landing floor tilted against the drift, so the blob
        // does not roll on with the speed it had when it dropped.
        hold(SliderFor(0.0f, v.x));
        _progressAt = -1.0f;
        return;
    }
    if (now < _holdUntil) {
        // Keep the blob where it is: no speed wanted.
        hold(SliderFor(0.0f, v.x));
        _progressAt = -1.0f;
        return;
    }
    Engine::Vector3 target;
    if (_hintIndex < int(hints.size()))
        target = hintWorld(_hintIndex);
    else if (Engine::Transform* goal = level->GoalAnchor())
        target = goal->position();
    else
        target = p;
    target.x += _aimError;
    float ask = SliderFor(target.x - p.x, v.x);
    // Right behind a moving part the blob sets off from rest: a full tilt would toss
    // it off its floor and carry it past the hole, so it goes with a gentle one.
    if (_waitIndex == _hintIndex && _waitDone) ask = std::clamp(ask, 0.5f - kAfterWaitTilt, 0.5f + kAfterWaitTilt);
    if (_progressAt < 0.0f || Engine::Vector3::Distance(actual, _progressFrom) > kStuckDistance) {
        _progressFrom = actual;
        _progressAt = now;
        _rocks = 0;
    } else if (now >= _rockUntil && now - _progressAt > kStuckSeconds) {
        if (_rocks >= kRocksBeforeRetry) {
            if (Engine::Log::Records(Engine::LogLevel::Info))
                Engine::Log::Info("[Autoplay] no progress after " + std::to_string(_rocks) + " rocks; pressing retry");
            if (UIManager* ui = main->GetUIManager()) ui->OnClickRetryButton();
            _progressAt = -1.0f;
            return;
        }
        ++_rocks;
        _rockUntil = now + kRockSeconds;
        _rockSlider = ask >= 0.5f ? 0.1f : 0.9f;
        _progressAt = now + kRockSeconds;
    }
    if (now < _rockUntil) {
        hold(_rockSlider);
        return;
    }
    hold(ask);
    if (_debug && Engine::Time::frameCount() % 30 == 0)
        Engine::Log::Info("[Autoplay] hint " + std::to_string(_hintIndex) + " target " + Engine::ToString(target) +
                          " p " + Engine::ToString(p) + " v " + Engine::ToString(v) + " ask " +
                          Engine::ToString(SliderFor(target.x - p.x, v.x)) + " gripping " +
                          std::to_string(driver->IsGripping()) + " sleeping " +
                          std::to_string(body && body->IsSleeping()));
}

bool Autoplay::WaitsForAMovingPart(const AutoplayHint& hint, const Engine::Vector3& point) {
    if (hint._waitFor.empty()) return false;
    if (_waitIndex != _hintIndex) {
        _waitIndex = _hintIndex;
        _waitSawNear = false;
        _waitDone = false;
    }
    if (_waitDone) return false;
    Level* level = _level.Get();
    Engine::Transform* part = level ? level->transform()->Find(hint._waitFor) : nullptr;
    if (!part) {
        // A hint naming a part the level does not have: steer on rather than wait forever.
        Engine::Log::Warning("[Autoplay] hint " + std::to_string(_hintIndex) + " waits for '" + hint._waitFor +
                             "', which the level " + level->gameObject()->name() + " does not have");
        _waitDone = true;
        return false;
    }
    const bool near = Engine::Vector3::Distance(part->position(), point) < hint._waitRadius;
    if (near) _waitSawNear = true;
    else if (_waitSawNear) _waitDone = true;
    return !_waitDone;
}

void Autoplay::StopIfSettled() {
    Main* main = _main.Get();
    LevelManager* lm = main ? main->GetLevelManager() : nullptr;
    Level* level = lm ? lm->CurrentLevel() : nullptr;
    if (!level || main->CurrentState() != GameState::Playing) return;
    // A held slider that sent the liquid back to the start replays the same start
    // with the same input: it can only come back to the same place.
    if (main->Statistics().restarts > 0) {
        Engine::Log::Info("[Autoplay] holding: the liquid was sent back to the start; the run ends");
        Engine::Application::Quit(0);
        return;
    }
    if (level != _settleLevel.Get()) {
        _settleLevel = level;
        _settleSample.clear();
        _settleAt = Engine::Time::time();
        // Parts that move on their own clock can still reach a resting liquid: it has
        // settled only once it stayed put while every such part went through all the
        // places it comes to (a full turn or swing of each; the parts do not push one
        // another, so each one that passed by without moving the liquid never will).
        _settleWindow = kRestSeconds;
        for (auto* linear : level->GetComponentsInChildren<Utilities::SphericalArrangementLinearUpdater>())
            _settleWindow = std::max(_settleWindow, linear->TurnSeconds(Engine::Time::fixedDeltaTime()) + 0.5f);
        for (auto* swing : level->GetComponentsInChildren<Utilities::SphericalArrangementPingPongUpdater>())
            _settleWindow = std::max(_settleWindow, swing->CycleSeconds() + 0.5f);
    }
    if (Engine::Time::time() - _settleAt < _settleWindow) return;
    StageManager* stage = level->GetStageManager();
    if (stage && std::fabs(stage->CurrentAngle() - StageManager::TargetAngle(_holdValue, stage->AngleLimit())) > 0.05f)
        return;
    std::vector<Engine::Vector3> sample;
    if (Raymarching::MercuryManager* mm = level->GetMercuryManager())
        for (const auto& m : mm->MercuryControllers())
            if (Raymarching::MercuryController* blob = m.Get()) sample.push_back(blob->WorldPosition());
    for (const auto& c : level->AllCarrierControllers())
        if (CarrierController* carrier = c.Get()) sample.push_back(carrier->transform()->position());
    bool resting = !_settleSample.empty() && sample.size() == _settleSample.size();
    for (size_t i = 0; resting && i < sample.size(); ++i)
        resting = Engine::Vector3::Distance(sample[i], _settleSample[i]) <= kRestDistance;
    _settleSample = std::move(sample);
    _settleAt = Engine::Time::time();
    if (!resting) return;
    Engine::Log::Info("[Autoplay] holding: the liquid came to rest short of the goal; the run ends");
    Engine::Application::Quit(0);
}

}  // namespace Game
