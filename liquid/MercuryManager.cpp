/*
 * Spawns the level's liquid bodies and drives them from then on. Initialize resolves the settings,
 * lets the spawners create bodies, collects the enabled bodies under one root and initializes
 * them, so it has to run before the two update steps. Each frame ManualUpdate gathers the bodies'
 * state into parallel arrays and then hands those arrays and two surfaces to every live body
 * before its own frame step. ManualFixedUpdate forwards the physics step to the same list.
 */
#include "liquid/MercuryManager.h"

#include <algorithm>

#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "liquid/MercuryController.h"
#include "liquid/MercurySpawner.h"
#include "liquid/MercurySurface.h"

namespace Raymarching {

ENGINE_REGISTER_COMPONENT(MercuryManager);

// Registers just the inputs that Initialize reads; the body lists and per-body arrays are left out
// because they are rebuilt at run time.
void MercuryManager::Reflect(Engine::Reflection::TypeBuilder<MercuryManager>& b) {
    b.Field("_mercuryRoot", &MercuryManager::_mercuryRoot)
        .Field("_spawnersRoot", &MercuryManager::_spawnersRoot)
        .Field("_spawnAnchor", &MercuryManager::_spawnAnchor)
        .Field("_mercuryControllerType", &MercuryManager::_mercuryControllerType)
        .Field("_mercurySettingsAsset", &MercuryManager::_mercurySettingsAsset);
}

// A missing asset or settings entry returns before the collection step, so bodies already placed
// in the scene are not driven either. A missing spawners root is milder: spawning is skipped
// without a message and existing bodies are still collected.
void MercuryManager::Initialize() {
    const std::string where = "[MercuryManager.Initialize] " + gameObject()->name() + ": ";
    if (!_mercurySettingsAsset) {
        Engine::Log::Error(where + "_mercurySettingsAsset is not set; no mercury is spawned");
        return;
    }
    // The result is kept in a member because ManualUpdate reads it every frame and does nothing
    // while it is null.
    _mercurySettings = _mercurySettingsAsset->ResolveMercurySettings(_mercuryControllerType);
    if (!_mercurySettings) {
        Engine::Log::Error(where + "no settings for MercuryControllerType " + ToString(_mercuryControllerType) +
                           " in " + _mercurySettingsAsset->path() + "; no mercury is spawned");
        return;
    }

    if (Engine::GameObject* spawnersRoot = _spawnersRoot.Get()) {
        Engine::Transform* defaultParent = _spawnAnchor ? _spawnAnchor.Get() : transform();
        auto spawners = spawnersRoot->GetComponentsInChildren<MercurySpawner>();
        // Disabled spawners go before the capacity check, so they use up none of the limit.
        std::erase_if(spawners, [](MercurySpawner* s) { return !s->enabled(); });
        // The shader's arrays hold MAX_METABALL_COUNT bodies: a level with more spawners
        // is an authoring error. The player's spawners and the first others up to the
        // capacity are kept (in their order), the rest are reported and skipped, so the
        // level stays playable and its cost bounded. More player spawners than that keep
        // their last ones (the last player spawner is the one played).
        const int capacity = MetaballController::MAX_METABALL_COUNT;
        if (static_cast<int>(spawners.size()) > capacity) {
            const size_t given = spawners.size();
            int players = 0;
            for (MercurySpawner* s : spawners) players += s->IsPlayer() ? 1 : 0;
            // With a capacity of 4, two players and four others give playersToDrop 0 and
            // othersLeft 2, so both players and the first two others stay. Five players give 1 and
            // 0: the first player and all the others are dropped.
            int playersToDrop = std::max(0, players - capacity);
            int othersLeft = std::max(0, capacity - players);
            // The counters are captured by reference because the algorithm may copy the predicate;
            // by-value copies would each count from the start. The post-decrement tests the old
            // value, so othersLeft 2 lets exactly two others through.
            std::erase_if(spawners, [&](MercurySpawner* s) {
                return s->IsPlayer() ? playersToDrop-- > 0 : othersLeft-- <= 0;
            });
            Engine::Log::Error(where + std::to_string(given) + " blob spawners, more than the " +
                               std::to_string(capacity) + " bodies the liquid can draw; only " +
                               std::to_string(spawners.size()) + " are spawned");
        }
        for (MercurySpawner* spawner : spawners) {
            const auto& tmpl = spawner->IsPlayer() ? _mercurySettings->MercuryControllerPlayerTemplate()
                                                   : _mercurySettings->MercuryControllerSubTemplate();
            if (!tmpl) {
                Engine::Log::Error(where + _mercurySettingsAsset->path() + ": the " +
                                   ToString(_mercurySettings->GetMercuryControllerType()) + " entry has no " +
                                   (spawner->IsPlayer() ? "_mercuryControllerPlayerTemplate"
                                                        : "_mercuryControllerSubTemplate"));
                // Skips this spawner only; the rest still spawn, and the error repeats for each
                // spawner that lacks its template.
                continue;
            }
            MercuryController* body = spawner->Spawn(tmpl, defaultParent);
            // A later player spawner overwrites an earlier one, while a spawn that returns null
            // leaves the previous player in place.
            if (body && spawner->IsPlayer()) _playerMercuryController = body;
        }
    }

    Engine::GameObject* root = _mercuryRoot.Get();
    if (!root) {
        Engine::Log::Error(where + "_mercuryRoot is not set; the bodies are collected under the manager's object");
        root = gameObject();
    }
    // The list comes from the hierarchy, not from what Spawn returned: bodies placed under the
    // root by hand join in, and a spawned body outside it would not be driven. Clearing first
    // keeps a repeated call from listing bodies twice.
    _mercuryControllers.clear();
    for (MercuryController* body : root->GetComponentsInChildren<MercuryController>())
        if (body->enabled()) _mercuryControllers.emplace_back(body);

    // Runs after the collection is complete, so each body reserves room for the final count, and
    // does so before Initialize.
    for (auto& body : _mercuryControllers) {
        body->ReserveForBodies(_mercuryControllers.size());
        body->Initialize();
    }

    _mercuryCount = int32_t(_mercuryControllers.size());
    // Holds the same bodies in the same order as base-class references, since the bodies'
    // ManualUpdate takes both list types.
    _metaballControllers.assign(_mercuryControllers.begin(), _mercuryControllers.end());

    const size_t n = _mercuryControllers.size();
    _positions.reserve(n);
    _colors.reserve(n);
    _velocities.reserve(n);
    _sizes.reserve(n);
    _materialIndices.reserve(n);
    _isMainFlags.reserve(n);
    _isMainRates.reserve(n);
}

// Pushes exactly one value to each of the seven arrays, so one index means the same body in all of
// them; a new array needs its push here and its clear in ManualUpdate. A free body or root gets
// flag 1 and an attached one 0, while the rate eases between those values.
void MercuryManager::AppendEntry(const MercuryController& body) {
    _positions.push_back(body.VisibleMeshWorldPositionV4());
    _colors.push_back(body.SkinColor());
    _velocities.push_back(body.VelocityV4());
    _sizes.push_back(body.MetaballSize());
    _materialIndices.push_back(float(body.MaterialIndex()));
    _isMainFlags.push_back(body.IsMainMercury() ? 1.0f : 0.0f);
    _isMainRates.push_back(body.MainMercuryRate());
}

// Works in two passes: the arrays are filled completely before any body receives them, so every
// body sees the same snapshot even though the bodies' own steps run in between. Clearing the
// vectors keeps their capacity, so refilling them does not allocate again.
void MercuryManager::ManualUpdate() {
    if (!_mercurySettings) return;

    _positions.clear();
    _colors.clear();
    _velocities.clear();
    _sizes.clear();
    _materialIndices.clear();
    _isMainFlags.clear();
    _isMainRates.clear();

    // Every body but the force core in list order, then the force core last (a later
    // force core replaces an earlier one).
    const MercuryController* core = nullptr;
    // For a list A, F, B with F the force core, the arrays hold A, B, F. An array index is
    // therefore not an index into _mercuryControllers.
    for (const auto& ref : _mercuryControllers) {
        const MercuryController* body = ref.Get();
        if (!body) continue;
        if (body->IsForceCore()) {
            core = body;
            continue;
        }
        AppendEntry(*body);
    }
    if (core)
        AppendEntry(*core);
    else
        Engine::Log::Warning("[MercuryManager.LateUpdate] coreMercuryController is null");

    // Read every frame: a change of the surface asset shows in the next frame.
    static const MercurySurface kNoSurface;
    // Without a surface asset both references bind to the static default surface, which outlives
    // the call, so the bodies still get valid surfaces.
    const MercurySurfaceAsset* surfaces = _mercurySettings->GetMercurySurfaceAsset().get();
    const MercurySurface& coreSurface = surfaces ? surfaces->MercuryCoreSurface() : kNoSurface;
    const MercurySurface& baseSurface = surfaces ? surfaces->MercuryBaseSurface() : kNoSurface;

    const int count = int(_mercuryControllers.size());
    for (const auto& ref : _mercuryControllers) {
        MercuryController* body = ref.Get();
        if (!body) continue;
        body->UpdateGlobalMetaballInfo(count, _positions, _colors, _velocities, _sizes, _materialIndices,
                                       _isMainFlags, _isMainRates, coreSurface, baseSurface);
        // Set before the body's ManualUpdate, which writes "_RayNum" to the material; setting it
        // afterwards would delay a changed value by one frame.
        body->SetRayNum(_mercurySettings->RayNum());
        body->ManualUpdate(_metaballControllers, _mercuryControllers);
    }
}

// Has no settings check of its own: if the first Initialize stopped early, the list is still empty
// and the loop does nothing. Reordering the list changes which of two touching free roots becomes
// the parent.
void MercuryManager::ManualFixedUpdate() {
    // In list order: a root earlier in the list absorbs a touching free root before
    // that one's own step runs.
    for (const auto& ref : _mercuryControllers)
        if (MercuryController* body = ref.Get()) body->ManualFixedUpdate();
}

}  // namespace Raymarching
