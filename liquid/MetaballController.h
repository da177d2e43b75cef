#pragma once
// One blob of the merging liquid. The body is drawn by its mesh renderer with its
// own copy of the ray-marching material (made in Initialize); its owner (a
// MetaballManager, or the mercury manager for mercury bodies) writes the shared
// per-body arrays into that copy every frame and then calls ManualUpdate, which
// adds the body's own centre. The body puts no logic in the engine's callbacks:
// everything runs from Initialize, ManualUpdate and ManualFixedUpdate.
//
// MercuryController derives from it and overrides SkinColor, Initialize,
// ManualFixedUpdate and the two trigger handlers (which the base hooks to its
// trigger-bounds broadcaster through the virtual calls).
#include <memory>
#include <vector>

#include "core/TargetValueChaser.h"
#include "liquid/BlobWobble.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Color.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/scene/Component.h"
#include "liquid/MetaballSurface.h"

namespace Engine {
class Collider;
class Material;
class MeshRenderer;
class Rigidbody;
}  // namespace Engine

namespace Utilities {
class CollisionEventHandlersBroadcast;
}

namespace Raymarching {

class IMetaballBehaviour;

// Marker interface of metaball bodies.
class IMetaballController {
public:
    virtual ~IMetaballController() = default;
};

class MetaballController : public Engine::Behaviour, public IMetaballController {
    ENGINE_REFLECTED(MetaballController)
public:
    // Most bodies one manager feeds to the shader (the length of its arrays).
    static constexpr int MAX_METABALL_COUNT = 16;
    // Object tag of a body's trigger-bounds collider.
    static constexpr const char* TRIGGER_BOUNDS_TAG_NAME = "MetaballTriggerBounds";
    // Where a hidden body reports itself, far outside every level, so that it drops
    // out of the merged surface.
    static constexpr Engine::Vector4 HIDDEN_POSITION{10000.0f, 10000.0f, 10000.0f, 1.0f};

    MetaballController();
    ~MetaballController() override;

    // Raised by OnTriggerEnterHandler with (other collider, own trigger collider).
    Engine::Event<Engine::Collider*, Engine::Collider*> NotifyTriggerEnter;

    // ---- read-only properties ----
    int MaterialIndex() const { return _materialIndex; }
    Engine::Rigidbody* Rigidbody() const;
    Engine::MeshRenderer* MeshRenderer() const;
    // The rigid body's world position (the object's when there is no rigid body).
    Engine::Vector3 WorldPosition() const;
    // Hidden: HIDDEN_POSITION. Otherwise (x, y, z, 1) of the rigid body, or of the
    // object when there is no rigid body.
    Engine::Vector4 WorldPositionV4() const;
    // Hidden: HIDDEN_POSITION. Otherwise (x, y, z, 0) of the mesh renderer's object,
    // moved by the drawn centre's offset (VisualOffset).
    Engine::Vector4 VisibleMeshWorldPositionV4() const;
    virtual Engine::Color SkinColor() const;
    Engine::Vector3 InitialLocalPosition() const { return _initialLocalPosition; }
    bool IsVisible() const { return _isVisible; }
    float ScaleMultiplier() const;
    // _metaballSize × base scale × ScaleMultiplier × (1 + Wobble) (world units; the
    // shader takes it as the radius of the body's sphere).
    float MetaballSize() const;
    // _shadowSize × base scale × ScaleMultiplier × (1 + Wobble).
    float ShadowSize() const;
    // The drawn radius's swing (0 at rest, -0.4..0.4) and the drawn centre's offset
    // from the body (zero at rest): the look of a join or a split, never the body's.
    float Wobble() const { return std::clamp(_wobble.value, -0.4f, 0.4f); }
    Engine::Vector3 VisualOffset() const;
    int RayNum() const { return _rayNum; }
    bool IsHighResolution() const { return _isHighResolution; }
    // This body's own material copy (nullptr before Initialize).
    Engine::Material* CachedMaterial() const { return _cachedMaterial.get(); }
    const std::shared_ptr<Engine::Material>& CachedMaterialShared() const { return _cachedMaterial; }

    // ---- owner-driven steps ----
    // One-time set-up: size, scale chaser, material copy, position locks, trigger
    // handlers, colour and add-ons. Called once by the owning manager.
    virtual void Initialize();
    // Once per fixed step: scale easing and the add-ons' fixed steps.
    virtual void ManualFixedUpdate();
    // Once per frame, after the owner wrote the shared arrays: writes
    // "_MetaballCenterPosition" and runs the add-ons' frame steps.
    virtual void ManualUpdate(const std::vector<Engine::Ref<MetaballController>>& allMetaballControllers);

    // Writes "_MetaballCount", "_MetaballCenterPositions" and "_MetaballSize" into the
    // body's material. `colors` is accepted and not forwarded: no shader input
    // carries a per-body colour.
    void UpdateGlobalMetaballInfo(int metaballCount, const std::vector<Engine::Vector4>& positions,
                                  const std::vector<Engine::Color>& colors);

    void SetColor(const Engine::Color& color) { _color = color; }
    void SetRayNum(int rayNum) { _rayNum = rayNum; }
    // Enables or disables the mesh renderer.
    void SetVisibility(bool visible);
    void SetHighResolution(bool highResolution) { _isHighResolution = highResolution; }
    // The size eases towards `scaleMultiplier` over the following fixed steps.
    void SetScaleMultiplier(float scaleMultiplier);
    // The size eases back to the default multiplier (1).
    void ClearScaleMultiplier();
    // Makes the drawn radius swell by about `peak` (a fraction) and ring back to rest.
    void KickWobble(float peak) { _wobble.Kick(peak); }
    // Draws the blob moved by `offset` now, springing back to the body (with a ring)
    // over the next fixed steps: a blob leaving the liquid is drawn still reaching
    // back to it, which shows as a stretched neck that snaps.
    void KickStretch(Engine::Vector3 offset) { _visualOffset.value = _visualOffset.value + offset; }

    // Finds the body a trigger-bounds collider belongs to: `other` must carry the
    // tag "MetaballTriggerBounds"; the first MetaballController on it or on one of
    // its ancestors wins.
    static bool TryGetComponentByBounds(Engine::GameObject* other, MetaballController*& metaballController);

    // Trigger reports of the trigger-bounds child. The plain body forwards enters to
    // NotifyTriggerEnter and ignores exits.
    virtual void OnTriggerEnterHandler(Engine::Collider* other, Engine::Collider* self);
    virtual void OnTriggerExitHandler(Engine::Collider* other, Engine::Collider* self);

    // ---- editor values, for code that builds bodies without a template ----
    void SetMeshRenderer(Engine::MeshRenderer* renderer);
    void SetRigidbody(Engine::Rigidbody* body);
    void SetTriggerBoundsBroadcast(Utilities::CollisionEventHandlersBroadcast* broadcast);
    void SetMetaballSurfaceAsset(std::shared_ptr<MetaballSurfaceAsset> asset) { _metaballSurfaceAsset = std::move(asset); }
    void SetMaterialIndex(int index) { _materialIndex = index; }
    void SetInitialLocalScale(float scale) { _initialLocalScale = scale; }
    void SetMetaballSizeBase(float size) { _metaballSize = size; }
    void SetShadowSizeBase(float size) { _shadowSize = size; }
    void SetLockPositions(bool lockY, bool lockZ) {
        _lockPositioinY = lockY;
        _lockPositioinZ = lockZ;
    }
    void SetRandomSize(bool enabled, float min, float max) {
        _randomSizeEnabled = enabled;
        _randomSizeMin = min;
        _randomSizeMax = max;
    }
    void SetScaleChaserDeltaMultiplier(float m) { _scaleChaserDeltaMultiplier = m; }

protected:
    void OnDestroy() override;

    // Material property writes shared with the mercury body.
    void WriteMaterialInt(const char* name, int value);
    void WriteMaterialFloat(const char* name, float value);
    void WriteMaterialVector(const char* name, const Engine::Vector4& value);
    void WriteMaterialColor(const char* name, const Engine::Color& value);
    void WriteMaterialFloatArray(const char* name, const std::vector<float>& values);
    void WriteMaterialVectorArray(const char* name, const std::vector<Engine::Vector4>& values);

    // ---- fields set in the editor ----
    Engine::Ref<Engine::MeshRenderer> _meshRenderer;
    Engine::Ref<Engine::Rigidbody> _rigidbody;
    Engine::Ref<Utilities::CollisionEventHandlersBroadcast> _triggerBoundsCollisionEventHandlersBroadcast;
    int _rayNum = 32;  // 1..64
    float _initialLocalScale = 1.1f;
    float _metaballSize = 1.0f;
    float _shadowSize = 0.4f;
    bool _lockPositioinY = false;
    bool _lockPositioinZ = false;
    std::shared_ptr<MetaballSurfaceAsset> _metaballSurfaceAsset;
    int _materialIndex = 0;
    bool _randomSizeEnabled = false;
    float _randomSizeMin = 0.5f;
    float _randomSizeMax = 1.0f;
    float _scaleChaserDeltaMultiplier = 0.1f;  // 0..1

    // ---- runtime state ----
    std::shared_ptr<Engine::Material> _cachedMaterial;
    Utilities::TargetValueChaserV1 _scaleMultiplierChaser{0.0f, 0.005f, 0.0f};
    float _defaultScaleMultiplier = 1.0f;
    bool _isVisible = true;
    float _localScale = 1.0f;
    Engine::Color _color{0.0f, 0.0f, 0.0f, 0.0f};
    Engine::Vector3 _initialLocalPosition;
    // The add-ons (components implementing IMetaballBehaviour), in hierarchy order.
    std::vector<Engine::Ref<Engine::Component>> _metaballBehaviours;
    bool _isHighResolution = false;
    DampedSpring<float> _wobble{0.0f, 0.0f, 5.5f, 0.22f};
    DampedSpring<Engine::Vector3> _visualOffset{{}, {}, 3.5f, 0.35f};

private:
    void RemoveTriggerHandlers();
    // The broadcaster the two trigger handlers were added to (cleared on removal).
    Engine::Ref<Utilities::CollisionEventHandlersBroadcast> _subscribedBroadcast;
    Engine::EventToken _enterToken = 0;
    Engine::EventToken _exitToken = 0;
};

}  // namespace Raymarching
