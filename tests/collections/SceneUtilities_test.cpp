// Hierarchy searches and transform edits, on a small scene built in code.
#include <gtest/gtest.h>

#include "collections/Line.h"
#include "collections/SceneObjectUtilities.h"
#include "collections/TransformUtilities.h"
#include "engine/assets/Reflection.h"
#include "engine/scene/Scene.h"

namespace {

using Engine::GameObject;
using Engine::Transform;
using Engine::Vector3;
using Utilities::ComponentUtilities;
using Utilities::SceneObjectUtilities;
using Utilities::TransformUtilities;

// A component with no behaviour of its own; the searches below are checked by which instance they
// return.
class Marker : public Engine::Component {
public:
    int id = 0;
};

// root
//   a            (tag "T")
//     target     (first "target" in depth-first order)
//   b
//     target     (tag "T")
//   target       (tag "T", direct child)
class SceneUtilitiesTest : public ::testing::Test {
protected:
    // Creation order sets the order of the children, and the searches depend on it: a comes before
    // b, and b before the direct "target". Changing it would change which object each search finds
    // first.
    void SetUp() override {
        root = Make("root", nullptr);
        a = Make("a", root);
        aTarget = Make("target", a);
        b = Make("b", root);
        bTarget = Make("target", b);
        directTarget = Make("target", root);
        a->SetTag("T");
        bTarget->SetTag("T");
        directTarget->SetTag("T");
    }
    // Without a parent the object stays at the top of the scene. The scene owns what it creates,
    // so the fixture keeps plain pointers and deletes nothing.
    GameObject* Make(const char* name, GameObject* parent) {
        GameObject* go = scene.CreateGameObject(name);
        if (parent) go->transform()->SetParent(parent->transform(), false);
        return go;
    }

    // Google Test builds a new fixture for each test, so tags, components and transforms changed
    // in one test don't reach the next.
    Engine::Scene scene{"UtilitiesTest"};
    GameObject *root, *a, *aTarget, *b, *bTarget, *directTarget;
};

// The walk goes root, a, a's target, and ends there, although root has a "target" directly below
// it. The object the search starts from counts only in the WithSelf form.
TEST_F(SceneUtilitiesTest, RecursiveFindSearchesEachSubtreeBeforeTheNextChild) {
    EXPECT_EQ(TransformUtilities::RecursiveFindChild(root->transform(), "target"), aTarget->transform());
    EXPECT_EQ(TransformUtilities::RecursiveFindChild(b->transform(), "target"), bTarget->transform());
    EXPECT_EQ(TransformUtilities::RecursiveFindChild(root->transform(), "root"), nullptr);
    EXPECT_EQ(TransformUtilities::RecursiveFindChild(root->transform(), "Target"), nullptr);  // exact names
    EXPECT_EQ(TransformUtilities::RecursiveFindChildWithSelf(root->transform(), "root"), root->transform());
    EXPECT_EQ(TransformUtilities::RecursiveFindChildWithSelf(root->transform(), "b"), b->transform());
    a->SetActive(false);  // inactive objects are searched too
    EXPECT_EQ(TransformUtilities::RecursiveFindChild(root->transform(), "target"), aTarget->transform());
}

// Children are checked in order, so a wins over the later direct "target". Once a is untagged, b's
// child still carries the tag, but it is two levels down and must be passed over.
TEST_F(SceneUtilitiesTest, FindChildByTagLooksAtDirectChildrenOnly) {
    EXPECT_EQ(SceneObjectUtilities::FindChildByTag(root, "T"), a);
    EXPECT_EQ(SceneObjectUtilities::FindChildByTag(b, "T"), bTarget);
    EXPECT_EQ(SceneObjectUtilities::FindChildByTag(a, "T"), nullptr);  // its child is untagged
    a->SetTag("Untagged");
    EXPECT_EQ(SceneObjectUtilities::FindChildByTag(root, "T"), directTarget);  // not b's grandchild
    SceneObjectUtilities::SetUntagged(directTarget);
    EXPECT_EQ(directTarget->tag(), "Untagged");
    EXPECT_EQ(SceneObjectUtilities::FindChildByTag(root, "T"), nullptr);
}

// The last argument decides whether the start object itself is searched. From b, true finds b's
// own marker, while false skips it and reaches the one on root.
TEST_F(SceneUtilitiesTest, TryGetComponentInParentWalksUpToTheRoot) {
    Marker* onRoot = root->AddComponent<Marker>();
    Marker* onB = b->AddComponent<Marker>();
    Marker* found = nullptr;
    EXPECT_TRUE(SceneObjectUtilities::TryGetComponentInParent(bTarget, found, true));
    EXPECT_EQ(found, onB);
    EXPECT_TRUE(SceneObjectUtilities::TryGetComponentInParent(b, found, true));
    EXPECT_EQ(found, onB);
    EXPECT_TRUE(SceneObjectUtilities::TryGetComponentInParent(b, found, false));  // starts at the parent
    EXPECT_EQ(found, onRoot);
    EXPECT_TRUE(SceneObjectUtilities::TryGetComponentInParent(aTarget, found, false));
    EXPECT_EQ(found, onRoot);
    // The pointer still holds root's marker from the search before, so the null check after this
    // call shows that a failed search clears it.
    EXPECT_FALSE(SceneObjectUtilities::TryGetComponentInParent(root, found, false));
    EXPECT_EQ(found, nullptr);
    // Removed at once, not at the end of the frame, because the next search must no longer see it.
    // The branch above aTarget then holds no marker at all.
    Engine::Object::DestroyImmediate(onRoot);
    EXPECT_FALSE(SceneObjectUtilities::TryGetComponentInParent(aTarget, found, true));
    EXPECT_EQ(found, nullptr);

    // FindInParents starts at the object itself, like the search above with true: from b it
    // returns b's own marker.
    EXPECT_EQ(ComponentUtilities::FindInParents<Marker>(bTarget->transform()), onB);
    EXPECT_EQ(ComponentUtilities::FindInParents<Marker>(b->transform()), onB);
    EXPECT_EQ(ComponentUtilities::FindInParents<Marker>(aTarget->transform()), nullptr);
}

// The result follows the order of the input. Objects without the component and null entries are
// left out, so it can be shorter than the input.
TEST_F(SceneUtilitiesTest, FilterComponentsSkipsObjectsWithout) {
    Marker* m1 = a->AddComponent<Marker>();
    Marker* m2 = directTarget->AddComponent<Marker>();
    EXPECT_EQ(SceneObjectUtilities::FilterComponents<Marker>({root, a, b, directTarget, nullptr}),
              (std::vector<Marker*>{m1, m2}));
}

// The parents scale by 2 * 3 = 6, 4 * 1 = 4 and 0.5 * 2 = 1, so a world scale of (1, 2, 3) needs a
// local scale of (1/6, 0.5, 3). Nothing is rotated here, so the axes stay independent.
TEST_F(SceneUtilitiesTest, SetLossyScaleReachesTheWorldScale) {
    root->transform()->SetLocalScale({2, 4, 0.5f});
    b->transform()->SetLocalScale({3, 1, 2});
    TransformUtilities::SetLossyScale(bTarget->transform(), {1, 2, 3});
    const Vector3 world = bTarget->transform()->lossyScale();
    EXPECT_NEAR(world.x, 1, 1e-5f);
    EXPECT_NEAR(world.y, 2, 1e-5f);
    EXPECT_NEAR(world.z, 3, 1e-5f);
}

TEST_F(SceneUtilitiesTest, LocalPositionAndIdentity) {
    aTarget->transform()->SetLocalPosition({1, 2, 3});
    TransformUtilities::AddLocalPosition(aTarget->transform(), {1, -1, 0.5f});
    EXPECT_EQ(aTarget->transform()->localPosition(), Vector3(2, 1, 3.5f));

    // The target gets an offset, a turn and a scale first, so that each reset has something to
    // undo. With its local values back at identity it must sit exactly on b, at (10, 0, 0).
    b->transform()->SetPosition({10, 0, 0});
    aTarget->transform()->SetLocalEulerAngles({0, 45, 0});
    aTarget->transform()->SetLocalScale({3, 3, 3});
    TransformUtilities::AddLocalIdentity(aTarget->transform(), b->transform());
    EXPECT_EQ(aTarget->transform()->parent(), b->transform());
    EXPECT_EQ(aTarget->transform()->localPosition(), Vector3::zero);
    EXPECT_EQ(aTarget->transform()->localScale(), Vector3::one);
    EXPECT_EQ(aTarget->transform()->position(), Vector3(10, 0, 0));
    // Measures the angle between the rotations instead of comparing components, since a quaternion
    // and its negative stand for the same rotation.
    EXPECT_NEAR(Engine::Quaternion::Angle(aTarget->transform()->localRotation(), Engine::Quaternion::identity), 0.0f,
                1e-3f);
}

TEST(Line, IsARegisteredComponentWithTwoPoints) {
    // The type is looked up by its name as a string, so renaming the component or its fields in
    // the registration breaks this test. The null check must stop the test, because the next lines
    // use the pointer.
    const Engine::Reflection::TypeInfo* type = Engine::Reflection::FindType("Line");
    ASSERT_NE(type, nullptr);
    EXPECT_NE(type->FindField("p0"), nullptr);
    EXPECT_NE(type->FindField("p1"), nullptr);
}

}  // namespace
