#pragma once
// The face of a mercury body: two eyes and optionally a nose and a mouth, ordinary
// meshes placed in front of the liquid. The eyes are shown while the body is free
// or a root and shrink away while it hangs on another body; open eyes look
// towards the nearest other root in range; eyes, nose and mouth bob on sine and
// cosine curves ("FuyoFuyo"); the whole face lags behind the body's motion; nose
// and mouth take the core face colours on the player's body and the base face
// colours on every other body.
//
// An add-on of its body (IMercuryBehaviour): the body finds it at initialization
// and drives it; it has no logic in the engine's callbacks.
#include <memory>
#include <vector>

#include "core/TargetValueChaser.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/scene/Component.h"
#include "liquid/MercuryController.h"

namespace Engine {
class Material;
class MeshRenderer;
}  // namespace Engine

namespace Raymarching {

class MercuryCharacterAsset;

class MercuryCharacterBehaviour : public Engine::Behaviour, public IMercuryBehaviour {
    ENGINE_REFLECTED(MercuryCharacterBehaviour)
public:
    MercuryCharacterBehaviour();
    ~MercuryCharacterBehaviour() override;

    void Initialize(MercuryController* mercuryController) override;
    // Eye visibility, look target, nose and mouth colours.
    void ManualUpdate(const std::vector<Engine::Ref<MercuryController>>& allMercuryControllers) override;
    // Eye rotation, scales, bobbing, motion lag, visibility rate.
    void ManualFixedUpdate() override;

    // ---- state, for inspection ----
    bool IsOpendEyes() const { return _isOpendEyes; }
    MercuryController* LookTargetMercuryController() const { return _lookTargetMercuryController.Get(); }
    Engine::Vector3 FaceScale() const { return _faceScaleChaser.GetCurrentValue(); }
    Engine::Vector3 FaceOffset() const { return _facePositionChaser.GetCurrentValue(); }
    Engine::Vector3 FaceOffsetTarget() const { return _facePositionChaser.GetTargetValue(); }
    float VisibleFaceRate() const { return _visibleFaceRateChaser.GetCurrentValue(); }
    Engine::Material* NoseMaterial() const { return _cacheNoseMaterial.get(); }
    Engine::Material* MouthMaterial() const { return _cacheMouthMaterial.get(); }

    // ---- editor values, for code that builds a face without a template ----
    void SetMercuryCharacterAsset(std::shared_ptr<MercuryCharacterAsset> asset) {
        _mercuryCharacterAsset = std::move(asset);
    }
    void SetFaceRoot(Engine::Transform* root) { _faceRoot = root; }
    void SetEyes(Engine::Transform* left, Engine::Transform* right) {
        _leftEyesRoot = left;
        _rightEyesRoot = right;
    }
    void SetNose(Engine::MeshRenderer* nose) { _noseMeshRenderer = nose; }
    void SetNoseMouthRoot(Engine::Transform* root) { _noseMouthRoot = root; }
    void SetMouths(std::vector<Engine::Ref<Engine::MeshRenderer>> mouths) { _mouthMeshRenderers = std::move(mouths); }
    void SetEyesNeedsLookTargetRange(float range) { _eyesNeedsLookTargetRange = range; }
    void SetEyesLook(float lerpRate, float clamp) {
        _eyesLookLerpRate = lerpRate;
        _eyesLookClamp = clamp;
    }
    void SetFacePositionDelayer(bool enabled, Engine::Vector3 maxOffset, float speedCoefficient, float multiplier,
                                bool invAxis) {
        _facePositionDelayerEnabled = enabled;
        _facePositionDelayerMaxOffset = maxOffset;
        _facePositionDelayerSpeedCoefficient = speedCoefficient;
        _facePositionDelayerMultiplier = multiplier;
        _facePositionDelayerInvAxis = invAxis;
    }
    void SetEyesFuyoFuyo(bool enabled, Engine::Vector2 amp, Engine::Vector2 speed, Engine::Vector2 timeOffset) {
        _eyesFuyoFuyoEnabeld = enabled;
        _leftEyeFuyoFuyoAmp = _rightEyeFuyoFuyoAmp = amp;
        _leftEyeFuyoFuyoSpeed = _rightEyeFuyoFuyoSpeed = speed;
        _leftEyeFuyoFuyoTimeOffset = _rightEyeFuyoFuyoTimeOffset = timeOffset;
    }

private:
    void UpdateEyesBehaviour(const std::vector<Engine::Ref<MercuryController>>& allMercuryControllers);
    void UpdateEyesLookAt();
    void ShowEyes();
    void HideEyes();
    bool HasNose() const { return _noseMeshRenderer.Get() != nullptr; }
    bool HasMouth() const { return !_mouthMeshRenderers.empty(); }

    // ---- fields set in the editor ----
    std::shared_ptr<MercuryCharacterAsset> _mercuryCharacterAsset;
    Engine::Ref<Engine::Transform> _faceRoot;
    Engine::Ref<Engine::MeshRenderer> _noseMeshRenderer;
    Engine::Ref<Engine::Transform> _noseMouthRoot;
    std::vector<Engine::Ref<Engine::MeshRenderer>> _mouthMeshRenderers;
    Engine::Ref<Engine::Transform> _leftEyesRoot;
    Engine::Ref<Engine::Transform> _rightEyesRoot;
    float _eyesToggleOpenScaleChaserDeltaMultiplier = 0.4f;
    float _eyesLookLerpRate = 0.1f;
    float _eyesLookClamp = 0.1f;
    // Compared with the squared distance: 10 reaches about 3.16 world units.
    float _eyesNeedsLookTargetRange = 10.0f;
    bool _facePositionDelayerEnabled = false;
    Engine::Vector3 _facePositionDelayerMaxOffset;
    float _facePositionDelayerSpeedCoefficient = 0.2f;
    float _facePositionDelayerMultiplier = 0.1f;
    bool _facePositionDelayerInvAxis = false;
    bool _eyesFuyoFuyoEnabeld = false;
    Engine::Vector2 _leftEyeFuyoFuyoAmp{0.5f, 0.5f};
    Engine::Vector2 _rightEyeFuyoFuyoAmp{0.5f, 0.5f};
    Engine::Vector2 _leftEyeFuyoFuyoSpeed{1.0f, 1.0f};
    Engine::Vector2 _rightEyeFuyoFuyoSpeed{1.0f, 1.0f};
    Engine::Vector2 _leftEyeFuyoFuyoTimeOffset;
    Engine::Vector2 _rightEyeFuyoFuyoTimeOffset;
    Engine::Vector3 _leftEyeLocalPositionOffset;
    Engine::Vector3 _rightEyeLocalPositionOffset;
    bool _noseMouthFuyoFuoyEnabled = false;
    Engine::Vector2 _mouthFuyoFuyoAmp;
    Engine::Vector2 _mouthFuyoFuyoSpeed;
    Engine::Vector2 _mouthFuyoFuyoTimeOffset;
    Engine::Vector3 _mouthLocalPositionOffset;
    float _visibleFaceRateDeltaMultiplier = 1.0f;

    // ---- runtime state ----
    Engine::Ref<MercuryController> _mercuryController;
    bool _isOpendEyes = false;
    Engine::Ref<MercuryController> _lookTargetMercuryController;
    Utilities::TargetValueChaserV3 _faceScaleChaser{Engine::Vector3{}, 0.005f, Engine::Vector3{}};
    Utilities::TargetValueChaserV3 _facePositionChaser{Engine::Vector3{}, 0.005f, Engine::Vector3{}};
    Utilities::TargetValueChaserV1 _visibleFaceRateChaser{0.0f, 0.005f, 0.0f};
    Engine::Vector3 _initialEachEyesScale;
    Engine::Quaternion _initialLeftEyeRotation;
    Engine::Quaternion _initialRightEyeRotation;
    Engine::Vector3 _initialLeftEyeLocalPosition;
    Engine::Vector3 _initialRightEyeLocalPosition;
    Engine::Vector3 _initialNoseMouthLocalPosition;
    Engine::Vector3 _initialFaceLocalPosition;
    std::shared_ptr<Engine::Material> _cacheNoseMaterial;
    std::shared_ptr<Engine::Material> _cacheMouthMaterial;
    // The colours last written into the two copies.
    Engine::Color _writtenNoseColor, _writtenMouthColor;
    bool _noseColorWritten = false, _mouthColorWritten = false;
};

}  // namespace Raymarching
