#include "liquid/MercuryController.h"

#include <algorithm>
#include <limits>

#include "core/JointEventHandlersBroadcast.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"
#include "engine/render/Material.h"
#include "engine/scene/GameObject.h"
#include "liquid/MercurySurface.h"

namespace Raymarching {

ENGINE_REGISTER_COMPONENT(MercuryController);

void MercuryController::Reflect(Engine::Reflection::TypeBuilder<MercuryController>& b) {
    b.Base<MetaballController>()
        .Field("_isCore", &MercuryController::_isCore)
        .Field("_isForceCore", &MercuryController::_isForceCore)
        .Field("_jointEventHandlersBroadcast", &MercuryController::_jointEventHandlersBroadcast)
        .Field("_springJoint", &MercuryController::_springJoint)
        .Field("_skinColorEnabled", &MercuryController::_skinColorEnabled)
        .Field("_skinColor", &MercuryController::_skinColor)
        .Field("_checkIsMainMercuryRateChaserDeltaMultiplier",
               &MercuryController::_checkIsMainMercuryRateChaserDeltaMultiplier)
        .Field("_needsResetSpeedCount", &MercuryController::_needsResetSpeedCount)
        .Field("_initialFreezeEnabled", &MercuryController::_initialFreezeEnabled);
}

namespace {
// Property names, kept as strings so that the per-frame writes build none.
const std::string kMetaballVelocities = "_MetaballVelocities";
const std::string kMetaballSizes = "_MetaballSizes";
const std::string kMetaballMaterialIndices = "_MetaballMaterialIndices";
const std::string kMercuryIsMainFlags = "_MercuryIsMainFlags";
const std::string kMercuryIsMainRates = "_MercuryIsMainRates";
const std::string kMercuryCoreColor = "_MercuryCoreColor";
const std::string kMercuryCoreMetallic = "_MercuryCoreMetallic";
const std::string kMercuryCoreSmoothness = "_MercuryCoreSmoothness";
const std::string kMercuryCoreEmissionColor = "_MercuryCoreEmissionColor";
const std::string kMercuryBaseColor = "_MercuryBaseColor";
const std::string kMercuryBaseMetallic = "_MercuryBaseMetallic";
const std::string kMercuryBaseSmoothness = "_MercuryBaseSmoothness";
const std::string kMercuryBaseEmissionColor = "_MercuryBaseEmissionColor";
const std::string kRayNum = "_RayNum";
const std::string kMetaballShadowSize = "_MetaballShadowSize";
const std::string kMaterialIndex = "_MaterialIndex";

// A joint that is gone or about to go (destroyed during this frame).
bool IsGone(const Engine::Object* o) { return !o || o->IsDestroyRequested(); }
}  // namespace

MercuryController::MercuryController()
    : _defaultSpringBreakForce(std::numeric_limits<float>::infinity()),
      _defaultSpringBreakTorque(std::numeric_limits<float>::infinity()) {}

MercuryController::~MercuryController() = default;

Engine::SpringJoint* MercuryController::SpringJoint() const {
    Engine::SpringJoint* j = _springJoint.Get();
    return IsGone(j) ? nullptr : j;
}

bool MercuryController::HasConnected() const { return _connectedMercuryController.Get() && SpringJoint(); }

bool MercuryController::HasJointConnectedBody() const {
    Engine::SpringJoint* j = SpringJoint();
    return j && j->connectedBody();
}

Engine::Vector4 MercuryController::VelocityV4() const {
    Engine::Rigidbody* rb = _rigidbody.Get();
    if (!rb) return {0.0f, 0.0f, 0.0f, 0.0f};
    const Engine::Vector3 v = rb->velocity();
    return {v.x, v.y, v.z, 0.0f};
}

void MercuryController::SetJointEventHandlersBroadcast(Utilities::JointEventHandlersBroadcast* broadcast) {
    _jointEventHandlersBroadcast = broadcast;
}

MercuryController::SpringSettings MercuryController::DefaultSpringSettings() const {
    return {_defaultSpringValue,          _defaultSpringDamper,      _defaultSpringBreakForce,
            _defaultSpringBreakTorque,    _defaultSpringEnableCollision, _defaultSpringMinDistance,
            _defaultSpringMaxDistance,    _defaultSpringMassScale,   _defaultSpringConnectedMassScale,
            _defaultSpringTolerance};
}

// ---------------------------------------------------------------------------
// Set-up

void MercuryController::Initialize() {
    MetaballController::Initialize();

    _initialPosition = transform()->position();

    // The template's joint only holds the spring settings of every joint this body
    // will make; it is removed by the detach below.
    if (auto* templateJoint = gameObject()->GetComponent<Engine::SpringJoint>())
        CacheSpringJointDefaultSettings(templateJoint);
    else
        Engine::Log::Error("[MercuryController.Initialize] " + gameObject()->name() +
                           ": no SpringJoint on the body's object to take the spring settings from; "
                           "the engine's joint defaults are used");

    if (auto* broadcast = _jointEventHandlersBroadcast.Get()) {
        _subscribedJointBroadcast = broadcast;
        _jointBreakToken = broadcast->OnJointBreakHandler.Subscribe(this, &MercuryController::OnJointBreakHandler);
    } else {
        Engine::Log::Error("[MercuryController.Initialize] " + gameObject()->name() +
                           ": _jointEventHandlersBroadcast is not set; spring breaks will not detach the body");
    }

    DetachMercuryController();

    if (_initialFreezeEnabled) {
        if (Engine::Rigidbody* rb = _rigidbody.Get()) {
            rb->SetUseGravity(false);
            rb->SetIsKinematic(true);
        }
    }

    TryResetSpeed();

    _mercuryBehaviours.clear();
    std::vector<IMercuryBehaviour*> found;
    gameObject()->GetComponentsInChildren(found);
    for (IMercuryBehaviour* b : found) {
        auto* c = dynamic_cast<Engine::Component*>(b);
        if (!c || !c->enabled()) continue;
        _mercuryBehaviours.push_back({Engine::Ref<Engine::Component>(c), b});
    }
    for (auto& e : _mercuryBehaviours)
        if (e.component) e.behaviour->Initialize(this);
}

void MercuryController::OnDestroy() {
    if (auto* broadcast = _subscribedJointBroadcast.Get()) broadcast->OnJointBreakHandler.Unsubscribe(_jointBreakToken);
    _subscribedJointBroadcast = nullptr;
    MetaballController::OnDestroy();
}

void MercuryController::CacheSpringJointDefaultSettings(const Engine::SpringJoint* j) {
    _defaultSpringValue = j->spring();
    _defaultSpringDamper = j->damper();
    _defaultSpringBreakForce = j->breakForce();
    _defaultSpringBreakTorque = j->breakTorque();
    _defaultSpringEnableCollision = j->enableCollision();
    _defaultSpringMinDistance = j->minDistance();
    _defaultSpringMaxDistance = j->maxDistance();
    _defaultSpringMassScale = j->massScale();
    _defaultSpringConnectedMassScale = j->connectedMassScale();
    _defaultSpringTolerance = j->tolerance();
}

void MercuryController::ApplyDefaultSpringJointSettings() {
    Engine::SpringJoint* j = SpringJoint();
    if (!j) return;
    j->SetSpring(_defaultSpringValue);
    j->SetDamper(_defaultSpringDamper);
    j->SetBreakForce(_defaultSpringBreakForce);
    j->SetBreakTorque(_defaultSpringBreakTorque);
    j->SetEnableCollision(_defaultSpringEnableCollision);
    j->SetMinDistance(_defaultSpringMinDistance);
    j->SetMaxDistance(_defaultSpringMaxDistance);
    j->SetMassScale(_defaultSpringMassScale);
    j->SetConnectedMassScale(_defaultSpringConnectedMassScale);
    j->SetTolerance(_defaultSpringTolerance);
}

void MercuryController::TryResetSpeed() {
    if (_needsResetSpeedCount <= 0) return;
    --_needsResetSpeedCount;
    if (Engine::Rigidbody* rb = _rigidbody.Get()) {
        rb->SetVelocity(Engine::Vector3::zero);
        rb->SetAngularVelocity(Engine::Vector3::zero);
    }
}

// ---------------------------------------------------------------------------
// Joining

void MercuryController::DetachMercuryController() {
    Engine::Log::Info("[MercuryController.DetachMercuryController] name: " + gameObject()->name());

    // The joint goes out of the simulation at once (a body that re-attaches in the
    // same frame must not be pulled by its old joint in the remaining fixed steps)
    // and its component is removed at the end of the frame.
    auto destroyJoint = [](Engine::SpringJoint* j) {
        if (IsGone(j)) return;
        j->SetEnabled(false);
        Engine::Object::Destroy(j);
    };
    destroyJoint(gameObject()->GetComponent<Engine::SpringJoint>());
    destroyJoint(_springJoint.Get());
    _springJoint = nullptr;

    if (MercuryController* parent = _connectedMercuryController.Get()) parent->TryNotifyDetachedToCore(this);
    _connectedMercuryController = nullptr;
    _isCore = true;
}

void MercuryController::AttachMercuryController(MercuryController* target, bool allowOverride) {
    Engine::Log::Info("[MercuryController.AttachMercuryController] name: " + gameObject()->name() +
                      ", target: " + target->gameObject()->name());

    if (allowOverride) DetachMercuryController();

    if (_isForceCore) {
        _isCore = true;
    } else if (target->IsCore() || target->IsForceCore()) {
        _isCore = false;
        _allConnectedOtherMercuryControllers.clear();
    }
    // The force core never hangs on anything; a root whose target is itself
    // attached stays a root.
    if (_isCore) return;

    _connectedMercuryController = target;
    target->TryNotifyAttachedToCore(this);

    if (!SpringJoint()) {
        _springJoint = gameObject()->AddComponent<Engine::SpringJoint>();
        ApplyDefaultSpringJointSettings();
    }
    Engine::SpringJoint* j = SpringJoint();
    j->SetAutoConfigureConnectedAnchor(false);
    j->SetConnectedBody(target->Rigidbody());
    // The joint pulls at the body's centre; the anchor on the target's side keeps the
    // engine's default.
    j->SetAnchor(Engine::Vector3::zero);

    if (_initialFreezeEnabled) {
        Engine::Rigidbody* rb = _rigidbody.Get();
        if (rb && !rb->useGravity()) {
            rb->SetUseGravity(true);
            rb->SetIsKinematic(false);
        }
    }
}

void MercuryController::OnTriggerEnterHandler(Engine::Collider* other, Engine::Collider* self) {
    NotifyTriggerEnter.Invoke(other, self);

    MercuryController* m = nullptr;
    if (!other || !TryGetComponentByBounds(other->gameObject(), m) || m == this) return;

    Engine::Log::Info("[MercuryController.OnTriggerEnterHandler] with mercury - name: " + gameObject()->name() +
                      ", other: " + m->gameObject()->name());

    if (std::find(_inBoundsMercuryControllers.begin(), _inBoundsMercuryControllers.end(), m) ==
        _inBoundsMercuryControllers.end())
        _inBoundsMercuryControllers.emplace_back(m);

    if (_isLock || m->IsLock()) return;

    if (m->IsForceCore()) {
        // Leave any parent and hang directly on the player's body.
        AttachMercuryController(m, true);
    } else if (!_connectedMercuryController.Get()) {
        // Joins m if m is a root; unchanged otherwise.
        AttachMercuryController(m, false);
    }
}

void MercuryController::OnTriggerExitHandler(Engine::Collider* other, Engine::Collider* self) {
    MercuryController* m = nullptr;
    if (!other || !TryGetComponentByBounds(other->gameObject(), m)) return;
    auto it = std::find(_inBoundsMercuryControllers.begin(), _inBoundsMercuryControllers.end(), m);
    if (it != _inBoundsMercuryControllers.end()) _inBoundsMercuryControllers.erase(it);
    if (_inBoundsMercuryControllers.empty()) DetachMercuryController();
}

void MercuryController::OnJointBreakHandler(Engine::Joint*, float) {
    // The spring's break force or torque was exceeded.
    DetachMercuryController();
}

bool MercuryController::TryGetComponentByBounds(Engine::GameObject* other, MercuryController*& mercuryController) {
    mercuryController = nullptr;
    if (!other || !other->CompareTag(TRIGGER_BOUNDS_TAG_NAME)) return false;
    for (Engine::GameObject* go = other; go; go = go->Parent())
        if ((mercuryController = go->GetComponent<MercuryController>())) return true;
    return false;
}

bool MercuryController::IsChildMercuryController(const MercuryController* m) const {
    for (const auto& c : _allConnectedOtherMercuryControllers)
        if (c.Get() == m) return true;
    return false;
}

bool MercuryController::ExistsCoreMercuryController() const {
    if (_isCore) return true;
    for (const auto& c : _allConnectedOtherMercuryControllers)
        if (c && c->IsCore()) return true;
    return false;
}

void MercuryController::TryNotifyAttachedToCore(MercuryController* other) {
    if (_isCore) _allConnectedOtherMercuryControllers.emplace_back(other);
}

void MercuryController::TryNotifyDetachedToCore(MercuryController* other) {
    if (!_isCore) return;
    auto it = std::find(_allConnectedOtherMercuryControllers.begin(), _allConnectedOtherMercuryControllers.end(), other);
    if (it != _allConnectedOtherMercuryControllers.end()) _allConnectedOtherMercuryControllers.erase(it);
}

Engine::Vector3 MercuryController::GetConnectedAvgPosition() const {
    auto xyz = [](const Engine::Vector4& v) { return Engine::Vector3{v.x, v.y, v.z}; };
    Engine::Vector3 sum = xyz(WorldPositionV4());
    int n = 1;
    for (const auto& c : _allConnectedOtherMercuryControllers) {
        if (!c) continue;  // a child destroyed with its level
        sum += xyz(c->WorldPositionV4());
        ++n;
    }
    return sum / float(n);
}

// ---------------------------------------------------------------------------
// Steps

void MercuryController::ManualFixedUpdate() {
    TryResetSpeed();

    MetaballController::ManualFixedUpdate();

    const bool main = !HasConnected() || _isCore || _isForceCore;
    _checkIsMainMercuryRateChaser.SetTargetValue(main ? 1.0f : 0.0f);
    _checkIsMainMercuryRateChaser.SetDeltaMultiplier(_checkIsMainMercuryRateChaserDeltaMultiplier);
    _checkIsMainMercuryRateChaser.Update();

    // Absorption: an unlocked root pulls in every touching body that is free and not
    // yet its child. Only this body's lock counts, so a locked free body is pulled in
    // too, and a free root keeps its own children on their joints.
    if (_isCore && !_isLock) {
        for (size_t i = 0; i < _inBoundsMercuryControllers.size(); ++i) {
            MercuryController* m = _inBoundsMercuryControllers[i].Get();
            if (!m || IsChildMercuryController(m) || m->HasConnected()) continue;
            m->AttachMercuryController(this, true);
        }
    }

    for (auto& e : _mercuryBehaviours)
        if (e.component) e.behaviour->ManualFixedUpdate();
}

void MercuryController::ManualUpdate(const std::vector<Engine::Ref<MetaballController>>& allMetaballControllers,
                                     const std::vector<Engine::Ref<MercuryController>>& allMercuryControllers) {
    MetaballController::ManualUpdate(allMetaballControllers);

    _inBoundsMercuyControllerCount = int32_t(_inBoundsMercuryControllers.size());
    _allConnectedOtherMercuryControllersCount = int32_t(_allConnectedOtherMercuryControllers.size());

    if (Engine::Material* m = _cachedMaterial.get()) {
        m->SetInt(kRayNum, _rayNum);
        m->SetFloat(kMetaballShadowSize, ShadowSize());
        m->SetFloat(kMaterialIndex, float(_materialIndex));
    }

    for (auto& e : _mercuryBehaviours)
        if (e.component) e.behaviour->ManualUpdate(allMercuryControllers);
}

void MercuryController::UpdateGlobalMetaballInfo(int count, const std::vector<Engine::Vector4>& positions,
                                                 const std::vector<Engine::Color>& colors,
                                                 const std::vector<Engine::Vector4>& velocities,
                                                 const std::vector<float>& sizes,
                                                 const std::vector<float>& materialIndices,
                                                 const std::vector<float>& isMainFlags,
                                                 const std::vector<float>& isMainRates,
                                                 const MercurySurface& core, const MercurySurface& base) {
    MetaballController::UpdateGlobalMetaballInfo(count, positions, colors);
    Engine::Material* m = _cachedMaterial.get();
    if (!m) return;
    m->SetVectorArray(kMetaballVelocities, velocities);
    m->SetFloatArray(kMetaballSizes, sizes);
    m->SetFloatArray(kMetaballMaterialIndices, materialIndices);
    m->SetFloatArray(kMercuryIsMainFlags, isMainFlags);
    m->SetFloatArray(kMercuryIsMainRates, isMainRates);

    m->SetColor(kMercuryCoreColor, core.BaseColor());
    m->SetFloat(kMercuryCoreMetallic, core.Metallic());
    m->SetFloat(kMercuryCoreSmoothness, core.Smoothness());
    m->SetVector(kMercuryCoreEmissionColor, core.EmissionColor().ToVector4());

    m->SetColor(kMercuryBaseColor, base.BaseColor());
    m->SetFloat(kMercuryBaseMetallic, base.Metallic());
    m->SetFloat(kMercuryBaseSmoothness, base.Smoothness());
    m->SetVector(kMercuryBaseEmissionColor, base.EmissionColor().ToVector4());
}

}  // namespace Raymarching
