// Ray casts and overlap queries: closest and all hits, distance, layers, triggers,
// compound children, and shapes of every kind.
#include "PhysicsTestContext.h"
#include "engine/render/Mesh.h"

namespace PhysicsTest {
namespace {

// Checks physics queries against a small scene whose distances can be worked out by hand. SetUp
// lays out a row of boxes along +x, and the tests either query that row or add shapes away from
// it, so an added shape is the first thing its ray meets. Expected distances come from centre,
// half size and ray origin. Some tests fetch boxes by position in the scene's root list, so the
// creation order in SetUp matters: index 0 is "near" and index 1 is "zone".
class QueryTest : public Context {
protected:
    void SetUp() override {
        Context::SetUp();
        // Along +x: a box at 5 (faces 4.5/5.5), a trigger at 10, a box on layer 8 at 15.
        CreateBox("near", Vector3(5, 0, 0), Vector3::one, Kind::Static);
        GameObject* zone = CreateBox("zone", Vector3(10, 0, 0), Vector3(2, 2, 2), Kind::Static);
        zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
        CreateBox("far", Vector3(15, 0, 0), Vector3::one, Kind::Static)->SetLayer(8);
    }
};

TEST_F(QueryTest, ClosestHitHasPointNormalAndDistance) {
    RaycastHit hit;
    // The direction has length 2, yet the distance expected is 4.5 world units, not 2.25 multiples
    // of the direction. The ray runs at y = 0.1, so the hit point must keep that height instead of
    // snapping to the box's centre.
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 0.1f, 0), Vector3(2, 0, 0), hit));
    EXPECT_EQ(hit.collider->gameObject()->name(), "near");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4);
    EXPECT_NEAR(hit.point.x, 4.5f, 1e-4);
    EXPECT_NEAR(hit.point.y, 0.1f, 1e-4);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4);
    // A static box has no rigidbody, so the hit's transform falls back to the collider's own. The
    // compound test below covers the other case.
    EXPECT_EQ(hit.rigidbody(), nullptr);
    EXPECT_EQ(hit.transform(), hit.collider->transform());
}

struct RayCase {
    // Becomes the suffix of the generated test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    float maxDistance;
    int mask;
    QueryTriggerInteraction triggers;
    // Matters only when triggers is UseGlobal; Collide and Ignore override it, as GlobalOffCollide
    // shows.
    bool globalHitsTriggers;
    std::vector<std::string> expected;  // names of all hits, nearest first
};

class Rays : public QueryTest, public ::testing::WithParamInterface<RayCase> {};

// Runs the same filters through RaycastAll and the single-hit Raycast, which must agree: the
// single hit is the first of the list, and there is none when the list is empty.
TEST_P(Rays, SeeWhatTheirFiltersAllow) {
    const RayCase& c = GetParam();
    Physics::SetQueriesHitTriggers(c.globalHitsTriggers);
    // From x = -1 the faces lie at distances 5.5 (near), 10 (zone) and 15.5 (far). A limit of 10.5
    // therefore reaches the trigger but not the last box, and 5.0 stops short of everything.
    auto hits = Physics::RaycastAll(Vector3(-1, 0, 0.2f), Vector3::right, c.maxDistance, c.mask, c.triggers);
    std::vector<std::string> names;
    for (auto& h : hits) names.push_back(h.collider->gameObject()->name());
    // Compares order as well as content, so RaycastAll has to return its hits sorted by distance.
    EXPECT_EQ(names, c.expected);
    RaycastHit first;
    const bool any = Physics::Raycast(Vector3(-1, 0, 0.2f), Vector3::right, first, c.maxDistance, c.mask, c.triggers);
    ASSERT_EQ(any, !c.expected.empty());
    if (any) {
        EXPECT_EQ(first.collider->gameObject()->name(), c.expected.front());
    }
}

using Q = QueryTriggerInteraction;
INSTANTIATE_TEST_SUITE_P(
    Filters, Rays,
    ::testing::Values(RayCase{"Everything", Mathf::Infinity, Physics::AllLayers, Q::UseGlobal, true, {"near", "zone", "far"}},
                      RayCase{"DefaultLayers", Mathf::Infinity, Physics::DefaultRaycastLayers, Q::Collide, true,
                              {"near", "zone", "far"}},
                      RayCase{"Short", 10.5f, Physics::AllLayers, Q::Collide, true, {"near", "zone"}},
                      RayCase{"TooShort", 5.0f, Physics::AllLayers, Q::Collide, true, {}},
                      RayCase{"OnlyLayer8", Mathf::Infinity, 1 << 8, Q::Collide, true, {"far"}},
                      RayCase{"NotLayer8", Mathf::Infinity, ~(1 << 8), Q::Collide, true, {"near", "zone"}},
                      RayCase{"IgnoreTriggers", Mathf::Infinity, Physics::AllLayers, Q::Ignore, true, {"near", "far"}},
                      RayCase{"GlobalOff", Mathf::Infinity, Physics::AllLayers, Q::UseGlobal, false, {"near", "far"}},
                      RayCase{"GlobalOffCollide", Mathf::Infinity, Physics::AllLayers, Q::Collide, false,
                              {"near", "zone", "far"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QueryTest, IgnoreRaycastLayerIsLeftOutByDefault) {
    // Takes "near" out of the default mask. The trigger is skipped by the Ignore argument below,
    // so the ray has to pass both to reach "far".
    scene->roots()[0]->SetLayer(Physics::kIgnoreRaycastLayer);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(-1, 0, 0), Vector3::right, hit, 100, Physics::DefaultRaycastLayers,
                                 QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->gameObject()->name(), "far");
}

TEST_F(QueryTest, HitsNameTheChildColliderOfACompoundAndFollowTheBody) {
    GameObject* body = Create("body", Vector3(0, 5, 0), Kind::Kinematic);
    for (float z : {-2.0f, 2.0f}) {
        GameObject* part = scene->CreateGameObject(z < 0 ? "left" : "right");
        // With false the part keeps its local placement under the body, and the next line then
        // sets the offset along z.
        part->transform()->SetParent(body->transform(), false);
        part->transform()->SetLocalPosition(Vector3(0, 0, z));
        part->AddComponent<SphereCollider>()->SetRadius(0.5f);
    }
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 10, 2), Vector3::down, hit));
    EXPECT_EQ(hit.collider->gameObject()->name(), "right");
    // The collider is the child's, but the rigidbody and the transform are those of the parent
    // body.
    EXPECT_EQ(hit.rigidbody(), Body(body));
    EXPECT_EQ(hit.transform(), body->transform());
    // The sphere's top is at 5 + 0.5 = 5.5, and the ray starts at 10. After the move to y = 7 the
    // top is at 7.5, which leaves 2.5. No simulation step runs in between.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4);
    // Moved by its transform: queries see the new place at once.
    body->transform()->SetPosition(Vector3(0, 7, 0));
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 10, -2), Vector3::down, hit));
    EXPECT_EQ(hit.collider->gameObject()->name(), "left");
    EXPECT_NEAR(hit.distance, 2.5f, 1e-4);
}

TEST_F(QueryTest, ShapesOfEveryKindAreHit) {
    GameObject* capsule = Create("capsule", Vector3(0, 0, 20), Kind::Static);
    auto* cap = capsule->AddComponent<CapsuleCollider>();
    cap->SetDirection(0);  // along x: ends at x = +-1
    cap->SetHeight(2);
    cap->SetRadius(0.5f);
    GameObject* mesh = Create("mesh", Vector3(0, 0, 30), Kind::Static);
    // Both triangles are wound so that the cross product of their edges points to +y, towards the
    // rays that come down from above.
    mesh->AddComponent<MeshCollider>()->SetMesh({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}, {0, 2, 1, 0, 3, 2});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(-5, 0, 20), Vector3::right, hit));
    // The height of 2 includes the round caps, so the end is at x = -1 and the distance from -5 is
    // 4. Caps added on top would give 3.5, and a capsule left upright 4.5.
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3);
    ASSERT_TRUE(Physics::Raycast(Vector3(0.5f, 3, 30.5f), Vector3::down, hit));
    EXPECT_EQ(hit.collider->gameObject()->name(), "mesh");
    EXPECT_NEAR(hit.distance, 3.0f, 1e-3);
    // The ray lands on the diagonal shared by the two triangles, so either index is a valid
    // answer.
    EXPECT_GE(hit.triangleIndex, 0);
    EXPECT_FALSE(Physics::Raycast(Vector3(1.5f, 3, 30), Vector3::down, hit, 10));
    // Collider.Raycast looks at one collider only.
    Collider* near = scene->roots()[0]->GetComponent<Collider>();
    EXPECT_TRUE(near->Raycast(Ray(Vector3(5, 5, 0), Vector3::down), hit, 10));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4);
    // This ray would go straight through "far", but only "near" is asked.
    EXPECT_FALSE(near->Raycast(Ray(Vector3(15, 5, 0), Vector3::down), hit, 10));
}

TEST_F(QueryTest, MeshColliderTakesARenderMesh) {
    Mesh quad;
    quad.SetVertices({{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}});
    quad.SetTriangles({0, 2, 1, 0, 3, 2});
    GameObject* floor = Create("floor", Vector3(0, -5, 0), Kind::Static);
    floor->AddComponent<MeshCollider>()->SetMeshFrom(quad);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(1.5f, 0, 1.5f), Vector3::down, hit));
    EXPECT_EQ(hit.collider->gameObject()->name(), "floor");
    EXPECT_NEAR(hit.distance, 5.0f, 1e-3);
    // A dynamic body uses the convex hull of its vertices: a slab 0.5 thick lands on
    // the floor.
    Mesh slabMesh;
    slabMesh.SetVertices({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}, {-1, 0.5f, -1}, {1, 0.5f, -1},
                          {1, 0.5f, 1}, {-1, 0.5f, 1}});
    // Only the bottom and top faces are listed; the sides are open, and the convex hull closes
    // them.
    slabMesh.SetTriangles({0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6});
    GameObject* slab = Create("slab", Vector3(0, -4, 0), Kind::Dynamic);
    slab->AddComponent<MeshCollider>()->SetMeshFrom(slabMesh);
    Simulate(100);
    // The slab's origin is on its underside (vertices run from y = 0 to 0.5), so at rest it sits
    // at the floor's own height, one unit below the start.
    EXPECT_NEAR(slab->transform()->position().y, -5.0f, 0.05f);
}

TEST_F(QueryTest, OverlapSphereAndBounds) {
    // The sphere spans x = 4.9 to 10.1, which reaches into both boxes but stays clear of "far" at
    // 14.5.
    auto found = Physics::OverlapSphere(Vector3(7.5f, 0, 0), 2.6f);
    std::vector<std::string> names;
    for (Collider* c : found) names.push_back(c->gameObject()->name());
    // The order counts here too, and it is not by nearest face: zone's is 1.5 from the centre,
    // near's is 2.0.
    EXPECT_EQ(names, (std::vector<std::string>{"near", "zone"}));
    EXPECT_TRUE(Physics::OverlapSphere(Vector3(7.5f, 0, 0), 2.6f, ~0, QueryTriggerInteraction::Ignore).size() == 1);
    Bounds b = scene->roots()[1]->GetComponent<Collider>()->bounds();
    EXPECT_NEAR(b.center.x, 10.0f, 1e-4);
    EXPECT_NEAR(b.extents.y, 1.0f, 0.05f);
}

// Covers a direction of zero length, a negative maximum distance along a line that would otherwise
// hit "near", and a ray into empty space, for which RaycastAll gives an empty list.
TEST_F(QueryTest, DegenerateRaysHitNothing) {
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(Vector3::zero, Vector3::zero, hit));
    EXPECT_FALSE(Physics::Raycast(Vector3::zero, Vector3::right, hit, -1));
    EXPECT_TRUE(Physics::RaycastAll(Vector3(0, 50, 0), Vector3::up).empty());
}

}  // namespace
}  // namespace PhysicsTest

namespace PhysicsTest {
namespace {

// A box resized through its transform's scale (a shrinking fragment, a growing
// platform) is hit, and rests, at its new size, on a body or alone.
TEST_F(QueryTest, ABoxScaledAfterItWasBuiltTakesItsNewSize) {
    GameObject* wall = CreateBox("scaled wall", Vector3(-5, 0, 0), Vector3::one, Kind::Static);
    GameObject* crate = CreateBox("scaled crate", Vector3(0, 0, -5), Vector3::one, Kind::Kinematic);
    // Steps once at scale 1, so that the loop resizes boxes the simulation already holds.
    Simulate(1);
    const struct {
        float scale;
        // Each face is at 5 - scale / 2: scale 2 gives 4, 0.5 gives 4.75. The last case returns to
        // scale 1, so shrinking, growing and restoring are all covered.
        float wallFace, crateFace;  // distance from the origin to the near faces
    } cases[] = {{2.0f, 4.0f, 4.0f}, {0.5f, 4.75f, 4.75f}, {1.0f, 4.5f, 4.5f}};
    for (const auto& c : cases) {
        wall->transform()->SetLocalScale(Vector3::one * c.scale);
        crate->transform()->SetLocalScale(Vector3::one * c.scale);
        Simulate(1);
        RaycastHit hit;
        // The wall is static and the crate kinematic, so the two rays check a box alone and one on
        // a body.
        ASSERT_TRUE(Physics::Raycast(Vector3(0, 0.1f, 0), Vector3(-1, 0, 0), hit));
        EXPECT_NEAR(hit.distance, c.wallFace, 1e-3) << "scale " << c.scale;
        ASSERT_TRUE(Physics::Raycast(Vector3(0.1f, 0, 0), Vector3(0, 0, -1), hit));
        EXPECT_NEAR(hit.distance, c.crateFace, 1e-3) << "scale " << c.scale;
    }
}

}  // namespace
}  // namespace PhysicsTest
