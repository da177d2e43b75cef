// Activation walks whose callbacks change activity elsewhere, component lists taken
// while components come and go, and handles over a growing handle table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Scene.h"

using namespace Engine;

namespace {

std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

class Recorder : public Behaviour {
public:
    std::string id;
    void OnEnable() override { Journal().push_back(id + ".OnEnable"); }
    void OnDisable() override { Journal().push_back(id + ".OnDisable"); }
};

// On its first enable, switches one object off and another on: both walks run inside
// the walk that enables this component.
class Toggler : public Behaviour {
public:
    GameObject* switchOff = nullptr;
    GameObject* switchOn = nullptr;
    void OnEnable() override {
        Journal().push_back("T.OnEnable");
        if (switchOff) switchOff->SetActive(false);
        if (switchOn) switchOn->SetActive(true);
        switchOff = switchOn = nullptr;
    }
    void OnDisable() override { Journal().push_back("T.OnDisable"); }
};

class Plain : public Behaviour {};

// "o12" and the like, built without prepending a literal to a temporary (GCC 12 warns
// there in optimised builds).
std::string Named(const char* prefix, size_t i) {
    std::string name(prefix);
    name += std::to_string(i);
    return name;
}

GameObject* Child(Scene& scene, GameObject* parent, const std::string& name) {
    GameObject* go = scene.CreateGameObject(name);
    go->transform()->SetParent(parent->transform(), false);
    return go;
}

struct SceneTest : ::testing::Test {
    Scene scene;
    void SetUp() override {
        Journal().clear();
        Scene::SetActive(&scene);
    }
    void TearDown() override { Scene::SetActive(nullptr); }
};

}  // namespace

TEST_F(SceneTest, ActivityChangedByCallbacksDuringAnActivationWalk) {
    // root (off) -> a [Toggler] -> a1 [A1]
    //            -> b -> b1 [B1]
    // other (off) -> o1 [O1]
    GameObject* root = scene.CreateGameObject("root");
    root->SetActive(false);
    GameObject* a = Child(scene, root, "a");
    GameObject* a1 = Child(scene, a, "a1");
    GameObject* b = Child(scene, root, "b");
    GameObject* b1 = Child(scene, b, "b1");
    GameObject* other = scene.CreateGameObject("other");
    other->SetActive(false);
    GameObject* o1 = Child(scene, other, "o1");
    auto* t = a->AddComponent<Toggler>();
    t->switchOff = b;
    t->switchOn = other;
    a1->AddComponent<Recorder>()->id = "A1";
    b1->AddComponent<Recorder>()->id = "B1";
    o1->AddComponent<Recorder>()->id = "O1";
    ASSERT_TRUE(Journal().empty());

    root->SetActive(true);
    // The other hierarchy wakes inside the toggler's callback; the rest of root's walk
    // goes on after it, and b, switched off on the way, is never enabled.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"T.OnEnable", "O1.OnEnable", "A1.OnEnable"}));
    EXPECT_TRUE(a1->activeInHierarchy());
    EXPECT_TRUE(o1->activeInHierarchy());
    EXPECT_FALSE(b->activeSelf());
    EXPECT_FALSE(b1->activeInHierarchy());

    Journal().clear();
    root->SetActive(false);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"T.OnDisable", "A1.OnDisable"}));
    EXPECT_TRUE(o1->activeInHierarchy());
    Journal().clear();
    root->SetActive(true);
    b->SetActive(true);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"T.OnEnable", "A1.OnEnable", "B1.OnEnable"}));
}

TEST_F(SceneTest, ComponentListIsACopyInOrderAtAnySize) {
    GameObject* go = scene.CreateGameObject("go");
    std::vector<Component*> added{go->transform()};
    // Past the list's inline room and back: the same components in the same order.
    for (int n : {3, 15, 16, 17, 40}) {
        while (int(added.size()) < n) added.push_back(go->AddComponent<Plain>());
        const ComponentList list = go->components();
        ASSERT_EQ(list.size(), added.size()) << n;
        EXPECT_TRUE(std::equal(list.begin(), list.end(), added.begin())) << n;
    }
    // Taken before a change, a list keeps what it held; copies and moves keep it too.
    const ComponentList before = go->components();
    go->AddComponent<Plain>();
    Object::DestroyImmediate(added[5]);
    EXPECT_EQ(before.size(), added.size());
    EXPECT_EQ(before[5], added[5]);
    ComponentList copy = before;
    ComponentList moved = std::move(copy);
    ASSERT_EQ(moved.size(), added.size());
    EXPECT_TRUE(std::equal(moved.begin(), moved.end(), added.begin()));
    // A new list sees the change: one destroyed, one added.
    EXPECT_EQ(go->components().size(), added.size());
    EXPECT_EQ(go->components()[5], added[6]);
}

TEST_F(SceneTest, HandlesStayTrueWhileTheTableGrows) {
    // Thousands of objects (each with its transform) grow the handle table several
    // times; every handle keeps resolving to its own object, and only to it.
    std::vector<Ref<GameObject>> refs;
    std::vector<GameObject*> objects;
    for (int i = 0; i < 3000; ++i) {
        GameObject* go = scene.CreateGameObject(Named("o", size_t(i)));
        objects.push_back(go);
        refs.emplace_back(go);
    }
    for (size_t i = 0; i < objects.size(); i += 2) Object::DestroyImmediate(objects[i]);
    // Slots freed above are handed out again; the old handles must not see the new objects.
    for (int i = 0; i < 1500; ++i) scene.CreateGameObject(Named("n", size_t(i)));
    for (size_t i = 0; i < refs.size(); ++i) {
        if (i % 2 == 0) {
            EXPECT_EQ(refs[i].Get(), nullptr) << i;
        } else {
            ASSERT_EQ(refs[i].Get(), objects[i]) << i;
            EXPECT_EQ(refs[i]->name(), Named("o", i));
        }
    }
}
