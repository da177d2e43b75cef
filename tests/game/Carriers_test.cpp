// Carriers: the pressure gate of Move, the nearest pick, locks and the proxy search.
#include "GameTestScene.h"
#include "game/CarrierController.h"

namespace GameTest {
namespace {

using Game::CarrierController;

struct Carriers : GameScene {
    // Root, main anchor and controller share one object, so the speed read from that object is the
    // speed of the pushed body. Without gravity, only Move's force changes it.
    CarrierController* Carrier(const std::string& name, Vector3 at = {}) {
        GameObject* go = Box(name, at, Vector3::one);
        go->GetComponent<Engine::Rigidbody>()->SetUseGravity(false);
        auto* c = go->AddComponent<CarrierController>();
        c->SetRootTransform(go);
        c->SetMainAnchor(go->GetComponent<Engine::Rigidbody>());
        c->Initialize();
        return c;
    }
    // The order matters: ManualFixedUpdate clears the controlled mark of the previous step, Move
    // applies the force, and Simulate turns it into velocity. The velocity is not reset between
    // calls, so pushes that get through add up. Simulate advances the other bodies as well.
    static float SpeedAfterPush(CarrierController* c, Vector3 force) {
        c->ManualFixedUpdate();
        c->Move(force);
        Engine::Physics::Simulate(kFixedStep);
        return c->GetComponent<Engine::Rigidbody>()->velocity().Magnitude();
    }
};

TEST_F(Carriers, TheGateIgnoresWeakPushesUntilOneStrongOneOpensIt) {
    CarrierController* c = Carrier("Crate");
    // Gate on, limit 1 s, nothing accumulated yet.
    c->SetPressureGate(true, 100.0f, 1.0f, 0.0f);
    // A push of exactly the threshold does not count. If it did, 60 x 0.02 s = 1.2 s would have
    // passed the limit of 1 s and opened the gate. A push the gate holds back doesn't mark the
    // carrier as controlled either.
    for (int i = 0; i < 60; ++i) EXPECT_FLOAT_EQ(SpeedAfterPush(c, Vector3(100, 0, 0)), 0.0f);
    EXPECT_FALSE(c->IsControlled());
    // Pushes above the threshold accumulate the step length until past the limit.
    int pushes = 0;
    while (SpeedAfterPush(c, Vector3(150, 0, 0)) == 0.0f && pushes < 100) ++pushes;
    // Only pushes without effect are counted. Fifty of them reach the limit without passing it,
    // and the 51st opens the gate and moves the crate in the same step. The cap of 100 ends the
    // loop if the gate never opens.
    EXPECT_EQ(pushes, 50);  // 51 x 0.02 s > 1 s
    // Open for good: weak pushes move it now.
    const float before = c->GetComponent<Engine::Rigidbody>()->velocity().x;
    SpeedAfterPush(c, Vector3(10, 0, 0));
    EXPECT_GT(c->GetComponent<Engine::Rigidbody>()->velocity().x, before);
    EXPECT_TRUE(c->IsControlled());
}

// The accumulated time starts at the limit. The push of 100 adds nothing and is held; the push of
// 101 adds 0.02 s, which makes 1.02 s > 1 s, and moves the crate at once.
TEST_F(Carriers, WithTheDefaultsTheFirstStrongPushOpensTheGate) {
    CarrierController* c = Carrier("Crate");
    c->SetPressureGate(true, 100.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(SpeedAfterPush(c, Vector3(0, 100, 0)), 0.0f);
    EXPECT_GT(SpeedAfterPush(c, Vector3(0, 101, 0)), 0.0f);
}

TEST_F(Carriers, WithoutTheGateEveryPushMovesAndTheMultiplierScalesIt) {
    CarrierController* a = Carrier("A");
    // Ten units apart, the two boxes can't touch, so the second simulation step doesn't disturb
    // the comparison. The expected speeds are 5 x 0.02 = 0.1 and, doubled, 0.2.
    CarrierController* b = Carrier("B", Vector3(10, 0, 0));
    b->SetForceMultiplier(2.0f);
    const float va = SpeedAfterPush(a, Vector3(5, 0, 0));
    const float vb = SpeedAfterPush(b, Vector3(5, 0, 0));
    EXPECT_GT(va, 0.0f);
    EXPECT_NEAR(vb, 2.0f * va, 1e-4f);
    // Force over one step of 0.02 s on 1 kg.
    EXPECT_NEAR(va, 5.0f * kFixedStep, 1e-4f);
}

// P and Q are both 1 away from the origin, so the order of the list decides. From (4, 0, 0) the
// distances are 5, 3 and 1, and R wins. Before a list is set there is no candidate: the holder's
// own body doesn't count.
TEST_F(Carriers, PickNearestTakesTheFirstOfEqualDistances) {
    CarrierController* c = Carrier("Holder");
    GameObject* p = Box("P", Vector3(-1, 0, 0), Vector3::one);
    GameObject* q = Box("Q", Vector3(1, 0, 0), Vector3::one);
    GameObject* r = Box("R", Vector3(5, 0, 0), Vector3::one);
    EXPECT_EQ(c->PickNearestRigidbody(Vector3::zero), nullptr);
    c->SetCarrieableRigidbodies({p->GetComponent<Engine::Rigidbody>(), q->GetComponent<Engine::Rigidbody>(),
                                 r->GetComponent<Engine::Rigidbody>()});
    EXPECT_EQ(c->PickNearestRigidbody(Vector3::zero), p->GetComponent<Engine::Rigidbody>());
    EXPECT_EQ(c->PickNearestRigidbody(Vector3(4, 0, 0)), r->GetComponent<Engine::Rigidbody>());
}

// With the option on, a Move allows the attack only until the next ManualFixedUpdate, so within a
// step the question has to come after Move.
TEST_F(Carriers, AttackIsLimitedToControlledStepsWhenAsked) {
    CarrierController* c = Carrier("Crate");
    EXPECT_TRUE(c->AllowAttack());
    c->SetAllowAttackOnlyControled(true);
    EXPECT_FALSE(c->AllowAttack());
    c->Move(Vector3(1, 0, 0));
    EXPECT_TRUE(c->AllowAttack());
    c->ManualFixedUpdate();
    EXPECT_FALSE(c->AllowAttack());
}

TEST_F(Carriers, LocksLogTheirName) {
    CarrierController* c = Carrier("Crate");
    c->LockEnabled();
    EXPECT_TRUE(c->IsLock());
    c->LockDisabled();
    EXPECT_FALSE(c->IsLock());
    // Comparing the whole list checks the order too, and that Initialize logs nothing under this
    // prefix.
    EXPECT_EQ(Infos("[CarrierController."),
              (std::vector<std::string>{"[CarrierController.LockEnabled] name: Crate",
                                        "[CarrierController.LockDisabled] name: Crate"}));
}

TEST_F(Carriers, InitialisePutsTheRaycastBodyAndThePhysicsRootsCollidersOnTheirLayers) {
    GameObject* root = Box("Root", Vector3::zero, Vector3::one);
    // The child has a collider but no body of its own, so its collider belongs to the root's body.
    GameObject* child = Box("Child", Vector3(0, 2, 0), Vector3::one, false, root);
    auto* c = root->AddComponent<CarrierController>();
    c->SetRootTransform(root);
    c->SetRaycastRigidbody(root->GetComponent<Engine::Rigidbody>(), 8);
    c->SetPhysicsRoot(root->GetComponent<Engine::Rigidbody>(), 9);
    c->SetCollisionDetectionMode(Engine::CollisionDetectionMode::ContinuousDynamic);
    c->Initialize();
    EXPECT_EQ(child->layer(), 9);
    // The root's own collider is below the physics root too, so the child layer wins last.
    EXPECT_EQ(root->layer(), 9);
    // The same body was passed as raycast body and as physics root, yet it is listed once.
    ASSERT_EQ(c->Rigidbodies().size(), 1u);
    EXPECT_EQ(c->Rigidbodies()[0]->collisionDetectionMode(), Engine::CollisionDetectionMode::ContinuousDynamic);
}

// The search runs in Update and is repeated while it finds nothing, so a carrier added later is
// picked up at the next update.
TEST_F(Carriers, TheProxyFindsACarrierAmongItsSiblingsOrKeepsLooking) {
    GameObject* parent = Object("Parent");
    GameObject* proxyObject = Object("Proxy", {}, parent);
    auto* proxy = proxyObject->AddComponent<Game::CarrierControllerProxy>();
    scene.RunPendingStarts();
    scene.RunUpdate();
    EXPECT_EQ(proxy->ProxyTarget(), nullptr);
    GameObject* sibling = Object("Sibling", {}, parent);
    auto* carrier = sibling->AddComponent<CarrierController>();
    scene.RunUpdate();
    EXPECT_EQ(proxy->ProxyTarget(), carrier);
    Game::CarrierControllerProxy* found = nullptr;
    EXPECT_TRUE(Game::CarrierControllerProxy::TryGetComponent(proxyObject, found));
    CarrierController* up = nullptr;
    // Deep has no carrier itself: the search through the parents finds the sibling's, and the
    // search on the object alone fails.
    GameObject* deep = Object("Deep", {}, sibling);
    EXPECT_TRUE(CarrierController::TryGetComponentInParentAndSelf(deep, up));
    EXPECT_EQ(up, carrier);
    EXPECT_FALSE(CarrierController::TryGetComponent(deep, up));
}

}  // namespace
}  // namespace GameTest
