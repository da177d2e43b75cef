/*
 * Joins touching mercury bodies into groups held by springs, and writes the group's look into each
 * body's material. Trigger contacts fill a touch list; on contact, or in a root's fixed step, a
 * free body is hung on a root by its own SpringJoint and entered in that root's child list.
 * Detaching undoes both sides and makes the body a root again; it happens when the joint breaks,
 * when the last contact ends and before a forced re-attach. Initialize has to come first, since it
 * caches the spring settings for later joints and subscribes to joint breaks.
 */
#include "liquid/MercuryController.h"

#include <algorithm>
#include <limits>

#include "core/JointEventHandlersBroadcast.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/scene/GameObject.h"
#include "liquid/MercurySurface.h"

namespace Raymarching {

ENGINE_REGISTER_COMPONENT(MercuryController);

void MercuryController::Reflect(Engine::Reflection::TypeBuilder<MercuryController>& b) {
    // The cached spring settings and the contact and child lists are not registered: Initialize
    // and the trigger handlers fill them at run time.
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
// The shader properties this body writes every frame, looked up once: the writes
// then neither hash names nor build strings.
struct PropertyIds {
    int velocities = Engine::Shader::PropertyToID("_MetaballVelocities");
    int sizes = Engine::Shader::PropertyToID("_MetaballSizes");
    int materialIndices = Engine::Shader::PropertyToID("_MetaballMaterialIndices");
    int isMainFlags = Engine::Shader::PropertyToID("_MercuryIsMainFlags");
    int isMainRates = Engine::Shader::PropertyToID("_MercuryIsMainRates");
    int coreColor = Engine::Shader::PropertyToID("_MercuryCoreColor");
    int coreMetallic = Engine::Shader::PropertyToID("_MercuryCoreMetallic");
    int coreSmoothness = Engine::Shader::PropertyToID("_MercuryCoreSmoothness");
    int coreEmissionColor = Engine::Shader::PropertyToID("_MercuryCoreEmissionColor");
    int baseColor = Engine::Shader::PropertyToID("_MercuryBaseColor");
    int baseMetallic = Engine::Shader::PropertyToID("_MercuryBaseMetallic");
    int baseSmoothness = Engine::Shader::PropertyToID("_MercuryBaseSmoothness");
    int baseEmissionColor = Engine::Shader::PropertyToID("_MercuryBaseEmissionColor");
    int rayNum = Engine::Shader::PropertyToID("_RayNum");
    int shadowSize = Engine::Shader::PropertyToID("_MetaballShadowSize");
    int materialIndex = Engine::Shader::PropertyToID("_MaterialIndex");
};
const PropertyIds& Ids() {
    // A function-local static, so the lookups run at the first call and not during static
    // initialization.
    static const PropertyIds ids;
    return ids;
}

// Array writes: the first one goes by name, so that the array takes the length the
// shader declares; later ones go straight to the array (which keeps its length).
void WriteFloats(Engine::Material& m, int id, const std::vector<float>& values) {
    // The sheet has no entry, or one of another type, until the write by name has made it a float
    // array; the type test keeps the direct write away from such an entry.
    const Engine::MaterialValue* v = m.sheet().Find(id);
    if (v && v->type == Engine::ShaderPropertyType::FloatArray)
        m.sheet().SetFloatArray(id, values.data(), values.size());
    else
        m.SetFloatArray(Engine::Shader::IDToName(id), values);
}
void WriteVectors(Engine::Material& m, int id, const std::vector<Engine::Vector4>& values) {
    const Engine::MaterialValue* v = m.sheet().Find(id);
    if (v && v->type == Engine::ShaderPropertyType::VectorArray)
        m.sheet().SetVectorArray(id, values.data(), values.size());
    else
        m.SetVectorArray(Engine::Shader::IDToName(id), values);
}

bool SameColor(const Engine::Color& a, const Engine::Color& b) {
    // An exact comparison: the smallest change counts as a new colour and causes a write.
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// A joint that is gone or about to go (destroyed during this frame).
bool IsGone(const Engine::Object* o) { return !o || o->IsDestroyRequested(); }
}  // namespace

// The infinite limits stay in force when no template joint is found; joints made from them do not
// break under any finite load.
MercuryController::MercuryController()
    : _defaultSpringBreakForce(std::numeric_limits<float>::infinity()),
      _defaultSpringBreakTorque(std::numeric_limits<float>::infinity()) {}

MercuryController::~MercuryController() = default;

// A joint whose destruction has been requested already counts as absent here, although its
// component stays until the end of the frame. HasConnected and AttachMercuryController rely on
// this when a body changes parent within one frame.
Engine::SpringJoint* MercuryController::SpringJoint() const {
    Engine::SpringJoint* j = _springJoint.Get();
    return IsGone(j) ? nullptr : j;
}

// Needs both the parent and a live joint. If either is gone the body counts as free, and a
// touching root may absorb it.
bool MercuryController::HasConnected() const { return _connectedMercuryController.Get() && SpringJoint(); }

// Asks the joint alone, whatever _connectedMercuryController holds.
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

// Takes effect at the next Initialize, which makes the subscription; until then an earlier
// broadcast stays subscribed.
void MercuryController::SetJointEventHandlersBroadcast(Utilities::JointEventHandlersBroadcast* broadcast) {
    _jointEventHandlersBroadcast = broadcast;
}

MercuryController::SpringSettings MercuryController::DefaultSpringSettings() const {
    // The values are passed by position, so their order has to follow that of SpringSettings.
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

    // The subscribed broadcast is remembered apart from the editor field. A second Initialize can
    // therefore release the old subscription even if the field has changed, and one break does not
    // reach the handler twice.
    if (auto* old = _subscribedJointBroadcast.Get()) old->OnJointBreakHandler.Unsubscribe(_jointBreakToken);
    _subscribedJointBroadcast = nullptr;
    if (auto* broadcast = _jointEventHandlersBroadcast.Get()) {
        _subscribedJointBroadcast = broadcast;
        _jointBreakToken = broadcast->OnJointBreakHandler.Subscribe(this, &MercuryController::OnJointBreakHandler);
    } else {
        Engine::Log::Error("[MercuryController.Initialize] " + gameObject()->name() +
                           ": _jointEventHandlersBroadcast is not set; spring breaks will not detach the body");
    }

    // Has to follow the caching above, because it destroys the joint the settings were read from.
    // Afterwards the body is a root with no parent.
    DetachMercuryController();

    // The body hangs motionless from here until its first successful attach, which switches
    // gravity on and kinematic off again.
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
    // The enabled test is made once, here: an add-on that is disabled now is left out of every
    // later step until Initialize runs again. The cast yields the component so that a Ref can tell
    // later whether the add-on still exists.
    for (IMercuryBehaviour* b : found) {
        auto* c = dynamic_cast<Engine::Component*>(b);
        if (!c || !c->enabled()) continue;
        _mercuryBehaviours.push_back({Engine::Ref<Engine::Component>(c), b});
    }
    // A separate pass, so the list is complete before any add-on runs. The Ref is tested before
    // the raw behaviour pointer is used, here and in both steps.
    for (auto& e : _mercuryBehaviours)
        if (e.component) e.behaviour->Initialize(this);
}

void MercuryController::OnDestroy() {
    // The broadcast may live longer than this component, and its handler must not be called on a
    // destroyed body.
    if (auto* broadcast = _subscribedJointBroadcast.Get()) broadcast->OnJointBreakHandler.Unsubscribe(_jointBreakToken);
    _subscribedJointBroadcast = nullptr;
    MetaballController::OnDestroy();
}

// Copies the values instead of keeping the joint, because the detach in Initialize destroys it.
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

// Counterpart of CacheSpringJointDefaultSettings: a setting missing from either one would be left
// at the engine's default on new joints. Does nothing without a live joint.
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
    // Each call that stops the body uses up one count. With a count of 3, Initialize spends the
    // first and the next two fixed steps spend the others; from the third step on the body keeps
    // its speed.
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
    // The level is tested first so that no string is built when Info messages are not recorded.
    if (Engine::Log::Records(Engine::LogLevel::Info))
        Engine::Log::Info("[MercuryController.DetachMercuryController] name: " + gameObject()->name());

    // The joint goes out of the simulation at once (a body that re-attaches in the
    // same frame must not be pulled by its old joint in the remaining fixed steps)
    // and its component is removed at the end of the frame.
    auto destroyJoint = [](Engine::SpringJoint* j) {
        if (IsGone(j)) return;
        j->SetEnabled(false);
        Engine::Object::Destroy(j);
    };
    // The first call finds a joint by looking on the object, as with the template's joint at
    // initialization; the second covers _springJoint if it is a different one. If both are the
    // same joint, the second call returns at IsGone.
    destroyJoint(gameObject()->GetComponent<Engine::SpringJoint>());
    destroyJoint(_springJoint.Get());
    _springJoint = nullptr;

    // The parent is told while the link still exists; once it is cleared, nothing here could tell
    // whose child list to correct.
    if (MercuryController* parent = _connectedMercuryController.Get()) parent->TryNotifyDetachedToCore(this);
    _connectedMercuryController = nullptr;
    _isCore = true;
}

// One event shared by all bodies, raised with the attaching body first and its new parent second.
Engine::Event<MercuryController*, MercuryController*>& MercuryController::OnAnyAttached() {
    static Engine::Event<MercuryController*, MercuryController*> event;
    return event;
}

// Hangs this body on target, which must not be null. The _isCore flag decides the outcome: it
// turns false only if this body is not the force core and target is a root or the force core.
void MercuryController::AttachMercuryController(MercuryController* target, bool allowOverride) {
    if (Engine::Log::Records(Engine::LogLevel::Info))
        Engine::Log::Info("[MercuryController.AttachMercuryController] name: " + gameObject()->name() +
                          ", target: " + target->gameObject()->name());

    // Read before the detach clears it. A body that is re-hung on the same parent, as when it
    // touches the player's body again, then raises no event.
    MercuryController* previousParent = _connectedMercuryController.Get();
    // The detach makes this body a root. If target then turns out not to be a root, the body has
    // lost its old parent and stays free.
    if (allowOverride) DetachMercuryController();

    if (_isForceCore) {
        _isCore = true;
    } else if (target->IsCore() || target->IsForceCore()) {
        _isCore = false;
        // Only roots keep a child list. If A with children B and C joins P, then P lists A alone,
        // while B and C stay on their own joints to A.
        _allConnectedOtherMercuryControllers.clear();
    }
    // The force core never hangs on anything; a root whose target is itself
    // attached stays a root.
    if (_isCore) return;

    _connectedMercuryController = target;
    target->TryNotifyAttachedToCore(this);
    // The link is set before the event but the joint is made after it, so a listener can see the
    // new parent while HasConnected still answers false.
    if (target != previousParent) OnAnyAttached().Invoke(this, target);

    // Goes by _springJoint and not by a search of the object, where a joint detached earlier in
    // this frame may still be found. The default settings are applied only when a joint is
    // created.
    if (!SpringJoint()) {
        _springJoint = gameObject()->AddComponent<Engine::SpringJoint>();
        ApplyDefaultSpringJointSettings();
    }
    Engine::SpringJoint* j = SpringJoint();
    // Switched off before the body is connected, so that the joint does not work out the
    // target-side anchor by itself.
    j->SetAutoConfigureConnectedAnchor(false);
    j->SetConnectedBody(target->Rigidbody());
    // The joint pulls at the body's centre; the anchor on the target's side keeps the
    // engine's default.
    j->SetAnchor(Engine::Vector3::zero);

    if (_initialFreezeEnabled) {
        Engine::Rigidbody* rb = _rigidbody.Get();
        // Gravity being off marks a body that is still frozen, so only the first attach releases
        // it and later ones leave both settings alone.
        if (rb && !rb->useGravity()) {
            rb->SetUseGravity(true);
            rb->SetIsKinematic(false);
        }
    }
}

void MercuryController::OnTriggerEnterHandler(Engine::Collider* other, Engine::Collider* self) {
    // Raised for every contact, before the filter below, so listeners also hear of colliders that
    // belong to no mercury body.
    NotifyTriggerEnter.Invoke(other, self);

    MercuryController* m = nullptr;
    // The test against this drops contacts with the body's own bounds.
    if (!other || !TryGetComponentByBounds(other->gameObject(), m) || m == this) return;

    if (Engine::Log::Records(Engine::LogLevel::Info))
        Engine::Log::Info("[MercuryController.OnTriggerEnterHandler] with mercury - name: " + gameObject()->name() +
                          ", other: " + m->gameObject()->name());

    // A body is listed once however many enter calls arrive for it, which lets the exit handler
    // remove it with a single erase.
    if (std::find(_inBoundsMercuryControllers.begin(), _inBoundsMercuryControllers.end(), m) ==
        _inBoundsMercuryControllers.end())
        _inBoundsMercuryControllers.emplace_back(m);

    // The lock is tested after the contact has been listed, so a contact made while locked is not
    // lost: the absorption in ManualFixedUpdate can still act on it later.
    if (_isLock || m->IsLock()) return;

    // Suppose two unlocked free roots A and B touch and both get this call, A first. A hangs on B;
    // B's call then finds that A is no longer a root, so B stays one and the two do not hang on
    // each other.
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
    // Only the end of the last contact detaches. A body that leaves its parent but still touches
    // another one keeps its joint. The locks are not consulted here.
    if (_inBoundsMercuryControllers.empty()) DetachMercuryController();
}

void MercuryController::OnJointBreakHandler(Engine::Joint*, float) {
    // The spring's break force or torque was exceeded.
    DetachMercuryController();
}

bool MercuryController::TryGetComponentByBounds(Engine::GameObject* other, MercuryController*& mercuryController) {
    mercuryController = nullptr;
    // Only the object that was hit needs the tag; the controller may sit on it or on any of its
    // ancestors. On failure the out parameter is null.
    if (!other || !other->CompareTag(TRIGGER_BOUNDS_TAG_NAME)) return false;
    for (Engine::GameObject* go = other; go; go = go->Parent())
        if ((mercuryController = go->GetComponent<MercuryController>())) return true;
    return false;
}

// Looks at direct children only. m must not be null, because an entry whose body is gone also
// reads as null and would match.
bool MercuryController::IsChildMercuryController(const MercuryController* m) const {
    for (const auto& c : _allConnectedOtherMercuryControllers)
        if (c.Get() == m) return true;
    return false;
}

bool MercuryController::ExistsCoreMercuryController() const {
    if (_isCore) return true;
    // Covers this body and its direct children; the parent is not asked.
    for (const auto& c : _allConnectedOtherMercuryControllers)
        if (c && c->IsCore()) return true;
    return false;
}

void MercuryController::TryNotifyAttachedToCore(MercuryController* other) {
    // There is no check for duplicates: a forced re-attach detaches first, which takes the old
    // entry out of the parent's list. A body that is not a root ignores the call.
    if (_isCore) _allConnectedOtherMercuryControllers.emplace_back(other);
}

void MercuryController::TryNotifyDetachedToCore(MercuryController* other) {
    // A body that stopped being a root emptied its list when it attached, so there is nothing to
    // remove.
    if (!_isCore) return;
    auto it = std::find(_allConnectedOtherMercuryControllers.begin(), _allConnectedOtherMercuryControllers.end(), other);
    if (it != _allConnectedOtherMercuryControllers.end()) _allConnectedOtherMercuryControllers.erase(it);
}

Engine::Vector3 MercuryController::GetConnectedAvgPosition() const {
    auto xyz = [](const Engine::Vector4& v) { return Engine::Vector3{v.x, v.y, v.z}; };
    Engine::Vector3 sum = xyz(WorldPositionV4());
    // Starts at 1 for this body, so the division is valid without children. Each body weighs the
    // same: x positions 0, 3 and 6 give 9 / 3 = 3. A child that is gone adds to neither the sum
    // nor the count.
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

    // A body whose joint has gone counts as main even before its other state catches up. The rate
    // then moves towards 1 or 0 step by step, where a flag would jump.
    const bool main = !HasConnected() || _isCore || _isForceCore;
    _checkIsMainMercuryRateChaser.SetTargetValue(main ? 1.0f : 0.0f);
    // Set again in every step, so a multiplier changed while running takes effect at once.
    _checkIsMainMercuryRateChaser.SetDeltaMultiplier(_checkIsMainMercuryRateChaserDeltaMultiplier);
    _checkIsMainMercuryRateChaser.Update();

    // Absorption: an unlocked root pulls in every touching body that is free and not
    // yet its child. Only this body's lock counts, so a locked free body is pulled in
    // too, and a free root keeps its own children on their joints.
    if (_isCore && !_isLock) {
        // Attaching raises an event, and a listener might change this list. An index checked
        // against the current size stays usable then, where an iterator might not.
        for (size_t i = 0; i < _inBoundsMercuryControllers.size(); ++i) {
            MercuryController* m = _inBoundsMercuryControllers[i].Get();
            // A body on a live joint to another root is skipped, so roots do not take each other's
            // children here.
            if (!m || IsChildMercuryController(m) || m->HasConnected()) continue;
            // The override clears whatever a free body still carries, such as a parent link whose
            // joint is gone, before the new joint is made.
            m->AttachMercuryController(this, true);
        }
    }

    for (auto& e : _mercuryBehaviours)
        if (e.component) e.behaviour->ManualFixedUpdate();
}

void MercuryController::ManualUpdate(const std::vector<Engine::Ref<MetaballController>>& allMetaballControllers,
                                     const std::vector<Engine::Ref<MercuryController>>& allMercuryControllers) {
    MetaballController::ManualUpdate(allMetaballControllers);

    // These are list sizes, so an entry whose body is gone still counts until it is removed.
    _inBoundsMercuyControllerCount = int32_t(_inBoundsMercuryControllers.size());
    _allConnectedOtherMercuryControllersCount = int32_t(_allConnectedOtherMercuryControllers.size());

    // Without a material only the writes are skipped; the add-ons below still get their step.
    if (Engine::Material* m = _cachedMaterial.get()) {
        const PropertyIds& ids = Ids();
        m->SetInt(ids.rayNum, _rayNum);
        m->SetFloat(ids.shadowSize, ShadowSize());
        m->SetFloat(ids.materialIndex, float(_materialIndex));
    }

    for (auto& e : _mercuryBehaviours)
        if (e.component) e.behaviour->ManualUpdate(allMercuryControllers);
}

// Hands the same arrays to this body's own material copy, so each body's shader can work with the
// values of the others as well as its own.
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
    // Returning here leaves _writtenSurfaceColors as it was, so a first material that arrives
    // later still gets both colours.
    if (!m) return;
    const PropertyIds& ids = Ids();
    WriteVectors(*m, ids.velocities, velocities);
    WriteFloats(*m, ids.sizes, sizes);
    WriteFloats(*m, ids.materialIndices, materialIndices);
    WriteFloats(*m, ids.isMainFlags, isMainFlags);
    WriteFloats(*m, ids.isMainRates, isMainRates);

    // The colour writes convert to linear; a colour already in this body's own copy
    // is not written again.
    if (!_writtenSurfaceColors || !SameColor(_writtenCoreColor, core.BaseColor())) m->SetColor(ids.coreColor, core.BaseColor());
    m->SetFloat(ids.coreMetallic, core.Metallic());
    m->SetFloat(ids.coreSmoothness, core.Smoothness());
    // Emission is sent as a plain vector and so misses the linear conversion of the colour writes;
    // the shader receives the numbers as they are.
    m->SetVector(ids.coreEmissionColor, core.EmissionColor().ToVector4());

    if (!_writtenSurfaceColors || !SameColor(_writtenBaseColor, base.BaseColor())) m->SetColor(ids.baseColor, base.BaseColor());
    _writtenCoreColor = core.BaseColor();
    _writtenBaseColor = base.BaseColor();
    // Set only after both colour tests. Set any earlier, it could make the first call skip a base
    // colour that happens to equal the initial value of _writtenBaseColor, and the material would
    // keep its own.
    _writtenSurfaceColors = true;
    m->SetFloat(ids.baseMetallic, base.Metallic());
    m->SetFloat(ids.baseSmoothness, base.Smoothness());
    m->SetVector(ids.baseEmissionColor, base.EmissionColor().ToVector4());
}

}  // namespace Raymarching
