// The object pool hands out its instances in turn and wraps; the skipping pick
// passes over active instances; the particle controller restarts its system and
// keeps shader values on a private material copy; the particle pool makes its
// instances when initialised.
#include <string>
#include <vector>

#include "collections/TransformUtilities.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "scene/ParticleController.h"
#include "scene/ParticlePool.h"
#include "scene/SceneObjectPool.h"
#include "tests/scene/SceneTestScene.h"

namespace SceneTest {
namespace {

using Utilities::ParticleController;
using Utilities::SceneObjectPool;

// Supplies the template that the pools copy and a way to turn an instance pointer into its
// position in the pool.
struct PoolTest : SceneFixture {
    ParticleController* Template() {
        Engine::GameObject* go = Make("Sparks");
        auto* ps = go->AddComponent<Engine::ParticleSystem>();
        // Without emission over time, particles appear only through Emit, so the tests can compare
        // exact particle counts.
        ps->rateOverTime = 0;
        // Added in code, the system already woke and played: back to stopped, as a
        // template with playOnAwake off would be.
        ps->playOnAwake = false;
        ps->Stop(Engine::ParticleSystemStopBehavior::StopEmittingAndClear);
        go->AddComponent<Engine::ParticleSystemRenderer>();
        // The controller goes on last, when the particle system and its renderer are already on
        // the object.
        return go->AddComponent<ParticleController>();
    }
    // Index of an instance in the pool's list (-1 for none).
    template <class T>
    static int IndexOf(const SceneObjectPool<T>& pool, const T* p) {
        if (!p) return -1;
        for (size_t i = 0; i < pool.PoolObjects().size(); ++i)
            if (pool.PoolObjects()[i].Get() == p) return int(i);
        // A pointer that is not in the list gives -2, so an object foreign to the pool cannot be
        // mistaken for the -1 of an empty pick.
        return -2;
    }
};

// Four picks from three instances give 0, 1, 2 and then 0 again. PickObject does not look at
// whether the instance it returns is still in use.
TEST_F(PoolTest, PickObjectHandsOutInTurnAndWraps) {
    Engine::GameObject* parent = Make("Effects");
    SceneObjectPool<ParticleController> pool(Template(), 3, parent->transform());
    std::vector<int> picks;
    for (int i = 0; i < 4; ++i) picks.push_back(IndexOf(pool, pool.PickObject()));
    EXPECT_EQ(picks, (std::vector<int>{0, 1, 2, 0}));
    // Three distinct instances, children of the root, the root under the parent.
    ASSERT_EQ(pool.PoolObjects().size(), 3u);
    EXPECT_NE(pool.PoolObjects()[0].Get(), pool.PoolObjects()[1].Get());
    EXPECT_EQ(pool.RootObj()->transform()->parent(), parent->transform());
    EXPECT_EQ(pool.RootObj()->transform()->childCount(), 3);
    EXPECT_TRUE(NoWarnings());
}

// One call of PickObjectIterate from a known state. The index after the call is part of the
// expectation because the next pick of either kind starts from it.
struct IterateCase {
    std::string name;
    std::vector<bool> active;  // per instance
    int start;                 // picks made with PickObject before
    int tries;
    int expected;              // instance index, -1 for none
    int indexAfter;
};

class PickObjectIterate : public PoolTest, public ::testing::WithParamInterface<IterateCase> {};

TEST_P(PickObjectIterate, SkipsActiveInstances) {
    const IterateCase& c = GetParam();
    SceneObjectPool<ParticleController> pool(Template(), int(c.active.size()), nullptr);
    for (size_t i = 0; i < c.active.size(); ++i) pool.PoolObjects()[i]->gameObject()->SetActive(c.active[i]);
    // These picks only bring the index to the wanted place. PickObject moves on by one even past
    // active instances, so start = 2 always means that the search begins at instance 2.
    for (int i = 0; i < c.start; ++i) pool.PickObject();
    EXPECT_EQ(IndexOf(pool, pool.PickObjectIterate(c.tries)), c.expected);
    EXPECT_EQ(pool.CurrentPickIndex(), c.indexAfter);
}

// Each try looks at one instance and moves the index on by one, whether it is free or not. Five
// tries over three active instances look at 0, 1, 2, 0, 1, find nothing and leave the index at 2.
// Starting at 1 with only instance 0 free, three tries look at 1, 2, 0 and leave it at 1. No tries
// means no result and no movement.
INSTANTIATE_TEST_SUITE_P(
    Cases, PickObjectIterate,
    ::testing::Values(IterateCase{"TwoTriesMeetTwoActive", {true, true, false}, 0, 2, -1, 2},
                      IterateCase{"ThirdInstanceIsFree", {true, true, false}, 2, 2, 2, 0},
                      IterateCase{"FirstFreeAfterWrapping", {false, true, true}, 1, 3, 0, 1},
                      IterateCase{"AllActive", {true, true, true}, 0, 5, -1, 2},
                      IterateCase{"ZeroTries", {false, false}, 0, 0, -1, 0}),
    [](const auto& info) { return info.param.name; });

// A failed search is not undone. The first call uses its two tries on instances 0 and 1 and leaves
// the index at 2, so the second call finds the free instance at once.
TEST_F(PoolTest, ASecondIterateCallReturnsTheInstanceLeftAtTheIndex) {
    SceneObjectPool<ParticleController> pool(Template(), 3, nullptr);
    pool.PoolObjects()[0]->gameObject()->SetActive(true);
    pool.PoolObjects()[1]->gameObject()->SetActive(true);
    pool.PoolObjects()[2]->gameObject()->SetActive(false);
    EXPECT_EQ(pool.PickObjectIterate(2), nullptr);
    EXPECT_EQ(IndexOf(pool, pool.PickObjectIterate(2)), 2);
}

TEST_F(PoolTest, SpawnObjectsExtendsTheRoundRobinAndCallsBackInOrder) {
    // The list has to exist before the pool, because the callback already runs for the first
    // instances inside the pool's constructor.
    std::vector<ParticleController*> created;
    SceneObjectPool<ParticleController> pool(Template(), 2, nullptr, [&](ParticleController* p) { created.push_back(p); });
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(pool.PickObject(), pool.PoolObjects()[0].Get());
    EXPECT_EQ(pool.PickObject(), pool.PoolObjects()[1].Get());
    // The two picks before this line have wrapped the index back to 0. New instances go to the end
    // of the list, so the next picks run 0, 1, 2, 3 and wrap only after the fourth.
    pool.SpawnObjects(2);
    ASSERT_EQ(created.size(), 4u);
    std::vector<int> picks;
    for (int i = 0; i < 5; ++i) picks.push_back(IndexOf(pool, pool.PickObject()));
    EXPECT_EQ(picks, (std::vector<int>{0, 1, 2, 3, 0}));
    for (size_t i = 0; i < created.size(); ++i) EXPECT_EQ(created[i], pool.PoolObjects()[i].Get()) << i;
    int visited = 0;
    // Batch passes each instance with its index in the pool's list. The counter shows that the
    // spawned ones are included, four in all.
    pool.Batch([&](ParticleController* p, int index) {
        EXPECT_EQ(p, pool.PoolObjects()[size_t(index)].Get());
        ++visited;
    });
    EXPECT_EQ(visited, 4);
}

// The root sits at the parent's origin with no scale of its own, so it takes on the parent's shift
// and scale. An instance must still appear where the template stands. Had its position been taken
// as local to the root, (1, 2, 3) would land at (12, 4, 6).
TEST_F(PoolTest, InstancesKeepTheirWorldPoseUnderTheRoot) {
    ParticleController* templ = Template();
    templ->transform()->SetPosition({1, 2, 3});
    Engine::GameObject* parent = Make("Shifted");
    parent->transform()->SetPosition({10, 0, 0});
    parent->transform()->SetLocalScale({2, 2, 2});
    SceneObjectPool<ParticleController> pool(templ, 1, parent->transform());
    Engine::Transform* root = pool.RootObj()->transform();
    EXPECT_EQ(root->localPosition(), Engine::Vector3::zero);
    EXPECT_EQ(root->localScale(), Engine::Vector3::one);
    const Engine::Vector3 p = pool.PoolObjects()[0]->transform()->position();
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(p.y, 2, 1e-5);
    EXPECT_NEAR(p.z, 3, 1e-5);
}

TEST_F(PoolTest, AfterDestroyObjectsThePoolIsEmptyAndHandsOutNothing) {
    SceneObjectPool<ParticleController> pool(Template(), 3, nullptr);
    pool.PickObject();
    // The pool stops handing out instances at once, while the child count is checked only after
    // the pending destroys have been flushed. The root outlives DestroyObjects, so SpawnObjects
    // can fill the pool again. DestroyPool removes the root as well.
    pool.DestroyObjects();
    EXPECT_EQ(pool.PickObject(), nullptr);
    EXPECT_EQ(pool.PickObjectIterate(3), nullptr);
    scene.FlushDestroys();
    EXPECT_EQ(pool.RootObj()->transform()->childCount(), 0);
    pool.SpawnObjects(1);
    EXPECT_NE(pool.PickObject(), nullptr) << "the pool fills again";
    pool.DestroyPool();
    scene.FlushDestroys();
    EXPECT_EQ(pool.RootObj(), nullptr);
    EXPECT_EQ(pool.PickObject(), nullptr);
}

// A missing template is reported from the constructor, which still leaves a usable object: picks
// return null.
TEST_F(PoolTest, WithoutATemplateThePoolIsEmptyAndSaysWhy) {
    SceneObjectPool<ParticleController> pool(nullptr, 3, nullptr);
    EXPECT_EQ(pool.PickObject(), nullptr);
    EXPECT_TRUE(log->Contains("[SceneObjectPool.SpawnObjects] the template is not set"));
}

TEST_F(PoolTest, ParticlePoolMakesFiveInstancesByDefault) {
    ParticleController* templ = Template();
    Engine::GameObject* host = Make("Pool");
    auto* pool = host->AddComponent<Game::ParticlePool>();
    // Template and parent are set before Initialize, which builds the pool from them. Until then
    // GetPool returns null, so callers have to initialise first. The default count of 5 grows to 7
    // with AddSpawnObjects(2).
    pool->SetTemplate(templ);
    pool->SetPoolParent(host->transform());
    EXPECT_EQ(pool->GetPool(), nullptr);
    pool->Initialize();
    ASSERT_NE(pool->GetPool(), nullptr);
    EXPECT_EQ(pool->GetPool()->PoolObjects().size(), 5u);
    EXPECT_EQ(pool->GetPool()->RootObj()->transform()->parent(), host->transform());
    pool->AddSpawnObjects(2);
    EXPECT_EQ(pool->GetPool()->PoolObjects().size(), 7u);
    EXPECT_TRUE(NoWarnings());
}

TEST_F(PoolTest, ControllerPlayRestartsAndReportsWhilePlaying) {
    ParticleController* pc = Template();
    Engine::ParticleSystem* ps = pc->ParticleSystem();
    ASSERT_TRUE(pc->IsValid());
    int calls = 0;
    pc->OnUpdatePlaying = [&] { ++calls; };
    Frame();
    EXPECT_EQ(calls, 0) << "not playing yet";
    // These five particles stand for leftovers of an earlier run. Play has to clear them, and
    // since the template emits nothing by itself, the count stays at 0 afterwards.
    ps->Emit(5);
    pc->Play({4, 5, 6});
    EXPECT_EQ(ps->particleCount(), 0) << "a restart clears the old particles";
    EXPECT_TRUE(pc->IsPlaying());
    EXPECT_EQ(pc->transform()->position(), Engine::Vector3(4, 5, 6));
    // The callback runs once per frame while the system plays, so two frames give two calls. The
    // frame after Stop adds none.
    Frame();
    Frame();
    EXPECT_EQ(calls, 2);
    pc->Stop();
    Frame();
    EXPECT_EQ(calls, 2);
    pc->SetStartColor(Engine::Color(1, 0, 0, 1));
    EXPECT_EQ(ps->startColor, Engine::Color(1, 0, 0, 1));
}

// Without a particle system on its object the controller reports itself as not valid, and its
// calls do nothing.
TEST_F(PoolTest, ControllerWithoutASystemIsNotValid) {
    auto* pc = Make("Bare")->AddComponent<ParticleController>();
    EXPECT_FALSE(pc->IsValid());
    EXPECT_FALSE(pc->IsPlaying());
    pc->Play();  // nothing to play, no crash
}

TEST_F(PoolTest, ControllerScaleAndOffsets) {
    Engine::GameObject* parent = Make("Scaled");
    parent->transform()->SetLocalScale({2, 4, 0.5f});
    ParticleController* pc = Template();
    pc->transform()->SetParent(parent->transform(), false);
    // SetScale sets the scale in world space. Under a parent scaled (2, 4, 0.5) the local scale
    // has to become (1.5, 0.75, 6) for all three axes to come out as 3.
    pc->SetScale(3);
    const Engine::Vector3 s = pc->transform()->lossyScale();
    EXPECT_NEAR(s.x, 3, 1e-5);
    EXPECT_NEAR(s.y, 3, 1e-5);
    EXPECT_NEAR(s.z, 3, 1e-5);
    pc->SetPosition({1, 1, 1});
    pc->OffsetPosition({1, 0, 0});
    EXPECT_EQ(pc->transform()->position(), Engine::Vector3(2, 1, 1));
    pc->OffsetLocalPosition({0, 1, 0});  // one local unit is four world units in y
    EXPECT_NEAR(pc->transform()->position().y, 5, 1e-5);
}

TEST_F(PoolTest, ShaderValuesGoToAPrivateMaterialCopy) {
    ParticleController* pc = Template();
    auto* renderer = pc->GetComponent<Engine::ParticleSystemRenderer>();
    // Holding the original material here allows the comparison after the renderer has been
    // switched to the copy.
    std::shared_ptr<Engine::Material> shared = renderer->sharedMaterial();
    EXPECT_EQ(pc->Material(), nullptr);
    // The first value set makes the copy and puts it on the renderer, and until then Material() is
    // null. The later calls write to that same copy. The two components given fill x and y of the
    // shader vector, and z and w stay 0.
    pc->SetVector("_Offset", {2, 3});
    pc->SetFloat("_Glow", 0.5f);
    ASSERT_NE(pc->Material(), nullptr);
    EXPECT_NE(pc->Material(), shared);
    EXPECT_EQ(renderer->sharedMaterial(), pc->Material());
    EXPECT_EQ(pc->Material()->GetVector("_Offset"), Engine::Vector4(2, 3, 0, 0));
    EXPECT_FLOAT_EQ(pc->Material()->GetFloat("_Glow"), 0.5f);
    EXPECT_FALSE(shared->sheet().Has(Engine::Shader::PropertyToID("_Glow"))) << "the shared material is untouched";
    auto first = pc->Material();
    pc->SetFloat("_Glow", 1);
    EXPECT_EQ(pc->Material(), first) << "one copy only";
}

}  // namespace
}  // namespace SceneTest
