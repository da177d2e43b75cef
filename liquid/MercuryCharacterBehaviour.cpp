/*
 * Animates a face in two passes. ManualUpdate decides: it opens or closes the eyes, picks the root
 * to look at and writes colours that have changed. ManualFixedUpdate moves: it turns the eyes,
 * advances the chasers and writes scales and positions. The passes meet in the chasers' target
 * values, the open flag and the look target. Initialize has to come first, because it records the
 * rest pose that the movement is computed from and gives the nose and mouth their own material
 * copies.
 */
#include "liquid/MercuryCharacterBehaviour.h"

#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/GameObject.h"
#include "liquid/MercurySurface.h"

namespace Raymarching {

ENGINE_REGISTER_COMPONENT(MercuryCharacterBehaviour);

void MercuryCharacterBehaviour::Reflect(Engine::Reflection::TypeBuilder<MercuryCharacterBehaviour>& b) {
    using M = MercuryCharacterBehaviour;
    // Lists the fields set in the editor. Runtime state such as the chasers, the look target and
    // the recorded rest pose is left out, since Initialize and the steps fill it in.
    b.Field("_mercuryCharacterAsset", &M::_mercuryCharacterAsset)
        .Field("_faceRoot", &M::_faceRoot)
        .Field("_noseMeshRenderer", &M::_noseMeshRenderer)
        .Field("_noseMouthRoot", &M::_noseMouthRoot)
        .Field("_mouthMeshRenderers", &M::_mouthMeshRenderers)
        .Field("_leftEyesRoot", &M::_leftEyesRoot)
        .Field("_rightEyesRoot", &M::_rightEyesRoot)
        .Field("_eyesToggleOpenScaleChaserDeltaMultiplier", &M::_eyesToggleOpenScaleChaserDeltaMultiplier)
        .Field("_eyesLookLerpRate", &M::_eyesLookLerpRate)
        .Field("_eyesLookClamp", &M::_eyesLookClamp)
        .Field("_eyesNeedsLookTargetRange", &M::_eyesNeedsLookTargetRange)
        .Field("_facePositionDelayerEnabled", &M::_facePositionDelayerEnabled)
        .Field("_facePositionDelayerMaxOffset", &M::_facePositionDelayerMaxOffset)
        .Field("_facePositionDelayerSpeedCoefficient", &M::_facePositionDelayerSpeedCoefficient)
        .Field("_facePositionDelayerMultiplier", &M::_facePositionDelayerMultiplier)
        .Field("_facePositionDelayerInvAxis", &M::_facePositionDelayerInvAxis)
        .Field("_eyesFuyoFuyoEnabeld", &M::_eyesFuyoFuyoEnabeld)
        .Field("_leftEyeFuyoFuyoAmp", &M::_leftEyeFuyoFuyoAmp)
        .Field("_rightEyeFuyoFuyoAmp", &M::_rightEyeFuyoFuyoAmp)
        .Field("_leftEyeFuyoFuyoSpeed", &M::_leftEyeFuyoFuyoSpeed)
        .Field("_rightEyeFuyoFuyoSpeed", &M::_rightEyeFuyoFuyoSpeed)
        .Field("_leftEyeFuyoFuyoTimeOffset", &M::_leftEyeFuyoFuyoTimeOffset)
        .Field("_rightEyeFuyoFuyoTimeOffset", &M::_rightEyeFuyoFuyoTimeOffset)
        .Field("_leftEyeLocalPositionOffset", &M::_leftEyeLocalPositionOffset)
        .Field("_rightEyeLocalPositionOffset", &M::_rightEyeLocalPositionOffset)
        .Field("_noseMouthFuyoFuoyEnabled", &M::_noseMouthFuyoFuoyEnabled)
        .Field("_mouthFuyoFuyoAmp", &M::_mouthFuyoFuyoAmp)
        .Field("_mouthFuyoFuyoSpeed", &M::_mouthFuyoFuyoSpeed)
        .Field("_mouthFuyoFuyoTimeOffset", &M::_mouthFuyoFuyoTimeOffset)
        .Field("_mouthLocalPositionOffset", &M::_mouthLocalPositionOffset)
        .Field("_visibleFaceRateDeltaMultiplier", &M::_visibleFaceRateDeltaMultiplier);
}

namespace {
// Looked up on the first call and then kept, so the per-frame colour code does not search by name.
int BaseColorId() {
    static const int id = Engine::Shader::PropertyToID("_BaseColor");
    return id;
}

// Transform writes that change nothing are skipped: each write marks the whole
// subtree for a new world matrix.
bool ExactlyEqual(const Engine::Color& a, const Engine::Color& b) {
    // No tolerance: the smallest change in any channel, alpha included, counts as a new colour.
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
// The comparison is exact, so even the last tiny steps of a chaser still reach the transform.
void SetLocalScaleIfChanged(Engine::Transform* t, const Engine::Vector3& s) {
    if (!Engine::Vector3::ExactlyEqual(t->localScale(), s)) t->SetLocalScale(s);
}
void SetLocalPositionIfChanged(Engine::Transform* t, const Engine::Vector3& p) {
    if (!Engine::Vector3::ExactlyEqual(t->localPosition(), p)) t->SetLocalPosition(p);
}

// The bobbing curve: cosine across, sine up, around the initial position plus offset.
Engine::Vector3 FuyoFuyo(float t, Engine::Vector2 amp, Engine::Vector2 speed, Engine::Vector2 timeOffset,
                         Engine::Vector3 initial, Engine::Vector3 offset) {
    // With amp 0.5, speed 1 and no offsets, t = 0 gives x = initial + 0.5 and y = initial, so the
    // motion starts at the side of its path and not at the rest position. Equal amplitudes and
    // speeds trace a circle; z gets only the fixed offset.
    return {amp.x * std::cos(t * speed.x + timeOffset.x) + initial.x + offset.x,
            amp.y * std::sin(t * speed.y + timeOffset.y) + initial.y + offset.y, initial.z + offset.z};
}

// Prefers the physics position and falls back to the transform for a body without a rigidbody.
// Look distances and directions take both of their ends from here, so they are measured alike.
Engine::Vector3 BodyPosition(const MercuryController& body) {
    Engine::Rigidbody* rb = body.Rigidbody();
    return rb ? rb->position() : body.transform()->position();
}
}  // namespace

MercuryCharacterBehaviour::MercuryCharacterBehaviour() = default;
MercuryCharacterBehaviour::~MercuryCharacterBehaviour() = default;

// Called from the body's own Initialize. Every part is optional: a missing one is skipped here and
// again in the steps.
void MercuryCharacterBehaviour::Initialize(MercuryController* mercuryController) {
    _mercuryController = mercuryController;

    if (Engine::Transform* left = _leftEyesRoot.Get()) {
        // The left eye's scale stands for both eyes and for the nose and mouth root, because
        // ManualFixedUpdate gives all of them one common scale. A right eye of another size takes
        // over the left one's.
        _initialEachEyesScale = left->localScale();
        // A world rotation, unlike the local position next to it, because UpdateEyesLookAt blends
        // it with a look rotation in world space. It is the pose at initialization and does not
        // follow later turns of the body.
        _initialLeftEyeRotation = left->rotation();
        _initialLeftEyeLocalPosition = left->localPosition();
    }
    if (Engine::Transform* right = _rightEyesRoot.Get()) {
        _initialRightEyeRotation = right->rotation();
        _initialRightEyeLocalPosition = right->localPosition();
    }
    if (Engine::Transform* noseMouth = _noseMouthRoot.Get()) _initialNoseMouthLocalPosition = noseMouth->localPosition();
    if (Engine::Transform* face = _faceRoot.Get()) _initialFaceLocalPosition = face->localPosition();

    if (HasNose()) {
        Engine::MeshRenderer* nose = _noseMeshRenderer.Get();
        if (auto shared = nose->sharedMaterial()) {
            // A copy keeps this face's colour from showing on other renderers that share the
            // material. If the renderer has no material the cache stays null, and ManualUpdate
            // then leaves the nose colour alone.
            _cacheNoseMaterial = std::make_shared<Engine::Material>(*shared);
            nose->SetSharedMaterial(_cacheNoseMaterial);
        }
    }
    if (HasMouth()) {
        // One copy for every mouth part, made from the first part's material.
        Engine::MeshRenderer* first = _mouthMeshRenderers.front().Get();
        // If the first part is missing or has no material, no mouth part gets a copy, even when a
        // later part has a material of its own.
        if (first && first->sharedMaterial()) {
            _cacheMouthMaterial = std::make_shared<Engine::Material>(*first->sharedMaterial());
            for (auto& mouth : _mouthMeshRenderers)
                if (mouth) mouth->SetSharedMaterial(_cacheMouthMaterial);
        }
    }

    // Starts with no offset and no target, so the face sits at its rest position until the body
    // moves.
    _facePositionChaser = Utilities::TargetValueChaserV3(Engine::Vector3{}, 0.005f, Engine::Vector3{});
    _facePositionChaser.Sync(Engine::Vector3{});
}

void MercuryCharacterBehaviour::ManualUpdate(const std::vector<Engine::Ref<MercuryController>>& all) {
    MercuryController* body = _mercuryController.Get();
    if (!body) return;
    // Done before the asset check, so a face without an asset still opens, closes and looks
    // around.
    UpdateEyesBehaviour(all);

    if (!_mercuryCharacterAsset) return;
    // Chosen by IsForceCore and not by IsCore: an ordinary free body is a root too, but keeps the
    // base colours.
    const MercuryCharacterSurface& surface = body->IsForceCore()
                                                 ? _mercuryCharacterAsset->MercuryCoreCharacterSurface()
                                                 : _mercuryCharacterAsset->MercuryBaseCharacterSurface();
    // The copies are this face's own: a colour already written stays until it changes.
    if (_cacheNoseMaterial && !(_noseColorWritten && ExactlyEqual(_writtenNoseColor, surface.NoseColor()))) {
        _cacheNoseMaterial->SetColor(BaseColorId(), surface.NoseColor());
        _writtenNoseColor = surface.NoseColor();
        // The flag is needed beside the remembered colour. Before the first write that colour is
        // only a default, and a surface colour equal to it would never reach the material.
        _noseColorWritten = true;
    }
    if (_cacheMouthMaterial && !(_mouthColorWritten && ExactlyEqual(_writtenMouthColor, surface.MouthColor()))) {
        _cacheMouthMaterial->SetColor(BaseColorId(), surface.MouthColor());
        _writtenMouthColor = surface.MouthColor();
        _mouthColorWritten = true;
    }
}

void MercuryCharacterBehaviour::UpdateEyesBehaviour(const std::vector<Engine::Ref<MercuryController>>& all) {
    MercuryController* body = _mercuryController.Get();
    // HasConnected needs both a living partner and a living joint, so a body whose partner was
    // destroyed opens its eyes even though it is not marked as a root.
    if (!body->HasConnected() || body->IsCore())
        ShowEyes();
    else
        HideEyes();

    // Closed eyes keep their last target.
    if (!_isOpendEyes) return;

    const Engine::Vector3 own = BodyPosition(*body);
    MercuryController* choice = nullptr;
    float choiceSqr = 0.0f;
    for (const auto& ref : all) {
        MercuryController* candidate = ref.Get();
        // Only roots are looked at, so bodies hanging on another one never draw the eyes.
        if (!candidate || candidate == body || !candidate->IsCore()) continue;
        const float d2 = (BodyPosition(*candidate) - own).SqrMagnitude();
        // Both sides are squared units. With a range of 10, a root 3 units away gives 9 and is
        // kept, while one at 3.2 gives 10.24 and is dropped.
        if (d2 > _eyesNeedsLookTargetRange) continue;
        // Strictly nearer only: on a tie the earlier body stays the choice.
        if (!choice || d2 < choiceSqr) {
            choice = candidate;
            choiceSqr = d2;
        }
    }
    // Also stores null when nothing is in range, which sends the eyes back to looking straight
    // ahead.
    _lookTargetMercuryController = choice;
}

// Sets targets only; the chasers move towards them in ManualFixedUpdate. It runs every frame while
// the eyes are open, so it must not restart the motion.
void MercuryCharacterBehaviour::ShowEyes() {
    _isOpendEyes = true;
    _faceScaleChaser.SetTargetValue(_initialEachEyesScale);
    _visibleFaceRateChaser.SetTargetValue(1.0f);
}

// The nose and mouth root uses the same scale chaser, so it shrinks together with the eyes.
void MercuryCharacterBehaviour::HideEyes() {
    _isOpendEyes = false;
    _faceScaleChaser.SetTargetValue(Engine::Vector3{});
    _visibleFaceRateChaser.SetTargetValue(0.0f);
}

void MercuryCharacterBehaviour::UpdateEyesLookAt() {
    MercuryController* body = _mercuryController.Get();
    // Without a target the direction is world -z, which makes the look rotation below the
    // identity.
    Engine::Vector3 dir{0.0f, 0.0f, -1.0f};
    if (MercuryController* target = _lookTargetMercuryController.Get(); target && body) {
        // Normalized() gives the zero vector for a distance of 1e-5 or less.
        dir = (BodyPosition(*target) - BodyPosition(*body)).Normalized();
    }
    // Each eye's forward axis turns away from the target (the eye meshes face -z).
    const Engine::Quaternion look = Engine::Quaternion::LookRotation(-dir, Engine::Vector3::up);
    const float clamp = Engine::Mathf::Clamp01(_eyesLookClamp);
    const float rate = Engine::Mathf::Clamp01(_eyesLookLerpRate);
    // World rotations through the eye's parent (usually shared by both eyes), which
    // spares the eye's own world matrix.
    Engine::Transform* cachedParent = nullptr;
    // Null and identity belong together: an eye without a parent matches the starting value and
    // correctly uses no parent rotation.
    Engine::Quaternion parentRotation = Engine::Quaternion::identity;
    auto turn = [&](Engine::Transform* eye, const Engine::Quaternion& initial) {
        if (!eye) return;
        Engine::Transform* parent = eye->parent();
        if (parent != cachedParent) {
            cachedParent = parent;
            parentRotation = parent ? parent->rotation() : Engine::Quaternion::identity;
        }
        // A product of unit rotations: Slerp needs no normalizing of it.
        const Engine::Quaternion current = parentRotation * eye->localRotation();
        // Limits how far an eye may turn. A clamp of 0 holds the initial rotation and 1 allows the
        // full turn; at 0.1, a target 90 degrees away moves the goal by only about 8 degrees.
        const Engine::Quaternion goal = Engine::Quaternion::Lerp(initial, look, clamp);
        // Smooths the turn: a rate of 0.1 covers a tenth of the remaining angle in each fixed
        // step, so the eye slows down as it nears the goal.
        const Engine::Quaternion next = Engine::Quaternion::Slerp(current, goal, rate);
        // Since the world rotation is parentRotation * local, multiplying by the inverse on the
        // left gives the local rotation back.
        eye->SetLocalRotation(Engine::Quaternion::Inverse(parentRotation) * next);
    };
    turn(_leftEyesRoot.Get(), _initialLeftEyeRotation);
    turn(_rightEyesRoot.Get(), _initialRightEyeRotation);
}

void MercuryCharacterBehaviour::ManualFixedUpdate() {
    MercuryController* body = _mercuryController.Get();
    if (!body) return;

    // The turn is a fixed fraction per call, so running it here ties its speed to the fixed step
    // and not to the frame rate.
    UpdateEyesLookAt();

    // Passed on before every update, so an edited multiplier works from the next step on.
    _faceScaleChaser.SetDeltaMultiplier(_eyesToggleOpenScaleChaserDeltaMultiplier);
    _faceScaleChaser.Update();
    // The body's multiplier is applied after the chaser, so a change in body size reaches the face
    // without lag. A chased scale of 0.5 with a multiplier of 1.2 gives 0.6.
    const Engine::Vector3 s = _faceScaleChaser.GetCurrentValue() * body->ScaleMultiplier();
    if (Engine::Transform* left = _leftEyesRoot.Get()) SetLocalScaleIfChanged(left, s);
    if (Engine::Transform* right = _rightEyesRoot.Get()) SetLocalScaleIfChanged(right, s);

    // One time value for all parts, so parts with equal speeds and offsets bob in phase.
    const float t = Engine::Time::time();
    // Switching the bobbing off leaves the eyes where the last step put them.
    if (_eyesFuyoFuyoEnabeld) {
        if (Engine::Transform* left = _leftEyesRoot.Get())
            left->SetLocalPosition(FuyoFuyo(t, _leftEyeFuyoFuyoAmp, _leftEyeFuyoFuyoSpeed, _leftEyeFuyoFuyoTimeOffset,
                                            _initialLeftEyeLocalPosition, _leftEyeLocalPositionOffset));
        if (Engine::Transform* right = _rightEyesRoot.Get())
            right->SetLocalPosition(FuyoFuyo(t, _rightEyeFuyoFuyoAmp, _rightEyeFuyoFuyoSpeed,
                                             _rightEyeFuyoFuyoTimeOffset, _initialRightEyeLocalPosition,
                                             _rightEyeLocalPositionOffset));
    }

    if (Engine::Transform* noseMouth = _noseMouthRoot.Get()) {
        // The scale follows the eyes even when the bobbing below is off.
        SetLocalScaleIfChanged(noseMouth, s);
        if (_noseMouthFuyoFuoyEnabled)
            noseMouth->SetLocalPosition(FuyoFuyo(t, _mouthFuyoFuyoAmp, _mouthFuyoFuyoSpeed, _mouthFuyoFuyoTimeOffset,
                                                 _initialNoseMouthLocalPosition, _mouthLocalPositionOffset));
    }

    if (_facePositionDelayerEnabled) {
        _facePositionChaser.SetDeltaMultiplier(_facePositionDelayerMultiplier);
        Engine::Rigidbody* rb = body->Rigidbody();
        const Engine::Vector3 v = rb ? rb->velocity() : Engine::Vector3{};
        const float k = _facePositionDelayerSpeedCoefficient;
        const Engine::Vector3& m = _facePositionDelayerMaxOffset;
        const float sign = _facePositionDelayerInvAxis ? -1.0f : 1.0f;
        // The limits must not be negative, and a zero limit keeps that axis still. With k = 0.2, a
        // speed of 5 asks for 1.0; a limit of 0.3 cuts it to 0.3, and the inverted axis makes it
        // -0.3. The sign comes after the clamp, so both directions have the same reach.
        _facePositionChaser.SetTargetValue({Engine::Mathf::Clamp(v.x * k, -m.x, m.x) * sign,
                                            Engine::Mathf::Clamp(v.y * k, -m.y, m.y) * sign, 0.0f});
        _facePositionChaser.Update();
        // The offset is added to the recorded rest position and not to the current one, so it
        // cannot build up from step to step.
        if (Engine::Transform* face = _faceRoot.Get())
            SetLocalPositionIfChanged(face, _initialFaceLocalPosition + _facePositionChaser.GetCurrentValue());
    }

    _visibleFaceRateChaser.SetDeltaMultiplier(_visibleFaceRateDeltaMultiplier);
    _visibleFaceRateChaser.Update();
}

}  // namespace Raymarching
