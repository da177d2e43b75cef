// The mercury manager's frame step: what every body's material holds after a
// frame (entry arrays with the force core last, the body's own values, the ray
// count and the surfaces of the settings), the warning without a force core, the
// main flag and rate after an attach, surfaces read anew every frame; and the
// settings that keep the manager from starting.
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "tests/liquid/MercuryTestScene.h"

using namespace MercuryTest;

namespace {

// The label goes into a scoped trace because a failed check reports a place inside this helper,
// which alone would not tell which vector was wrong. The four checks are non-fatal, so one failure
// still shows the remaining components.
void ExpectVec(const Vector4& got, const Vector4& want, const char* what, float tol = 1e-5f) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
    EXPECT_NEAR(got.w, want.w, tol);
}

// The player's body is deliberately second in the list, so that list order [A, F, B, C] and entry
// order [A, B, C, F] differ and a mix-up of the two shows.
struct ManagerFrame : MercuryScene {
    // Bodies listed [A, F, B, C] with F the player's body.
    MercuryController *a = nullptr, *f = nullptr, *b = nullptr, *c = nullptr;
    // Creation order sets the list order the tests rely on. The bodies stand 3 apart, well beyond
    // the 1.32 at which two default trigger spheres meet, so all four stay roots. Each has its own
    // material index, and the player holds 0, so the entries should read 1, 2, 3, 0.
    void BuildFour() {
        MercuryBodyOptions o;
        o.materialIndex = 1;
        a = Body("A", {0, 0, 0}, o);
        o.materialIndex = 0;
        f = Player({3, 0, 0}, o);
        o.materialIndex = 2;
        b = Body("B", {6, 0, 0}, o);
        o.materialIndex = 3;
        c = Body("C", {9, 0, 0}, o);
    }
};

TEST_F(ManagerFrame, EveryMaterialGetsTheEntriesWithTheForceCoreLast) {
    BuildFour();
    // Set before Initialize, because a settings entry takes over the asset's ray count when it is
    // resolved.
    settings->SetRayNum(24);
    surfaces->MutableCoreSurface() = {{0.9f, 0.7f, 0.2f, 1.0f}, 1.0f, 0.9f, {2.0f, 1.5f, 0.0f, 1.0f}};
    surfaces->MutableBaseSurface() = {{0.6f, 0.62f, 0.66f, 1.0f}, 0.8f, 0.7f, {0.0f, 0.0f, 0.0f, 0.0f}};
    manager->Initialize();
    ASSERT_EQ(manager->MercuryCount(), 4);
    EXPECT_EQ(manager->MercuryControllers()[1].Get(), f);
    // Velocities are given after Initialize, since initialization can zero them while a body's
    // speed reset count is positive.
    a->Rigidbody()->SetVelocity({1, 2, 3});
    c->Rigidbody()->SetVelocity({-4, 0, 0});
    // One body count lies below the settings' 24 and one above it, so neither a minimum nor a
    // maximum of the two values would pass.
    a->SetRayNum(3);
    f->SetRayNum(64);
    Frame();

    // The expected order is the list with the player taken out of its second place and put at the
    // end; the others keep their relative order.
    const std::vector<MercuryController*> entryOrder{a, b, c, f};
    std::vector<Engine::Material*> seen;
    for (MercuryController* body : {a, f, b, c}) {
        SCOPED_TRACE(body->gameObject()->name());
        Engine::Material* m = body->CachedMaterial();
        ASSERT_NE(m, nullptr);
        // With a shared material, the own centre, size and index written for one body would be
        // overwritten by the next.
        for (Engine::Material* other : seen) EXPECT_NE(m, other);  // each body its own copy
        seen.push_back(m);

        EXPECT_EQ(m->GetInt("_MetaballCount"), 4);
        const auto positions = m->GetVectorArray("_MetaballCenterPositions");
        const auto velocities = m->GetVectorArray("_MetaballVelocities");
        const auto sizes = m->GetFloatArray("_MetaballSizes");
        const auto indices = m->GetFloatArray("_MetaballMaterialIndices");
        const auto flags = m->GetFloatArray("_MercuryIsMainFlags");
        const auto rates = m->GetFloatArray("_MercuryIsMainRates");
        // The arrays may be longer than the count, so only a lower bound is asked. These checks
        // are fatal because the loop below indexes four entries without a further test.
        ASSERT_GE(positions.size(), 4u);
        ASSERT_GE(velocities.size(), 4u);
        ASSERT_GE(sizes.size(), 4u);
        ASSERT_GE(indices.size(), 4u);
        ASSERT_GE(flags.size(), 4u);
        ASSERT_GE(rates.size(), 4u);
        for (size_t i = 0; i < entryOrder.size(); ++i) {
            const MercuryController* e = entryOrder[i];
            const Vector3 p = e->transform()->position();
            ExpectVec(positions[i], {p.x, p.y, p.z, 0.0f}, "mesh position, w = 0");
            ExpectVec(velocities[i], e->VelocityV4(), "velocity");
            EXPECT_FLOAT_EQ(sizes[i], e->MetaballSize());
            EXPECT_FLOAT_EQ(indices[i], float(e->MaterialIndex()));
            // Nothing touches in this scene, so every body is its own root and counts as main.
            EXPECT_FLOAT_EQ(flags[i], 1.0f);
            EXPECT_FLOAT_EQ(rates[i], e->MainMercuryRate());
        }
        // A literal check, because the loop compares the array only with what the body itself
        // reports; this one ties entry 0 to the velocity given to the rigidbody.
        ExpectVec(velocities[0], {1, 2, 3, 0}, "A's velocity");
        EXPECT_FLOAT_EQ(indices[3], 0.0f);  // F's index, last

        // The body's own values.
        const Vector3 own = body->WorldPosition();
        ExpectVec(m->GetVector("_MetaballCenterPosition"), {own.x, own.y, own.z, 1.0f}, "own centre, w = 1");
        EXPECT_FLOAT_EQ(m->GetFloat("_MetaballSize"), body->MetaballSize());
        EXPECT_FLOAT_EQ(m->GetFloat("_MetaballShadowSize"), body->ShadowSize());
        EXPECT_FLOAT_EQ(m->GetFloat("_MaterialIndex"), float(body->MaterialIndex()));
        // Whatever the body held, the settings' ray count.
        EXPECT_EQ(body->RayNum(), 24);
        EXPECT_EQ(m->GetInt("_RayNum"), 24);

        // The surfaces: colours converted for the shader (read back as set), the
        // emission raw.
        const Engine::Color core = m->GetColor("_MercuryCoreColor");
        // The wider tolerance leaves room for the rounding of the colour conversion and its way
        // back. The emission below keeps the tight one, and its red of 2.0 would fail if values
        // were clamped to 1.
        EXPECT_NEAR(core.r, 0.9f, 1e-3f);
        EXPECT_NEAR(core.b, 0.2f, 1e-3f);
        EXPECT_FLOAT_EQ(m->GetFloat("_MercuryCoreMetallic"), 1.0f);
        EXPECT_FLOAT_EQ(m->GetFloat("_MercuryCoreSmoothness"), 0.9f);
        ExpectVec(m->GetVector("_MercuryCoreEmissionColor"), {2.0f, 1.5f, 0.0f, 1.0f}, "core emission");
        EXPECT_NEAR(m->GetColor("_MercuryBaseColor").g, 0.62f, 1e-3f);
        EXPECT_FLOAT_EQ(m->GetFloat("_MercuryBaseMetallic"), 0.8f);
        EXPECT_FLOAT_EQ(m->GetFloat("_MercuryBaseSmoothness"), 0.7f);
        ExpectVec(m->GetVector("_MercuryBaseEmissionColor"), {0, 0, 0, 0}, "base emission");
    }
    EXPECT_FALSE(log->Contains("coreMercuryController is null"));
    // The player was placed at x = 3, so finding that position at the back confirms the order in
    // the manager's own array as well as in the materials.
    ExpectVec(manager->EntryPositions().back(), {3, 0, 0, 0}, "the manager's last entry is the player");
}

// The entries place the surfaces where the bodies are drawn: a body whose mesh sits
// on a child object half a unit above it is entered at the mesh, not at the body.
TEST_F(ManagerFrame, EntriesArePlacedAtTheMeshObject) {
    BuildFour();
    Engine::GameObject* look = scene.CreateGameObject("ALook");
    look->transform()->SetParent(a->transform(), false);
    look->transform()->SetLocalPosition({0, 0.5f, 0});
    a->SetMeshRenderer(look->AddComponent<Engine::MeshRenderer>());
    manager->Initialize();
    Frame();
    ASSERT_EQ(manager->EntryPositions().size(), 4u);
    const Vector3 mesh = look->transform()->position();
    ASSERT_GT((mesh - a->transform()->position()).Magnitude(), 0.4f);
    ExpectVec(manager->EntryPositions()[0], {mesh.x, mesh.y, mesh.z, 0}, "A at its mesh");
    ExpectVec(manager->EntryPositions()[1], {6, 0, 0, 0}, "B");
}

// Two frames must give exactly two warnings, which rules out both a warning given once and one
// given per body. With no player to move to the end, X and Y keep their creation order.
TEST_F(ManagerFrame, WithoutAForceCoreTheEntriesFollowTheListAndEachFrameWarns) {
    MercuryController* x = Body("X", {0, 0, 0});
    MercuryController* y = Body("Y", {2, 0, 0});
    manager->Initialize();
    Frame();
    Frame();
    const auto warnings = log->Messages(Engine::LogLevel::Warning);
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "[MercuryManager.LateUpdate] coreMercuryController is null"),
              2);
    const auto positions = x->CachedMaterial()->GetVectorArray("_MetaballCenterPositions");
    ASSERT_GE(positions.size(), 2u);
    ExpectVec(positions[0], {0, 0, 0, 0}, "X first");
    ExpectVec(positions[1], {2, 0, 0, 0}, "Y second");
    EXPECT_EQ(y->CachedMaterial()->GetInt("_MetaballCount"), 2);
}

TEST_F(ManagerFrame, AnAttachedBodysFlagDropsAtOnceWhileItsRateEases) {
    MercuryController* player = Player({0, 0, 0});
    MercuryController* b = Body("B", {0, 50, 0});
    manager->Initialize();
    // Thirty steps bring the rate to 1 - 0.9^30, about 0.96, so there is something to ease down
    // from.
    Step(30);
    Teleport(b, {1.2f, 0, 0});
    Step();
    // Without the attachment the flag and rate checks below would mean nothing, so the test stops
    // here if the contact did not join the bodies.
    ASSERT_TRUE(b->HasConnected());
    Frame();
    // Entries: B, then the player.
    const auto flags = player->CachedMaterial()->GetFloatArray("_MercuryIsMainFlags");
    const auto rates = player->CachedMaterial()->GetFloatArray("_MercuryIsMainRates");
    EXPECT_FLOAT_EQ(flags[0], 0.0f);
    EXPECT_FLOAT_EQ(flags[1], 1.0f);
    // The contact step still raised the rate, as its rate update ran before the contact. It is
    // therefore about 0.96 here although the flag is already 0.
    EXPECT_GT(rates[0], 0.9f);
    Step(5);
    Frame();
    const auto later = b->CachedMaterial()->GetFloatArray("_MercuryIsMainRates");
    // Each of the five steps keeps nine tenths of the rate, so about 0.962 falls to about 0.568. B
    // is entry 0 in its own material too, because the order is the same for every body.
    EXPECT_NEAR(later[0], rates[0] * 0.59049f, 1e-4f);  // 0.9^5
}

// Both values are written after Initialize, and the manager is not initialized again between the
// frames, so a surface copied once at the start would fail the first or the second check.
TEST_F(ManagerFrame, SurfacesAreReadAnewEveryFrame) {
    MercuryController* player = Player({0, 0, 0});
    manager->Initialize();
    surfaces->MutableBaseSurface()._metallic = 0.25f;
    Frame();
    EXPECT_FLOAT_EQ(player->CachedMaterial()->GetFloat("_MercuryBaseMetallic"), 0.25f);
    surfaces->MutableBaseSurface()._metallic = 0.75f;
    Frame();
    EXPECT_FLOAT_EQ(player->CachedMaterial()->GetFloat("_MercuryBaseMetallic"), 0.75f);
}

TEST_F(ManagerFrame, FixedStepsRunInListOrderSoAnEarlierRootAbsorbsFirst) {
    // Both free roots locked against contact joins; neither locked against absorbing
    // after the contact step, so the first in the list pulls the other in.
    MercuryController* first = Body("First", {0, 0, 0});
    MercuryController* second = Body("Second", {0, 50, 0});
    manager->Initialize();
    first->LockConnect();
    second->LockConnect();
    Step();
    Teleport(second, {1.2f, 0, 0});
    // This step records the contact in both bodies while the locks keep their enter handlers and
    // fixed steps from joining them.
    Step();
    ExpectRoot(first);
    ExpectRoot(second);
    first->UnlockConnect();
    second->UnlockConnect();
    // Only the manager's fixed step runs, without a physics step, so the join comes from the
    // contact already recorded. First goes first and takes Second, which then has a parent and can
    // no longer pull First in.
    manager->ManualFixedUpdate();
    ExpectAttached(second, first);
    ExpectRoot(first);
}

// The type is switched before Initialize to one the scene's settings have no entry for. A failed
// start must leave the manager empty: no bodies collected and no player, even though a body
// exists.
TEST_F(MercuryScene, AManagerWithoutSettingsForItsTypeDoesNotStart) {
    Body("A", {0, 0, 0});
    manager->SetMercuryControllerType(MercuryControllerType::LiquidCat);
    settings->SetPath("Settings/TestMercury");
    manager->Initialize();
    EXPECT_FALSE(manager->IsInitialized());
    EXPECT_TRUE(manager->MercuryControllers().empty());
    EXPECT_EQ(manager->PlayerMercuryController(), nullptr);
    const auto errors = log->Messages(Engine::LogLevel::Error);
    // Two errors are expected in this order: the asset names its path and the missing type, then
    // the manager reports under the name of its game object.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("Settings/TestMercury"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("LiquidCat"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("[MercuryManager.Initialize] MercuryManager"), std::string::npos) << errors[1];
    // Inert afterwards: the frame and fixed steps do nothing and warn nothing.
    Frame();
    Step();
    // The scene has no player, so a running manager would have warned about the missing force core
    // during this frame.
    EXPECT_TRUE(log->Messages(Engine::LogLevel::Warning).empty());

    // A second way to fail: no settings asset is assigned at all, so there is no type to look up,
    // and the message names the field and the object.
    MercuryManager* bare = scene.CreateGameObject("Bare")->AddComponent<MercuryManager>();
    bare->Initialize();
    EXPECT_TRUE(log->Contains("[MercuryManager.Initialize] Bare: _mercurySettingsAsset is not set"));
}

}  // namespace
