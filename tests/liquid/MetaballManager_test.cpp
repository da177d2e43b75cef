// The plain-metaball manager: which bodies it collects and in what order, and
// the per-material shader inputs every body's material holds after one frame
// (count, positions in list order with the far point of a hidden body, the
// body's own size and centre).
#include <gtest/gtest.h>

#include "engine/core/Diagnostics.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/scene/Scene.h"
#include "liquid/MetaballBodyBuilder.h"
#include "liquid/MetaballController.h"
#include "liquid/MetaballManager.h"

using namespace Raymarching;
using Engine::Vector4;

namespace {

// Checks how a manager gathers bodies from a hierarchy and feeds their materials. Each test builds
// bodies under or outside the root, then calls Initialize, which fills the controller list and
// gives collected bodies their materials, then ManualUpdate, which writes the current positions
// and sizes into those materials. The order matters: the list has to exist before a frame step has
// anything to write. The fixture owns the scene and makes it the active one for the length of a
// test.
struct ManagerFixture : ::testing::Test {
    Engine::Scene scene;
    Engine::ScopedMemoryLog log;
    Engine::GameObject* root = nullptr;
    MetaballManager* manager = nullptr;
    void SetUp() override {
        Engine::Log::SetStderrEnabled(false);
        Engine::Scene::SetActive(&scene);
        root = scene.CreateGameObject("Metaballs");
        manager = root->AddComponent<MetaballManager>();
        manager->SetMetaballRoot(root);
    }
    void TearDown() override {
        scene.Clear();
        // The scene is a member and dies with the fixture, so the static active pointer must not
        // outlive it.
        Engine::Scene::SetActive(nullptr);
    }
    // The position is local to the parent: A1 at (0, 1, 0) under A is placed relative to A, not to
    // the root.
    MetaballController* Body(const char* name, Engine::Transform* parent, Engine::Vector3 p, bool rigidbody = true) {
        MetaballBodyOptions o;
        o.name = name;
        o.parent = parent;
        o.localPosition = p;
        o.rigidbody = rigidbody;
        return BuildMetaballBody(o);
    }
};

}  // namespace

TEST_F(ManagerFixture, CollectsActiveBodiesInHierarchyOrder) {
    MetaballController* a = Body("A", root->transform(), {0, 0, 0});
    Engine::GameObject* group = scene.CreateGameObject("Group");
    // Group carries no body itself, so finding B proves that the search goes down through plain
    // objects.
    group->transform()->SetParent(root->transform(), false);
    MetaballController* b = Body("B", group->transform(), {1, 0, 0});
    MetaballController* c = Body("C", root->transform(), {2, 0, 0});
    MetaballController* off = Body("Off", root->transform(), {3, 0, 0});
    // Switched off before Initialize, since that is when the list is collected.
    off->gameObject()->SetActive(false);
    // A body nested under another body comes right after it (pre-order).
    MetaballController* a1 = Body("A1", a->transform(), {0, 1, 0});
    // Active but without a parent, so it lies outside the root and must stay out of the list.
    Body("Elsewhere", nullptr, {9, 9, 9});

    manager->Initialize();
    std::vector<MetaballController*> got;
    for (auto& r : manager->MetaballControllers()) got.push_back(r.Get());
    // A1 was built after B and C yet comes second, so the hierarchy decides the order, not the
    // time of creation.
    EXPECT_EQ(got, (std::vector<MetaballController*>{a, a1, b, c}));
    EXPECT_EQ(manager->MaxMetaballCount(), 16);
    // Two classes each expose this limit; the check catches a change made to just one of them.
    EXPECT_EQ(MetaballManager::MAX_METABALL_COUNT, MetaballController::MAX_METABALL_COUNT);
    // Initialize ran on every collected body (each has its own material now) and on no other.
    for (MetaballController* m : got) EXPECT_NE(m->CachedMaterial(), nullptr);
    EXPECT_EQ(off->CachedMaterial(), nullptr);
}

TEST_F(ManagerFixture, EveryMaterialHoldsTheWholeSetAfterAFrame) {
    const Engine::Vector3 places[] = {{0, 0, 0}, {1.5f, 0, 0}, {0, 2, 0}, {-1, 0, 1}};
    std::vector<MetaballController*> bodies;
    ENGINE_STRING_CONCAT_WARNINGS_OFF
    for (int i = 0; i < 4; ++i)
        bodies.push_back(Body(("B" + std::to_string(i)).c_str(), root->transform(), places[i], i != 3));
    ENGINE_STRING_CONCAT_WARNINGS_ON
    bodies[1]->SetMetaballSizeBase(2.0f);
    manager->Initialize();
    // Hidden after Initialize, so the body keeps its slot in the list and only its position
    // changes.
    bodies[2]->SetVisibility(false);
    manager->ManualUpdate();

    // Slot 2 holds the far point instead of (0, 2, 0). The slots after it don't shift, so an index
    // means the same body in the list and in the array.
    const std::vector<Vector4> expected = {
        {0, 0, 0, 1}, {1.5f, 0, 0, 1}, {10000, 10000, 10000, 1}, {-1, 0, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("body " + std::to_string(i));
        Engine::Material* m = bodies[size_t(i)]->CachedMaterial();
        ASSERT_NE(m, nullptr);
        // The hidden body still counts: 4, not 3.
        EXPECT_EQ(m->GetInt("_MetaballCount"), 4);
        std::vector<Vector4> positions = m->GetVectorArray("_MetaballCenterPositions");
        // The array is as long as the list and not padded to 16. The assertion also guards the
        // indexing below.
        ASSERT_EQ(positions.size(), 4u);
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(positions[k].x, expected[k].x);
            EXPECT_FLOAT_EQ(positions[k].y, expected[k].y);
            EXPECT_FLOAT_EQ(positions[k].z, expected[k].z);
            EXPECT_FLOAT_EQ(positions[k].w, expected[k].w);
        }
        EXPECT_FLOAT_EQ(m->GetFloat("_MetaballSize"), bodies[size_t(i)]->MetaballSize());
        // A body's own centre must equal its entry in the shared array, so for body 2 it is the
        // far point too.
        const Vector4 own = m->GetVectorArray("_MetaballCenterPositions")[size_t(i)];
        const Vector4 centre = m->GetVector("_MetaballCenterPosition");
        EXPECT_FLOAT_EQ(centre.x, own.x);
        EXPECT_FLOAT_EQ(centre.y, own.y);
        EXPECT_FLOAT_EQ(centre.w, 1.0f);
    }
    // The size is 1.1 times the base: 2.0 gives 2.2, while body 0, with its base untouched, gives
    // 1.1.
    EXPECT_FLOAT_EQ(bodies[1]->CachedMaterial()->GetFloat("_MetaballSize"), 2.2f);
    EXPECT_FLOAT_EQ(bodies[0]->CachedMaterial()->GetFloat("_MetaballSize"), 1.1f);

    // Moving a body shows up in every material at the next frame.
    bodies[3]->transform()->SetPosition({5, 5, 5});
    manager->ManualUpdate();
    // Slot 3 had x = -1 in the first frame; now it is 5 in the other bodies' materials as well as
    // its own.
    for (MetaballController* b : bodies)
        EXPECT_FLOAT_EQ(b->CachedMaterial()->GetVectorArray("_MetaballCenterPositions")[3].x, 5.0f);
}

TEST_F(ManagerFixture, WithoutBodiesOrRootNothingHappens) {
    manager->Initialize();
    EXPECT_TRUE(manager->MetaballControllers().empty());
    // There is nothing to compare here: the step passes by returning without a failure on an empty
    // list.
    manager->ManualUpdate();
    // SetMetaballRoot is left out on purpose, so both calls below run with no root at all.
    MetaballManager* rootless = scene.CreateGameObject("Rootless")->AddComponent<MetaballManager>();
    rootless->Initialize();
    rootless->ManualUpdate();
    EXPECT_TRUE(rootless->MetaballControllers().empty());
}
