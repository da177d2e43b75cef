// Transforms, hierarchy order and component searches.
#include <gtest/gtest.h>

#include "engine/core/Mathf.h"
#include "engine/scene/Scene.h"

using namespace Engine;

namespace {
struct ICameraLike {
    virtual ~ICameraLike() = default;
    virtual int Value() const = 0;
};
// Derives from the component base and from an unrelated interface, so one object can be searched
// for by either type.
class Marker : public Behaviour, public ICameraLike {
public:
    int value = 0;
    int Value() const override { return value; }
};
class Other : public Behaviour {};

// Rotations go through floating-point trigonometry, so poses are compared within 0.0001 per axis
// instead of exactly.
void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}
}  // namespace

TEST(Hierarchy, WorldAndLocalPoses) {
    Scene scene;
    // The scene lives on the test's stack, so the active pointer is cleared before the test ends;
    // otherwise it would outlive the scene.
    Scene::SetActive(&scene);
    auto* p = scene.CreateGameObject("p");
    auto* c = scene.CreateGameObject("c");
    p->transform()->SetPosition({1, 2, 3});
    p->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    p->transform()->SetLocalScale({2, 2, 2});
    // With false the local pose is kept and the world pose changes; the two later calls with true
    // do the opposite.
    c->transform()->SetParent(p->transform(), false);
    c->transform()->SetLocalPosition({0, 0, 1});
    // Local +z of a parent turned 90 degrees about y points along world +x; scale 2.
    ExpectNear(c->transform()->position(), {3, 2, 3});
    ExpectNear(c->transform()->forward(), {1, 0, 0});
    ExpectNear(c->transform()->lossyScale(), {2, 2, 2});
    // Re-parenting with worldPositionStays keeps the world pose.
    c->transform()->SetParent(nullptr, true);
    ExpectNear(c->transform()->position(), {3, 2, 3});
    // Without a parent, the local scale itself has to carry the 2 that came from p.
    ExpectNear(c->transform()->localScale(), {2, 2, 2});
    c->transform()->SetParent(p->transform(), true);
    ExpectNear(c->transform()->localPosition(), {0, 0, 1});
    ExpectNear(p->transform()->InverseTransformPoint(c->transform()->position()), {0, 0, 1});
    // LookAt turns forward towards the target.
    c->transform()->LookAt(Vector3(3, 10, 3));
    // The target is 8 units straight above (3, 2, 3), so this also covers a look direction
    // parallel to the y axis.
    ExpectNear(c->transform()->forward(), {0, 1, 0});
    Scene::SetActive(nullptr);
}

TEST(Hierarchy, PreOrderSearchesSkipInactiveUnlessAsked) {
    Scene scene;
    Scene::SetActive(&scene);
    auto* root = scene.CreateGameObject("root");
    auto* a = scene.CreateGameObject("a");
    auto* a1 = scene.CreateGameObject("a1");
    auto* b = scene.CreateGameObject("b");
    a->transform()->SetParent(root->transform());
    a1->transform()->SetParent(a->transform());
    b->transform()->SetParent(root->transform());
    a1->AddComponent<Marker>()->value = 1;
    b->AddComponent<Marker>()->value = 2;
    root->AddComponent<Other>();
    // Depth first, pre-order: a1 (under a) comes before b.
    EXPECT_EQ(root->GetComponentInChildren<Marker>()->value, 1);
    // Interfaces are found like types.
    EXPECT_EQ(root->GetComponentInChildren<ICameraLike>()->Value(), 1);
    a->SetActive(false);
    // Only a was switched off; a1 counts as inactive through its parent, so the default searches
    // now pass over it and reach b.
    EXPECT_FALSE(a1->activeInHierarchy());
    EXPECT_EQ(root->GetComponentInChildren<Marker>()->value, 2);
    EXPECT_EQ(root->GetComponentInChildren<Marker>(true)->value, 1);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>(true).size(), 2u);
    // The climb goes from a1 through a to root. It starts on an inactive object, hence the true.
    EXPECT_NE(a1->GetComponentInParent<Other>(true), nullptr);
    EXPECT_EQ(scene.FindObjectOfType<Marker>()->value, 2);
    // Sibling order.
    b->transform()->SetSiblingIndex(0);
    EXPECT_EQ(root->transform()->GetChild(0), b->transform());
    // The path starts below root and leaves out root's own name. It resolves although a is
    // inactive.
    EXPECT_EQ(root->transform()->Find("a/a1"), a1->transform());
    EXPECT_EQ(a->tag(), "Untagged");
    Scene::SetActive(nullptr);
}
