// Lifecycle order, execution order, deferred and immediate destruction, handles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"

using namespace Engine;

namespace {

std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

class Recorder : public Behaviour {
public:
    std::string id = "R";
    void Awake() override { Journal().push_back(id + ".Awake"); }
    void OnEnable() override { Journal().push_back(id + ".OnEnable"); }
    void Start() override { Journal().push_back(id + ".Start"); }
    void FixedUpdate() override { Journal().push_back(id + ".FixedUpdate@" + std::to_string(Time::fixedStepCount())); }
    void Update() override { Journal().push_back(id + ".Update@" + std::to_string(Time::frameCount())); }
    void LateUpdate() override { Journal().push_back(id + ".LateUpdate@" + std::to_string(Time::frameCount())); }
    void OnDisable() override { Journal().push_back(id + ".OnDisable"); }
    void OnDestroy() override { Journal().push_back(id + ".OnDestroy"); }
};

class Early : public Recorder {};
// Asks for another object's destruction from its own OnDestroy.
class Chained : public Behaviour {
public:
    GameObject* next = nullptr;
    void OnDestroy() override {
        Journal().push_back(name() + ".OnDestroy");
        if (next) Object::Destroy(next);
    }
};
class Spawner : public Behaviour {
public:
    void Update() override {
        if (spawned) return;
        spawned = true;
        auto* go = GameObject::Create("late");
        auto* r = go->AddComponent<Recorder>();
        r->id = "L";
    }
    bool spawned = false;
};

// Drives frames of an application with a headless platform and no scene loader.
struct AppFixture : ::testing::Test {
    Application app;
    void SetUp() override {
        Journal().clear();
        Log::SetStderrEnabled(false);
        AppSettings s;
        s.headless = true;
        s.subsystems = {"none"};
        s.dataDir = ::testing::TempDir() + "mercury-scene-test";
        s.frameDt = 0.05f;  // 2.5 fixed steps of 0.02 per frame on average
        std::string error;
        ASSERT_TRUE(app.Initialize(s, error)) << error;
        app.ResetScene();
    }
    void TearDown() override {
        app.Shutdown();
        Log::SetStderrEnabled(true);
    }
};

}  // namespace

TEST_F(AppFixture, LifecycleOrderAcrossFramesWithSeveralFixedSteps) {
    auto* go = GameObject::Create("a");
    auto* r = go->AddComponent<Recorder>();
    // Awake and OnEnable run inside AddComponent.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"R.Awake", "R.OnEnable"}));
    Journal().clear();
    app.RunFrame();  // t = 0.05: two fixed steps due
    app.RunFrame();  // t = 0.10: three steps in total by 0.10 -> 3 more (0.06, 0.08, 0.10)
    std::vector<std::string> expected = {
        "R.Start",         "R.FixedUpdate@1", "R.FixedUpdate@2", "R.Update@1", "R.LateUpdate@1",
        "R.FixedUpdate@3", "R.FixedUpdate@4", "R.FixedUpdate@5", "R.Update@2", "R.LateUpdate@2",
    };
    EXPECT_EQ(Journal(), expected);
    Journal().clear();
    Object::Destroy(go);
    EXPECT_TRUE(Journal().empty()) << "Destroy is deferred to the end of the frame";
    Ref<Recorder> ref(r);
    EXPECT_TRUE(ref);
    app.RunFrame();
    // The object still acted in the frame it was destroyed in, then went away.
    ASSERT_GE(Journal().size(), 2u);
    EXPECT_EQ(Journal()[Journal().size() - 2], "R.OnDisable");
    EXPECT_EQ(Journal().back(), "R.OnDestroy");
    EXPECT_FALSE(ref) << "a handle to a destroyed component reads as empty";
}

TEST_F(AppFixture, ExecutionOrderAndObjectsCreatedDuringAPass) {
    ExecutionOrder::Set<Early>(-100);
    auto* a = GameObject::Create("a");
    a->AddComponent<Recorder>()->id = "N";
    auto* b = GameObject::Create("b");
    b->AddComponent<Early>()->id = "E";
    b->AddComponent<Spawner>();
    Journal().clear();
    app.RunFrame();
    app.RunFrame();
    std::vector<std::string> updates;
    for (auto& s : Journal())
        if (s.find(".Update@") != std::string::npos || s.find(".Start") != std::string::npos) updates.push_back(s);
    // Early runs first in every pass; the object spawned during frame 1's Update
    // neither started nor updated in that pass.
    std::vector<std::string> expected = {"E.Start", "N.Start",    "E.Update@1", "N.Update@1",
                                         "L.Start", "E.Update@2", "N.Update@2", "L.Update@2"};
    EXPECT_EQ(updates, expected);
}

TEST_F(AppFixture, DestroyImmediateAndBatchedAwake) {
    Scene& scene = app.scene();
    ExecutionOrder::Set<Early>(-100);
    GameObject* parent;
    {
        SceneBuildScope batch(&scene);
        parent = GameObject::Create("parent");
        auto* child = GameObject::Create("child");
        child->transform()->SetParent(parent->transform(), false);
        child->AddComponent<Recorder>()->id = "C";
        parent->AddComponent<Early>()->id = "P";
        EXPECT_TRUE(Journal().empty()) << "a build batch defers Awake";
    }
    // The batch wakes when it closes, the earlier execution order first although it was added last.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"P.Awake", "P.OnEnable", "C.Awake", "C.OnEnable"}));
    Ref<GameObject> child(parent->transform()->GetChild(0)->gameObject());
    Journal().clear();
    Object::DestroyImmediate(parent);
    EXPECT_FALSE(child) << "children go with their parent";
    EXPECT_EQ(scene.objectCount(), 0u);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"C.OnDisable", "C.OnDestroy", "P.OnDisable", "P.OnDestroy"}));
}

// Deferred destroys: due ones at the end of their frame in the order asked, delayed
// ones when their game time comes (over frames that flush other destroys), and one
// asked for while destroying at the end of the next frame.
TEST_F(AppFixture, DeferredDestroysFlushInOrderAndWaitForTheirTime) {
    auto make = [](const std::string& name) {
        GameObject* go = GameObject::Create(name);
        go->AddComponent<Chained>()->SetName(name);
        return go;
    };
    GameObject* first = make("first");
    GameObject* second = make("second");
    GameObject* later = make("later");    // after 0.12 s of game time
    GameObject* chained = make("chained");  // asked for by second's OnDestroy
    second->GetComponent<Chained>()->next = chained;
    Ref<GameObject> laterRef(later), chainedRef(chained);
    Object::Destroy(second);
    Object::Destroy(later, 0.12f);
    Object::Destroy(first);
    Journal().clear();
    app.RunFrame();  // t = 0.05
    EXPECT_EQ(Journal(), (std::vector<std::string>{"second.OnDestroy", "first.OnDestroy"}));
    EXPECT_TRUE(chainedRef) << "asked for during the flush: waits for the next one";
    EXPECT_TRUE(laterRef);
    Journal().clear();
    app.RunFrame();  // t = 0.10
    EXPECT_EQ(Journal(), (std::vector<std::string>{"chained.OnDestroy"}));
    EXPECT_TRUE(laterRef) << "its time has not come";
    Journal().clear();
    app.RunFrame();  // t = 0.15
    EXPECT_EQ(Journal(), (std::vector<std::string>{"later.OnDestroy"}));
    EXPECT_FALSE(laterRef);
    EXPECT_EQ(app.scene().objectCount(), 0u);
}

TEST_F(AppFixture, InactiveObjectsWakeWhenFirstActivated) {
    auto* go = GameObject::Create("a");
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>();
    EXPECT_TRUE(Journal().empty());
    EXPECT_FALSE(r->awoken());
    go->SetActive(true);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"R.Awake", "R.OnEnable"}));
    Journal().clear();
    r->SetEnabled(false);
    r->SetEnabled(true);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"R.OnDisable", "R.OnEnable"}));
}

// A first frame shorter than a fixed step still runs one (the first frame shows what
// the first step built); every later step falls in the frame it would fall in anyway.
TEST(AppFirstFrame, AShortFirstFrameRunsOneFixedStepAndLaterStepsKeepTheirFrames) {
    Application app;
    Log::SetStderrEnabled(false);
    AppSettings s;
    s.headless = true;
    s.subsystems = {"none"};
    s.dataDir = ::testing::TempDir() + "mercury-scene-test-first-frame";
    s.frameDt = 1.0f / 60.0f;
    std::string error;
    ASSERT_TRUE(app.Initialize(s, error)) << error;
    app.ResetScene();
    std::vector<int64_t> stepsAfter;
    for (int f = 0; f < 7; ++f) {
        app.RunFrame();
        stepsAfter.push_back(Time::fixedStepCount());
    }
    // Without the owed step 0 1 2 3 4 5 5 (1/60 s frames, 0.02 s steps); with it one more from the first frame on.
    EXPECT_EQ(stepsAfter, (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 6}));
    app.Shutdown();
    Log::SetStderrEnabled(true);
}
