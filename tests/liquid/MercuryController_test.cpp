// The joining rules of mercury bodies, driven by real trigger contacts and joint
// breaks of a small physics scene: attaching to the player's body, re-attaching
// from another root, locks, absorption in a root's fixed step, detaching when the
// last contact ends or the spring breaks, the main rate, the speed reset, the
// initial freeze and the spring settings taken from the template's joint.
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/CollisionEventHandlersBroadcast.h"
#include "core/JointEventHandlersBroadcast.h"
#include "engine/assets/Reflection.h"
#include "engine/physics/SphereCollider.h"
#include "tests/liquid/MercuryTestScene.h"

using namespace MercuryTest;

namespace {

// Far enough apart that nothing touches: trigger spheres are 0.6 × 1.1 = 0.66.
const Vector3 kFar{0, 50, 0};
// Centre distance at which two bodies' trigger bounds overlap (0.66 + 0.66 > 1.2)
// while their solid spheres (0.55 each) do not.
constexpr float kTouch = 1.2f;

using Joining = MercuryScene;

TEST_F(Joining, AfterInitializationEveryBodyIsARootWithoutJoint) {
    MercuryController* a = Body("A", {0, 0, 0});
    MercuryController* b = Body("B", {5, 0, 0});
    std::string error;
    // Whatever the template says about _isCore, the template joint is removed.
    ASSERT_TRUE(Engine::Reflection::SetField(a, "_isCore", false, error)) << error;
    ASSERT_TRUE(Engine::Reflection::SetField(b, "_isCore", true, error)) << error;
    EXPECT_EQ(LiveJointCount(a), 1);
    manager->Initialize();
    ExpectRoot(a);
    ExpectRoot(b);
    EXPECT_TRUE(a->IsMainMercury());
    Frame();
    EXPECT_TRUE(a->gameObject()->GetComponents<Engine::SpringJoint>().empty());
    EXPECT_TRUE(Logged("[MercuryController.DetachMercuryController] name: A"));
    EXPECT_EQ(a->InitialPosition(), (Vector3{0, 0, 0}));
    EXPECT_EQ(b->InitialPosition(), (Vector3{5, 0, 0}));
}

TEST_F(Joining, AFreeBodyTouchingThePlayerHangsDirectlyOnIt) {
    MercuryController* player = Player({0, 0, 0});
    MercuryController* b = Body("B", kFar);
    manager->Initialize();
    Step();
    log.sink().Clear();

    Teleport(b, {kTouch, 0, 0});
    Step();
    ExpectAttached(b, player);
    ExpectRoot(player);
    EXPECT_EQ(Children(player), (std::vector<MercuryController*>{b}));
    EXPECT_EQ(InBounds(player), (std::vector<MercuryController*>{b}));
    EXPECT_EQ(InBounds(b), (std::vector<MercuryController*>{player}));
    EXPECT_FALSE(b->IsMainMercury());
    EXPECT_TRUE(player->IsMainMercury());
    // The count is the one of the last frame update.
    EXPECT_EQ(player->AllConnectedOtherMercuryControllersCount(), 0);
    Frame();
    EXPECT_EQ(player->AllConnectedOtherMercuryControllersCount(), 1);
    EXPECT_EQ(b->AllConnectedOtherMercuryControllersCount(), 0);
    EXPECT_EQ(player->InBoundsMercuryControllerCount(), 1);

    EXPECT_TRUE(Logged("[MercuryController.OnTriggerEnterHandler] with mercury - name: B, other: Player"));
    EXPECT_TRUE(Logged("[MercuryController.OnTriggerEnterHandler] with mercury - name: Player, other: B"));
    EXPECT_TRUE(Logged("[MercuryController.AttachMercuryController] name: B, target: Player"));
    // The player's own handler tries and stays a root.
    EXPECT_TRUE(Logged("[MercuryController.AttachMercuryController] name: Player, target: B"));
    EXPECT_TRUE(Logged("[MercuryController.DetachMercuryController] name: B"));
}

TEST_F(Joining, ABodyAttachedElsewhereReattachesToThePlayer) {
    MercuryController* x = Body("X", {0, 0, 0});
    MercuryController* y = Body("Y", {kTouch, 0, 0});
    MercuryController* player = Player(kFar);
    manager->Initialize();
    Step();
    // Two free roots: the first handler to run attaches its body to the other.
    MercuryController* child = x->HasConnected() ? x : y;
    MercuryController* oldRoot = child == x ? y : x;
    ExpectAttached(child, oldRoot);
    EXPECT_EQ(Children(oldRoot), (std::vector<MercuryController*>{child}));
    Engine::SpringJoint* oldJoint = child->SpringJoint();

    // The player touches the child only (2.4 away from the old root).
    const Vector3 c = child->WorldPosition();
    const Vector3 away = (c - oldRoot->WorldPosition()).Normalized();
    Teleport(player, c + away * kTouch);
    Step();
    ExpectAttached(child, player);
    EXPECT_NE(child->SpringJoint(), oldJoint);
    EXPECT_TRUE(oldJoint->IsDestroyRequested());
    EXPECT_TRUE(Children(oldRoot).empty());
    EXPECT_EQ(Children(player), (std::vector<MercuryController*>{child}));
    ExpectRoot(oldRoot);
    Frame();
    EXPECT_EQ(LiveJointCount(child), 1);
    EXPECT_EQ(child->gameObject()->GetComponents<Engine::SpringJoint>().size(), 1u);
}

TEST_F(Joining, TwoFreeRootsJoinOnceWhicheverHandlerRunsFirst) {
    MercuryController* a = Body("A", {0, 0, 0});
    MercuryController* b = Body("B", kFar);
    manager->Initialize();
    Step();
    Teleport(b, {kTouch, 0, 0});
    Step();
    ASSERT_NE(a->HasConnected(), b->HasConnected());
    MercuryController* child = a->HasConnected() ? a : b;
    MercuryController* root = child == a ? b : a;
    ExpectAttached(child, root);
    ExpectRoot(root);
    EXPECT_EQ(Children(root), (std::vector<MercuryController*>{child}));
    // The root's attempt stopped because its target was no longer a root.
    EXPECT_TRUE(Logged("[MercuryController.AttachMercuryController] name: " + root->gameObject()->name() +
                       ", target: " + child->gameObject()->name()));
    // Later fixed steps change nothing: the child is connected, so the root does not pull it again.
    Step(3);
    ExpectAttached(child, root);
    EXPECT_EQ(Children(root).size(), 1u);
}

TEST_F(Joining, ALockedFreeRootIsPulledInByTheOtherRootsFixedStep) {
    MercuryController* a = Body("A", {0, 0, 0});
    MercuryController* b = Body("B", kFar);
    manager->Initialize();
    b->LockConnect();
    Step();
    log.sink().Clear();
    Teleport(b, {kTouch, 0, 0});
    // The contact step: neither enter handler joins them.
    Engine::Physics::Simulate(kFixedStep);
    ExpectRoot(a);
    ExpectRoot(b);
    EXPECT_EQ(InBounds(a), (std::vector<MercuryController*>{b}));
    EXPECT_EQ(InBounds(b), (std::vector<MercuryController*>{a}));
    EXPECT_EQ(MercuryLog().size(), 2u);  // the two enter lines only

    // A's fixed step: only A's own lock counts.
    manager->ManualFixedUpdate();
    ExpectAttached(b, a);
    EXPECT_EQ(Children(a), (std::vector<MercuryController*>{b}));
    EXPECT_TRUE(Logged("[MercuryController.AttachMercuryController] name: B, target: A"));
    EXPECT_TRUE(b->IsLock());
}

TEST_F(Joining, ALockedRootDoesNotAbsorb) {
    MercuryController* a = Body("A", {0, 0, 0});
    MercuryController* b = Body("B", kFar);
    manager->Initialize();
    a->LockConnect();
    b->LockConnect();
    Step();
    Teleport(b, {kTouch, 0, 0});
    Step(4);
    ExpectRoot(a);
    ExpectRoot(b);
    a->UnlockConnect();
    Step();
    ExpectAttached(b, a);
}

TEST_F(Joining, ARootWithChildrenThatIsAbsorbedKeepsThemOnTheirJoints) {
    MercuryController* p = Body("P", {0, 0, 0});
    MercuryController* q = Body("Q", {-kTouch, 0, 0});
    MercuryController* r2 = Body("R2", kFar);
    manager->Initialize();
    Step();
    MercuryController* child = p->HasConnected() ? p : q;
    MercuryController* root1 = child == p ? q : p;
    ExpectAttached(child, root1);

    // R2 touches root1 on the side away from the child; root1 is locked, so only
    // R2's fixed step can join them, and it pulls root1 in.
    root1->LockConnect();
    const Vector3 r1 = root1->WorldPosition();
    Teleport(r2, r1 + (r1 - child->WorldPosition()).Normalized() * kTouch);
    Step(2);
    ExpectAttached(root1, r2);
    EXPECT_TRUE(Children(root1).empty());
    EXPECT_EQ(Children(r2), (std::vector<MercuryController*>{root1}));
    ExpectAttached(child, root1);  // still on its joint to root1

    // The grandchild does not count in the average.
    const Vector3 avg = r2->GetConnectedAvgPosition();
    const Vector3 expected = (r2->WorldPosition() + root1->WorldPosition()) / 2.0f;
    EXPECT_NEAR(avg.x, expected.x, 1e-5f);
    EXPECT_NEAR(avg.y, expected.y, 1e-5f);
    EXPECT_NEAR(avg.z, expected.z, 1e-5f);
    EXPECT_TRUE(r2->ExistsCoreMercuryController());
    EXPECT_FALSE(root1->ExistsCoreMercuryController());
}

TEST_F(Joining, AnAttachedBodyIgnoresContactsOfOtherBodies) {
    MercuryController* player = Player({0, 0, 0});
    MercuryController* b = Body("B", {kTouch, 0, 0});
    MercuryController* c = Body("C", kFar);
    manager->Initialize();
    Step();
    ExpectAttached(b, player);
    // C touches B only: B has a parent and C is not the force core; C's own attempt
    // targets an attached body.
    const Vector3 pb = b->WorldPosition();
    Teleport(c, pb + (pb - player->WorldPosition()).Normalized() * kTouch);
    Step(3);
    ExpectAttached(b, player);
    ExpectRoot(c);
    EXPECT_TRUE(Logged("[MercuryController.AttachMercuryController] name: C, target: B"));
    EXPECT_EQ(Children(player), (std::vector<MercuryController*>{b}));
}

TEST_F(Joining, TheLastContactEndingDetachesChildAndRoot) {
    MercuryController* player = Player({0, 0, 0});
    MercuryController* b = Body("B", {kTouch, 0, 0});
    manager->Initialize();
    Step();
    ExpectAttached(b, player);
    log.sink().Clear();

    Teleport(b, {20, 0, 0});
    // The joint is still in place during this step; its pull ends with the exit.
    Engine::Physics::Simulate(kFixedStep);
    ExpectRoot(b);
    ExpectRoot(player);
    EXPECT_TRUE(InBounds(b).empty());
    EXPECT_TRUE(Children(player).empty());
    EXPECT_TRUE(Logged("[MercuryController.DetachMercuryController] name: B"));
    // A root whose last contact ends only logs.
    EXPECT_TRUE(Logged("[MercuryController.DetachMercuryController] name: Player"));
    Frame();
    EXPECT_TRUE(b->gameObject()->GetComponents<Engine::SpringJoint>().empty());
}

TEST_F(Joining, ASpringBreakDetachesTheBody) {
    MercuryBodyOptions o;
    o.triggerRadius = 3.0f;  // bounds keep touching while the spring is stretched
    o.spring = 10.0f;
    o.damper = 0.0f;
    o.maxDistance = 1.5f;
    o.breakForce = 5.0f;
    MercuryController* player = Player({0, 0, 0}, o);
    MercuryController* b = Body("B", {kTouch, 0, 0}, o);
    manager->Initialize();
    Step();
    ExpectAttached(b, player);
    // The player must not pull the body back in at once, to see the break alone.
    player->LockConnect();
    log.sink().Clear();

    // 2.6 apart: the spring stretches 1.1 beyond its range and pulls with 11 > 5.
    Teleport(b, {2.6f, 0, 0});
    Step();
    ExpectRoot(b);
    EXPECT_TRUE(Children(player).empty());
    // No contact ended: this detach came from the break.
    EXPECT_EQ(InBounds(b), (std::vector<MercuryController*>{player}));
    EXPECT_EQ(InBounds(player), (std::vector<MercuryController*>{b}));
    EXPECT_TRUE(Logged("[MercuryController.DetachMercuryController] name: B"));
    Frame();
    EXPECT_TRUE(b->gameObject()->GetComponents<Engine::SpringJoint>().empty());
}

// The broadcast can outlive the controller (it is its own component): a destroyed
// controller leaves no handler behind that a later break would call.
TEST_F(Joining, ADestroyedControllerUnsubscribesFromJointBreaks) {
    Player({0, 0, 0});
    MercuryController* b = Body("B", kFar);
    manager->Initialize();
    auto* broadcast = b->gameObject()->GetComponent<Utilities::JointEventHandlersBroadcast>();
    ASSERT_NE(broadcast, nullptr);
    EXPECT_EQ(broadcast->OnJointBreakHandler.Count(), 1u);
    Engine::Object::DestroyImmediate(b);
    ASSERT_EQ(broadcast->OnJointBreakHandler.Count(), 0u);
    broadcast->OnJointBreakHandler.Invoke(nullptr, 100.0f);  // reaches nothing destroyed
}

TEST_F(Joining, NewJointsTakeTheTemplateJointsTenSettings) {
    MercuryBodyOptions o;
    o.spring = 12.5f;
    o.damper = 0.75f;
    o.breakForce = 900.0f;
    o.breakTorque = 800.0f;
    o.enableCollision = true;
    o.minDistance = 0.125f;
    o.maxDistance = 0.375f;
    o.massScale = 1.5f;
    o.connectedMassScale = 0.5f;
    o.tolerance = 0.0625f;
    MercuryController* player = Player({0, 0, 0});
    MercuryController* b = Body("B", kFar, o);
    manager->Initialize();
    const auto d = b->DefaultSpringSettings();
    EXPECT_FLOAT_EQ(d.spring, 12.5f);
    EXPECT_FLOAT_EQ(d.tolerance, 0.0625f);
    Teleport(b, {kTouch, 0, 0});
    Step();
    Engine::SpringJoint* j = b->SpringJoint();
    ASSERT_NE(j, nullptr);
    EXPECT_FLOAT_EQ(j->spring(), 12.5f);
    EXPECT_FLOAT_EQ(j->damper(), 0.75f);
    EXPECT_FLOAT_EQ(j->breakForce(), 900.0f);
    EXPECT_FLOAT_EQ(j->breakTorque(), 800.0f);
    EXPECT_TRUE(j->enableCollision());
    EXPECT_FLOAT_EQ(j->minDistance(), 0.125f);
    EXPECT_FLOAT_EQ(j->maxDistance(), 0.375f);
    EXPECT_FLOAT_EQ(j->massScale(), 1.5f);
    EXPECT_FLOAT_EQ(j->connectedMassScale(), 0.5f);
    EXPECT_FLOAT_EQ(j->tolerance(), 0.0625f);
    EXPECT_FALSE(j->autoConfigureConnectedAnchor());
    EXPECT_EQ(j->anchor(), Vector3::zero);
    EXPECT_EQ(j->connectedBody(), player->Rigidbody());
    EXPECT_TRUE(j->enabled());
}

TEST_F(Joining, TheMainRateEasesUpFromZeroAndDownAfterAttaching) {
    MercuryController* player = Player({0, 0, 0});
    MercuryController* b = Body("B", kFar);
    manager->Initialize();
    // Not synced at initialization: every body starts at 0.
    EXPECT_FLOAT_EQ(b->MainMercuryRate(), 0.0f);
    const float up[] = {0.1f, 0.19f, 0.271f};
    for (float expected : up) {
        Step();
        EXPECT_NEAR(b->MainMercuryRate(), expected, 1e-6f);
        EXPECT_NEAR(player->MainMercuryRate(), expected, 1e-6f);
    }
    Step(100);
    const float top = b->MainMercuryRate();
    EXPECT_GT(top, 0.9999f);

    Teleport(b, {kTouch, 0, 0});
    Step();  // the rate step of this fixed step ran before the contact: still rising
    EXPECT_FALSE(b->IsMainMercury());
    const float before = top + (1 - top) * 0.1f;
    EXPECT_NEAR(b->MainMercuryRate(), before, 1e-6f);
    const float down[] = {0.9f, 0.81f, 0.729f};
    for (float factor : down) {
        Step();
        EXPECT_NEAR(b->MainMercuryRate(), before * factor, 1e-5f);
        EXPECT_NEAR(player->MainMercuryRate(), 1.0f, 1e-4f);
    }
    // Detached again: back up by a tenth of the remaining distance per step.
    const float low = b->MainMercuryRate();
    Teleport(b, kFar);
    Step();
    EXPECT_TRUE(b->IsMainMercury());
    EXPECT_NEAR(b->MainMercuryRate(), low * 0.9f, 1e-5f);  // this step still saw the joint
    Step();
    EXPECT_NEAR(b->MainMercuryRate(), low * 0.9f + (1 - low * 0.9f) * 0.1f, 1e-5f);
}

struct ResetCase {
    int count;
    int zeroedSteps;  // fixed steps after initialization that still zero the velocity
    bool zeroedAtInit;
};

class SpeedReset : public MercuryScene, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(SpeedReset, ZeroesTheVelocityAtInitializationAndTheNextSteps) {
    const ResetCase& c = GetParam();
    MercuryBodyOptions o;
    o.needsResetSpeedCount = c.count;
    MercuryController* b = Body("B", {0, 0, 0}, o);
    b->Rigidbody()->SetVelocity({1, 0, 0});
    manager->Initialize();
    EXPECT_EQ(b->Rigidbody()->velocity().x, c.zeroedAtInit ? 0.0f : 1.0f);
    for (int k = 1; k <= 6; ++k) {
        b->Rigidbody()->SetVelocity({1, 0, 0});
        Step();
        EXPECT_NEAR(b->Rigidbody()->velocity().x, k <= c.zeroedSteps ? 0.0f : 1.0f, 1e-4f) << "step " << k;
    }
    EXPECT_EQ(b->NeedsResetSpeedCount(), std::min(c.count, 0));
}

INSTANTIATE_TEST_SUITE_P(Mercury, SpeedReset,
                         ::testing::Values(ResetCase{5, 4, true}, ResetCase{1, 0, true}, ResetCase{2, 1, true},
                                           ResetCase{0, 0, false}, ResetCase{-3, 0, false}));

TEST_F(Joining, AFrozenBodyWakesWhenItFirstAttaches) {
    MercuryBodyOptions o;
    o.initialFreezeEnabled = true;
    o.useGravity = true;
    MercuryController* player = Player({0, 0, 0});
    MercuryController* b = Body("B", {0, 5, 0}, o);
    manager->Initialize();
    EXPECT_FALSE(b->Rigidbody()->useGravity());
    EXPECT_TRUE(b->Rigidbody()->isKinematic());
    Step(10);
    EXPECT_NEAR(b->WorldPosition().y, 5.0f, 1e-5f);  // held in place

    Teleport(b, {kTouch, 0, 0});
    Step();
    ExpectAttached(b, player);
    EXPECT_TRUE(b->Rigidbody()->useGravity());
    EXPECT_FALSE(b->Rigidbody()->isKinematic());
}

TEST_F(Joining, EveryContactReachesNotifyTriggerEnterOnlyMercuryJoins) {
    MercuryController* player = Player({0, 0, 0});
    manager->Initialize();
    std::vector<std::string> seen;
    player->NotifyTriggerEnter.Subscribe(
        [&](Engine::Collider* other, Engine::Collider*) { seen.push_back(other->gameObject()->name()); });

    // A plain trigger zone (not mercury) overlapping the player's bounds.
    Engine::GameObject* zone = scene.CreateGameObject("Zone");
    zone->transform()->SetPosition({0.5f, 0, 0});
    zone->SetTag("TriggerBounds");
    auto* trigger = zone->AddComponent<Engine::SphereCollider>();
    trigger->SetIsTrigger(true);
    Step();
    EXPECT_EQ(seen, (std::vector<std::string>{"Zone"}));
    EXPECT_TRUE(InBounds(player).empty());
    ExpectRoot(player);

    // A mercury-tagged object without a body: found by tag, but no mercury above it.
    MercuryController* found = nullptr;
    zone->SetTag(MercuryController::TRIGGER_BOUNDS_TAG_NAME);
    EXPECT_FALSE(MercuryController::TryGetComponentByBounds(zone, found));
    EXPECT_EQ(found, nullptr);
    // The bounds child of a body finds the body; the body's own object is not tagged.
    Engine::GameObject* bounds = player->transform()->GetChild(0)->gameObject();
    EXPECT_TRUE(MercuryController::TryGetComponentByBounds(bounds, found));
    EXPECT_EQ(found, player);
    EXPECT_FALSE(MercuryController::TryGetComponentByBounds(player->gameObject(), found));
    EXPECT_EQ(found, nullptr);
}

}  // namespace
