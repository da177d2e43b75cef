#pragma once
// A mercury body: a metaball body that joins other mercury bodies by spring joints.
//
// Every body is either a root (core: attached to nothing) or hangs on exactly one
// parent through one SpringJoint on its own object whose connected body is the
// parent's rigid body. The player's body is the force core: always a root, and
// every body that touches it re-attaches directly to it. A root lists the bodies
// that attached directly to it (its children); a body that attaches elsewhere
// empties its list but keeps its own children on their joints, so bodies form
// trees of which only the first level below a root is listed.
//
// Joining is driven by contacts of the trigger-bounds child (through the base's
// broadcaster hook, which calls the virtual handlers below), by absorption in the
// fixed step of an unlocked root, and by joint breaks (through the
// JointEventHandlersBroadcast on the body). The mercury manager calls Initialize
// once, ManualUpdate every frame after it wrote the shared arrays, and
// ManualFixedUpdate every fixed step.
#include <memory>
#include <string>
#include <vector>

#include "core/TargetValueChaser.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Color.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "liquid/MetaballController.h"

namespace Engine {
class Joint;
class SpringJoint;
}  // namespace Engine

namespace Utilities {
class JointEventHandlersBroadcast;
}

namespace Raymarching {

class MercuryController;
struct MercurySurface;

// Add-on components of a mercury body (the face). The body collects every active
// one on its object and descendants at initialization and drives it.
class IMercuryBehaviour {
public:
    virtual ~IMercuryBehaviour() = default;
    virtual void Initialize(MercuryController* mercuryController) = 0;
    // mercuryControllers: every mercury body of the driving manager, in list order.
    virtual void ManualUpdate(const std::vector<Engine::Ref<MercuryController>>& mercuryControllers) = 0;
    virtual void ManualFixedUpdate() = 0;
};

class MercuryController : public MetaballController {
    ENGINE_REFLECTED(MercuryController)
public:
    MercuryController();
    ~MercuryController() override;

    // ---- read-only properties ----
    bool IsCore() const { return _isCore; }
    bool IsForceCore() const { return _isForceCore; }
    Engine::SpringJoint* SpringJoint() const;
    // A parent is set and the spring joint to it exists.
    bool HasConnected() const;
    // The spring joint exists and has a connected body.
    bool HasJointConnectedBody() const;
    // Free (not connected) or a root.
    bool IsMainMercury() const { return !HasConnected() || _isCore; }
    // Eases towards 1 while main and towards 0 while attached (0 at initialization).
    float MainMercuryRate() const { return _checkIsMainMercuryRateChaser.GetCurrentValue(); }
    // (rigid-body velocity, 0).
    Engine::Vector4 VelocityV4() const;
    Engine::Color SkinColor() const override { return _skinColor; }
    bool SkinColorEnabled() const { return _skinColorEnabled; }
    // Count of the child list as of the last frame update.
    int AllConnectedOtherMercuryControllersCount() const { return _allConnectedOtherMercuryControllersCount; }
    // Count of the in-bounds list as of the last frame update.
    int InBoundsMercuryControllerCount() const { return _inBoundsMercuyControllerCount; }
    // World position at initialization.
    Engine::Vector3 InitialPosition() const { return _initialPosition; }
    bool IsLock() const { return _isLock; }
    // The parent, or nullptr.
    MercuryController* ConnectedMercuryController() const { return _connectedMercuryController.Get(); }
    // Bodies whose trigger bounds touch this body's, in order of first contact.
    const std::vector<Engine::Ref<MercuryController>>& InBoundsMercuryControllers() const {
        return _inBoundsMercuryControllers;
    }
    // The bodies that attached directly to this body while it was a root.
    const std::vector<Engine::Ref<MercuryController>>& AllConnectedOtherMercuryControllers() const {
        return _allConnectedOtherMercuryControllers;
    }

    // Makes room in the touching and child lists for `bodies` bodies, so that contacts
    // during play do not grow them (the manager calls it with its body count).
    void ReserveForBodies(size_t bodies) {
        _inBoundsMercuryControllers.reserve(bodies);
        _allConnectedOtherMercuryControllers.reserve(bodies);
    }

    // ---- owner-driven steps ----
    // The metaball set-up, then: initial position, the default spring settings taken
    // from the template's own spring joint (which is then removed: every body starts
    // as a root), the joint-break hook, the initial freeze, the first speed reset and
    // the add-ons.
    void Initialize() override;
    // Speed reset, scale easing, main rate, absorption of touching free bodies (roots
    // only), add-ons.
    void ManualFixedUpdate() override;
    // The metaball frame step, statistics, "_RayNum", "_MetaballShadowSize",
    // "_MaterialIndex", add-ons.
    void ManualUpdate(const std::vector<Engine::Ref<MetaballController>>& allMetaballControllers,
                      const std::vector<Engine::Ref<MercuryController>>& allMercuryControllers);

    // Writes the shared per-body arrays and the two surfaces into this body's
    // material; `colors` is not forwarded. All arrays hold `count` entries.
    void UpdateGlobalMetaballInfo(int count, const std::vector<Engine::Vector4>& positions,
                                  const std::vector<Engine::Color>& colors,
                                  const std::vector<Engine::Vector4>& velocities, const std::vector<float>& sizes,
                                  const std::vector<float>& materialIndices, const std::vector<float>& isMainFlags,
                                  const std::vector<float>& isMainRates, const MercurySurface& mercuryCoreSurface,
                                  const MercurySurface& mercuryBaseSurface);

    // Mean of this body's position and its direct children's (grandchildren excluded).
    Engine::Vector3 GetConnectedAvgPosition() const;
    // Makes this body a root: removes its spring joint and leaves its parent. Its own
    // children stay on their joints.
    void DetachMercuryController();
    void LockConnect() { _isLock = true; }
    void UnlockConnect() { _isLock = false; }

    // The mercury body a trigger-bounds collider object belongs to: the object must
    // carry the tag "MetaballTriggerBounds"; the first MercuryController on it or on
    // one of its ancestors wins.
    static bool TryGetComponentByBounds(Engine::GameObject* other, MercuryController*& mercuryController);

    // Raised whenever a body hangs itself on a new parent by a spring joint (the body,
    // then its parent); not raised when it re-attaches to the parent it already had.
    // Shared by every body so that listeners outside the liquid (sound, splashes)
    // need not track bodies as they are spawned and destroyed.
    static Engine::Event<MercuryController*, MercuryController*>& OnAnyAttached();

    bool IsChildMercuryController(const MercuryController* mercuryController) const;
    // This body is a root, or one of its children is.
    bool ExistsCoreMercuryController() const;
    // Roots only: appends the other body to the child list (no duplicate check).
    void TryNotifyAttachedToCore(MercuryController* otherMercuryController);
    // Roots only: removes the first occurrence of the other body from the child list.
    void TryNotifyDetachedToCore(MercuryController* otherMercuryController);

    void OnTriggerEnterHandler(Engine::Collider* other, Engine::Collider* self) override;
    void OnTriggerExitHandler(Engine::Collider* other, Engine::Collider* self) override;

    // ---- editor values, for code that builds bodies without a template ----
    void SetForceCore(bool forceCore) { _isForceCore = forceCore; }
    void SetJointEventHandlersBroadcast(Utilities::JointEventHandlersBroadcast* broadcast);
    void SetInitialFreezeEnabled(bool enabled) { _initialFreezeEnabled = enabled; }
    void SetNeedsResetSpeedCount(int count) { _needsResetSpeedCount = count; }
    int NeedsResetSpeedCount() const { return _needsResetSpeedCount; }
    void SetCheckIsMainMercuryRateChaserDeltaMultiplier(float m) { _checkIsMainMercuryRateChaserDeltaMultiplier = m; }
    void SetSkinColor(bool enabled, const Engine::Color& color) {
        _skinColorEnabled = enabled;
        _skinColor = color;
    }

    // The spring settings every joint of this body gets (copied from the template's
    // joint at initialization).
    struct SpringSettings {
        float spring, damper, breakForce, breakTorque;
        bool enableCollision;
        float minDistance, maxDistance, massScale, connectedMassScale, tolerance;
    };
    SpringSettings DefaultSpringSettings() const;

protected:
    void OnDestroy() override;

private:
    void AttachMercuryController(MercuryController* targetMercuryController, bool allowOverride);
    void OnJointBreakHandler(Engine::Joint* joint, float force);
    void TryResetSpeed();
    void CacheSpringJointDefaultSettings(const Engine::SpringJoint* springJoint);
    void ApplyDefaultSpringJointSettings();

    // ---- fields set in the editor ----
    bool _isCore = false;
    bool _isForceCore = false;
    Engine::Ref<Utilities::JointEventHandlersBroadcast> _jointEventHandlersBroadcast;
    Engine::Ref<Engine::SpringJoint> _springJoint;
    bool _skinColorEnabled = false;
    Engine::Color _skinColor{0.0f, 0.0f, 0.0f, 0.0f};
    float _checkIsMainMercuryRateChaserDeltaMultiplier = 0.1f;  // 0..1
    int32_t _needsResetSpeedCount = 5;
    bool _initialFreezeEnabled = false;

    // ---- statistics ----
    Engine::Ref<MercuryController> _connectedMercuryController;
    int32_t _allConnectedOtherMercuryControllersCount = 0;
    int32_t _inBoundsMercuyControllerCount = 0;

    // ---- runtime state ----
    std::vector<Engine::Ref<MercuryController>> _inBoundsMercuryControllers;
    std::vector<Engine::Ref<MercuryController>> _allConnectedOtherMercuryControllers;
    Engine::Vector3 _initialPosition;
    bool _isLock = false;
    struct BehaviourEntry {
        Engine::Ref<Engine::Component> component;
        IMercuryBehaviour* behaviour;
    };
    std::vector<BehaviourEntry> _mercuryBehaviours;
    // The engine's own spring-joint defaults until a template joint is read.
    float _defaultSpringValue = 10.0f;
    float _defaultSpringDamper = 0.2f;
    float _defaultSpringBreakForce;
    float _defaultSpringBreakTorque;
    bool _defaultSpringEnableCollision = false;
    float _defaultSpringMinDistance = 0.0f;
    float _defaultSpringMaxDistance = 0.0f;
    float _defaultSpringMassScale = 1.0f;
    float _defaultSpringConnectedMassScale = 1.0f;
    float _defaultSpringTolerance = 0.025f;
    Utilities::TargetValueChaserV1 _checkIsMainMercuryRateChaser{0.0f, 0.005f, 0.0f};

    // The surface colours last written into the material copy.
    Engine::Color _writtenCoreColor, _writtenBaseColor;
    bool _writtenSurfaceColors = false;

    Engine::Ref<Utilities::JointEventHandlersBroadcast> _subscribedJointBroadcast;
    Engine::EventToken _jointBreakToken = 0;
};

}  // namespace Raymarching
