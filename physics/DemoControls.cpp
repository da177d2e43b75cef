/*
 * Drives three sample scenes from pointer, touch and keys, with timers that act when nobody does.
 * The fracture and feel demos share one pattern: an idle clock runs up, and a press or a full
 * interval clears it and triggers the effect. The fracture demo also waits for its broken copy to
 * vanish before bringing the intact object back. The movement demo turns input or a square path
 * into one unit direction per frame and feeds it to two bodies.
 */
#include "physics/DemoControls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/assets/Template.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Text.h"
#include "physics/CharacterMovement.h"
#include "physics/FracturedObjectController.h"
#include "physics/GainKeeper.h"
#include "physics/GlobalHitStopper.h"
#include "physics/ObjectShake.h"

namespace Utilities {

ENGINE_REGISTER_COMPONENT(FractureDemo);
ENGINE_REGISTER_COMPONENT(FeelEffectsDemo);
ENGINE_REGISTER_COMPONENT(MovementDemo);

void FractureDemo::Reflect(Engine::Reflection::TypeBuilder<FractureDemo>& b) {
    b.Field("_fracturedTemplate", &FractureDemo::_fracturedTemplate)
        .Field("_intactObject", &FractureDemo::_intactObject)
        .Field("_autoInterval", &FractureDemo::_autoInterval)
        .Field("_respawnDelay", &FractureDemo::_respawnDelay);
}

void FeelEffectsDemo::Reflect(Engine::Reflection::TypeBuilder<FeelEffectsDemo>& b) {
    b.Field("_hitStopper", &FeelEffectsDemo::_hitStopper)
        .Field("_shake", &FeelEffectsDemo::_shake)
        .Field("_gain", &FeelEffectsDemo::_gain)
        .Field("_gainBar", &FeelEffectsDemo::_gainBar)
        .Field("_readout", &FeelEffectsDemo::_readout)
        .Field("_autoInterval", &FeelEffectsDemo::_autoInterval);
}

void MovementDemo::Reflect(Engine::Reflection::TypeBuilder<MovementDemo>& b) {
    b.Field("_walker", &MovementDemo::_walker)
        .Field("_steered", &MovementDemo::_steered)
        .Field("_autoStepSeconds", &MovementDemo::_autoStepSeconds)
        .Field("_steerEvery", &MovementDemo::_steerEvery);
}

bool PointerPressedThisFrame() {
    if (Engine::Input::GetMouseButtonDown(0)) return true;
    for (const Engine::Touch& t : Engine::Input::touches())
        if (t.phase == Engine::TouchPhase::Began) return true;
    return false;
}

// ---- fracture ----

void FractureDemo::Start() {
    if (_fracturedTemplate) _fracturedTemplate->gameObject()->SetActive(false);
}

void FractureDemo::Break() {
    FracturedObjectController* original = _fracturedTemplate.Get();
    if (_current || !original) return;
    FracturedObjectController* copy = Engine::Instantiate(original, original->transform()->parent(), false);
    if (!copy) return;
    // Activation comes before Initialize, which gathers only active descendants, and Fracture
    // comes last because it pushes the bodies gathered there.
    copy->gameObject()->SetActive(true);
    if (_intactObject) _intactObject->SetActive(false);
    copy->Initialize();
    copy->Fracture();
    _current = copy;
    _gone = -1.0f;
}

void FractureDemo::Update() {
    const float dt = Engine::Time::deltaTime();
    // _gone is -1 with nothing pending, is held at 0 while a copy exists, and counts up once the
    // reference to the copy goes empty. With a delay of 0.3 and frames of 0.2 s it reaches 0.2,
    // then 0.4, and the intact object returns on that second frame. The early return ignores
    // presses during the wait.
    if (!_current) {
        // The broken copy destroyed itself: the intact object returns a moment later.
        if (_gone >= 0.0f) {
            _gone += dt;
            if (_gone >= _respawnDelay) {
                if (_intactObject) _intactObject->SetActive(true);
                _gone = -1.0f;
                _idle = 0.0f;
            }
            return;
        }
    } else {
        _gone = 0.0f;
    }
    _idle += dt;
    if (PointerPressedThisFrame() || (_autoInterval > 0.0f && _idle >= _autoInterval)) {
        _idle = 0.0f;
        Break();
    }
}

// ---- feel effects ----

void FeelEffectsDemo::Hit() {
    if (_hitStopper) _hitStopper->StartDelay();
    if (_shake) _shake->BeginShake();
    if (_gain) _gain->BeginGain();
}

void FeelEffectsDemo::Update() {
    // Real time, so the automatic hits keep their rhythm through the slowed moments.
    _idle += Engine::Time::unscaledDeltaTime();
    if (PointerPressedThisFrame() || (_autoInterval > 0.0f && _idle >= _autoInterval)) {
        _idle = 0.0f;
        Hit();
    }
    if (_gainBar && _gain) {
        Engine::Vector3 s = _gainBar->localScale();
        // The floor of 0.02 keeps the bar from going flat at a gain of 0.
        s.y = std::max(0.02f, _gain->CurrentValue());
        _gainBar->SetLocalScale(s);
    }
    if (Engine::Text* text = _readout.Get()) {
        char line[96];
        std::snprintf(line, sizeof line, "clock speed %.2f   gain %.2f%s", Engine::Time::timeScale(),
                      _gain ? _gain->CurrentValue() : 0.0f, _gain && _gain->IsGaining() ? " (gaining)" : "");
        text->SetText(line);
    }
}

// ---- movement ----

Engine::Vector3 MovementDemo::Direction() {
    using Engine::Input;
    using Engine::KeyCode;
    Engine::Vector3 d;
    if (Input::GetKey(KeyCode::LeftArrow)) d.x -= 1;
    if (Input::GetKey(KeyCode::RightArrow)) d.x += 1;
    if (Input::GetKey(KeyCode::UpArrow)) d.z += 1;
    if (Input::GetKey(KeyCode::DownArrow)) d.z -= 1;
    // A drag steers in the screen's directions: right is +x, up is +z.
    const Engine::Vector3 mouse = Input::mousePosition();
    if (Input::GetMouseButtonDown(0)) {
        _dragStart = {mouse.x, mouse.y};
        _dragging = true;
    }
    if (Input::GetMouseButtonUp(0)) _dragging = false;
    // The offset is taken from the press point, not from the last frame, so a pointer held still
    // keeps steering. Beyond a length of 20 it replaces the keys' direction: a drag of (30, 40)
    // has length 50 and ends up as (0.6, 0, 0.8).
    if (_dragging && Input::GetMouseButton(0)) {
        const Engine::Vector2 drag = Engine::Vector2(mouse.x, mouse.y) - _dragStart;
        if (drag.Magnitude() > 20.0f) d = Engine::Vector3(drag.x, 0, drag.y);
    }
    return d.Normalized();
}

void MovementDemo::Update() {
    const float dt = Engine::Time::deltaTime();
    Engine::Vector3 d = Direction();
    // Opposite keys cancel to zero and count as no input. _leg and _legTime stay put while someone
    // steers, so the square resumes where it was left.
    if (d.SqrMagnitude() == 0.0f) {
        // Nobody steers: walk a square.
        static const Engine::Vector3 legs[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};
        _legTime += dt;
        if (_legTime >= _autoStepSeconds) {
            _legTime = 0.0f;
            _leg = (_leg + 1) % 4;
        }
        d = legs[_leg];
    }
    // The walker keeps going on its last MoveTo, so a new one is sent only when the direction
    // changes.
    if (CharacterMovement* w = _walker.Get())
        if (!Engine::Vector3::ExactlyEqual(d, _lastDirection)) w->MoveTo(d);
    _lastDirection = d;
    _steerTime += dt;
    if (CharactorMovement* s = _steered.Get()) {
        s->SetNeedsUpdate(true);
        // The steered body gets Move at intervals instead, since each call steers one reach: with
        // the defaults, 0.5 s against legs of 1.5 s, about three per leg.
        if (_steerTime >= _steerEvery) {
            _steerTime = 0.0f;
            s->Move(d);
        }
    }
}

}  // namespace Utilities
