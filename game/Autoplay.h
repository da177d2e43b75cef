#pragma once
// The built-in player (--autoplay). It plays the current level the way a person
// would, by dragging the tilt slider (through TiltSliderDriver, the same UI path
// as a finger): it steers the player's blob towards the level's hints in order
// (holes to drop through, blobs to gather) and finally to the goal, with a
// proportional speed target and a tilt that corrects the speed error.
//
// With the environment variable MERCURY_AUTOPLAY_DEBUG set it logs what it steers
// to twice a second (hint, target, position, velocity, the slider value asked).
//
// --hold-slider V turns it into a finger that holds the slider at V and never lets
// go, so level checks can prove that no level is cleared by holding one end. With
// --stop-when-settled such a run ends as soon as it can no longer clear the level:
// once the liquid was sent back to the start (the same start with the same input
// comes back to the same place), or once, with the stage at its held tilt, no blob
// and no carrier moves any more, over at least a full turn of every part that moves
// on its own clock.
//
// --autoplay-skill S (0..1) makes it a less able player, for measuring how hard a
// level is: below 1 it reacts to what it saw a moment ago (a reaction delay) and its
// hand wobbles (a smooth random offset on the slider value it asks) and it misjudges
// where each hole, blob and the goal is by a little, all growing as S falls. The wobble is seeded from --seed, so a run with the same seed repeats.
// S = 1 (the default) is the exact player above.
#include <deque>

#include "engine/assets/Reflection.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/scene/Component.h"
#include "game/Level.h"

namespace Game {

class Main;
class TiltSliderDriver;

class Autoplay : public Engine::Behaviour {
    ENGINE_REFLECTED(Autoplay)
public:
    void Awake() override;
    void Update() override;

    bool IsActive() const { return _active; }
    // Index of the hint the player steers to (the hint count once all are passed).
    int CurrentHintIndex() const { return _hintIndex; }
    // The slider value (0..1) asked for a horizontal position error and velocity
    // (metres, metres per second): a speed target towards the goal, and a tilt that
    // corrects the speed error, both limited.
    float SliderFor(float errorX, float velocityX) const;

    // The player's skill (0..1) and what it gives: seconds between seeing and acting,
    // and the typical size of the wobble on the slider value (slider units).
    float Skill() const { return _skill; }
    void SetSkill(float skill, int seed);
    float ReactionDelay() const;
    float JitterAmplitude() const;

private:
    // True while the hint asks to wait for a moving part to go by (see AutoplayHint).
    bool WaitsForAMovingPart(const AutoplayHint& hint, const Engine::Vector3& point);
    // --stop-when-settled: ends a hold run that can no longer clear its level.
    void StopIfSettled();

    Engine::Ref<Main> _main;
    Engine::Ref<TiltSliderDriver> _driver;
    float _positionGain = 1.6f;   // 1/s: wanted speed per metre of error
    float _maxSpeed = 3.0f;       // m/s
    float _speedGain = 0.35f;     // tilt (fraction of the limit) per m/s of speed error
    float _maxTilt = 0.9f;        // fraction of the limit

    bool _active = false;
    bool _debug = false;
    bool _hold = false;
    float _holdValue = 0.5f;
    Engine::Ref<Level> _level;
    int _hintIndex = 0;
    float _holdUntil = 0.0f;
    // Getting unstuck (see Autoplay.cpp): where and when the blob last made progress,
    // the rocks tried since, and the current rock's end and slider value.
    Engine::Vector3 _progressFrom;
    float _progressAt = -1.0f;
    int _rocks = 0;
    float _rockUntil = 0.0f;
    float _rockSlider = 0.5f;
    // Waiting for a moving part: the hint waited at, whether the part came near.
    int _waitIndex = -1;
    bool _waitSawNear = false;
    bool _waitDone = false;
    // --stop-when-settled: the level watched, the last sample of every blob and
    // carrier position and when it was taken.
    bool _stopWhenSettled = false;
    Engine::Ref<Level> _settleLevel;
    std::vector<Engine::Vector3> _settleSample;
    float _settleAt = 0.0f;
    float _settleWindow = 0.0f;
    // The less able player: what it saw (newest last), its wobble and its generator.
    struct Seen {
        float time;
        Engine::Vector3 position;
        Engine::Vector3 velocity;
    };
    float _skill = 1.0f;
    std::deque<Seen> _seen;
    float _wobble = 0.0f;
    float _aimError = 0.0f;  // metres beside the spot it steers to
    int _aimFor = -1;        // the hint index _aimError was drawn for
    Engine::Random _noise;

    Seen Perceive(float now, const Engine::Vector3& p, const Engine::Vector3& v);
    float Wobble(float dt);
    float AimError(float limit);
};

}  // namespace Game
