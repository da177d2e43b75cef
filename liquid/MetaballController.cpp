/*
 * Runs one blob of the merged liquid from set-up to its per-frame shader inputs. Initialize
 * settles the base scale, gives the renderer its own material copy, hooks the trigger reports and
 * starts the add-ons; until then the material writes have no target and do nothing. The fixed step
 * advances the eased scale and the two springs, and the frame calls read the results through
 * MetaballSize and the position getters. The visibility flag is shared by those getters, so a
 * hidden blob reports a far-off position instead of its own.
 */
#include "liquid/MetaballController.h"

#include "core/CollisionEventHandlersBroadcast.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "liquid/IMetaballBehaviour.h"

namespace Raymarching {

ENGINE_REGISTER_COMPONENT(MetaballController);

// Registers the editor fields under names equal to the members, including the spelling
// "_lockPositioin". Runtime state such as _localScale, _color and _cachedMaterial is not
// registered; Initialize builds it.
void MetaballController::Reflect(Engine::Reflection::TypeBuilder<MetaballController>& b) {
    b.Field("_meshRenderer", &MetaballController::_meshRenderer)
        .Field("_rigidbody", &MetaballController::_rigidbody)
        .Field("_triggerBoundsCollisionEventHandlersBroadcast",
               &MetaballController::_triggerBoundsCollisionEventHandlersBroadcast)
        .Field("_rayNum", &MetaballController::_rayNum)
        .Field("_initialLocalScale", &MetaballController::_initialLocalScale)
        .Field("_metaballSize", &MetaballController::_metaballSize)
        .Field("_shadowSize", &MetaballController::_shadowSize)
        .Field("_lockPositioinY", &MetaballController::_lockPositioinY)
        .Field("_lockPositioinZ", &MetaballController::_lockPositioinZ)
        .Field("_metaballSurfaceAsset", &MetaballController::_metaballSurfaceAsset)
        .Field("_materialIndex", &MetaballController::_materialIndex)
        .Field("_randomSizeEnabled", &MetaballController::_randomSizeEnabled)
        .Field("_randomSizeMin", &MetaballController::_randomSizeMin)
        .Field("_randomSizeMax", &MetaballController::_randomSizeMax)
        .Field("_scaleChaserDeltaMultiplier", &MetaballController::_scaleChaserDeltaMultiplier);
}

MetaballController::MetaballController() = default;
MetaballController::~MetaballController() = default;

// ---- properties ----

Engine::Rigidbody* MetaballController::Rigidbody() const { return _rigidbody.Get(); }
Engine::MeshRenderer* MetaballController::MeshRenderer() const { return _meshRenderer.Get(); }

// The rigid body's position wins over the transform's whenever the reference resolves.
// VisibleMeshWorldPositionV4 instead starts from the renderer's transform, so the two can name
// different points.
Engine::Vector3 MetaballController::WorldPosition() const {
    if (Engine::Rigidbody* body = _rigidbody.Get()) return body->position();
    return transform()->position();
}

Engine::Vector4 MetaballController::WorldPositionV4() const {
    if (!_isVisible) return HIDDEN_POSITION;
    return Engine::Vector4(WorldPosition(), 1.0f);
}

// The w component differs by case: 0 for a visible body, 1 in HIDDEN_POSITION. Of the position
// getters this alone adds the drawn offset, so a stretch never shows in WorldPosition.
Engine::Vector4 MetaballController::VisibleMeshWorldPositionV4() const {
    if (!_isVisible) return HIDDEN_POSITION;
    const Engine::MeshRenderer* renderer = _meshRenderer.Get();
    const Engine::Vector3 p = renderer ? renderer->transform()->position() : transform()->position();
    return Engine::Vector4(p + VisualOffset(), 0.0f);
}

Engine::Color MetaballController::SkinColor() const { return _color; }

float MetaballController::ScaleMultiplier() const { return _scaleMultiplierChaser.GetCurrentValue(); }
// With size 1, base scale 1.1, multiplier 1 and a wobble of 0.2 this gives 1 × 1.1 × 1 × 1.2 =
// 1.32. Wobble is clamped to ±0.4, so the last factor stays within 0.6..1.4 and cannot turn the
// radius negative.
float MetaballController::MetaballSize() const { return _metaballSize * _localScale * ScaleMultiplier() * (1.0f + Wobble()); }
float MetaballController::ShadowSize() const { return _shadowSize * _localScale * ScaleMultiplier() * (1.0f + Wobble()); }

// Only the returned copy is clamped; the spring keeps its full value. After kicks adding up to a
// length of 3, the drawn offset stays at length 1 until the spring itself has fallen below that.
Engine::Vector3 MetaballController::VisualOffset() const {
    // Never further than a blob's width, whatever the kicks added up to.
    return Engine::Vector3::ClampMagnitude(_visualOffset.value, 1.0f);
}

// ---- set-up ----

void MetaballController::Initialize() {
    // 1. Size factor, both ends of the range included.
    const float factor = _randomSizeEnabled ? Engine::Random::RangeF(_randomSizeMin, _randomSizeMax) : 1.0f;
    // For example, a random factor of 0.5 on an initial scale of 1.1 gives 0.55. Every later size
    // and scale is a multiple of this value.
    _localScale = factor * _initialLocalScale;

    // 2. A fresh scale chaser at the default multiplier.
    _scaleMultiplierChaser = Utilities::TargetValueChaserV1(0.0f, 0.005f, 0.0f);
    _scaleMultiplierChaser.Sync(_defaultScaleMultiplier);

    // 3, 4. The whole object (colliders included) takes the base scale.
    transform()->SetLocalScale(Engine::Vector3(_localScale, _localScale, _localScale));
    // Relative to the current parent, so the object must already be parented and placed when
    // Initialize runs.
    _initialLocalPosition = transform()->localPosition();

    // 5. This body's own material: every body carries its own shader inputs.
    if (Engine::MeshRenderer* renderer = _meshRenderer.Get()) {
        if (std::shared_ptr<Engine::Material> shared = renderer->sharedMaterial()) {
            // The copy must also go back to the renderer: the write helpers touch only
            // _cachedMaterial, and the renderer would otherwise keep drawing with the original,
            // which never receives them.
            _cachedMaterial = std::make_shared<Engine::Material>(*shared);
            renderer->SetSharedMaterial(_cachedMaterial);
        }
    }

    // 6. Position locks replace every other constraint.
    if (Engine::Rigidbody* body = _rigidbody.Get()) {
        // Starting from None drops a rotation freeze set on the body earlier; with both locks off
        // the body ends up with no constraints.
        Engine::RigidbodyConstraints constraints = Engine::RigidbodyConstraints::None;
        if (_lockPositioinY) constraints = constraints | Engine::RigidbodyConstraints::FreezePositionY;
        if (_lockPositioinZ) constraints = constraints | Engine::RigidbodyConstraints::FreezePositionZ;
        body->SetConstraints(constraints);
    }

    // 7. Trigger contacts of the bounds child reach the (virtual) handlers. The
    // handlers hold a weak reference, so a report after this body is gone is ignored.
    if (Utilities::CollisionEventHandlersBroadcast* broadcast = _triggerBoundsCollisionEventHandlersBroadcast.Get()) {
        // A repeated Initialize would otherwise subscribe a second pair, and each contact would be
        // handled twice.
        RemoveTriggerHandlers();
        Engine::Ref<MetaballController> self(this);
        _enterToken = broadcast->OnTriggerEnterHandler.Subscribe([self](Engine::Collider* other, Engine::Collider* own) {
            if (MetaballController* body = self.Get()) body->OnTriggerEnterHandler(other, own);
        });
        _exitToken = broadcast->OnTriggerExitHandler.Subscribe([self](Engine::Collider* other, Engine::Collider* own) {
            if (MetaballController* body = self.Get()) body->OnTriggerExitHandler(other, own);
        });
        // The tokens belong to this broadcaster. SetTriggerBoundsBroadcast can change the editor
        // field later, so removal goes through this reference instead.
        _subscribedBroadcast = broadcast;
    }

    // 8. Colour: the table's entry, or the material's base colour.
    if (_metaballSurfaceAsset)
        _color = _metaballSurfaceAsset->PickMetaballSurface(_materialIndex).BaseColor;
    else if (_cachedMaterial)
        _color = _cachedMaterial->GetColor("_BaseColor");

    // 9. Add-ons on the object and below it, in hierarchy order.
    _metaballBehaviours.clear();
    std::vector<IMetaballBehaviour*> found = gameObject()->GetComponentsInChildren<IMetaballBehaviour>();
    for (IMetaballBehaviour* behaviour : found)
        if (auto* component = dynamic_cast<Engine::Component*>(behaviour)) _metaballBehaviours.emplace_back(component);
    // Runs last and in its own loop, so each add-on finds the size, material and colour set and
    // the add-on list complete.
    for (IMetaballBehaviour* behaviour : found) behaviour->Initialize(this);
}

// Does nothing harmful when no handlers were added or the broadcaster is gone: the reference then
// yields null and only the stored state is reset.
void MetaballController::RemoveTriggerHandlers() {
    if (Utilities::CollisionEventHandlersBroadcast* broadcast = _subscribedBroadcast.Get()) {
        broadcast->OnTriggerEnterHandler.Unsubscribe(_enterToken);
        broadcast->OnTriggerExitHandler.Unsubscribe(_exitToken);
    }
    _subscribedBroadcast.Reset();
    _enterToken = _exitToken = 0;
}

void MetaballController::OnDestroy() { RemoveTriggerHandlers(); }

// ---- steps ----

namespace {
// The list stores component references, so each is cast back to the interface on use. A destroyed
// add-on resolves to null, the cast yields null and the entry is skipped.
template <class F>
void ForEachBehaviour(const std::vector<Engine::Ref<Engine::Component>>& behaviours, F&& call) {
    for (const auto& ref : behaviours)
        if (auto* behaviour = dynamic_cast<IMetaballBehaviour*>(ref.Get())) call(*behaviour);
}
}  // namespace

void MetaballController::ManualFixedUpdate() {
    // Passed on at every step because the setter changes only the field, and Initialize replaces
    // the chaser.
    _scaleMultiplierChaser.SetDeltaMultiplier(_scaleChaserDeltaMultiplier);
    _scaleMultiplierChaser.Update();
    const float scale = _localScale * ScaleMultiplier();
    // Overwrites any local scale set elsewhere. With base 1.1 and multiplier 0.5 it is 0.55. The
    // wobble is left out, so it swings the drawn radius but not the colliders.
    transform()->SetLocalScale(Engine::Vector3(scale, scale, scale));
    const float dt = Engine::Time::fixedDeltaTime();
    _wobble.Step(dt);
    _visualOffset.Step(dt);
    ForEachBehaviour(_metaballBehaviours, [](IMetaballBehaviour& b) { b.ManualFixedUpdate(); });
}

// The centre is written before the add-ons run, so a move or visibility change they make reaches
// this property in the next frame.
void MetaballController::ManualUpdate(const std::vector<Engine::Ref<MetaballController>>& allMetaballControllers) {
    WriteMaterialVector("_MetaballCenterPosition", WorldPositionV4());
    ForEachBehaviour(_metaballBehaviours, [&](IMetaballBehaviour& b) { b.ManualUpdate(allMetaballControllers); });
}

// Count and positions are written as given, so the caller must keep them matching and within
// MAX_METABALL_COUNT. The size is this body's own, as left by the last fixed step.
void MetaballController::UpdateGlobalMetaballInfo(int metaballCount, const std::vector<Engine::Vector4>& positions,
                                                  const std::vector<Engine::Color>& /*colors: no shader input*/) {
    WriteMaterialInt("_MetaballCount", metaballCount);
    WriteMaterialVectorArray("_MetaballCenterPositions", positions);
    WriteMaterialFloat("_MetaballSize", MetaballSize());
}

// ---- operations ----

void MetaballController::SetVisibility(bool visible) {
    if (Engine::MeshRenderer* renderer = _meshRenderer.Get()) renderer->SetEnabled(visible);
    // Set even without a renderer. Disabling the renderer stops only this body's drawing; the flag
    // is what moves it out of the positions other bodies receive.
    _isVisible = visible;
}

// Changes only the target; the transform and MetaballSize follow from the next ManualFixedUpdate.
void MetaballController::SetScaleMultiplier(float scaleMultiplier) { _scaleMultiplierChaser.SetTargetValue(scaleMultiplier); }
void MetaballController::ClearScaleMultiplier() { _scaleMultiplierChaser.SetTargetValue(_defaultScaleMultiplier); }

// The out parameter is null whenever the result is false, including for a tagged object with no
// body above it.
bool MetaballController::TryGetComponentByBounds(Engine::GameObject* other, MetaballController*& metaballController) {
    metaballController = nullptr;
    if (!other || !other->CompareTag(TRIGGER_BOUNDS_TAG_NAME)) return false;
    metaballController = other->GetComponentInParent<MetaballController>(true);
    return metaballController != nullptr;
}

// The event is raised here, so an override that does not call this version leaves its subscribers
// without reports.
void MetaballController::OnTriggerEnterHandler(Engine::Collider* other, Engine::Collider* self) {
    NotifyTriggerEnter.Invoke(other, self);
}

void MetaballController::OnTriggerExitHandler(Engine::Collider*, Engine::Collider*) {}

// ---- editor values set in code ----

void MetaballController::SetMeshRenderer(Engine::MeshRenderer* renderer) { _meshRenderer = renderer; }
void MetaballController::SetRigidbody(Engine::Rigidbody* body) { _rigidbody = body; }
// Takes effect at Initialize, which does the subscribing; a later change leaves the handlers on
// the earlier broadcaster.
void MetaballController::SetTriggerBoundsBroadcast(Utilities::CollisionEventHandlersBroadcast* broadcast) {
    _triggerBoundsCollisionEventHandlersBroadcast = broadcast;
}

// ---- material writes (a body without a material copy has nothing to write) ----

void MetaballController::WriteMaterialInt(const char* name, int value) {
    // A value written before Initialize is dropped, not kept for the copy made there.
    if (_cachedMaterial) _cachedMaterial->SetInt(name, value);
}
void MetaballController::WriteMaterialFloat(const char* name, float value) {
    if (_cachedMaterial) _cachedMaterial->SetFloat(name, value);
}
void MetaballController::WriteMaterialVector(const char* name, const Engine::Vector4& value) {
    if (_cachedMaterial) _cachedMaterial->SetVector(name, value);
}
void MetaballController::WriteMaterialColor(const char* name, const Engine::Color& value) {
    if (_cachedMaterial) _cachedMaterial->SetColor(name, value);
}
void MetaballController::WriteMaterialFloatArray(const char* name, const std::vector<float>& values) {
    if (_cachedMaterial) _cachedMaterial->SetFloatArray(name, values);
}
void MetaballController::WriteMaterialVectorArray(const char* name, const std::vector<Engine::Vector4>& values) {
    if (_cachedMaterial) _cachedMaterial->SetVectorArray(name, values);
}

}  // namespace Raymarching
