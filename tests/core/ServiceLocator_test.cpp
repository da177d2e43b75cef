// The type-keyed registry and the one-instance rule of singleton components.
#include "core/ServiceLocator.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

namespace {

using Utilities::ServiceLocator;
using Utilities::SingletonComponent;

// The virtual function makes the type polymorphic, so a Base pointer could reveal that it points
// to a Derived. The key test relies on this to show that the registry does not look.
struct Base {
    virtual ~Base() = default;
};
struct Derived : Base {};
struct Service {
    int id = 0;
};

// The registry is shared by the whole process, so it is emptied before and after each test.
// Otherwise addresses of a finished test's local objects would stay registered.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Log::SetStderrEnabled(false);
        ServiceLocator::Clear();
    }
    void TearDown() override { ServiceLocator::Clear(); }
    // As a member it is built before SetUp runs, so it captures messages from the whole test.
    Engine::ScopedMemoryLog log;
};

// The second argument decides what happens on an occupied key: false keeps &x and logs a warning,
// while true, in the next test, stores &y without a message.
TEST_F(RegistryTest, SecondRegistrationWithoutOverrideWarnsAndKeepsTheFirst) {
    Service x{1}, y{2};
    ServiceLocator::Register<Service>(&x, false);
    ServiceLocator::Register<Service>(&y, false);
    EXPECT_EQ(ServiceLocator::Resolve<Service>(), &x);
    EXPECT_EQ(log->Messages(Engine::LogLevel::Warning),
              (std::vector<std::string>{"[ServiceLocator.Register] exists key"}));
}

TEST_F(RegistryTest, RegistrationWithOverrideReplacesSilently) {
    Service x{1}, y{2};
    ServiceLocator::Register<Service>(&x, false);
    ServiceLocator::Register<Service>(&y, true);
    EXPECT_EQ(ServiceLocator::Resolve<Service>(), &y);
    EXPECT_TRUE(log->Messages().empty());
}

TEST_F(RegistryTest, ClearAndRemoveEmptyTheRegistry) {
    Service x;
    Derived d;
    ServiceLocator::Register<Service>(&x);
    ServiceLocator::Register<Derived>(&d);
    ServiceLocator::Remove<Service>();
    EXPECT_EQ(ServiceLocator::Resolve<Service>(), nullptr);
    EXPECT_EQ(ServiceLocator::Resolve<Derived>(), &d);
    ServiceLocator::Remove<Service>();  // nothing to remove: nothing happens
    ServiceLocator::Clear();
    EXPECT_EQ(ServiceLocator::Resolve<Derived>(), nullptr);
    // After Clear a type can be registered again without a warning.
    ServiceLocator::Register<Derived>(&d);
    EXPECT_EQ(ServiceLocator::Resolve<Derived>(), &d);
    EXPECT_TRUE(log->Messages().empty());
}

TEST_F(RegistryTest, TheKeyIsTheDeclaredTypeNotTheRuntimeType) {
    Derived d;
    // The template argument alone forms the key. The Derived pointer is converted to Base and
    // filed under Base, so a lookup by Derived finds nothing although the object is one.
    ServiceLocator::Register<Base>(&d);
    EXPECT_EQ(ServiceLocator::Resolve<Derived>(), nullptr);
    EXPECT_EQ(ServiceLocator::Resolve<Base>(), static_cast<Base*>(&d));
}

TEST_F(RegistryTest, UnregisteredTypeResolvesEmptyWithoutMessage) {
    EXPECT_EQ(ServiceLocator::Resolve<Service>(), nullptr);
    EXPECT_TRUE(log->Messages().empty());
}

// A count of 1 means the local pointer is the sole owner. Once it is reset, the lookup gives null
// instead of the address of a dead object.
TEST_F(RegistryTest, SharedObjectsAreHeldWeakly) {
    auto service = std::make_shared<Service>();
    ServiceLocator::Register<Service>(service);
    EXPECT_EQ(ServiceLocator::Resolve<Service>(), service.get());
    EXPECT_EQ(service.use_count(), 1);  // the registry does not own it
    service.reset();
    EXPECT_EQ(ServiceLocator::Resolve<Service>(), nullptr);
}

// A scene of its own per test, made the active one.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Log::SetStderrEnabled(false);
        previous_ = Engine::Scene::Active();
        Engine::Scene::SetActive(&scene_);
        ServiceLocator::Clear();
    }
    // The order matters: the scene is emptied while it is still the active one, and the former
    // scene is restored before scene_ dies with the fixture, so the active pointer never refers to
    // a destroyed scene.
    void TearDown() override {
        scene_.Clear();
        Engine::Scene::SetActive(previous_);
        ServiceLocator::Clear();
    }
    Engine::GameObject* Make(const char* name) { return scene_.CreateGameObject(name); }

    Engine::Scene scene_{"SingletonTest"};
    Engine::Scene* previous_ = nullptr;
};

// The object is registered by raw pointer, yet the lookup turns null after its destruction, so no
// explicit Remove is needed for engine objects.
TEST_F(SceneTest, EngineObjectsResolveEmptyOnceDestroyed) {
    Engine::GameObject* go = Make("holder");
    ServiceLocator::Register<Engine::GameObject>(go);
    EXPECT_EQ(ServiceLocator::Resolve<Engine::GameObject>(), go);
    Engine::Object::DestroyImmediate(go);
    EXPECT_EQ(ServiceLocator::Resolve<Engine::GameObject>(), nullptr);
}

// Passing itself as the template argument makes Instance return a Counter pointer. The hook runs
// for the accepted component only, so awakened tells an accepted one (1) from a rejected duplicate
// (0).
class Counter : public SingletonComponent<Counter> {
public:
    int awakened = 0;

protected:
    void OnSingletonAwake() override { ++awakened; }
};

TEST_F(SceneTest, InstanceIsEmptyUntilAComponentExists) {
    EXPECT_EQ(Counter::Instance(), nullptr);
    Counter* c = Make("a")->AddComponent<Counter>();
    EXPECT_EQ(Counter::Instance(), c);
    // Already 1 here, because on an active object the awake step runs inside AddComponent.
    EXPECT_EQ(c->awakened, 1);
}

TEST_F(SceneTest, SecondComponentIsDestroyedWithAnError) {
    Engine::ScopedMemoryLog log;
    Counter* first = Make("a")->AddComponent<Counter>();
    Engine::GameObject* holder = Make("b");
    // AddComponent still returns the rejected component. Its destruction is only requested at this
    // point, so the pointer may be read until FlushDestroys runs.
    Counter* second = holder->AddComponent<Counter>();
    EXPECT_EQ(log->Messages(Engine::LogLevel::Error),
              (std::vector<std::string>{"[SingletonComponent.Awake] exists singleton instance"}));
    EXPECT_EQ(Counter::Instance(), first);
    // The rest of its creation did not run, and it takes no part in the frame.
    EXPECT_EQ(second->awakened, 0);
    EXPECT_FALSE(second->isActiveAndEnabled());
    EXPECT_TRUE(second->IsDestroyRequested());
    // Taken before the flush, because the raw pointer must not be used afterwards. The reference
    // tests false once its target is gone.
    Engine::Ref<Counter> secondRef(second);
    scene_.FlushDestroys();
    EXPECT_FALSE(secondRef);
    // Only the component went, not its object.
    EXPECT_EQ(holder->GetComponent<Counter>(), nullptr);
    EXPECT_EQ(holder->name(), "b");
    EXPECT_EQ(Counter::Instance(), first);
}

// A destroyed instance must neither be returned nor block its successor: the next component is
// accepted as the first one was, and its hook runs.
TEST_F(SceneTest, InstanceSearchesAgainAfterItsComponentIsDestroyed) {
    Counter* first = Make("a")->AddComponent<Counter>();
    ASSERT_EQ(Counter::Instance(), first);
    Engine::Object::DestroyImmediate(first);
    EXPECT_EQ(Counter::Instance(), nullptr);
    Counter* next = Make("b")->AddComponent<Counter>();
    EXPECT_EQ(Counter::Instance(), next);
    EXPECT_EQ(next->awakened, 1);
}

TEST_F(SceneTest, InstanceSkipsInactiveObjects) {
    Engine::GameObject* hidden = Make("hidden");
    // Has to come before AddComponent, since on an active object the component would awake at once
    // and become the instance.
    hidden->SetActive(false);
    hidden->AddComponent<Counter>();  // not awoken while inactive
    EXPECT_EQ(Counter::Instance(), nullptr);
}

TEST_F(SceneTest, ServiceLocatorIsASingletonComponentWithOneClassWideRegistry) {
    Engine::ScopedMemoryLog log;
    ServiceLocator* locator = Make("locator")->AddComponent<ServiceLocator>();
    EXPECT_EQ(ServiceLocator::Instance(), locator);
    Service x;
    // Register is static, so calling it through the component fills the same registry that the
    // static Resolve below reads.
    locator->Register<Service>(&x);
    EXPECT_EQ(ServiceLocator::Resolve<Service>(), &x);
    // A second locator is turned away by the same rule as a second Counter.
    Make("other")->AddComponent<ServiceLocator>();
    EXPECT_TRUE(log->Contains("[SingletonComponent.Awake] exists singleton instance"));
    // Destroying the component leaves the registry in place.
    Engine::Object::DestroyImmediate(locator);
    EXPECT_EQ(ServiceLocator::Resolve<Service>(), &x);
}

}  // namespace
