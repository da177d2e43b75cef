// The metaball body: its set-up (size, scale, material copy, locks, colour,
// add-ons), the scale easing of its fixed step, visibility and the far point,
// positions with and without a rigid body, the drawn-only wobble and stretch of a
// join or a split, the trigger-bounds lookup and the
// trigger handlers hooked to the broadcaster (virtual, so derived bodies get them).
#include <gtest/gtest.h>

#include <cmath>

#include "core/CollisionEventHandlersBroadcast.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "liquid/IMetaballBehaviour.h"
#include "liquid/MetaballBodyBuilder.h"
#include "liquid/MetaballController.h"

using namespace Raymarching;
using Engine::Vector3;
using Engine::Vector4;

namespace {

// Bodies are built in a scene of their own, configured through setters, started with Initialize
// and then stepped by hand through ManualUpdate and ManualFixedUpdate, so each test decides how
// many steps pass. Size, locks and colour table are set before Initialize, which applies them to
// the transform, the rigid body and the body's material copy. The checks then compare what the
// body reports for drawing with its transform, its rigid body or its material. Two small classes,
// an add-on that keeps a journal and a derived body that counts trigger calls, show which hooks
// are called and in which order.
void ExpectVec(const Vector4& a, const Vector4& b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
    // The tolerance does not extend to w, which acts as a marker: 1 for a body position or the far
    // point, 0 for the position of a visible mesh.
    EXPECT_FLOAT_EQ(a.w, b.w);
}

// Gives each test an empty active scene and an in-memory log. Nothing here resets the physics
// settings, so a test that simulates does that itself.
struct BodyFixture : ::testing::Test {
    Engine::Scene scene;
    Engine::ScopedMemoryLog log;
    void SetUp() override {
        Engine::Log::SetStderrEnabled(false);
        Engine::Scene::SetActive(&scene);
    }
    void TearDown() override {
        scene.Clear();
        Engine::Scene::SetActive(nullptr);
    }
    MetaballController* Body(MetaballBodyOptions o = {}) {
        MetaballController* b = BuildMetaballBody(o);
        // ASSERT needs a function returning void, so a failed build is only recorded here and the
        // caller still receives the null pointer.
        EXPECT_NE(b, nullptr);
        return b;
    }
};

// An add-on that records what its body asks of it.
class RecordingBehaviour : public Engine::Behaviour, public IMetaballBehaviour {
public:
    // Not owned, and shared by several add-ons so that one list shows the order across them. It
    // must be set before the body's Initialize, because the methods below write to it unchecked.
    std::vector<std::string>* journal = nullptr;
    std::string tag;
    MetaballController* owner = nullptr;
    size_t lastListSize = 0;
    void Initialize(MetaballController* m) override {
        owner = m;
        journal->push_back(tag + ".Initialize");
    }
    void ManualUpdate(const std::vector<Engine::Ref<MetaballController>>& all) override {
        lastListSize = all.size();
        journal->push_back(tag + ".ManualUpdate");
    }
    void ManualFixedUpdate() override { journal->push_back(tag + ".ManualFixedUpdate"); }
};

// A derived body, like the mercury body, overriding the trigger handlers.
class DerivedBody : public MetaballController {
public:
    int enters = 0, exits = 0;
    // Counts the call and passes it on to the base handler, through which NotifyTriggerEnter
    // subscribers hear of the contact.
    void OnTriggerEnterHandler(Engine::Collider* o, Engine::Collider* s) override {
        ++enters;
        MetaballController::OnTriggerEnterHandler(o, s);
    }
    // The exit override only counts and leaves the base handler out.
    void OnTriggerExitHandler(Engine::Collider*, Engine::Collider*) override { ++exits; }
};

}  // namespace

// Three base values and what they must become: the scale is taken as it is, while metaball size
// and shadow size are each multiplied by it.
struct SizeCase {
    float initialLocalScale, metaballSize, shadowSize;
    float expectScale, expectMetaballSize, expectShadowSize;
};
class FreshBodySizes : public BodyFixture, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(FreshBodySizes, ScaleSizeAndShadowFollowTheBaseScale) {
    const SizeCase& c = GetParam();
    MetaballBodyOptions o;
    // The scale goes in through the builder's options, while the two sizes are set on the finished
    // body; all three have to be there before Initialize.
    o.initialLocalScale = c.initialLocalScale;
    MetaballController* b = Body(o);
    b->SetMetaballSizeBase(c.metaballSize);
    b->SetShadowSizeBase(c.shadowSize);
    b->Initialize();
    EXPECT_FLOAT_EQ(b->transform()->localScale().x, c.expectScale);
    EXPECT_FLOAT_EQ(b->transform()->localScale().y, c.expectScale);
    EXPECT_FLOAT_EQ(b->transform()->localScale().z, c.expectScale);
    EXPECT_FLOAT_EQ(b->ScaleMultiplier(), 1.0f);
    EXPECT_NEAR(b->MetaballSize(), c.expectMetaballSize, 1e-6f);
    EXPECT_NEAR(b->ShadowSize(), c.expectShadowSize, 1e-6f);
}

// In the second row, scale 2 turns size 0.5 into 1.0 and shadow 0.25 into 0.5. The third shows
// that a zero shadow base stays zero at any scale.
INSTANTIATE_TEST_SUITE_P(Table, FreshBodySizes,
                         ::testing::Values(SizeCase{1.1f, 1.0f, 0.4f, 1.1f, 1.1f, 0.44f},
                                           SizeCase{2.0f, 0.5f, 0.25f, 2.0f, 1.0f, 0.5f},
                                           SizeCase{0.8f, 1.5f, 0.0f, 0.8f, 1.2f, 0.0f}),
                         [](const ::testing::TestParamInfo<SizeCase>& i) {
                             return "scale" + std::to_string(i.index);
                         });

TEST_F(BodyFixture, RandomSizeFactorComesFromTheEngineGeneratorWithinItsRange) {
    MetaballController* fixed = Body();
    fixed->SetRandomSize(true, 0.7f, 0.7f);  // both ends included: the only value is 0.7
    fixed->Initialize();
    // The factor multiplies the builder's default scale of 1.1: 0.7 * 1.1 = 0.77.
    EXPECT_NEAR(fixed->transform()->localScale().x, 0.77f, 1e-6f);

    // Seeding comes after the first body's Initialize, so whatever that one drew cannot shift the
    // sequence. A second generator with the same seed predicts the next draw without advancing the
    // default one.
    Engine::Random::SeedDefault(1234);
    Engine::Random reference(1234);
    const float expected = reference.Range(0.5f, 1.0f) * 1.1f;
    MetaballController* drawn = Body();
    drawn->SetRandomSize(true, 0.5f, 1.0f);
    drawn->Initialize();
    EXPECT_FLOAT_EQ(drawn->transform()->localScale().x, expected);
    // The default metaball size base is 1, so the size equals the scale, random factor included.
    EXPECT_FLOAT_EQ(drawn->MetaballSize(), expected);
}

TEST_F(BodyFixture, ScaleMultiplierEasesPerFixedStepAndClearsBackToOne) {
    MetaballController* b = Body();
    b->Initialize();
    b->SetScaleMultiplier(2.0f);
    // Each step covers a tenth of the remaining distance to the target of 2: 1 + 0.1 * 1 = 1.1,
    // then 1.1 + 0.1 * 0.9 = 1.19, then 1.19 + 0.1 * 0.81 = 1.271.
    const float expected[] = {1.1f, 1.19f, 1.271f, 1.3439f};
    for (float e : expected) {
        b->ManualFixedUpdate();
        EXPECT_NEAR(b->ScaleMultiplier(), e, 1e-5f);
        EXPECT_NEAR(b->transform()->localScale().x, 1.1f * e, 1e-5f);
        EXPECT_NEAR(b->MetaballSize(), 1.1f * e, 1e-5f);
        // 0.44 is the default shadow base of 0.4 times the scale of 1.1; scale, size and shadow
        // follow the same multiplier.
        EXPECT_NEAR(b->ShadowSize(), 0.44f * e, 1e-5f);
    }
    // Clearing only moves the target back to 1. The value itself eases down from 1.3439 over the
    // following steps.
    b->ClearScaleMultiplier();
    float previous = b->ScaleMultiplier();
    for (int i = 0; i < 200; ++i) {
        b->ManualFixedUpdate();
        // Equality is allowed because close to 1 a step can become too small to change the float.
        // A rise would mean the easing overshoots.
        EXPECT_LE(b->ScaleMultiplier(), previous);
        previous = b->ScaleMultiplier();
    }
    EXPECT_NEAR(b->ScaleMultiplier(), 1.0f, 1e-4f);
    // The multiplier set on the body is used: 0.5 covers half the distance per step.
    b->SetScaleChaserDeltaMultiplier(0.5f);
    // From about 1 towards 3 at half the distance gives 1 + 0.5 * 2 = 2. The tolerance is wider
    // than before because the start is only known to be near 1.
    b->SetScaleMultiplier(3.0f);
    b->ManualFixedUpdate();
    EXPECT_NEAR(b->ScaleMultiplier(), 2.0f, 1e-3f);
}

// A join or a split kicks the look of a blob: its drawn radius and centre (what the
// ray-march pass reads) swing out, overshoot and settle, while the body (its scale,
// hence its colliders, and its position) stays exactly where the physics put it.
TEST_F(BodyFixture, AWobbleOrStretchShowsOnlyInTheDrawnRadiusAndCentreAndRingsOut) {
    MetaballController* b = Body();
    b->Initialize();
    b->transform()->SetPosition(Vector3(1, 2, 0));
    // The resting radius, drawn centre and body position are taken before the kicks, since all
    // later checks are relative to them.
    const float rest = b->MetaballSize();
    const Vector4 centre = b->VisibleMeshWorldPositionV4();
    const Vector4 body = b->WorldPositionV4();
    b->KickWobble(0.2f);
    b->KickStretch(Vector3(3, 0, 0));  // more than a blob's width: drawn one unit away at most
    // The stretch shows before any step has run: the offset of 3 is cut to length 1 and keeps its
    // direction, so the drawn centre moves by (1, 0, 0).
    ExpectVec(b->VisibleMeshWorldPositionV4(), centre + Vector4(1, 0, 0, 0));
    // The smallest offset starts from the full stretch of 1 and has to drop below zero for the
    // centre to have swung past the body.
    float largest = rest, smallest = rest, nearest = 1;
    for (int i = 0; i < 25; ++i) {
        b->ManualFixedUpdate();
        largest = std::max(largest, b->MetaballSize());
        smallest = std::min(smallest, b->MetaballSize());
        nearest = std::min(nearest, b->VisibleMeshWorldPositionV4().x - centre.x);
        // The transform keeps its scale of 1.1 at every step, so the swing is applied on top of
        // the scale and not through the scale multiplier.
        EXPECT_NEAR(b->transform()->localScale().x, 1.1f, 1e-6f);
        ExpectVec(b->WorldPositionV4(), body);
    }
    // With a kick of 0.2 the peak must lie between 10 and 30 percent above rest, that is between
    // 1.21 and 1.43 for a resting radius of 1.1.
    EXPECT_GT(largest, rest * 1.1f) << "the swell shows";
    EXPECT_LT(largest, rest * 1.3f) << "about the kick, no more";
    EXPECT_LT(smallest, rest * 0.99f) << "it rings: the radius swings back past rest";
    EXPECT_LT(nearest, 0.0f) << "the centre overshoots the body once";
    // After 125 steps in all, the radius must be back within a thousandth of its resting value and
    // the centre within 0.001 units.
    for (int i = 0; i < 100; ++i) b->ManualFixedUpdate();
    EXPECT_NEAR(b->MetaballSize(), rest, 1e-3f * rest);
    ExpectVec(b->VisibleMeshWorldPositionV4(), centre, 1e-3f);
    // A kick far beyond reason stays a swing of at most 40 %.
    b->KickWobble(50.0f);
    // For a resting radius of 1.1 the limits are 0.66 and 1.54. They are checked at each step,
    // since a bound on the final value alone would miss a peak in between.
    for (int i = 0; i < 5; ++i) {
        b->ManualFixedUpdate();
        EXPECT_LE(b->MetaballSize(), rest * 1.4f + 1e-5f);
        EXPECT_GE(b->MetaballSize(), rest * 0.6f - 1e-5f);
    }
}

TEST_F(BodyFixture, HiddenBodyReportsTheFarPointAndDisablesItsRenderer) {
    MetaballBodyOptions o;
    o.localPosition = {1, 2, 3};
    MetaballController* b = Body(o);
    b->Initialize();
    b->SetVisibility(false);
    EXPECT_FALSE(b->IsVisible());
    EXPECT_FALSE(b->MeshRenderer()->enabled());
    // The far point is only what a hidden body reports. The body itself is not moved, which is why
    // its real position is back as soon as it is shown again.
    ExpectVec(b->WorldPositionV4(), {10000, 10000, 10000, 1});
    // While hidden, the mesh position carries w = 1 like the body position; once visible it
    // returns to w = 0.
    ExpectVec(b->VisibleMeshWorldPositionV4(), {10000, 10000, 10000, 1});
    b->SetVisibility(true);
    EXPECT_TRUE(b->MeshRenderer()->enabled());
    ExpectVec(b->WorldPositionV4(), {1, 2, 3, 1});
    ExpectVec(b->VisibleMeshWorldPositionV4(), {1, 2, 3, 0});
}

TEST_F(BodyFixture, PositionsComeFromTheRigidBodyOrTheObjectAndTheMeshObject) {
    MetaballBodyOptions withoutBody;
    withoutBody.rigidbody = false;
    withoutBody.localPosition = {4, 5, 6};
    MetaballController* plain = Body(withoutBody);
    plain->Initialize();
    EXPECT_EQ(plain->Rigidbody(), nullptr);
    // Without a rigid body the object's own transform supplies the position.
    ExpectVec(plain->WorldPositionV4(), {4, 5, 6, 1});

    MetaballBodyOptions o;
    o.localPosition = {1, 0, 0};
    MetaballController* b = Body(o);
    b->Initialize();
    // The simulation's pose answers before the transform follows it at the next step.
    b->Rigidbody()->SetPosition({7, 8, 9});
    // No physics step has run since the rigid body was moved, so the transform still holds the old
    // x of 1 while the body already reports the new pose.
    EXPECT_EQ(b->transform()->position().x, 1.0f);
    ExpectVec(b->WorldPositionV4(), {7, 8, 9, 1});
    EXPECT_EQ(b->WorldPosition().y, 8.0f);

    // The mesh position is the renderer's own object (here a child off the centre).
    Engine::GameObject* meshObject = scene.CreateGameObject("Mesh");
    meshObject->transform()->SetParent(plain->transform(), false);
    meshObject->transform()->SetLocalPosition({0, 1, 0});
    // The renderer is replaced after Initialize and the very next read must follow it, so the mesh
    // position cannot be one remembered from the start.
    plain->SetMeshRenderer(meshObject->AddComponent<Engine::MeshRenderer>());
    // The parent's scale of 1.1 stretches the local offset of 1, so the expected point is read
    // from the transform instead of being written as (4, 6, 6).
    const Vector3 m = meshObject->transform()->position();
    ExpectVec(plain->VisibleMeshWorldPositionV4(), {m.x, m.y, m.z, 0});
}

// The two lock switches and the complete set of constraints the rigid body must have afterwards.
struct LockCase {
    bool y, z;
    Engine::RigidbodyConstraints expected;
};
class PositionLocks : public BodyFixture, public ::testing::WithParamInterface<LockCase> {};

TEST_P(PositionLocks, ReplaceEveryOtherConstraint) {
    const LockCase& c = GetParam();
    MetaballController* b = Body();
    // These constraints are put on first so that a lock that merely added its own bit would leave
    // them behind and fail.
    b->Rigidbody()->SetConstraints(Engine::RigidbodyConstraints::FreezeRotation |
                                   Engine::RigidbodyConstraints::FreezePositionX);
    b->SetLockPositions(c.y, c.z);
    b->Initialize();
    // The whole value is compared, not just the lock bits, because anything extra counts as an
    // error too.
    EXPECT_EQ(int(b->Rigidbody()->constraints()), int(c.expected));
}

// The first row matters most for a maintainer: with neither lock asked for, Initialize still
// clears the earlier constraints.
INSTANTIATE_TEST_SUITE_P(
    Table, PositionLocks,
    ::testing::Values(LockCase{false, false, Engine::RigidbodyConstraints::None},
                      LockCase{true, false, Engine::RigidbodyConstraints::FreezePositionY},
                      LockCase{false, true, Engine::RigidbodyConstraints::FreezePositionZ},
                      LockCase{true, true,
                               Engine::RigidbodyConstraints::FreezePositionY | Engine::RigidbodyConstraints::FreezePositionZ}),
    [](const ::testing::TestParamInfo<LockCase>& i) {
        // Builds names such as LockYFreeZ, which stay unique because each combination of the two
        // switches appears once.
        return std::string(i.param.y ? "LockY" : "FreeY") + (i.param.z ? "LockZ" : "FreeZ");
    });

TEST_F(BodyFixture, EachBodyDrawsWithItsOwnMaterialCopy) {
    MetaballController* a = Body();
    MetaballController* b = Body();
    // The common material has to be fetched before Initialize, which puts each body's own copy in
    // its place on the renderer.
    std::shared_ptr<Engine::Material> shared = a->MeshRenderer()->sharedMaterial();
    // Both bodies must start from the same material, or the difference found after Initialize
    // would prove nothing.
    ASSERT_EQ(shared, b->MeshRenderer()->sharedMaterial());
    const Engine::Color before = shared->GetColor("_BaseColor");
    a->Initialize();
    b->Initialize();
    ASSERT_NE(a->CachedMaterial(), nullptr);
    EXPECT_NE(a->CachedMaterial(), b->CachedMaterial());
    EXPECT_NE(a->CachedMaterial(), shared.get());
    // After Initialize the renderer's shared material is the body's private copy, so writing to
    // the cached material changes what this body draws with.
    EXPECT_EQ(a->MeshRenderer()->sharedMaterial().get(), a->CachedMaterial());
    EXPECT_EQ(a->CachedMaterial()->shader(), shared->shader());
    a->CachedMaterial()->SetColor("_BaseColor", Engine::Color(1, 0, 0, 1));
    // The count matches the single position and the single colour passed with it. Only the copy of
    // this body may receive them, so the other body and the source material keep a count of 0.
    a->UpdateGlobalMetaballInfo(1, {a->WorldPositionV4()}, {a->SkinColor()});
    EXPECT_EQ(b->CachedMaterial()->GetInt("_MetaballCount"), 0);
    EXPECT_EQ(shared->GetInt("_MetaballCount"), 0);
    EXPECT_EQ(shared->GetColor("_BaseColor").r, before.r);
}

TEST_F(BodyFixture, ColourComesFromTheTableOrFromTheMaterial) {
    auto table = std::make_shared<MetaballSurfaceAsset>();
    MetaballSurface red, teal;
    red.BaseColor = Engine::Color(1, 0, 0, 1);
    teal.BaseColor = Engine::Color(0, 0.5f, 0.5f, 1);
    table->SetMetaballSurfaces({red, teal});

    MetaballController* fromTable = Body();
    fromTable->SetMetaballSurfaceAsset(table);
    // Index 1 selects the second surface. Its green of 0.5 and red of 0 differ from the first
    // entry, so falling back to index 0 would show.
    fromTable->SetMaterialIndex(1);
    fromTable->Initialize();
    EXPECT_EQ(fromTable->MaterialIndex(), 1);
    EXPECT_FLOAT_EQ(fromTable->SkinColor().g, 0.5f);
    EXPECT_FLOAT_EQ(fromTable->SkinColor().r, 0.0f);

    MetaballController* fromMaterial = Body();
    // Read before Initialize, while the renderer still holds the source material that the colour
    // should come from.
    const Engine::Color base = fromMaterial->MeshRenderer()->sharedMaterial()->GetColor("_BaseColor");
    fromMaterial->Initialize();
    EXPECT_NEAR(fromMaterial->SkinColor().r, base.r, 1e-5f);
    EXPECT_NEAR(fromMaterial->SkinColor().b, base.b, 1e-5f);
    // A colour set after Initialize is reported at once, with no step needed in between.
    fromMaterial->SetColor(Engine::Color(0.25f, 0.5f, 0.75f, 1));
    EXPECT_FLOAT_EQ(fromMaterial->SkinColor().b, 0.75f);

    // An index outside the table is reported, not a crash.
    MetaballController* outside = Body();
    outside->SetMetaballSurfaceAsset(table);
    // The table has two entries, so 0 and 1 are the valid indices.
    outside->SetMaterialIndex(5);
    outside->Initialize();
    EXPECT_TRUE(log->Contains("index 5 is outside _metaballSurfaces"));
}

TEST_F(BodyFixture, FrameStepWritesTheOwnCentreAndDrivesAddOnsInHierarchyOrder) {
    std::vector<std::string> journal;
    MetaballBodyOptions o;
    o.localPosition = {0, 3, 0};
    MetaballController* b = Body(o);
    // One add-on sits on the body's own object, one on a child and one on an inactive child, which
    // covers the places where the search must find or pass over them.
    auto* first = b->gameObject()->AddComponent<RecordingBehaviour>();
    Engine::GameObject* child = scene.CreateGameObject("AddOn");
    child->transform()->SetParent(b->transform(), false);
    auto* second = child->AddComponent<RecordingBehaviour>();
    Engine::GameObject* inactive = scene.CreateGameObject("Inactive");
    inactive->transform()->SetParent(b->transform(), false);
    inactive->SetActive(false);
    auto* skipped = inactive->AddComponent<RecordingBehaviour>();
    for (auto [r, t] : {std::pair{first, "first"}, {second, "second"}, {skipped, "skipped"}}) {
        // The inactive add-on gets a journal as well, so driving it by mistake would show up as an
        // extra entry instead of a null access.
        r->journal = &journal;
        r->tag = t;
    }
    b->Initialize();
    EXPECT_EQ(first->owner, b);
    EXPECT_EQ(second->owner, b);
    // Listing the same body twice gives a length that differs from the number of bodies, which
    // shows that add-ons receive the caller's list as passed.
    std::vector<Engine::Ref<MetaballController>> all{b, b};
    b->ManualUpdate(all);
    b->ManualFixedUpdate();
    // Each phase runs through the add-ons in order before the next phase starts, and the inactive
    // one appears in none of them.
    EXPECT_EQ(journal, (std::vector<std::string>{"first.Initialize", "second.Initialize", "first.ManualUpdate",
                                                 "second.ManualUpdate", "first.ManualFixedUpdate",
                                                 "second.ManualFixedUpdate"}));
    EXPECT_EQ(second->lastListSize, 2u);
    // The frame step is what writes the centre to the material, with the body's position and w =
    // 1.
    ExpectVec(b->CachedMaterial()->GetVector("_MetaballCenterPosition"), {0, 3, 0, 1});
    b->SetVisibility(false);
    // Hiding alone does not touch the material. The next frame step still runs for a hidden body
    // and writes the far point there.
    b->ManualUpdate(all);
    ExpectVec(b->CachedMaterial()->GetVector("_MetaballCenterPosition"), {10000, 10000, 10000, 1});
}

TEST_F(BodyFixture, TryGetComponentByBoundsNeedsTheTagAndSearchesUpwards) {
    MetaballController* b = Body();
    // The builder puts the trigger bounds first among the body's children, and this lookup depends
    // on that.
    Engine::GameObject* bounds = b->transform()->GetChild(0)->gameObject();
    ASSERT_TRUE(bounds->CompareTag("MetaballTriggerBounds"));
    Engine::GameObject* deeper = scene.CreateGameObject("Deeper");
    // An object two levels below the body shows that the search climbs through several parents and
    // not just one.
    deeper->transform()->SetParent(bounds->transform(), false);
    deeper->SetTag(MetaballController::TRIGGER_BOUNDS_TAG_NAME);

    MetaballController* found = nullptr;
    EXPECT_TRUE(MetaballController::TryGetComponentByBounds(bounds, found));
    EXPECT_EQ(found, b);
    // Cleared so that the second lookup cannot pass on the result of the first.
    found = nullptr;
    EXPECT_TRUE(MetaballController::TryGetComponentByBounds(deeper, found));
    EXPECT_EQ(found, b);

    // Another tag: nothing, even with a body among the ancestors.
    deeper->SetTag("Untagged");
    // Filled with a valid body beforehand, so the null check below shows that a failed lookup
    // clears the output and does not leave an old value in it.
    found = b;
    EXPECT_FALSE(MetaballController::TryGetComponentByBounds(deeper, found));
    EXPECT_EQ(found, nullptr);
    // The tag without a body above it.
    Engine::GameObject* stray = scene.CreateGameObject("Stray");
    stray->SetTag(MetaballController::TRIGGER_BOUNDS_TAG_NAME);
    found = b;
    EXPECT_FALSE(MetaballController::TryGetComponentByBounds(stray, found));
    EXPECT_EQ(found, nullptr);
    // A null object is a plain miss, not an error.
    EXPECT_FALSE(MetaballController::TryGetComponentByBounds(nullptr, found));
}

TEST_F(BodyFixture, TriggerContactsReachTheVirtualHandlersUntilTheBodyIsDestroyed) {
    // A derived body on a hand-made object, wired like a template.
    Engine::GameObject* go = scene.CreateGameObject("Derived");
    auto* renderer = go->AddComponent<Engine::MeshRenderer>();
    Engine::GameObject* boundsObject = scene.CreateGameObject("Bounds");
    boundsObject->transform()->SetParent(go->transform(), false);
    // This tag, the trigger collider and the broadcaster reproduce by hand what the body builder
    // otherwise supplies.
    boundsObject->SetTag(MetaballController::TRIGGER_BOUNDS_TAG_NAME);
    boundsObject->AddComponent<Engine::SphereCollider>()->SetIsTrigger(true);
    auto* broadcast = boundsObject->AddComponent<Utilities::CollisionEventHandlersBroadcast>();
    auto* body = go->AddComponent<DerivedBody>();
    body->SetMeshRenderer(renderer);
    body->SetTriggerBoundsBroadcast(broadcast);
    std::vector<std::pair<Engine::Collider*, Engine::Collider*>> notified;
    // The list is captured by reference and has to outlive the body. The callback receives the
    // foreign collider first and the body's own second.
    body->NotifyTriggerEnter.Subscribe(
        [&](Engine::Collider* o, Engine::Collider* s) { notified.emplace_back(o, s); });
    body->Initialize();
    // A second initialization does not hook the handlers twice.
    body->Initialize();
    // A handler hooked twice would count as two here, and each contact would be handled twice.
    EXPECT_EQ(broadcast->OnTriggerEnterHandler.Count(), 1u);

    auto* other = scene.CreateGameObject("Other")->AddComponent<Engine::SphereCollider>();
    auto* own = broadcast->TargetCollider();
    // The events are raised by hand, so this test covers the hook-up and the virtual call without
    // running the physics.
    broadcast->OnTriggerEnterHandler.Invoke(other, own);
    broadcast->OnTriggerExitHandler.Invoke(other, own);
    EXPECT_EQ(body->enters, 1);
    EXPECT_EQ(body->exits, 1);
    // The subscriber heard the enter once because the derived handler calls the base one.
    ASSERT_EQ(notified.size(), 1u);
    EXPECT_EQ(notified[0].first, other);
    EXPECT_EQ(notified[0].second, own);

    // Only the body component goes, and at once. The broadcaster sits on a child object and lives
    // on, so the body has to unhook itself or leave a dangling handler behind.
    Engine::Object::DestroyImmediate(body);
    EXPECT_EQ(broadcast->OnTriggerEnterHandler.Count(), 0u);
    EXPECT_EQ(broadcast->OnTriggerExitHandler.Count(), 0u);
    broadcast->OnTriggerEnterHandler.Invoke(other, own);  // nobody left to call
}

TEST_F(BodyFixture, PhysicsTriggerContactsArriveThroughTheBroadcaster) {
    // The fixture leaves the physics settings alone, so they are reset here before any step is
    // simulated.
    Engine::Physics::ResetSettings();
    MetaballController* b = Body();
    b->Initialize();
    std::vector<std::string> events;
    b->NotifyTriggerEnter.Subscribe([&](Engine::Collider* o, Engine::Collider* s) {
        events.push_back(o->gameObject()->name() + "->" + s->gameObject()->name());
    });
    // A kinematic probe moved into the bounds.
    Engine::GameObject* probe = scene.CreateGameObject("Probe");
    // The probe starts well clear of the bounds, so the first step must produce no event and any
    // later one is due to the move.
    probe->transform()->SetPosition({5, 0, 0});
    auto* rb = probe->AddComponent<Engine::Rigidbody>();
    rb->SetIsKinematic(true);
    probe->AddComponent<Engine::SphereCollider>()->SetRadius(0.2f);
    Engine::Physics::Simulate(0.02f);
    EXPECT_TRUE(events.empty());
    // At x = 0.3 with radius 0.2 the probe spans 0.1 to 0.5 along x, well inside the body's
    // surroundings.
    rb->MovePosition({0.3f, 0, 0});
    // Two steps leave room for the contact to be reported in the step that moves the probe or in
    // the one after it.
    Engine::Physics::Simulate(0.02f);
    Engine::Physics::Simulate(0.02f);
    ASSERT_FALSE(events.empty());
    // Only the first event is compared, which leaves open how many follow. Its text puts the
    // foreign object before the body's own bounds.
    EXPECT_EQ(events.front(), "Probe->TriggerBounds");
}
